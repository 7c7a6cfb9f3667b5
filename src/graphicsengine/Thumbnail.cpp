// Thumbnail box filter and file header.
#include "graphicsengine/Thumbnail.h"

#include "graphicsengine/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace gfx
{
namespace
{
// The block [index * extent / count, min(extent, (index + 1) * extent / count)), widened to one
// pixel when the extent is smaller than the count so no block is empty.
void Block(int index, int count, int extent, int& begin, int& end)
{
    // The product is taken in 64 bits before dividing. Each end is computed as the next block's
    // begin, so blocks neither overlap nor leave gaps: 1024 pixels over 189 blocks give [0, 5),
    // then [5, 10).
    begin = static_cast<int>(int64_t(index) * extent / count);
    end = std::min<int>(extent, static_cast<int>(int64_t(index + 1) * extent / count));
    if (end <= begin)
    {
        // An extent of 100 over 189 blocks gives [0, 0) for index 0, widened here to [0, 1); this
        // keeps the caller's pixel count above zero.
        begin = std::min(begin, extent - 1);
        end = begin + 1;
    }
}
} // namespace

std::vector<uint8_t> BoxFilterThumbnail(const uint8_t* glPixels, int width, int height,
                                        bool portrait)
{
    std::vector<uint8_t> out(size_t(kThumbnailWidth) * kThumbnailHeight * 4, 0);
    // Alpha is set once here, since the averaging writes only the three colour bytes; the early
    // return therefore gives opaque black.
    for (size_t i = 3; i < out.size(); i += 4)
        out[i] = 255;
    if (!glPixels || width <= 0 || height <= 0)
        return out;
    for (int Y = 0; Y < kThumbnailHeight; ++Y)
    {
        for (int X = 0; X < kThumbnailWidth; ++X)
        {
            int x0, x1, r0, r1;
            if (portrait)
            {
                // Output rows step through source columns, and output columns through source rows
                // from the bottom up: X = 0, Y = 0 takes the bottom left corner of the source.
                Block(Y, kThumbnailHeight, width, x0, x1);
                Block(kThumbnailWidth - 1 - X, kThumbnailWidth, height, r0, r1);
            }
            else
            {
                Block(X, kThumbnailWidth, width, x0, x1);
                Block(Y, kThumbnailHeight, height, r0, r1);
            }
            uint64_t sum[3] = {0, 0, 0};
            for (int r = r0; r < r1; ++r)
            {
                // r counts from the top but the buffer starts with the bottom row, so r = 0 reads
                // row height - 1.
                const uint8_t* row = glPixels + size_t(height - 1 - r) * size_t(width) * 4;
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += row[size_t(x) * 4 + c];
            }
            const uint64_t count = uint64_t(r1 - r0) * uint64_t(x1 - x0);
            uint8_t* px = &out[(size_t(Y) * kThumbnailWidth + X) * 4];
            for (int c = 0; c < 3; ++c)
                px[c] = static_cast<uint8_t>(sum[c] / count);
        }
    }
    return out;
}

std::vector<uint8_t> MakeThumbnailFile(const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> file(kThumbnailFileSize, 0);
    std::memcpy(file.data(), "VRIK", 4);
    PutI32(&file[4], 0);
    PutI32(&file[8], kThumbnailWidth);
    PutI32(&file[12], kThumbnailHeight);
    PutI32(&file[16], 32);
    PutI32(&file[20], 0);
    // Surplus pixel bytes are cut off; with too few, the rest of the file stays zero.
    if (!pixels.empty())
        std::memcpy(file.data() + kThumbnailHeaderSize, pixels.data(),
                    std::min<size_t>(pixels.size(), file.size() - kThumbnailHeaderSize));
    return file;
}
} // namespace gfx
