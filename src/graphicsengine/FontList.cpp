// The font list as a data file: a bare Lua state with no libraries, an instruction hook and a
// memory cap, so a broken or hostile list ends in a warning.
#include "graphicsengine/FontList.h"

#include "util/Log.h"

#include <cstdlib>
#include <lua.hpp>

namespace
{
constexpr size_t kMemoryCap = 4 * 1024 * 1024;
constexpr int kInstructionStep = 10000;
constexpr int kMaxSteps = 100;

struct Budget
{
    size_t used = 0;
    int steps = 0;
};

void* CappedAlloc(void* ud, void* ptr, size_t oldSize, size_t newSize)
{
    Budget* budget = static_cast<Budget*>(ud);
    if (newSize == 0)
    {
        budget->used -= ptr ? oldSize : 0;
        std::free(ptr);
        return nullptr;
    }
    const size_t base = budget->used - (ptr ? oldSize : 0);
    if (base + newSize > kMemoryCap)
        return nullptr;
    void* p = std::realloc(ptr, newSize);
    if (p)
        budget->used = base + newSize;
    return p;
}

void CountHook(lua_State* L, lua_Debug*)
{
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    if (++static_cast<Budget*>(ud)->steps > kMaxSteps)
        luaL_error(L, "font list runs too long");
}

std::string StringField(lua_State* L, const char* key)
{
    lua_getfield(L, -1, key);
    std::string value;
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
    {
        size_t n = 0;
        const char* s = lua_tolstring(L, -1, &n);
        value.assign(s, n);
    }
    lua_pop(L, 1);
    return value;
}
} // namespace

bool ReadFontList(const void* data, size_t size, std::vector<FontListEntry>& out)
{
    out.clear();
    if (size >= 1 && static_cast<const char*>(data)[0] == '\x1b')
    {
        Warning("Font list is not a text file.");
        return false;
    }
    Budget budget;
    lua_State* L = lua_newstate(CappedAlloc, &budget);
    if (!L)
        return false;
    lua_sethook(L, CountHook, LUA_MASKCOUNT, kInstructionStep);
    bool ok = luaL_loadbuffer(L, static_cast<const char*>(data), size, "fonts") == 0 &&
              lua_pcall(L, 0, 0, 0) == 0;
    if (!ok)
    {
        Warning("Font list failed: %s", lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
        lua_close(L);
        return false;
    }
    lua_getglobal(L, "fonts");
    if (!lua_istable(L, -1))
    {
        Warning("Font list has no table \"fonts\".");
        lua_close(L);
        return false;
    }
    // Array entries in order, then any others (the list is written as an array).
    const int count = static_cast<int>(lua_objlen(L, -1));
    for (int i = 1; i <= count; ++i)
    {
        lua_rawgeti(L, -1, i);
        if (lua_istable(L, -1))
        {
            FontListEntry e;
            e.name = StringField(L, "name");
            e.filepath = StringField(L, "filepath");
            e.alias = StringField(L, "alias");
            lua_getfield(L, -1, "scale");
            if (lua_type(L, -1) == LUA_TNUMBER)
                e.scale = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
            out.push_back(e);
        }
        lua_pop(L, 1);
    }
    lua_close(L);
    return true;
}
