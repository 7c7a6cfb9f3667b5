// Script file cache: source order, cache rules and the protected run of each chunk.
#include "script/LuaObjectManager.h"

#include "script/LuaHost.h"
#include "util/FileIO.h"
#include "util/Log.h"
#include "util/RepoBrowser.h"

#include <algorithm>
#include <cctype>
#include <lua.hpp>

namespace
{
// Finds the text of a script file and runs it as a Lua chunk. A load looks in the text cache
// first, then in the repository or on disk, and ends in a protected run that leaves the Lua stack
// at its former height. The cache holds text rather than compiled chunks, so a hit still parses
// and runs the script again. The static loads work without the cache object, which lets callers
// fall back on them before it exists.
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Without a repository instance this is false for all paths, so callers go to the disk. The alias
// is lowered first, so "AppData" and "APPDATA" both bypass the repository.
bool UsesRepository(const Filepath::Path& path)
{
    return RepoBrowser::GetInstance() && Lower(path.GetAlias()) != "appdata";
}

// The text from the repository (archives first, then loose files); a loose file that is
// never cached is dropped from the repository so the next read sees the disk again.
bool ReadRepository(const Filepath::Path& path, bool cacheable, std::vector<char>& data)
{
    RepoBrowser* repository = RepoBrowser::GetInstance();
    const char* bytes = nullptr;
    uint32_t size = 0;
    if (!repository->GetFile(path, &bytes, &size))
        return false;
    // The bytes are copied before the unload below, so the result does not depend on the
    // repository's buffer afterwards.
    data.assign(bytes, bytes + size);
    if (!cacheable)
        repository->UnloadLooseFile(path);
    return true;
}

bool ReadDisk(const Filepath::Path& path, std::vector<char>& data)
{
    Util::FileHandle file = Util::FileOpen(path, "rb");
    if (!file)
        return false;
    const std::vector<uint8_t>& bytes = file->Contents();
    data.assign(bytes.begin(), bytes.end());
    Util::FileCloseRead(file);
    return true;
}

// Compiles and runs in one step. A load failure skips the call, and either kind of failure leaves
// its error object on top for the shared report below.
bool RunChunk(lua_State* L, const std::vector<char>& data, const std::string& system)
{
    const int top = lua_gettop(L);
    int status = Script::LoadTextChunk(L, data.data(), data.size(), system.c_str());
    if (status == 0)
        status = lua_pcall(L, 0, 0, 0);
    if (status != 0)
    {
        const char* text = lua_tostring(L, -1);
        // The text belongs to Lua, so it is copied before lua_settop drops the value that holds
        // it.
        const std::string message = text ? text : "(error object is not a string)";
        ReportLuaError(message.c_str());
        Warning("Error loading %s: %s", system.c_str(), message.c_str());
        lua_settop(L, top);
        return false;
    }
    lua_settop(L, top);
    return true;
}
} // namespace

bool LuaObjectManager::IsUncachedExtension(const std::string& path)
{
    const std::string extension = Lower(Filepath::GetExtension(path));
    return extension == ".vrk" || extension == ".vlq" || extension == ".prf" || extension == ".vrx";
}

void LuaObjectManager::Clear()
{
    m_cache.clear();
}

bool LuaObjectManager::ReadFileText(const Filepath::Path& path, std::vector<char>& data)
{
    data.clear();
    if (path.IsEmpty())
        return false;
    return UsesRepository(path) ? ReadRepository(path, !IsUncachedExtension(path.GetPath()), data)
                                : ReadDisk(path, data);
}

bool LuaObjectManager::LoadScriptUncached(lua_State* L, const Filepath::Path& path)
{
    if (!L || path.IsEmpty())
        return false;
    const std::string system = path.ToSystemPath();
    std::vector<char> data;
    const bool found = ReadFileText(path, data);
    if (!found)
    {
        Warning("Failed to open file: %s", system.c_str());
        return false;
    }
    return RunChunk(L, data, system);
}

// Tries the cache, then the repository, then the disk. A cached text wins even if the file has
// changed since; Clear makes the next load read it again.
bool LuaObjectManager::LoadScript(lua_State* L, const Filepath::Path& path)
{
    if (!L || path.IsEmpty())
        return false;
    const bool cacheable = !IsUncachedExtension(path.GetPath());
    const std::string key = path.ToString();
    const std::string system = path.ToSystemPath();
    if (cacheable)
    {
        auto it = m_cache.find(key);
        if (it != m_cache.end())
            return RunChunk(L, it->second, system);
    }
    if (UsesRepository(path))
        return LoadScriptUncached(L, path);
    std::vector<char> data;
    if (!ReadDisk(path, data))
    {
        Warning("Failed to open file: %s", system.c_str());
        return false;
    }
    if (!cacheable)
        return RunChunk(L, data, system);
    // The text is stored before it runs, so a script that fails stays cached. Map nodes do not
    // move on insertion, so a script that loads further files leaves this text in place.
    auto inserted = m_cache.emplace(key, std::move(data)).first;
    return RunChunk(L, inserted->second, system);
}

// All three conditions must hold: "DATA" and "data" both match as alias, while a .vlq file under
// it is still refused.
bool LuaObjectManager::IsGameScript(const Filepath::Path& path)
{
    std::string alias = path.GetAlias();
    for (char& c : alias)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return alias == "data" && Filepath::IsContainedName(path.GetPath()) &&
           !IsUncachedExtension(path.GetPath());
}

bool LuaObjectManager::RunGameScript(lua_State* L, const Filepath::Path& path)
{
    if (LuaObjectManager* scripts = GetInstance())
        return scripts->LoadScript(L, path);
    return LoadScriptUncached(L, path);
}
