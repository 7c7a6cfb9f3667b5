// Compiled Lua 5.1 chunks without debug information (source names, line numbers, local and
// upvalue names), which this Lua version's dump cannot leave out by itself.
#pragma once

#include <string>
#include <vector>

struct lua_State;

namespace Script
{
// Dumps the function on top of the stack (left there) and appends the stripped chunk to
// `out`. False with a message when the dump fails.
[[nodiscard]] bool DumpStripped(lua_State* L, std::vector<char>& out, std::string* error);
// Rewrites a full compiled chunk without its debug information. False when the bytes are not
// a chunk of this Lua version and platform.
bool StripChunk(const std::string& chunk, std::vector<char>& out);
} // namespace Script
