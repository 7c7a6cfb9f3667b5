// What the engine reads of the Lua library's private structures, to ask the caches for the
// blocks a script call is about to read. Only addresses for prefetching come out of here: the
// reads stay inside blocks whose size the layout gives, and a wrong address costs a prefetch,
// never a fault or a changed result. The layout is checked once against what the public
// interface says; where it does not hold, every function here gives null.
#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace luainternals
{
// True when the layout holds for the library this program runs with (checked at start-up, on
// a state made for the purpose).
bool Known();

// A Lua function's prototype, and the prototype's code and constants: fixed for the
// function's life. Null for a C function, for null and where the layout is unknown. The string
// of a name whose characters are at `name`.
const void* PrototypeOf(const void* function);
const void* CodeOf(const void* prototype);
const void* ConstantsOf(const void* prototype);
const void* StringOf(const char* name);
// The hashes of the first `max` distinct globals a prototype's code reads; returns their count
// (0 where the layout is unknown).
size_t GlobalHashes(const void* prototype, uint32_t* hashes, size_t max);
// The hash of a string as StringOf gives it (0 for null or where the layout is unknown).
uint32_t HashOf(const void* string);

// The places a call reads next, once the state, the registry and the globals are in the
// caches:
// the top of the stack, the next call record, the registry's entry for `registryKey` (a light
// userdata), the globals' entry for the name, and the name's bucket in the string table.
void PrefetchCallEntries(lua_State* L, const void* registry, const void* registryKey,
                         const void* globals, uint32_t nameHash, const uint32_t* globalHashes,
                         size_t globalCount);
} // namespace luainternals
