// The font list as a data file: run in the data sandbox, read inside a protected call.
#include "graphicsengine/FontList.h"

#include "script/DataMode.h"
#include "script/LuaHost.h"
#include "util/Log.h"

#include <lua.hpp>
#include <new>

namespace
{
// A font list names a handful of fonts; these bounds are generous for it.
constexpr size_t kMemoryCap = 4 * 1024 * 1024;
constexpr uint64_t kInstructionCap = 1'000'000;

struct ReadContext
{
    std::vector<FontListEntry>* out = nullptr;
    bool noTable = false;
    bool outOfMemory = false;
};

// Copies one field of the entry table at `entry` into `text` when it is a string or number.
// Raw lookups only: no metamethod of the file runs outside the sandbox's limits.
void ReadStringField(lua_State* L, int entry, const char* key, ReadContext& context,
                     std::string& text)
{
    lua_pushstring(L, key);
    lua_rawget(L, entry);
    if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER)
    {
        size_t length = 0;
        const char* value = lua_tolstring(L, -1, &length);
        try
        {
            text.assign(value, length);
        }
        catch (const std::bad_alloc&)
        {
            context.outOfMemory = true;
        }
    }
    lua_pop(L, 1);
}

// Runs under lua_cpcall: a Lua error here (memory) unwinds to the protected call instead of
// ending the process. Holds no C++ object of its own across Lua calls; the entries it fills
// belong to the caller.
int ReadEntries(lua_State* L)
{
    ReadContext& context = *static_cast<ReadContext*>(lua_touserdata(L, 1));
    lua_pushstring(L, "fonts");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (!lua_istable(L, -1))
    {
        context.noTable = true;
        return 0;
    }
    const int list = lua_gettop(L);
    // Array entries in order (the list is written as an array).
    const int count = static_cast<int>(lua_objlen(L, list));
    for (int i = 1; i <= count && !context.outOfMemory; ++i)
    {
        lua_rawgeti(L, list, i);
        if (lua_istable(L, -1))
        {
            const int entry = lua_gettop(L);
            try
            {
                context.out->emplace_back();
            }
            catch (const std::bad_alloc&)
            {
                context.outOfMemory = true;
                break;
            }
            FontListEntry& e = context.out->back();
            ReadStringField(L, entry, "name", context, e.name);
            ReadStringField(L, entry, "filepath", context, e.filepath);
            ReadStringField(L, entry, "alias", context, e.alias);
            lua_pushstring(L, "scale");
            lua_rawget(L, entry);
            if (lua_type(L, -1) == LUA_TNUMBER)
                e.scale = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    return 0;
}
} // namespace

bool ReadFontList(const void* data, size_t size, std::vector<FontListEntry>& out)
{
    out.clear();
    Script::DataLimits limits;
    limits.maxMemory = kMemoryCap;
    limits.maxInstructions = kInstructionCap;
    lua_State* L = Script::NewDataState(limits);
    if (!L)
    {
        Warning("Font list: no script state");
        return false;
    }
    std::string error;
    if (!Script::RunDataChunk(L, static_cast<const char*>(data), size, "fonts", limits, &error))
    {
        Warning("Font list failed: %s", error.c_str());
        Script::CloseState(L);
        return false;
    }
    ReadContext context;
    context.out = &out;
    const int status = lua_cpcall(L, ReadEntries, &context);
    if (status != 0)
    {
        Warning("Font list could not be read: %s", lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
        out.clear();
        Script::CloseState(L);
        return false;
    }
    Script::CloseState(L);
    if (context.noTable)
    {
        Warning("Font list has no table \"fonts\".");
        return false;
    }
    if (context.outOfMemory)
    {
        Warning("Font list could not be read: out of memory");
        out.clear();
        return false;
    }
    return true;
}
