// Thumbnail box filter and file form.
#include "graphicsengine/Thumbnail.h"

#include "graphicsengine/Image.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
// A framebuffer (bottom row first) whose pixel at screen column x, screen row r (from the top)
// has red = x % 256, green = r % 256, blue = 7.
std::vector<uint8_t> Ramp(int w, int h)
{
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &px[(size_t(h - 1 - r) * w + x) * 4];
            p[0] = uint8_t(x % 256);
            p[1] = uint8_t(r % 256);
            p[2] = 7;
            p[3] = 0;
        }
    return px;
}

const uint8_t* At(const std::vector<uint8_t>& t, int X, int Y)
{
    return &t[(size_t(Y) * gfx::kThumbnailWidth + X) * 4];
}

TEST(Thumbnail, LandscapeBlocksAverageTopDown)
{
    const int w = 189 * 2, h = 142 * 2;
    const std::vector<uint8_t> t = gfx::BoxFilterThumbnail(Ramp(w, h).data(), w, h, false);
    ASSERT_EQ(t.size(), size_t(189 * 142 * 4));
    // Block (X, Y) holds columns 2X, 2X+1 and screen rows 2Y, 2Y+1: averages truncated.
    for (int X : {0, 5, 100, 188})
        for (int Y : {0, 3, 141})
        {
            const uint8_t* p = At(t, X, Y);
            EXPECT_EQ(p[0], uint8_t(((2 * X) % 256 + (2 * X + 1) % 256) / 2)) << X << "," << Y;
            EXPECT_EQ(p[1], uint8_t(((2 * Y) % 256 + (2 * Y + 1) % 256) / 2)) << X << "," << Y;
            EXPECT_EQ(p[2], 7);
            EXPECT_EQ(p[3], 255);
        }
}

TEST(Thumbnail, PortraitTurnsClockwise)
{
    // A 3:4 picture 142 x 189: thumbnail column X reads screen rows from the bottom up.
    const int w = 142, h = 189;
    const std::vector<uint8_t> t = gfx::BoxFilterThumbnail(Ramp(w, h).data(), w, h, true);
    for (int X : {0, 50, 188})
        for (int Y : {0, 70, 141})
        {
            const uint8_t* p = At(t, X, Y);
            EXPECT_EQ(p[0], Y) << X << "," << Y;       // source column Y
            EXPECT_EQ(p[1], 188 - X) << X << "," << Y; // source row 188 - X
        }
}

TEST(Thumbnail, SmallViewportsRepeatPixelsInsteadOfDividingByZero)
{
    for (auto [w, h] : {std::pair{100, 50}, std::pair{1, 1}, std::pair{189, 1}})
    {
        const std::vector<uint8_t> t = gfx::BoxFilterThumbnail(Ramp(w, h).data(), w, h, false);
        EXPECT_EQ(At(t, 188, 141)[0], uint8_t((w - 1) % 256)) << w << "x" << h;
        EXPECT_EQ(At(t, 0, 0)[0], 0);
        EXPECT_EQ(At(t, 188, 141)[3], 255);
    }
    const std::vector<uint8_t> empty = gfx::BoxFilterThumbnail(nullptr, 0, 0, false);
    EXPECT_EQ(At(empty, 10, 10)[0], 0);
    EXPECT_EQ(At(empty, 10, 10)[3], 255);
}

TEST(Thumbnail, FileHasTheRawHeaderAndLoadsBack)
{
    const std::vector<uint8_t> t = gfx::BoxFilterThumbnail(Ramp(400, 300).data(), 400, 300, false);
    const std::vector<uint8_t> file = gfx::MakeThumbnailFile(t);
    ASSERT_EQ(file.size(), 107376u);
    const uint8_t header[24] = {'V', 'R', 'I', 'K', 0,  0, 0, 0, 189, 0, 0, 0,
                                142, 0,   0,   0,   32, 0, 0, 0, 0,   0, 0, 0};
    EXPECT_EQ(0, std::memcmp(file.data(), header, 24));
    Image image;
    ASSERT_TRUE(image.Load(file.data(), file.size(), "thumb"));
    EXPECT_EQ(image.GetWidth(), 189);
    EXPECT_EQ(image.GetHeight(), 142);
    EXPECT_EQ(image.GetKind(), Image::Kind_RGBA);
    EXPECT_EQ(0, std::memcmp(image.GetPixels(), t.data(), t.size()));
}
} // namespace
