// Re-encodes a compiled chunk, dropping its debug sections. Every count and size is checked
// against the bytes present.
#include "script/StrippedDump.h"

#include <cstdint>
#include <cstring>
#include <lua.hpp>

namespace
{
// Header: signature, version 0x51, format 0, little-endian flag, sizes of int, size_t,
// Instruction and lua_Number, integral flag.
constexpr size_t kHeaderSize = 12;

class Reader
{
public:
    Reader(const std::string& bytes, size_t position) : m_bytes(bytes), m_position(position) {}
    bool Take(size_t n, const char** data)
    {
        if (n > m_bytes.size() - m_position)
            return false;
        *data = m_bytes.data() + m_position;
        m_position += n;
        return true;
    }
    bool Int(int32_t* value)
    {
        const char* p;
        if (!Take(4, &p))
            return false;
        std::memcpy(value, p, 4);
        return *value >= 0;
    }
    bool Size(uint64_t* value)
    {
        const char* p;
        if (!Take(8, &p))
            return false;
        std::memcpy(value, p, 8);
        return true;
    }

private:
    const std::string& m_bytes;
    size_t m_position;
};

void PutInt(std::vector<char>& out, int32_t value)
{
    const char* p = reinterpret_cast<const char*>(&value);
    out.insert(out.end(), p, p + 4);
}

void PutSize(std::vector<char>& out, uint64_t value)
{
    const char* p = reinterpret_cast<const char*>(&value);
    out.insert(out.end(), p, p + 8);
}

bool CopyString(Reader& in, std::vector<char>& out)
{
    uint64_t size;
    const char* data;
    if (!in.Size(&size) || !in.Take(size, &data))
        return false;
    PutSize(out, size);
    out.insert(out.end(), data, data + size);
    return true;
}

bool SkipString(Reader& in)
{
    uint64_t size;
    const char* data;
    return in.Size(&size) && in.Take(size, &data);
}

bool StripFunction(Reader& in, std::vector<char>& out, int depth)
{
    if (depth > 200)
        return false;
    const char* p;
    int32_t n;
    // Source name: dropped.
    if (!SkipString(in))
        return false;
    PutSize(out, 0);
    // Line defined, last line defined: kept as zero.
    if (!in.Take(8, &p))
        return false;
    PutInt(out, 0);
    PutInt(out, 0);
    // Upvalue count, parameter count, vararg flag, stack size.
    if (!in.Take(4, &p))
        return false;
    out.insert(out.end(), p, p + 4);
    // Code.
    if (!in.Int(&n) || !in.Take(static_cast<size_t>(n) * 4, &p))
        return false;
    PutInt(out, n);
    out.insert(out.end(), p, p + static_cast<size_t>(n) * 4);
    // Constants.
    if (!in.Int(&n))
        return false;
    PutInt(out, n);
    for (int32_t i = 0; i < n; ++i)
    {
        if (!in.Take(1, &p))
            return false;
        const int type = static_cast<unsigned char>(*p);
        out.push_back(*p);
        if (type == LUA_TNIL)
            continue;
        if (type == LUA_TBOOLEAN)
        {
            if (!in.Take(1, &p))
                return false;
            out.push_back(*p);
        }
        else if (type == LUA_TNUMBER)
        {
            if (!in.Take(sizeof(lua_Number), &p))
                return false;
            out.insert(out.end(), p, p + sizeof(lua_Number));
        }
        else if (type == LUA_TSTRING)
        {
            if (!CopyString(in, out))
                return false;
        }
        else
            return false;
    }
    // Nested functions.
    if (!in.Int(&n))
        return false;
    PutInt(out, n);
    for (int32_t i = 0; i < n; ++i)
        if (!StripFunction(in, out, depth + 1))
            return false;
    // Debug: line info, locals, upvalue names: all dropped.
    if (!in.Int(&n) || !in.Take(static_cast<size_t>(n) * 4, &p))
        return false;
    PutInt(out, 0);
    if (!in.Int(&n))
        return false;
    for (int32_t i = 0; i < n; ++i)
        if (!SkipString(in) || !in.Take(8, &p))
            return false;
    PutInt(out, 0);
    if (!in.Int(&n))
        return false;
    for (int32_t i = 0; i < n; ++i)
        if (!SkipString(in))
            return false;
    PutInt(out, 0);
    return true;
}

int Collect(lua_State*, const void* data, size_t size, void* ud)
{
    static_cast<std::string*>(ud)->append(static_cast<const char*>(data), size);
    return 0;
}
} // namespace

namespace Script
{
bool StripChunk(const std::string& chunk, std::vector<char>& out)
{
    static const char kExpected[kHeaderSize] = {
        '\x1b', 'L', 'u', 'a', 0x51, 0, 1, 4, 8, 4, static_cast<char>(sizeof(lua_Number)), 0};
    if (chunk.size() < kHeaderSize || std::memcmp(chunk.data(), kExpected, kHeaderSize) != 0)
        return false;
    std::vector<char> result(chunk.begin(), chunk.begin() + kHeaderSize);
    Reader in(chunk, kHeaderSize);
    if (!StripFunction(in, result, 0))
        return false;
    out.insert(out.end(), result.begin(), result.end());
    return true;
}

bool DumpStripped(lua_State* L, std::vector<char>& out, std::string* error)
{
    std::string chunk;
    if (!lua_isfunction(L, -1) || lua_dump(L, Collect, &chunk) != 0)
    {
        if (error)
            *error = "cannot dump the compiled chunk";
        return false;
    }
    if (!StripChunk(chunk, out))
    {
        if (error)
            *error = "compiled chunk has an unexpected form";
        return false;
    }
    return true;
}
} // namespace Script
