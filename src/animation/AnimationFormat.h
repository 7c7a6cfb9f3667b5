// The animation file formats: the checked "ANIM" header and record readers, and the writers of
// "ANIM" files, zip frame sets and their descriptions (tools, tests and fuzz seeds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Anim
{
inline constexpr char kAnimMagic[4] = {'A', 'N', 'I', 'M'};
inline constexpr size_t kAnimHeaderSize = 16;
inline constexpr size_t kAnimRecordSize = 128;
inline constexpr size_t kAnimNameSize = 120;
// Frame rectangles and sizes above this many texels per side are refused.
inline constexpr int kMaxFrameSide = 16384;

// Little-endian header: "ANIM", int32 count, int32 hiResCount, uint8 threshold flag, 3 unused.
// Negative counts hold no records.
struct AnimFileHeader
{
    int32_t count = 0;
    int32_t hiResCount = 0;
    uint8_t thresholdFlag = 0;
    uint32_t StandardCount() const { return count > 0 ? uint32_t(count) : 0; }
    uint32_t HiResCount() const { return hiResCount > 0 ? uint32_t(hiResCount) : 0; }
};

// One 128-byte record: float32 origin x, float32 origin y, a NUL-terminated image name (120
// bytes) relative to DATA. The origin is truncated toward zero.
struct AnimRecord
{
    int originX = 0;
    int originY = 0;
    std::string name;
};

// False with a reason when the bytes are not an "ANIM" file whose declared records all lie
// inside them.
[[nodiscard]] bool ParseAnimHeader(const uint8_t* data, size_t size, AnimFileHeader* out,
                                   std::string* error);
// Record `index` (0-based over all records). False with a reason for a record outside the
// bytes, an unterminated, empty or escaping name, or an origin that is not a finite int.
[[nodiscard]] bool ParseAnimRecord(const uint8_t* data, size_t size, uint32_t index,
                                   AnimRecord* out, std::string* error);

// ---- writers ----

// The whole of an "ANIM" file: its standard records, then its high-resolution records, and the
// threshold flag of the header.
struct AnimFileLayout
{
    std::vector<AnimRecord> standard;
    std::vector<AnimRecord> hiRes;
    uint8_t thresholdFlag = 0;
};
// Origins are written as floats; a name longer than 119 bytes is cut.
std::vector<uint8_t> WriteAnimFile(const AnimFileLayout& layout);

struct ZipMember
{
    std::string name;
    std::vector<uint8_t> data;
};
// A zip package of stored (uncompressed) members in the given order.
std::vector<uint8_t> WriteZip(const std::vector<ZipMember>& members);

// A frame of a version 2 description: corners, centre and the member holding its image.
struct V2DescriptionFrame
{
    float left = 0, top = 0, right = 0, bottom = 0, centreX = 0, centreY = 0;
    std::string texture;
};
std::string WriteV2Description(const std::vector<V2DescriptionFrame>& frames);

// A frame of a version 3 description: its rectangle in an atlas member, offsets and size.
struct V3DescriptionFrame
{
    std::string filename;
    int left = 0, right = 0, top = 0, bottom = 0, offsetX = 0, offsetY = 0;
    int originX = 0, originY = 0, width = 0, height = 0;
};
std::string WriteV3Description(const std::vector<V3DescriptionFrame>& frames);

// The hit-mask member of a version 3 frame: width x height bits, row-major, as little-endian
// 32-bit words.
std::vector<uint8_t> WriteMaskBits(const std::vector<bool>& bits);
} // namespace Anim
