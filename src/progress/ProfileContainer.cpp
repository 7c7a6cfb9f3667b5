// The profile container and the check of the compiled chunk it carries.
#include "progress/ProfileContainer.h"

#include "script/ChunkReader.h"
#include "util/AtomicFile.h"
#include "util/CloudStorage.h"
#include "util/Crc.h"
#include "util/FileIO.h"

#include <cstring>
#include <filesystem>

namespace
{
const char kMagic[4] = {'V', 'S', 'P', 'P'};

void PutWord(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t GetWord(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

bool Fail(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

// ---- Compiled chunks of Lua 5.1 on this platform ----

enum Opcode
{
    OP_MOVE = 0,
    OP_LOADK = 1,
    OP_LOADBOOL = 2,
    OP_LOADNIL = 3,
    OP_SETGLOBAL = 7,
    OP_SETTABLE = 9,
    OP_NEWTABLE = 10,
    OP_RETURN = 30,
    OP_SETLIST = 34,
};

enum ConstantType
{
    kNil = 0,
    kBoolean = 1,
    kNumber = 3,
    kString = 4,
};

} // namespace

uint32_t ProfileContainer::ComputeCheck(uint32_t dataSize)
{
    uint8_t bytes[4];
    PutWord(bytes, dataSize);
    Util::Crc crc;
    crc.Process(bytes, sizeof bytes);
    return (crc.GetChecksum() ^ kCheckXor) + kCheckAdd;
}

bool ProfileContainer::Wrap(uint32_t size, const void* data)
{
    if (size > kMaxDataSize || (size > 0 && data == nullptr))
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_data.assign(bytes, bytes + size);
    m_check = ComputeCheck(size);
    return true;
}

std::vector<uint8_t> ProfileContainer::Serialize() const
{
    std::vector<uint8_t> out(kHeaderSize + m_data.size());
    std::memcpy(out.data(), kMagic, 4);
    PutWord(out.data() + 4, GetDataSize());
    PutWord(out.data() + 8, m_check);
    PutWord(out.data() + 12, 0);
    if (!m_data.empty())
        std::memcpy(out.data() + kHeaderSize, m_data.data(), m_data.size());
    return out;
}

bool ProfileContainer::Write(const Filepath::Path& path) const
{
    const std::vector<uint8_t> bytes = Serialize();
    if (path.IsCloud())
    {
        Util::CloudStorage* cloud = Util::GetCloudStorage();
        return cloud && cloud->CloudWrite(path.GetPath(), bytes.data(), bytes.size());
    }
    const std::string system = path.ToSystemPath();
    return !system.empty() && Util::WriteFileAtomically(system, bytes.data(), bytes.size());
}

bool ProfileContainer::Parse(const uint8_t* bytes, size_t size, std::string* error)
{
    m_data.clear();
    m_check = 0;
    if (size < kHeaderSize)
        return Fail(error, "shorter than its header");
    if (std::memcmp(bytes, kMagic, 4) != 0)
        return Fail(error, "no container magic");
    const uint32_t dataSize = GetWord(bytes + 4);
    const uint32_t check = GetWord(bytes + 8);
    if (dataSize > kMaxDataSize)
        return Fail(error, "data size beyond the limit");
    if (dataSize > size - kHeaderSize)
        return Fail(error, "data size beyond the end of the file");
    if (check != ComputeCheck(dataSize))
        return Fail(error, "check word does not match");
    m_data.assign(bytes + kHeaderSize, bytes + kHeaderSize + dataSize);
    m_check = check;
    return true;
}

bool ProfileContainer::Read(const Filepath::Path& path, std::string* error)
{
    // The whole file is read into memory, so a file larger than any profile is refused first.
    constexpr uint64_t kMaxFileSize = kHeaderSize + kMaxDataSize;
    if (path.IsCloud())
    {
        Util::CloudStorage* cloud = Util::GetCloudStorage();
        if (!cloud || !cloud->CloudExists(path.GetPath()))
            return Fail(error, "no such file");
        if (cloud->CloudFileSize(path.GetPath()) > kMaxFileSize)
            return Fail(error, "file too large");
    }
    else
    {
        std::error_code code;
        const std::string system = path.ToSystemPath();
        const uint64_t size = system.empty() ? 0 : std::filesystem::file_size(system, code);
        if (system.empty() || code)
            return Fail(error, "no such file");
        if (size > kMaxFileSize)
            return Fail(error, "file too large");
    }
    Util::FileHandle file = Util::FileOpen(path, "rb");
    if (!file)
        return Fail(error, "no such file");
    const std::vector<uint8_t> bytes = file->Contents();
    Util::FileCloseRead(file);
    return Parse(bytes.data(), bytes.size(), error);
}

bool IsPlainTableChunk(const uint8_t* bytes, size_t size, std::string* error)
{
    if (!Script::HasChunkHeader(bytes, size))
        return Fail(error, "not a compiled chunk of this Lua version");
    Script::ChunkReader in(bytes, size, sizeof Script::kChunkHeader);
    const uint8_t* p;
    uint8_t upvalues, parameters, vararg, maxStack;
    if (!in.String() || !in.Take(8, &p) || !in.Byte(&upvalues) || !in.Byte(&parameters) ||
        !in.Byte(&vararg) || !in.Byte(&maxStack))
        return Fail(error, "truncated function header");
    if (upvalues != 0 || parameters != 0)
        return Fail(error, "not a main chunk");

    uint32_t codeSize;
    const uint8_t* code;
    if (!in.Count(4, &codeSize) || !in.Take(static_cast<uint64_t>(codeSize) * 4, &code))
        return Fail(error, "truncated code");

    uint32_t constantCount;
    if (!in.Count(1, &constantCount))
        return Fail(error, "truncated constants");
    std::vector<uint8_t> constantTypes(constantCount);
    uint64_t length;
    for (uint32_t k = 0; k < constantCount; ++k)
    {
        uint8_t type;
        if (!in.Byte(&type))
            return Fail(error, "truncated constants");
        constantTypes[k] = type;
        bool ok;
        switch (type)
        {
        case kNil:
            ok = true;
            break;
        case kBoolean:
            ok = in.Take(1, &p);
            break;
        case kNumber:
            ok = in.Take(8, &p);
            break;
        case kString:
            // Lua loads a string of length 0 as no string at all, which a constant may not be.
            ok = in.String(nullptr, &length) && length > 0;
            break;
        default:
            ok = false;
        }
        if (!ok)
            return Fail(error, "bad constant");
    }
    uint32_t functions;
    if (!in.Count(1, &functions) || functions != 0)
        return Fail(error, "nested functions");
    // Debug information: line numbers, local variables, upvalue names.
    uint32_t count;
    if (!in.Count(4, &count) || !in.Take(static_cast<uint64_t>(count) * 4, &p))
        return Fail(error, "truncated debug information");
    if (!in.Count(1, &count))
        return Fail(error, "truncated debug information");
    // A local's name is read when an error names the local, so it must be a string too.
    for (uint32_t i = 0; i < count; ++i)
        if (!in.String(nullptr, &length) || length == 0 || !in.Take(8, &p))
            return Fail(error, "truncated or empty local name");
    if (!in.Count(1, &count))
        return Fail(error, "truncated debug information");
    for (uint32_t i = 0; i < count; ++i)
        if (!in.String())
            return Fail(error, "truncated debug information");
    if (!in.AtEnd())
        return Fail(error, "bytes after the chunk");

    if (codeSize == 0)
        return Fail(error, "no code");
    auto reg = [&](uint32_t r) { return r < maxStack; };
    auto rk = [&](uint32_t x) { return (x & 0x100) ? (x & 0xFF) < constantCount : reg(x); };
    for (uint32_t pc = 0; pc < codeSize; ++pc)
    {
        uint32_t i;
        std::memcpy(&i, code + pc * 4, 4);
        const uint32_t op = i & 0x3F;
        const uint32_t a = (i >> 6) & 0xFF;
        const uint32_t c = (i >> 14) & 0x1FF;
        const uint32_t b = (i >> 23) & 0x1FF;
        const uint32_t bx = (i >> 14) & 0x3FFFF;
        const bool last = pc + 1 == codeSize;
        bool ok;
        switch (op)
        {
        case OP_MOVE:
            ok = reg(a) && reg(b);
            break;
        case OP_LOADK:
            ok = reg(a) && bx < constantCount;
            break;
        case OP_LOADBOOL:
            ok = reg(a) && c == 0; // no skip
            break;
        case OP_LOADNIL:
            ok = a <= b && reg(b);
            break;
        case OP_SETGLOBAL:
            ok = reg(a) && bx < constantCount && constantTypes[bx] == kString;
            break;
        case OP_SETTABLE:
            ok = reg(a) && rk(b) && rk(c);
            break;
        case OP_NEWTABLE:
            ok = reg(a);
            break;
        case OP_SETLIST:
            // A count of 0 (up to the stack top) and a block number in the next word are
            // never needed for a profile.
            ok = b != 0 && c != 0 && reg(a + b);
            break;
        case OP_RETURN:
            ok = last && b == 1;
            break;
        default:
            ok = false;
        }
        if (!ok)
            return Fail(error, "instruction not allowed in profile data");
    }
    std::memcpy(&count, code + (codeSize - 1) * 4, 4);
    if ((count & 0x3F) != OP_RETURN)
        return Fail(error, "chunk does not end with a return");
    return true;
}
