// Image readers: the engine's formats, DDS and the stb formats, and malformed files.
#include "graphicsengine/Image.h"

#include "GfxTestSupport.h"
#include "graphicsengine/ByteReader.h"
#include "graphicsengine/DdsDecoder.h"
#include "graphicsengine/GraphicsEngine.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using gfxtest::Solid;

// Builds the smallest DDS header the reader accepts: the four magic bytes, then a 124-byte header
// whose size field at offset 4 says so. Height comes before width, at 12 and 16. The pixel format
// starts at 76 with its own size, 32, and flag 0x4 at 80 says that the code at 84 is in use.
// Fields not set stay zero, and callers append the blocks themselves. fourCC must have four
// readable bytes, since they are copied without looking for an end.
std::vector<uint8_t> DdsHeader(int w, int h, const char* fourCC)
{
    std::vector<uint8_t> d(128, 0);
    std::memcpy(d.data(), "DDS ", 4);
    gfx::PutI32(&d[4], 124);
    gfx::PutI32(&d[12], h);
    gfx::PutI32(&d[16], w);
    gfx::PutI32(&d[76], 32);
    gfx::PutI32(&d[80], 0x4);
    std::memcpy(&d[84], fourCC, 4);
    return d;
}

// Compressed levels must reach GL as stored, so the image reports the block format and gives no
// pixel pointer. The chain from 16 x 8 is 8 x 4 and then 4 x 2.
TEST(Image, QoxaKeepsCompressedLevels)
{
    const gfx::RgbaPicture p = Solid(16, 8, 10, 20, 30, 200);
    std::vector<gfx::QoxaLevel> levels;
    for (const gfx::RgbaPicture& l : gfx::BuildMipChain(p, 3))
        levels.push_back({l.width, l.height, gfx::CompressDxt(l, 2)});
    const std::vector<uint8_t> file = gfx::WriteQoxa(2, levels);
    Image image;
    ASSERT_TRUE(image.Load(file.data(), file.size(), "a.qoxa"));
    EXPECT_EQ(image.GetLevelCount(), 3);
    EXPECT_TRUE(image.IsCompressed());
    // Kind 2 in the file maps to GL's RGBA DXT3 format.
    EXPECT_EQ(image.GetGLFormat(), 0x83F2u);
    EXPECT_EQ(image.GetLevel(1).width, 8);
    EXPECT_EQ(image.GetLevel(2).height, 2);
    // 16 x 8 pixels are 4 x 2 blocks of 16 bytes, 128 in all.
    EXPECT_EQ(image.GetLevel(0).size, 2 * 4 * 16);
    EXPECT_EQ(nullptr, image.GetPixels());
}

TEST(Image, QoxaRgbaRoundTripsAndOwnsItsBytes)
{
    gfx::RgbaPicture p = Solid(3, 2, 1, 2, 3, 4);
    // One pixel differs from the fill, at the last column of the last row, so a wrong row length
    // or a lost tail would show in the comparison.
    gfxtest::SetPixel(p, 2, 1, 9, 8, 7, 6);
    std::vector<uint8_t> file = gfx::EncodeQoxa(p, 0, false);
    Image image;
    ASSERT_TRUE(image.Load(file.data(), file.size(), "b"));
    // The file buffer may be released: the image keeps its own copy.
    std::fill(file.begin(), file.end(), 0);
    file.clear();
    file.shrink_to_fit();
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(0, std::memcmp(image.GetPixels(), p.pixels.data(), p.pixels.size()));
}

// ReplacePixels must refuse without touching the old bytes unless the image is a single
// uncompressed level and the size matches exactly. A 4 x 2 picture takes 32 bytes, so the cases
// offer 32, 28 and 36. For the mip chain, 32 bytes would fit level 0, and for the compressed image
// 8 bytes are exactly its one DXT1 block, so there the layout is the reason for the refusal and
// not the size.
TEST(Image, PixelsAreReplacedOnlyWhereTheyFitOneRgbaLevel)
{
    const gfx::RgbaPicture before = Solid(4, 2, 1, 2, 3, 4);
    const gfx::RgbaPicture after = Solid(4, 2, 9, 8, 7, 6);
    const std::vector<uint8_t> plain = gfx::EncodeQoxa(before, 0, false);
    std::vector<gfx::QoxaLevel> mips;
    for (const gfx::RgbaPicture& l : gfx::BuildMipChain(before, 2))
        mips.push_back({l.width, l.height, l.pixels});
    const std::vector<uint8_t> chain = gfx::WriteQoxa(0, mips);
    std::vector<gfx::QoxaLevel> dxt;
    for (const gfx::RgbaPicture& l : gfx::BuildMipChain(before, 1))
        dxt.push_back({l.width, l.height, gfx::CompressDxt(l, 1)});
    const std::vector<uint8_t> compressed = gfx::WriteQoxa(1, dxt);
    // Four bytes too long, and filled with 5, a value found in neither picture, so a partial copy
    // could not pass for the old pixels.
    const std::vector<uint8_t> longer(after.pixels.size() + 4, 5);
    struct Case
    {
        const char* what;
        const std::vector<uint8_t>& file;
        const uint8_t* pixels;
        size_t size;
        bool replaced;
    };
    const Case cases[] = {
        {"one RGBA level, same size", plain, after.pixels.data(), after.pixels.size(), true},
        {"fewer bytes", plain, after.pixels.data(), after.pixels.size() - 4, false},
        {"more bytes", plain, longer.data(), longer.size(), false},
        {"no bytes", plain, nullptr, after.pixels.size(), false},
        {"a mip chain", chain, after.pixels.data(), after.pixels.size(), false},
        {"compressed", compressed, after.pixels.data(), 8, false},
    };
    for (const Case& c : cases)
    {
        Image image;
        ASSERT_TRUE(image.Load(c.file.data(), c.file.size(), "replaced")) << c.what;
        // The bytes are copied out before the call, because a pointer into the image would show
        // whatever the call left there.
        std::vector<uint8_t> old(image.GetLevel(0).data,
                                 image.GetLevel(0).data + image.GetLevel(0).size);
        EXPECT_EQ(c.replaced, image.ReplacePixels(c.pixels, c.size)) << c.what;
        const uint8_t* now = image.GetLevel(0).data;
        if (c.replaced)
        {
            EXPECT_EQ(0, std::memcmp(now, after.pixels.data(), after.pixels.size())) << c.what;
        }
        else
        {
            EXPECT_EQ(0, std::memcmp(now, old.data(), old.size())) << c.what << ": changed";
        }
    }
}

// Each case damages one thing in a file that otherwise loads, so a refusal can be traced to that
// field or cut. A refused file must also leave the image with no levels and without the font-page
// mark.
TEST(Image, MalformedFilesAreRejected)
{
    const std::vector<uint8_t> good = gfx::EncodeQoxa(Solid(4, 4, 1, 1, 1, 1), 0, true);
    // Copies the good file and overwrites one field. The kind is at 4 and the level count at 8;
    // the first level follows with its width at 12, height at 16 and byte size at 20. The first
    // level is 4 x 4 RGBA, 64 bytes, which is why 63 is one too few.
    auto withI32 = [&](size_t at, int32_t v)
    {
        std::vector<uint8_t> f = good;
        gfx::PutI32(&f[at], v);
        return f;
    };
    // A 24-byte header with width at 8 and height at 12, followed by 2 x 2 RGBA pixels: 40 bytes.
    std::vector<uint8_t> vrik(24 + 2 * 2 * 4, 0);
    std::memcpy(vrik.data(), "VRIK", 4);
    gfx::PutI32(&vrik[8], 2);
    gfx::PutI32(&vrik[12], 2);
    // Overwrites one field and then drops `cut` bytes from the end. The truncated case writes back
    // the width it already had, so the missing byte is its only damage.
    auto vrikWith = [&](size_t at, int32_t v, size_t cut)
    {
        std::vector<uint8_t> f = vrik;
        gfx::PutI32(&f[at], v);
        f.resize(f.size() - cut);
        return f;
    };
    std::vector<uint8_t> dxt = DdsHeader(8, 8, "DXT5");
    // 8 x 8 pixels are four DXT5 blocks of 16 bytes.
    dxt.resize(128 + 4 * 16, 0);
    std::vector<uint8_t> png = gfx::EncodePng(Solid(8, 8, 1, 2, 3, 4));
    std::vector<uint8_t> brokenPng = png;
    // The PNG signature and header chunk take the first 33 bytes, so the picture still announces a
    // valid 8 x 8 size and the damage is met only in the chunks after it.
    for (size_t i = 40; i < brokenPng.size(); ++i)
        brokenPng[i] ^= 0x5A;
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"magic only", {'Q', 'O', 'X', 'A'}},
        {"qoxa truncated table", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"qoxa truncated data", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"qoxa no levels", withI32(8, 0)},
        {"qoxa 13 levels", withI32(8, 13)},
        {"qoxa negative count", withI32(8, -5)},
        {"qoxa unknown kind", withI32(4, 7)},
        {"qoxa level smaller than its pixels", withI32(20, 63)},
        {"qoxa negative size", withI32(20, -64)},
        {"qoxa huge size", withI32(20, 0x7fffffff)},
        {"qoxa huge width", withI32(12, 0x40000000)},
        {"qoxa zero height", withI32(16, 0)},
        {"vrik truncated", vrikWith(8, 2, 1)},
        {"vrik huge", vrikWith(8, 0x7fffffff, 0)},
        {"vrik negative", vrikWith(12, -2, 0)},
        {"vrik header only", std::vector<uint8_t>(vrik.begin(), vrik.begin() + 10)},
        {"dds truncated header", std::vector<uint8_t>(dxt.begin(), dxt.begin() + 100)},
        {"dds truncated blocks", std::vector<uint8_t>(dxt.begin(), dxt.end() - 1)},
        {"dds unknown fourcc",
         [&]
         {
             auto f = dxt;
             f[84] = 'A';
             f[87] = '2';
             return f;
         }()},
        {"dds huge",
         [&]
         {
             auto f = dxt;
             gfx::PutI32(&f[16], 100000);
             return f;
         }()},
        {"png truncated", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"png corrupted", brokenPng},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        // A Huffman table with 300 codes (at most 256 fit).
        {"jpeg huffman table overflow",
         []
         {
             // The segment length 0x013F is 319: 2 for itself, 1 for the table id, 16 counts and
             // 300 symbols. The lengths alone are consistent: 200 codes of 8 bits leave 56 free,
             // which extend to 112 of 9 bits, enough for the other 100. Only the total is too
             // large.
             std::vector<uint8_t> j = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x3F, 0x00};
             for (int k = 0; k < 16; ++k)
                 j.push_back(k == 7 ? 200 : k == 8 ? 100 : 0);
             j.insert(j.end(), 300, 0x01);
             j.insert(j.end(), {0xFF, 0xD9});
             return j;
         }()},
        // A table whose counts the decoder reads past its segment, from the next bytes.
        {"jpeg huffman counts past the segment",
         []
         {
             // The length 0x14 leaves 18 bytes after itself. An empty table uses 17 of them, its
             // id and 16 zero counts, so the last byte opens a second table whose counts would
             // come from the 0xFF bytes beyond the segment, 16 x 255 = 4080 codes.
             std::vector<uint8_t> j = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x14};
             j.insert(j.end(), 18, 0x00);
             j.insert(j.end(), 20, 0xFF);
             return j;
         }()},
        // A short TGA claiming 8000 x 4000 pixels: refused before decoding.
        {"tga larger than its bytes",
         []
         {
             // Type 3 with 8 bits a pixel is uncompressed grey, so the claimed size needs
             // 32,000,000 bytes where 100 follow the header.
             std::vector<uint8_t> t(18 + 100, 0x11);
             t[0] = 0;
             t[1] = 0;
             t[2] = 3;
             std::fill(t.begin() + 3, t.begin() + 12, 0);
             t[12] = 0x40, t[13] = 0x1F; // 8000
             t[14] = 0xA0, t[15] = 0x0F; // 4000
             t[16] = 8;
             t[17] = 0;
             return t;
         }()},
    };
    // The undamaged files must load first; otherwise the refusals below would prove nothing. Their
    // name has no extension, so these formats are recognised by their contents.
    ASSERT_TRUE(Image().Load(good.data(), good.size(), "good"));
    ASSERT_TRUE(Image().Load(vrik.data(), vrik.size(), "good"));
    ASSERT_TRUE(Image().Load(dxt.data(), dxt.size(), "good"));
    for (const auto& c : cases)
    {
        Image image;
        EXPECT_FALSE(image.Load(c.bytes.data(), c.bytes.size(), c.what)) << c.what;
        EXPECT_EQ(image.GetLevelCount(), 0) << c.what;
        EXPECT_FALSE(image.IsFontPage()) << c.what;
    }
}

// Decodes single 4 x 4 blocks into 64 bytes of RGBA, so pixel n starts at out[4 * n].
TEST(Image, DxtBlocksDecode)
{
    // DXT1: c0 = pure red (0xF800) > c1 = pure blue (0x001F); indices 0,1,2,3 in the first row.
    const uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    uint8_t out[64];
    gfx::DecodeDxt1Block(dxt1, out, true);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[4 + 2], 255);
    EXPECT_EQ(out[8], 170); // two thirds red
    EXPECT_EQ(out[12], 85);
    EXPECT_EQ(out[16], 255); // row 2 index 0
    // c0 <= c1 with alpha allowed: index 3 is transparent black.
    const uint8_t punch[8] = {0x1F, 0x00, 0x00, 0xF8, 0xC0, 0, 0, 0};
    gfx::DecodeDxt1Block(punch, out, true);
    EXPECT_EQ(out[3 * 4 + 3], 0);
    // DXT5 alpha: a0 = 255, a1 = 0, index 1 everywhere -> 0; index 0 -> 255.
    uint8_t dxt5[16] = {255, 0, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24};
    gfx::DecodeDxt5Block(dxt5, out);
    EXPECT_EQ(out[3], 0);
    // DXT3 explicit alpha nibbles.
    uint8_t dxt3[16] = {0x1F, 0, 0, 0, 0, 0, 0, 0xF0};
    gfx::DecodeDxt3Block(dxt3, out);
    EXPECT_EQ(out[3], 0xFF);
    EXPECT_EQ(out[7], 0x11);
    EXPECT_EQ(out[15 * 4 + 3], 0xFF);
}

// Neither 6 nor 5 is a multiple of 4, so the picture is stored as 2 x 2 blocks and the padding has
// to be dropped. The pixel checked is the last one, (5, 4), which lies in the partly used corner
// block and is found only if the rows are 6 pixels wide, not 8.
TEST(Image, DdsDecodesToOneRgbaLevel)
{
    const gfx::RgbaPicture p = Solid(6, 5, 255, 0, 0, 255);
    std::vector<uint8_t> file = DdsHeader(6, 5, "DXT1");
    const std::vector<uint8_t> blocks = gfx::CompressDxt(p, 1);
    file.insert(file.end(), blocks.begin(), blocks.end());
    Image image;
    ASSERT_TRUE(image.Load(file.data(), file.size(), "x.dds"));
    EXPECT_EQ(image.GetLevelCount(), 1);
    EXPECT_EQ(image.GetWidth(), 6);
    EXPECT_EQ(image.GetHeight(), 5);
    EXPECT_FALSE(image.IsCompressed());
    EXPECT_EQ(image.GetPixels()[(4 * 6 + 5) * 4 + 0], 255);
    EXPECT_EQ(image.GetPixels()[(4 * 6 + 5) * 4 + 3], 255);
}

// Runs `decode` in a child whose address space may grow by only `headroom` bytes; true when
// it returned true there. An allocation beyond the headroom ends the child unsuccessfully.
template <typename Decode> bool RunsWithinAddressSpace(size_t headroom, Decode decode)
{
    // The limit cannot be raised again once the hard value is lowered, so it is set in a child and
    // the test process keeps its own.
    const pid_t child = fork();
    if (child == 0)
    {
        size_t used = 0;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                used = size_t(std::stoull(line.substr(7))) * 1024;
        rlimit limit{used + headroom, used + headroom};
        setrlimit(RLIMIT_AS, &limit);
        try
        {
            // _exit ends the child without running the exit handlers or flushing the buffers it
            // shares with the test process by copy.
            _exit(decode() ? 0 : 1);
        }
        catch (...)
        {
            // A failed allocation arrives here as an exception. It must not leave this function,
            // or the child would go on running the remaining tests.
            _exit(2);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal has no exit status, so it is told apart before the status is
    // read.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimits = false; // the sanitizer reserves terabytes up front
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature. The call needs its own nested #if, because a
// preprocessor without it could not parse the call even behind a defined() check in the same
// condition.
constexpr bool kAddressSpaceLimits = false;
#else
constexpr bool kAddressSpaceLimits = true;
#endif
#else
constexpr bool kAddressSpaceLimits = true;
#endif

TEST(Image, DdsHeaderIsCheckedAgainstTheFileBeforeAllocating)
{
    // 128 bytes claiming 16384 x 16384: a gigabyte of pixels from nothing.
    for (const char* format : {"DXT1", "DXT5"})
    {
        const std::vector<uint8_t> file = DdsHeader(16384, 16384, format);
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        // The caller's pixel cap is set out of reach, so only the comparison with the file's
        // length can refuse. DXT1 would need 4096 x 4096 blocks of 8 bytes, 128 MiB, and DXT5
        // twice that.
        EXPECT_FALSE(gfx::DecodeDds(file.data(), file.size(), w, h, rgba, UINT64_MAX)) << format;
        EXPECT_TRUE(rgba.empty());
        if (!kAddressSpaceLimits)
            continue;
        // Returning false is not enough: the pixels might have been allocated first. With 64 MiB
        // of headroom, the 1 GiB buffer would throw and end the child with status 2.
        EXPECT_TRUE(RunsWithinAddressSpace(
            64u << 20,
            [&]
            {
                std::vector<uint8_t> out;
                int width = 0, height = 0;
                return !gfx::DecodeDds(file.data(), file.size(), width, height, out, UINT64_MAX);
            }))
            << format << ": allocated before checking the header against the file";
    }
    std::vector<uint8_t> rgb = DdsHeader(16384, 16384, "\0\0\0\0");
    // Flag 0x40 with 32 bits a pixel selects the uncompressed path, which takes no block code and
    // needs its own length check.
    gfx::PutI32(&rgb[80], 0x40);
    gfx::PutI32(&rgb[88], 32);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    EXPECT_FALSE(gfx::DecodeDds(rgb.data(), rgb.size(), w, h, rgba, UINT64_MAX));
    Image image;
    EXPECT_FALSE(image.Load(rgb.data(), rgb.size(), "huge.dds"));
}

// The limit is on width times height and depends on the name. 2048 x 2049 is refused as a font
// page but loads as an ordinary picture, while 2048 x 2048 loads as either. One image is reused
// throughout, so a refused load must not prevent a later one.
TEST(Image, PicturesToDecodeAreCappedByPixelCountBeforeDecoding)
{
    // Valid pictures, a few kilobytes each, one pixel row or column past each cap.
    const std::vector<uint8_t> overPicture = gfxtest::BlankPng(4097, 4096);
    const std::vector<uint8_t> overFontPage = gfxtest::BlankPng(2048, 2049);
    const std::vector<uint8_t> atFontPage = gfxtest::BlankPng(2048, 2048);
    Image image;
    EXPECT_FALSE(image.Load(overPicture.data(), overPicture.size(), "background.png"));
    EXPECT_FALSE(image.Load(overFontPage.data(), overFontPage.size(), "fonts/a_0.font.png"));
    ASSERT_TRUE(image.Load(atFontPage.data(), atFontPage.size(), "fonts/a_0.font.png"));
    EXPECT_EQ(image.GetWidth(), 2048);
    ASSERT_TRUE(image.Load(overFontPage.data(), overFontPage.size(), "picture.png"));
    EXPECT_EQ(image.GetHeight(), 2049);
    // A caller's own cap wins.
    EXPECT_FALSE(image.Load(atFontPage.data(), atFontPage.size(), "x.png", 2047 * 2048));
}

// Cursors have a much lower limit than other pictures: 257 x 256 is refused here. After a refusal
// the window record must hold no pixel pointer.
TEST(Image, CursorPicturesAreCapped)
{
    gfxtest::MemoryFiles files;
    files.Add("ROOT:cursor.png", gfxtest::BlankPng(257, 256));
    files.Add("ROOT:small.png", gfxtest::BlankPng(32, 32));
    Image image;
    WindowImage record;
    EXPECT_FALSE(ReadCursorImage("ROOT:cursor.png", image, record));
    EXPECT_EQ(record.pixels, nullptr);
    ASSERT_TRUE(ReadCursorImage("ROOT:small.png", image, record));
    EXPECT_EQ(record.width, 32);
}

// A font page needs both PNG contents and a name ending in .font.png in any letter case. A suffix
// after that ending, or another format under such a name, gives a plain picture.
TEST(Image, FontPagesAreNamedPngs)
{
    const std::vector<uint8_t> png = gfx::EncodePng(Solid(4, 4, 1, 2, 3, 4));
    const struct
    {
        const char* name;
        bool fontPage;
    } cases[] = {{"fonts/A.FONT.PNG", true},
                 {"fonts/a.font.png", true},
                 {"fonts/a.png", false},
                 {"fonts/a.font.png.bak", false}};
    for (const auto& c : cases)
    {
        Image image;
        ASSERT_TRUE(image.Load(png.data(), png.size(), c.name));
        EXPECT_EQ(image.IsFontPage(), c.fontPage) << c.name;
        EXPECT_EQ(image.GetPixels()[2], 3);
    }
    // Neither is a JPEG.
    const std::vector<uint8_t> jpeg = gfx::EncodeJpeg(Solid(16, 8, 200, 100, 50, 255), 95);
    Image photo;
    ASSERT_TRUE(photo.Load(jpeg.data(), jpeg.size(), "photo.font.png"));
    EXPECT_FALSE(photo.IsFontPage());
    EXPECT_EQ(photo.GetWidth(), 16);
    // JPEG is lossy, so the colour is compared within 4; it stores no alpha, so that comes out
    // opaque.
    EXPECT_NEAR(photo.GetPixels()[0], 200, 4);
    EXPECT_EQ(photo.GetPixels()[3], 255);
    // A TGA under a font-page name is not a font page.
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2;  // uncompressed true colour
    tga[12] = 1; // width 1
    tga[14] = 1; // height 1
    tga[16] = 32;
    // Bit 0x20 puts the first row at the top, and the low four bits declare 8 bits of alpha.
    tga[17] = 0x28;
    for (uint8_t b : {10, 20, 30, 40})
        tga.push_back(b);
    Image image;
    ASSERT_TRUE(image.Load(tga.data(), tga.size(), "x.font.png"));
    EXPECT_FALSE(image.IsFontPage());
    EXPECT_EQ(image.GetPixels()[0], 30); // stored as B, G, R, A
}

// Images start out evictable. No GL context exists here, so this also shows that releasing an
// image that was never uploaded needs none.
TEST(Image, IdleTimingWithoutGL)
{
    Image image;
    EXPECT_TRUE(image.IsEvictable());
    image.SetEvictable(false);
    EXPECT_FALSE(image.IsEvictable());
    // Without a GL texture, release does nothing.
    image.ReleaseIfIdle();
    EXPECT_EQ(image.GetGLTexture(), 0u);
}
} // namespace
