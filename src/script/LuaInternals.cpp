// The private layout of Lua 5.1 on a 64-bit system, as far as the call prefetches read it.
#include "script/LuaInternals.h"

#include "util/CachePrefetch.h"

#include <cstddef>
#include <cstring>
#include <lua.hpp>

namespace luainternals
{
namespace
{
// Byte offsets of the fields read. Every collectable object starts with its link to the next
// one, its type and its colour.
namespace at
{
// lua_State: the stack's top and base, the shared state, the current call record, the globals.
constexpr size_t kTop = 16, kBase = 24, kShared = 32, kCallRecord = 40, kGlobals = 120;
// The shared state: the string table's buckets and their count, the registry, the main thread.
constexpr size_t kStringBuckets = 0, kStringBucketCount = 12, kRegistry = 160, kMainThread = 176;
// Table: log2 of the entry count, the entries.
constexpr size_t kLogSize = 11, kEntries = 32;
// Table entry: the key's value and type follow the entry's value.
constexpr size_t kEntryKey = 16, kEntryKeyType = 24, kEntrySize = 40;
// Interned string: its hash; the characters follow the header.
constexpr size_t kHash = 12, kStringHeader = 24;
// Closure: whether it is a C function, its prototype.
constexpr size_t kIsC = 10, kPrototype = 32;
// Prototype: constants, code, the source's name.
constexpr size_t kConstants = 16, kCode = 24, kSource = 64;
// A call record's size, a stack slot's.
constexpr size_t kCallRecordSize = 40, kValueSize = 16;
} // namespace at

template <class T> T Read(const void* block, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(block) + offset, sizeof value);
    return value;
}

const void* Pointer(const void* block, size_t offset)
{
    return block ? Read<const void*>(block, offset) : nullptr;
}

const void* Header(const char* characters)
{
    return characters - at::kStringHeader;
}

const void* Entry(const void* table, uint32_t slot)
{
    return static_cast<const char*>(Pointer(table, at::kEntries)) + size_t(slot) * at::kEntrySize;
}

uint32_t EntryCount(const void* table)
{
    return uint32_t(1) << Read<uint8_t>(table, at::kLogSize);
}

// Checks each offset against what the public interface gives, on a state of its own (so no
// script's state gains a block for it).
bool Check()
{
    lua_State* L = luaL_newstate();
    if (!L)
        return false;
    const auto* state = reinterpret_cast<const char*>(L);
    const void* shared = Pointer(state, at::kShared);
    lua_pushnil(L);
    bool ok = Pointer(state, at::kGlobals) == lua_topointer(L, LUA_GLOBALSINDEX) &&
              Pointer(shared, at::kRegistry) == lua_topointer(L, LUA_REGISTRYINDEX) &&
              Pointer(shared, at::kMainThread) == L &&
              Read<const char*>(state, at::kTop) - Read<const char*>(state, at::kBase) ==
                  std::ptrdiff_t(at::kValueSize);
    // A table of one string key: its only entry holds the key's string, which its bucket in
    // the string table holds too.
    lua_createtable(L, 0, 1);
    lua_pushnumber(L, 1);
    lua_setfield(L, -2, "k");
    lua_pushstring(L, "k");
    const void* table = lua_topointer(L, -2);
    const void* key = Header(lua_tostring(L, -1));
    ok = ok && EntryCount(table) == 1 && Pointer(Entry(table, 0), at::kEntryKey) == key &&
         Read<int>(Entry(table, 0), at::kEntryKeyType) == LUA_TSTRING;
    const int bucketCount = Read<int>(shared, at::kStringBucketCount);
    ok = ok && bucketCount > 0 && (bucketCount & (bucketCount - 1)) == 0;
    if (ok)
    {
        const uint32_t bucket = Read<uint32_t>(key, at::kHash) & uint32_t(bucketCount - 1);
        const void* string = Pointer(Pointer(shared, at::kStringBuckets), sizeof(void*) * bucket);
        // Each string links to the next one of its bucket first thing.
        for (int i = 0; string && string != key && i < 1000; ++i)
            string = Pointer(string, 0);
        ok = string == key;
    }
    // A Lua function: not a C function, and its prototype names the chunk it came from.
    if (ok && luaL_loadbuffer(L, "return 1", 8, "=luainternals") == 0)
    {
        const void* function = lua_topointer(L, -1);
        const void* source = Pointer(Pointer(function, at::kPrototype), at::kSource);
        ok =
            Read<uint8_t>(function, at::kIsC) == 0 && source &&
            std::strcmp(static_cast<const char*>(source) + at::kStringHeader, "=luainternals") == 0;
    }
    else
        ok = false;
    lua_close(L);
    return ok;
}

} // namespace

bool Known()
{
    static const bool known = Check();
    return known;
}

const void* PrototypeOf(const void* function)
{
    if (!Known() || !function || Read<uint8_t>(function, at::kIsC) != 0)
        return nullptr;
    return Pointer(function, at::kPrototype);
}

const void* CodeOf(const void* prototype)
{
    return Known() ? Pointer(prototype, at::kCode) : nullptr;
}

const void* ConstantsOf(const void* prototype)
{
    return Known() ? Pointer(prototype, at::kConstants) : nullptr;
}

const void* StringOf(const char* name)
{
    return Known() && name ? Header(name) : nullptr;
}

uint32_t HashOf(const void* string)
{
    return Known() && string ? Read<uint32_t>(string, at::kHash) : 0;
}

void PrefetchCallEntries(lua_State* L, const void* registry, const void* registryKey,
                         const void* globals, uint32_t nameHash)
{
    if (!Known() || !L)
        return;
    const auto* state = reinterpret_cast<const char*>(L);
    // The handler, the name and the function go on the stack; the call takes the next record.
    PrefetchBytes(Read<const char*>(state, at::kTop), 3 * at::kValueSize);
    PrefetchBytes(Read<const char*>(state, at::kCallRecord) + at::kCallRecordSize,
                  at::kCallRecordSize);
    if (registry)
    {
        // A light userdata's entry: its address modulo an odd count one under the size.
        const uint32_t slot =
            uint32_t(reinterpret_cast<uintptr_t>(registryKey)) % ((EntryCount(registry) - 1) | 1);
        PrefetchBytes(Entry(registry, slot), at::kEntrySize);
    }
    if (globals)
    {
        PrefetchBytes(Entry(globals, nameHash & (EntryCount(globals) - 1)), at::kEntrySize);
        const void* shared = Pointer(state, at::kShared);
        const int bucketCount = Read<int>(shared, at::kStringBucketCount);
        PrefetchLine(static_cast<const char*>(Pointer(shared, at::kStringBuckets)) +
                     sizeof(void*) * (nameHash & uint32_t(bucketCount - 1)));
    }
}
} // namespace luainternals
