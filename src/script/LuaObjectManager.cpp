// Script file cache: source order, cache rules and the protected run of each chunk.
#include "script/LuaObjectManager.h"

#include "script/LuaHost.h"
#include "util/AtomicFile.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <algorithm>
#include <cctype>
#include <lua.hpp>

LuaObjectManager* LuaObjectManager::s_instance = nullptr;

namespace
{
IScriptFileSource* g_source = nullptr;

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Cache key: aliased paths compare in their normalised form (lower case, "/").
std::string NormalisedKey(const std::string& path)
{
    std::string key = Lower(path);
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

bool IsAppDataPath(const std::string& path)
{
    return Lower(path.substr(0, path.find(':') == std::string::npos ? 0 : path.find(':'))) ==
           "appdata";
}

bool ReadDisk(const std::string& system, std::vector<char>& data)
{
    std::vector<uint8_t> bytes;
    if (!Util::ReadWholeFile(system, bytes))
        return false;
    data.assign(bytes.begin(), bytes.end());
    return true;
}

bool RunChunk(lua_State* L, const std::vector<char>& data, const std::string& system)
{
    const int top = lua_gettop(L);
    int status = Script::LoadTextChunk(L, data.data(), data.size(), system.c_str());
    if (status == 0)
        status = lua_pcall(L, 0, 0, 0);
    if (status != 0)
    {
        const char* text = lua_tostring(L, -1);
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

bool LuaObjectManager::Create()
{
    if (!s_instance)
        s_instance = new LuaObjectManager;
    return true;
}

bool LuaObjectManager::Destroy()
{
    delete s_instance;
    s_instance = nullptr;
    return true;
}

void LuaObjectManager::SetFileSource(IScriptFileSource* source)
{
    g_source = source;
}

bool LuaObjectManager::IsUncachedExtension(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\:");
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot))
        return false;
    const std::string extension = Lower(path.substr(dot));
    return extension == ".vrk" || extension == ".vlq" || extension == ".prf" || extension == ".vrx";
}

void LuaObjectManager::Clear()
{
    m_cache.clear();
}

bool LuaObjectManager::LoadScriptUncached(lua_State* L, const std::string& path)
{
    if (!L || path.empty())
        return false;
    const std::string system = Filepath::ResolveSystemPath(path);
    std::vector<char> data;
    bool found = false;
    if (g_source && !IsAppDataPath(path))
    {
        found = g_source->GetFile(path, data);
        if (found && IsUncachedExtension(path))
            g_source->UnloadLooseFile(path);
    }
    else
        found = ReadDisk(system, data);
    if (!found)
    {
        Warning("Failed to open file: %s", system.c_str());
        return false;
    }
    return RunChunk(L, data, system);
}

bool LuaObjectManager::LoadScript(lua_State* L, const std::string& path)
{
    if (!L || path.empty())
        return false;
    const bool cacheable = !IsUncachedExtension(path);
    const std::string key = NormalisedKey(path);
    const std::string system = Filepath::ResolveSystemPath(path);
    if (cacheable)
    {
        auto it = m_cache.find(key);
        if (it != m_cache.end())
            return RunChunk(L, it->second, system);
    }
    // Files that come through the archive source are never kept here.
    if (g_source && !IsAppDataPath(path))
        return LoadScriptUncached(L, path);
    std::vector<char> data;
    if (!ReadDisk(system, data))
    {
        Warning("Failed to open file: %s", system.c_str());
        return false;
    }
    if (!cacheable)
        return RunChunk(L, data, system);
    auto inserted = m_cache.emplace(key, std::move(data)).first;
    return RunChunk(L, inserted->second, system);
}
