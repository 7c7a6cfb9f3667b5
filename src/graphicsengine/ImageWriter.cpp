// Format writers: mip chains, S3TC compression, "QOXA", ".atlas", PNG, trimmed meshes.
#include "graphicsengine/ImageWriter.h"

#include "graphicsengine/ByteReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_dxt.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace gfx
{
// Turns RGBA pixels in memory into file bytes, triangle lists and hit masks. For the engine's own
// format a picture passes through BuildMipChain, then level by level through CompressDxt unless
// the kind is 0, and WriteQoxa packs the results behind a table; EncodeQoxa joins these steps. The
// PNG, BMP and JPEG encoders give stb a callback that appends to the returned vector. The mesh
// builders look at alpha alone to choose their geometry. The functions share no state, and they
// read pixels as width * height * 4 bytes without padding between rows.
std::vector<RgbaPicture> BuildMipChain(const RgbaPicture& picture, int maxLevels)
{
    // Level 0 is a full copy of the picture, so the chain holds at least one level even when
    // maxLevels is 0 or less.
    std::vector<RgbaPicture> chain{picture};
    while (int(chain.size()) < maxLevels && int(chain.size()) < 12)
    {
        // This reference points into the chain and push_back may move the chain's storage, so the
        // next level is built apart and appended only once p is no longer read.
        const RgbaPicture& p = chain.back();
        if (p.width == 1 && p.height == 1)
            break;
        RgbaPicture next;
        // Halving rounds down but stops at 1, so a 5 x 2 picture gives 2 x 1 and then 1 x 1.
        next.width = std::max(1, p.width / 2);
        next.height = std::max(1, p.height / 2);
        next.pixels.resize(size_t(next.width) * next.height * 4);
        for (int y = 0; y < next.height; ++y)
            for (int x = 0; x < next.width; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    int sum = 0, n = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx)
                        {
                            // The clamp acts only when a side is already 1: both samples then read
                            // the same texel. On an odd side above 1 the last column or row is not
                            // sampled, as width 5 gives two texels made from columns 0..3.
                            const int sx = std::min(p.width - 1, x * 2 + dx);
                            const int sy = std::min(p.height - 1, y * 2 + dy);
                            sum += p.pixels[(size_t(sy) * p.width + sx) * 4 + c];
                            ++n;
                        }
                    // n is 4 here, since clamped samples count too. The division truncates: 255,
                    // 255, 255 and 254 sum to 1019 and give 254.
                    next.pixels[(size_t(y) * next.width + x) * 4 + c] = uint8_t(sum / n);
                }
        chain.push_back(std::move(next));
    }
    return chain;
}

std::vector<uint8_t> CompressDxt(const RgbaPicture& picture, int kind)
{
    // Block counts round up, so a picture 5 texels wide takes two blocks across and a 1 x 1 mip
    // level still takes one.
    const int bx = (picture.width + 3) / 4, by = (picture.height + 3) / 4;
    const int blockBytes = kind == 1 ? 8 : 16;
    std::vector<uint8_t> out(size_t(bx) * by * blockBytes);
    unsigned char block[64];
    for (int y = 0; y < by; ++y)
        for (int x = 0; x < bx; ++x)
        {
            for (int py = 0; py < 4; ++py)
                for (int px = 0; px < 4; ++px)
                {
                    // A block that hangs over the edge repeats the last column or row: at width 5
                    // the second block covers x 4..7 and reads column 4 four times. This keeps
                    // reads inside the picture and brings no foreign colour into the block.
                    const int sx = std::min(picture.width - 1, x * 4 + px);
                    const int sy = std::min(picture.height - 1, y * 4 + py);
                    std::memcpy(block + (py * 4 + px) * 4,
                                &picture.pixels[(size_t(sy) * picture.width + sx) * 4], 4);
                }
            uint8_t* dest = &out[(size_t(y) * bx + x) * blockBytes];
            if (kind == 1)
            {
                // With the alpha argument 0 stb writes only the 8-byte colour block, which is the
                // whole of a DXT1 block.
                stb_compress_dxt_block(dest, block, 0, STB_DXT_HIGHQUAL);
            }
            else if (kind == 3)
            {
                // With the alpha argument 1 stb writes 8 bytes of interpolated alpha and then the
                // colour block, filling all 16 bytes.
                stb_compress_dxt_block(dest, block, 1, STB_DXT_HIGHQUAL);
            }
            else
            {
                // DXT3: explicit 4-bit alpha, then a colour block.
                for (int i = 0; i < 8; ++i)
                    dest[i] = uint8_t((block[(i * 2) * 4 + 3] >> 4) |
                                      ((block[(i * 2 + 1) * 4 + 3] >> 4) << 4));
                // The colour block goes after the 8 alpha bytes. Each of those packs two texels,
                // the left one in the low half: alphas 255 and 128 give 0x8f.
                stb_compress_dxt_block(dest + 8, block, 0, STB_DXT_HIGHQUAL);
            }
        }
    return out;
}

// The level bytes must already be in the layout of the kind, as they are copied unchanged.
std::vector<uint8_t> WriteQoxa(int kind, const std::vector<QoxaLevel>& levels)
{
    // The header and the table are sized up front so that their fields can be written in place.
    // With two levels the first pixel byte lies at 12 + 24 = 36.
    std::vector<uint8_t> out(12 + 12 * levels.size(), 0);
    std::memcpy(out.data(), "QOXA", 4);
    PutI32(&out[4], kind);
    PutI32(&out[8], int32_t(levels.size()));
    // An entry holds width, height and byte size but no offset, so the level data below must
    // follow in the same order as the table.
    for (size_t i = 0; i < levels.size(); ++i)
    {
        PutI32(&out[12 + 12 * i], levels[i].width);
        PutI32(&out[16 + 12 * i], levels[i].height);
        PutI32(&out[20 + 12 * i], int32_t(levels[i].bytes.size()));
    }
    for (const QoxaLevel& l : levels)
        out.insert(out.end(), l.bytes.begin(), l.bytes.end());
    return out;
}

std::vector<uint8_t> EncodeQoxa(const RgbaPicture& picture, int kind, bool mipmaps)
{
    std::vector<QoxaLevel> levels;
    // Each level is compressed from its own averaged RGBA pixels, so the loss of one compressed
    // level does not carry into the next. Without mipmaps the chain is just the picture itself.
    for (const RgbaPicture& p : BuildMipChain(picture, mipmaps ? 12 : 1))
        levels.push_back({p.width, p.height, kind == 0 ? p.pixels : CompressDxt(p, kind)});
    return WriteQoxa(kind, levels);
}

std::vector<uint8_t> WriteAtlas(const std::vector<uint8_t>& imageBytes)
{
    std::vector<uint8_t> out(12, 0);
    std::memcpy(out.data(), "ATLS", 4);
    // The length counts the header too: a 100-byte image gives 112. Bytes 8..11 stay zero.
    PutI32(&out[4], int32_t(12 + imageBytes.size()));
    out.insert(out.end(), imageBytes.begin(), imageBytes.end());
    return out;
}

std::vector<uint8_t> EncodePng(const RgbaPicture& picture)
{
    std::vector<uint8_t> out;
    // stb takes a plain function pointer, so the lambda captures nothing and reaches the vector
    // through the context pointer. The last argument is the distance between rows in bytes.
    stbi_write_png_to_func(
        [](void* context, void* data, int size)
        {
            auto* v = static_cast<std::vector<uint8_t>*>(context);
            const auto* bytes = static_cast<const uint8_t*>(data);
            v->insert(v->end(), bytes, bytes + size);
        },
        &out, picture.width, picture.height, 4, picture.pixels.data(), picture.width * 4);
    return out;
}

std::vector<uint8_t> EncodeBmp(const RgbaPicture& picture)
{
    std::vector<uint8_t> out;
    // stb delivers a BMP in many small pieces, so the callback has to append rather than assign.
    stbi_write_bmp_to_func(
        [](void* context, void* data, int size)
        {
            auto* v = static_cast<std::vector<uint8_t>*>(context);
            const auto* bytes = static_cast<const uint8_t*>(data);
            v->insert(v->end(), bytes, bytes + size);
        },
        &out, picture.width, picture.height, 4, picture.pixels.data());
    return out;
}

std::vector<uint8_t> EncodeJpeg(const RgbaPicture& picture, int quality)
{
    std::vector<uint8_t> out;
    // Four channels are passed to match the pixel layout, but JPEG has no alpha and stb leaves it
    // out.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size)
        {
            auto* v = static_cast<std::vector<uint8_t>*>(context);
            const auto* bytes = static_cast<const uint8_t*>(data);
            v->insert(v->end(), bytes, bytes + size);
        },
        &out, picture.width, picture.height, 4, picture.pixels.data(), quality);
    return out;
}

void BuildTrimmedMesh(const RgbaPicture& picture, int cellSize, TextureMesh& mesh)
{
    BuildTrimmedMesh(picture.pixels.data(), picture.width, picture.height, cellSize, mesh);
}

void BuildTrimmedMesh(const uint8_t* rgba, int width, int height, int cellSize, TextureMesh& mesh)
{
    std::vector<MeshVertex> opaque, translucent;
    // The integer division keeps corners on whole pixels: a width of 5 has its centre at 2 and
    // spans -2..3.
    const float hw = float(width / 2), hh = float(height / 2);
    // A cell size of 0 or less would keep the loops below from advancing.
    cellSize = std::max(1, cellSize);
    for (int y0 = 0; rgba && y0 < height; y0 += cellSize)
        for (int x0 = 0; x0 < width; x0 += cellSize)
        {
            // The last cell is cut at the picture's edge: width 10 with cells of 4 gives 0..4,
            // 4..8 and 8..10.
            const int x1 = std::min(width, x0 + cellSize);
            const int y1 = std::min(height, y0 + cellSize);
            bool any = false, all = true;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                {
                    const uint8_t a = rgba[(size_t(y) * width + x) * 4 + 3];
                    any = any || a > 0;
                    all = all && a == 255;
                }
            if (!any)
                continue;
            const float u0 = float(x0) / width, u1 = float(x1) / width;
            const float v0 = float(y0) / height, v1 = float(y1) / height;
            const float px0 = x0 - hw, px1 = x1 - hw, py0 = y0 - hh, py1 = y1 - hh;
            // One texel below 255 is enough to send the whole cell to the translucent list.
            std::vector<MeshVertex>& list = all ? opaque : translucent;
            for (const MeshVertex& v : {MeshVertex{px0, py1, u0, v1}, MeshVertex{px1, py1, u1, v1},
                                        MeshVertex{px1, py0, u1, v0}, MeshVertex{px1, py0, u1, v0},
                                        MeshVertex{px0, py0, u0, v0}, MeshVertex{px0, py1, u0, v1}})
                list.push_back(v);
        }
    mesh.SetSize(width, height);
    if (!opaque.empty())
        mesh.SetOpaque(std::move(opaque));
    if (!translucent.empty())
        mesh.SetTranslucent(std::move(translucent));
}

std::vector<MeshVertex> BuildShapedMesh(const uint8_t* rgba, int width, int height, float halfWidth,
                                        float halfHeight)
{
    std::vector<MeshVertex> out;
    if (!rgba || width <= 0 || height <= 0)
        return out;
    auto shows = [&](int x, int y) { return rgba[(size_t(y) * size_t(width) + x) * 4 + 3] != 0; };
    // Each row's first and last showing texel, and which columns show anywhere.
    std::vector<int> first(size_t(height), width), last(size_t(height), -1);
    std::vector<uint8_t> column(static_cast<size_t>(width), 0);
    // A row where nothing shows keeps first = width and last = -1, an empty range that the scan of
    // each part then skips.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (shows(x, y))
            {
                first[size_t(y)] = std::min(first[size_t(y)], x);
                last[size_t(y)] = x;
                column[size_t(x)] = 1;
            }
    // Scales texel edges, 0..width and 0..height, to the quad's full extent; the vertex lambda
    // then subtracts the half sizes to centre the result.
    const float sx = 2.0f * halfWidth / float(width), sy = 2.0f * halfHeight / float(height);
    // The picture's parts between clear columns, each drawn as the convex hull of its showing
    // texels grown by a texel each way.
    for (int x0 = 0; x0 < width;)
    {
        if (!column[size_t(x0)])
        {
            ++x0;
            continue;
        }
        // The part is the half-open range x0..x1. Columns showing as 0 1 1 0 1 give the parts 1..3
        // and 4..5.
        int x1 = x0;
        while (x1 < width && column[size_t(x1)])
            ++x1;
        // The corners of each row's span within the part, in texel units.
        std::vector<std::pair<float, float>> points;
        for (int y = 0; y < height; ++y)
        {
            // b stays -1 when the row shows nothing within this part, though it may show in
            // another.
            int a = width, b = -1;
            for (int x = std::max(x0, first[size_t(y)]); x < x1 && x <= last[size_t(y)]; ++x)
                if (shows(x, y))
                {
                    a = std::min(a, x);
                    b = x;
                }
            if (b < 0)
                continue;
            // Texels a..b have their edges at a and b + 1, and growing by one gives a - 1 and b +
            // 2. A span of 3..5 becomes 2..7, clamped to the picture.
            const float left = float(std::max(0, a - 1)), right = float(std::min(width, b + 2));
            const float top = float(std::max(0, y - 1)), bottom = float(std::min(height, y + 2));
            points.insert(points.end(),
                          {{left, top}, {right, top}, {left, bottom}, {right, bottom}});
        }
        // Andrew's monotone chain.
        std::sort(points.begin(), points.end());
        // Neighbouring rows often yield the same corners. The part has at least one showing texel,
        // so points is never empty and size() - 1 below cannot wrap.
        points.erase(std::unique(points.begin(), points.end()), points.end());
        auto cross = [](const std::pair<float, float>& o, const std::pair<float, float>& p,
                        const std::pair<float, float>& q)
        {
            return (p.first - o.first) * (q.second - o.second) -
                   (p.second - o.second) * (q.first - o.first);
        };
        std::vector<std::pair<float, float>> hull(points.size() * 2);
        size_t k = 0;
        for (size_t i = 0; i < points.size(); ++i)
        {
            // Popping on 0 as well as on a negative turn drops points along a straight edge, so
            // only true corners remain.
            while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
                --k;
            hull[k++] = points[i];
        }
        // The way back starts at the last point but one, since the last already ends the first
        // half. lower keeps this pass from popping the finished half.
        for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;)
        {
            while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
                --k;
            hull[k++] = points[i];
        }
        // The second pass ends on the starting point again, so that repeat is cut off.
        hull.resize(k > 0 ? k - 1 : 0);
        auto vertex = [&](const std::pair<float, float>& p)
        {
            return MeshVertex{p.first * sx - halfWidth, p.second * sy - halfHeight,
                              p.first / float(width), p.second / float(height)};
        };
        // A fan from corner 0 covers a convex hull exactly: n corners give n - 2 triangles, so
        // four corners give six vertices.
        for (size_t i = 1; i + 1 < hull.size(); ++i)
            for (const auto& p : {hull[0], hull[i], hull[i + 1]})
                out.push_back(vertex(p));
        x0 = x1;
    }
    return out;
}

HitMask BuildHitMask(const RgbaPicture& picture)
{
    return HitMask::FromPixels(picture.pixels.data(), picture.width, picture.height, 0,
                               picture.width, 0, picture.height, 0, 0);
}
} // namespace gfx
