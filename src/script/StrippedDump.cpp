// Re-encodes a compiled chunk, dropping its debug sections. Every count and size is checked
// against the bytes present.
#include "script/StrippedDump.h"

#include "script/ChunkReader.h"

#include <cstdint>
#include <cstring>
#include <lua.hpp>

namespace
{
// Turns a compiled Lua function into a chunk that loads the same way but carries no debug data.
// DumpStripped has lua_dump feed Collect, which joins the pieces into one string; StripChunk
// checks the header, and StripFunction walks the function record and those nested in it. Reading
// and writing go in step: a dropped field is still read, and an empty one is written in its place,
// so the loader meets the layout it expects.
void PutInt(std::vector<char>& out, uint32_t value)
{
    const char* p = reinterpret_cast<const char*>(&value);
    out.insert(out.end(), p, p + 4);
}

// String lengths take eight bytes where counts take four (PutInt); mixing up the two would shift
// every field that follows.
void PutSize(std::vector<char>& out, uint64_t value)
{
    const char* p = reinterpret_cast<const char*>(&value);
    out.insert(out.end(), p, p + 8);
}

void PutBytes(std::vector<char>& out, const uint8_t* data, uint64_t size)
{
    out.insert(out.end(), reinterpret_cast<const char*>(data),
               reinterpret_cast<const char*>(data) + size);
}

bool CopyString(Script::ChunkReader& in, std::vector<char>& out)
{
    uint64_t size;
    const uint8_t* data;
    if (!in.String(&data, &size))
        return false;
    PutSize(out, size);
    PutBytes(out, data, size);
    return true;
}

// Handles one function record, field by field in the chunk's fixed order. On false, `out` is left
// with part of a record, so the caller must discard it.
bool StripFunction(Script::ChunkReader& in, std::vector<char>& out, int depth)
{
    // Bounds the recursion: the outermost function has depth 0, so 201 levels pass and the next is
    // refused.
    if (depth > 200)
        return false;
    const uint8_t* p;
    uint32_t n;
    // Source name: dropped.
    if (!in.String())
        return false;
    // Lua 5.1 reads size 0 as "no string".
    PutSize(out, 0);
    // Line defined, last line defined: kept as zero.
    if (!in.Take(8, &p))
        return false;
    PutInt(out, 0);
    PutInt(out, 0);
    // Upvalue count, parameter count, vararg flag, stack size.
    if (!in.Take(4, &p))
        return false;
    PutBytes(out, p, 4);
    // Code.
    if (!in.Count(4, &n) || !in.Take(static_cast<uint64_t>(n) * 4, &p))
        return false;
    // The byte count is worked out in 64 bits: 0x40000000 instructions times 4 would wrap to 0 in
    // 32.
    PutInt(out, n);
    PutBytes(out, p, static_cast<uint64_t>(n) * 4);
    // Constants.
    if (!in.Count(1, &n))
        return false;
    PutInt(out, n);
    for (uint32_t i = 0; i < n; ++i)
    {
        uint8_t type;
        if (!in.Byte(&type))
            return false;
        out.push_back(static_cast<char>(type));
        // A nil constant is its type byte alone.
        if (type == LUA_TNIL)
            continue;
        if (type == LUA_TBOOLEAN)
        {
            if (!in.Take(1, &p))
                return false;
            PutBytes(out, p, 1);
        }
        else if (type == LUA_TNUMBER)
        {
            if (!in.Take(sizeof(lua_Number), &p))
                return false;
            PutBytes(out, p, sizeof(lua_Number));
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
    if (!in.Count(1, &n))
        return false;
    PutInt(out, n);
    for (uint32_t i = 0; i < n; ++i)
        if (!StripFunction(in, out, depth + 1))
            return false;
    // Debug: line info, locals, upvalue names: all dropped.
    if (!in.Count(4, &n) || !in.Take(static_cast<uint64_t>(n) * 4, &p))
        return false;
    // The old entries had to be read past, because a sibling function's record may start right
    // after this one.
    PutInt(out, 0);
    if (!in.Count(1, &n))
        return false;
    for (uint32_t i = 0; i < n; ++i)
        if (!in.String() || !in.Take(8, &p))
            return false;
    PutInt(out, 0);
    if (!in.Count(1, &n))
        return false;
    for (uint32_t i = 0; i < n; ++i)
        if (!in.String())
            return false;
    PutInt(out, 0);
    return true;
}

// lua_dump calls this once per piece; a nonzero result would stop the dump.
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
    static_assert(sizeof(lua_Number) == 8, "the chunk header names 8-byte numbers");
    if (!HasChunkHeader(chunk.data(), chunk.size()))
        return false;
    std::vector<char> result(chunk.begin(), chunk.begin() + sizeof kChunkHeader);
    ChunkReader in(chunk.data(), chunk.size(), sizeof kChunkHeader);
    if (!StripFunction(in, result, 0))
        return false;
    // Appended only after the whole walk succeeded, so a failure leaves `out` untouched.
    out.insert(out.end(), result.begin(), result.end());
    return true;
}

bool DumpStripped(lua_State* L, std::vector<char>& out, std::string* error)
{
    std::string chunk;
    // lua_dump also reports failure for a C function, which has no bytecode.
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
