// In-memory file source and picture helpers.
#include "GfxTestSupport.h"

#include <zlib.h>

namespace gfxtest
{
// Serves files to the graphics code from a map in memory and builds small pictures and PNG bytes
// for tests. The constructor installs callbacks that read the map, so a file added later is still
// found. Adding, removing and reading normalise the path first, so the spellings agree. The
// picture helpers work on raw RGBA pixels, while the PNG writer assembles its chunks by hand and
// needs no picture.
MemoryFiles::MemoryFiles()
{
    gfx::FileSource source;
    source.getFile = [this](const std::string& path, std::vector<uint8_t>& out)
    {
        auto it = m_files.find(gfx::NormalisePath(path));
        if (it == m_files.end())
            return false;
        out = it->second;
        return true;
    };
    source.unloadLooseFile = [this](const std::string&) { ++unloads; };
    source.reloadLooseFile = [this](const std::string&) { ++reloads; };
    source.listFilesWithExtension = [this](const std::string& pack, const std::string& ext)
    {
        std::vector<gfx::FoundFile> found;
        // An empty pack matches every path; otherwise its text may occur anywhere in the path. The
        // size test comes first because the subtraction would wrap for a path shorter than the
        // extension.
        for (const auto& [path, bytes] : m_files)
            if (path.size() >= ext.size() &&
                path.compare(path.size() - ext.size(), ext.size(), ext) == 0 &&
                (pack.empty() || path.find(pack) != std::string::npos))
                found.push_back({path, bytes});
        return found;
    };
    source.toSystemPath = [](const std::string& path) { return "/mem/" + path; };
    gfx::SetFileSource(source);
}

// The installed callbacks hold this object's address, so they are withdrawn before the map is
// destroyed.
MemoryFiles::~MemoryFiles()
{
    gfx::ResetFileSource();
}

void MemoryFiles::Add(const std::string& path, std::vector<uint8_t> bytes)
{
    m_files[gfx::NormalisePath(path)] = std::move(bytes);
}

void MemoryFiles::Remove(const std::string& path)
{
    m_files.erase(gfx::NormalisePath(path));
}

const MeshList& QuadOf(const Texture& texture)
{
    // Static, so the reference returned for a missing mesh or list stays valid after the call.
    static const MeshList kNone;
    const TextureMeshPtr mesh = texture.GetMesh();
    if (!mesh)
        return kNone;
    const MeshList* list = mesh->Translucent() ? mesh->Translucent() : mesh->Opaque();
    return list ? *list : kNone;
}

gfx::RgbaPicture Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    gfx::RgbaPicture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(size_t(width) * height * 4);
    for (size_t i = 0; i < p.pixels.size(); i += 4)
    {
        p.pixels[i] = r;
        p.pixels[i + 1] = g;
        p.pixels[i + 2] = b;
        p.pixels[i + 3] = a;
    }
    return p;
}

void SetPixel(gfx::RgbaPicture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Rows are stored one after another, four bytes a pixel: with width 64, x 3 and y 2 start at
    // byte (2 * 64 + 3) * 4 = 524. The caller must keep x and y inside the picture.
    uint8_t* px = &p.pixels[(size_t(y) * p.width + x) * 4];
    px[0] = r;
    px[1] = g;
    px[2] = b;
    px[3] = a;
}
} // namespace gfxtest

namespace
{
void PutU32BE(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    PutU32BE(out, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so its start is marked after
    // the length is written.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32BE(out, static_cast<uint32_t>(crc32(0, out.data() + start, uInt(out.size() - start))));
}
} // namespace

namespace gfxtest
{
std::vector<uint8_t> BlankPng(int width, int height)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32BE(header, uint32_t(width));
    PutU32BE(header, uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, deflate, no interlace
    Chunk(png, "IHDR", header);
    // Each row: filter byte 0 and width * 4 zero bytes.
    const std::vector<uint8_t> row(size_t(width) * 4 + 1, 0);
    std::vector<uint8_t> compressed;
    std::vector<uint8_t> buffer(1 << 16);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    // One pass more than there are rows: the last has no input and only finishes the stream.
    // Feeding the same row each time avoids holding the whole picture in memory.
    for (int y = 0; y <= height; ++y)
    {
        const bool last = y == height;
        z.next_in = last ? nullptr : const_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        do
        {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.insert(compressed.end(), buffer.data(),
                              buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    Chunk(png, "IDAT", compressed);
    Chunk(png, "IEND", {});
    return png;
}
} // namespace gfxtest
