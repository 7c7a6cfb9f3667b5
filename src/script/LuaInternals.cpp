// The private layout of Lua 5.1 on a 64-bit system, as far as the call prefetches read it.
#include "script/LuaInternals.h"

#include "util/CachePrefetch.h"

#include <algorithm>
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
// Prototype: constants, code, the source's name, the counts of constants and instructions.
constexpr size_t kConstants = 16, kCode = 24, kSource = 64, kConstantCount = 76, kCodeSize = 80;
// A value: its type follows its payload.
constexpr size_t kValueType = 8;
// A call record's size, a stack slot's.
constexpr size_t kCallRecordSize = 40, kValueSize = 16;
} // namespace at

// An instruction: its operation in the low six bits; reading a global names its constant in the
// top eighteen.
constexpr uint32_t kGetGlobal = 5;
constexpr uint32_t Operation(uint32_t instruction)
{
    return instruction & 0x3F;
}
constexpr uint32_t ConstantOperand(uint32_t instruction)
{
    return instruction >> 14;
}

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

// The strings of the globals a prototype's code reads, the first `max` distinct ones.
size_t GlobalsRead(const void* prototype, const void** names, size_t max)
{
    const void* code = Pointer(prototype, at::kCode);
    const auto* constants = static_cast<const char*>(Pointer(prototype, at::kConstants));
    const int size = Read<int>(prototype, at::kCodeSize);
    const int constantCount = Read<int>(prototype, at::kConstantCount);
    size_t count = 0;
    for (int i = 0; i < size && count < max; ++i)
    {
        const uint32_t instruction = Read<uint32_t>(code, sizeof(uint32_t) * size_t(i));
        const uint32_t constant = ConstantOperand(instruction);
        if (Operation(instruction) != kGetGlobal || constant >= uint32_t(constantCount))
            continue;
        const char* value = constants + at::kValueSize * constant;
        if (Read<int>(value, at::kValueType) != LUA_TSTRING)
            continue;
        const void* name = Pointer(value, 0);
        if (std::find(names, names + count, name) == names + count)
            names[count++] = name;
    }
    return count;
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
    // A Lua function: not a C function, its prototype names the chunk it came from, and its
    // code reads the one global it names.
    if (ok && luaL_loadbuffer(L, "return k", 8, "=luainternals") == 0)
    {
        const void* function = lua_topointer(L, -1);
        const void* prototype = Pointer(function, at::kPrototype);
        const void* source = Pointer(prototype, at::kSource);
        const void* read[2] = {};
        ok = Read<uint8_t>(function, at::kIsC) == 0 && source &&
             std::strcmp(static_cast<const char*>(source) + at::kStringHeader, "=luainternals") ==
                 0 &&
             Read<int>(prototype, at::kCodeSize) == 3 && GlobalsRead(prototype, read, 2) == 1 &&
             read[0] == key;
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

size_t GlobalHashes(const void* prototype, uint32_t* hashes, size_t max)
{
    if (!Known() || !prototype || max == 0)
        return 0;
    constexpr size_t kMost = 8;
    const void* names[kMost];
    const size_t count = GlobalsRead(prototype, names, std::min(max, kMost));
    for (size_t i = 0; i < count; ++i)
        hashes[i] = Read<uint32_t>(names[i], at::kHash);
    return count;
}

uint32_t HashOf(const void* string)
{
    return Known() && string ? Read<uint32_t>(string, at::kHash) : 0;
}

void PrefetchCallEntries(lua_State* L, const void* registry, const void* registryKey,
                         const void* globals, uint32_t nameHash, const uint32_t* globalHashes,
                         size_t globalCount)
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
        const uint32_t mask = EntryCount(globals) - 1;
        PrefetchBytes(Entry(globals, nameHash & mask), at::kEntrySize);
        for (size_t i = 0; i < globalCount; ++i)
            PrefetchBytes(Entry(globals, globalHashes[i] & mask), at::kEntrySize);
        const void* shared = Pointer(state, at::kShared);
        const int bucketCount = Read<int>(shared, at::kStringBucketCount);
        PrefetchLine(static_cast<const char*>(Pointer(shared, at::kStringBuckets)) +
                     sizeof(void*) * (nameHash & uint32_t(bucketCount - 1)));
    }
}
} // namespace luainternals
