// Checked readers and the writers of the animation file formats.
#include "animation/AnimationFormat.h"

#include "util/Filepath.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <zlib.h>

namespace Anim
{
namespace
{
// Assembles the value low byte first, so it works at an unaligned address and on a host of either
// byte order. Each byte is widened to uint32_t before its shift, because p[3] << 24 on a plain int
// could reach the sign bit. The bytes FE FF FF FF give -2. The caller must have checked that four
// bytes are there.
int32_t ReadI32(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

// Copies the bits with memcpy because reading them through a cast pointer would break the aliasing
// rules. NaN and infinity pass through here; OriginToInt turns them away.
float ReadF32(const uint8_t* p)
{
    const uint32_t bits = static_cast<uint32_t>(ReadI32(p));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, bits);
}

// Converts by truncation toward zero, so -1.7 becomes -1. The range test comes first because
// casting an out-of-range float to int is undefined. The upper bound is 2^31 itself, as the
// largest int has no exact float; the lower bound is refused too. On false, *out is untouched.
bool OriginToInt(float value, int* out)
{
    if (!std::isfinite(value) || value <= -2147483648.0f || value >= 2147483648.0f)
        return false;
    *out = static_cast<int>(value);
    return true;
}

// A Lua string literal that reads back exactly whatever bytes the text holds.
std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\', out += char(c);
        else if (c < 32 || c >= 127)
        {
            // A backslash, three digits and the terminator need five bytes.
            char buffer[8];
            // Lua reads up to three decimal digits after a backslash, so the escape is padded to
            // three. Byte 7 followed by the character '1' becomes \0071; unpadded, \71 would read
            // back as 'G'.
            std::snprintf(buffer, sizeof buffer, "\\%03u", c);
            out += buffer;
        }
        else
            out += char(c);
    }
    return out + "\"";
}

// Nine significant digits are enough for any finite float to read back as the same value.
std::string Number(float f)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", double(f));
    return buffer;
}
} // namespace

// Checks the declared counts against the real size before any record is read. *out is written only
// on success, *error only on failure.
bool ParseAnimHeader(const uint8_t* data, size_t size, AnimFileHeader* out, std::string* error)
{
    if (!data || size < kAnimHeaderSize || std::memcmp(data, kAnimMagic, 4) != 0)
    {
        *error = "not an ANIM file or shorter than its header";
        return false;
    }
    AnimFileHeader h;
    h.count = ReadI32(data + 4);
    h.hiResCount = ReadI32(data + 8);
    h.thresholdFlag = data[12];
    // Summed in 64 bits so that large counts cannot wrap and slip past the size test. The
    // subtraction below cannot underflow, as size was already held to at least the header.
    const uint64_t records = uint64_t(h.StandardCount()) + h.HiResCount();
    if (records * kAnimRecordSize > uint64_t(size) - kAnimHeaderSize)
    {
        *error = "declares " + std::to_string(records) + " records but holds " +
                 std::to_string((size - kAnimHeaderSize) / kAnimRecordSize);
        return false;
    }
    *out = h;
    return true;
}

// The index runs over the whole file, and WriteAnimFile puts the standard records first: with 3
// standard records, index 3 is the first high-resolution one. The bounds are tested here again,
// independently of the header's counts.
bool ParseAnimRecord(const uint8_t* data, size_t size, uint32_t index, AnimRecord* out,
                     std::string* error)
{
    const uint64_t offset = kAnimHeaderSize + uint64_t(index) * kAnimRecordSize;
    if (offset + kAnimRecordSize > size)
    {
        *error = "record " + std::to_string(index) + " lies outside the file";
        return false;
    }
    const uint8_t* p = data + offset;
    AnimRecord r;
    if (!OriginToInt(ReadF32(p), &r.originX) || !OriginToInt(ReadF32(p + 4), &r.originY))
    {
        *error = "record " + std::to_string(index) + " has an origin that is not a number";
        return false;
    }
    const char* name = reinterpret_cast<const char*>(p + 8);
    // The search stops at the field's end, so a name that fills it without a zero is refused
    // rather than read into the following bytes.
    const void* nul = std::memchr(name, 0, kAnimNameSize);
    if (!nul)
    {
        *error = "record " + std::to_string(index) + " has an unterminated name";
        return false;
    }
    r.name.assign(name, static_cast<const char*>(nul));
    if (!Filepath::IsContainedName(r.name))
    {
        *error = "record " + std::to_string(index) + " has an empty or escaping image name";
        return false;
    }
    *out = std::move(r);
    return true;
}

std::vector<uint8_t> WriteAnimFile(const AnimFileLayout& layout)
{
    std::vector<uint8_t> out(kAnimMagic, kAnimMagic + 4);
    PutU32(out, uint32_t(layout.standard.size()));
    PutU32(out, uint32_t(layout.hiRes.size()));
    out.push_back(layout.thresholdFlag);
    // Three zero bytes after the flag bring the header to 16 bytes.
    out.insert(out.end(), 3, 0);
    for (const auto* list : {&layout.standard, &layout.hiRes})
        for (const AnimRecord& r : *list)
        {
            PutF32(out, float(r.originX));
            PutF32(out, float(r.originY));
            uint8_t name[kAnimNameSize] = {};
            // Copies at most kAnimNameSize - 1 bytes into the zeroed field, so the terminator that
            // ParseAnimRecord demands is always there. A longer name is cut.
            std::memcpy(name, r.name.data(), std::min(r.name.size(), kAnimNameSize - 1));
            out.insert(out.end(), name, name + kAnimNameSize);
        }
    return out;
}

// Builds the local entries and the central directory side by side, then appends the directory and
// the end record. Members are stored uncompressed, which is why both size fields hold the same
// number. An empty list yields just the 22-byte end record.
std::vector<uint8_t> WriteZip(const std::vector<ZipMember>& members)
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> directory;
    for (const ZipMember& m : members)
    {
        const uint32_t crc = uint32_t(crc32(0, m.data.data(), static_cast<uInt>(m.data.size())));
        // Taken before the local header is appended, since the directory entry must point at that
        // header's first byte.
        const uint32_t offset = uint32_t(out.size());
        PutU32(out, 0x04034b50);
        PutU16(out, 20);
        PutU16(out, 0); // flags
        PutU16(out, 0); // stored
        PutU16(out, 0);
        PutU16(out, 0x21); // 1980-01-01
        PutU32(out, crc);
        PutU32(out, uint32_t(m.data.size()));
        PutU32(out, uint32_t(m.data.size()));
        PutU16(out, uint16_t(m.name.size()));
        PutU16(out, 0);
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.insert(out.end(), m.data.begin(), m.data.end());

        PutU32(directory, 0x02014b50);
        PutU16(directory, 20);
        PutU16(directory, 20);
        PutU16(directory, 0);
        PutU16(directory, 0);
        PutU16(directory, 0);
        PutU16(directory, 0x21);
        PutU32(directory, crc);
        PutU32(directory, uint32_t(m.data.size()));
        PutU32(directory, uint32_t(m.data.size()));
        PutU16(directory, uint16_t(m.name.size()));
        // Extra length, comment length, disk number and internal attributes, then the 32-bit
        // external attributes: all zero.
        PutU16(directory, 0);
        PutU16(directory, 0);
        PutU16(directory, 0);
        PutU16(directory, 0);
        PutU32(directory, 0);
        PutU32(directory, offset);
        directory.insert(directory.end(), m.name.begin(), m.name.end());
    }
    // Must be read before the directory is appended, while out.size() is still where the directory
    // will start.
    const uint32_t directoryOffset = uint32_t(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    PutU32(out, 0x06054b50);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, uint16_t(members.size()));
    PutU16(out, uint16_t(members.size()));
    PutU32(out, uint32_t(directory.size()));
    PutU32(out, directoryOffset);
    PutU16(out, 0);
    return out;
}

// Produces Lua source that sets the globals Version and Frames. Texture names go through Quote, so
// quotes or control bytes in them cannot end the string early. The comma after the last entry is
// valid Lua.
std::string WriteV2Description(const std::vector<V2DescriptionFrame>& frames)
{
    std::string out = "Version = 2\nFrames =\n{\n";
    for (const V2DescriptionFrame& f : frames)
        out += "    { top_left = { " + Number(f.left) + ", " + Number(f.top) +
               " }, bottom_right = { " + Number(f.right) + ", " + Number(f.bottom) +
               " }, centre = { " + Number(f.centreX) + ", " + Number(f.centreY) +
               " }, texture = " + Quote(f.texture) + " },\n";
    return out + "}\n";
}

std::string WriteV3Description(const std::vector<V3DescriptionFrame>& frames)
{
    std::string out = "Version = 3\nFrames =\n{\n";
    for (const V3DescriptionFrame& f : frames)
        out += "    { filename = " + Quote(f.filename) +
               ", atlas = { left = " + std::to_string(f.left) +
               ", right = " + std::to_string(f.right) + ", top = " + std::to_string(f.top) +
               ", bottom = " + std::to_string(f.bottom) +
               ", offset_x = " + std::to_string(f.offsetX) +
               ", offset_y = " + std::to_string(f.offsetY) +
               " }, origin = { x = " + std::to_string(f.originX) +
               ", y = " + std::to_string(f.originY) + " }, width = " + std::to_string(f.width) +
               ", height = " + std::to_string(f.height) + " },\n";
    return out + "}\n";
}

// Rounds up to whole 32-bit words: 33 bits take 8 bytes, and no bits give an empty result. Unused
// bits stay 0.
std::vector<uint8_t> WriteMaskBits(const std::vector<bool>& bits)
{
    std::vector<uint8_t> out(((bits.size() + 31) / 32) * 4, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            out[(i / 32) * 4 + (i % 32) / 8] |= uint8_t(1u << (i % 8));
    return out;
}
} // namespace Anim
