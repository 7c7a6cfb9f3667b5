// The script file cache: loads and runs script files, keeping the text of disk files that are
// read again and again (never levels, level indexes, profiles or replays).
#pragma once

#include "util/Filepath.h"
#include "util/Singleton.h"

#include <map>
#include <string>
#include <vector>

struct lua_State;

class LuaObjectManager : public Singleton<LuaObjectManager>
{
public:
    // Loads and runs the script at the path in L: the cache, then the resource repository
    // (not for APPDATA paths; never cached here), then the disk. Text chunks only. A missing
    // file logs "Failed to open file: %s"; a script error is reported and logged as
    // "Error loading %s: %s". The stack is left as it was.
    [[nodiscard]] bool LoadScript(lua_State* L, const Filepath::Path& path);
    // Frees every cached text.
    void Clear();
    // Number of cached files (for tests and statistics).
    size_t GetCachedCount() const { return m_cache.size(); }

    // The same load without the cache, for use before the module exists.
    [[nodiscard]] static bool LoadScriptUncached(lua_State* L, const Filepath::Path& path);
    // The bytes of the file at the path from where LoadScriptUncached would take them, without
    // running anything. False when it is missing.
    [[nodiscard]] static bool ReadFileText(const Filepath::Path& path, std::vector<char>& data);

    // True for extensions never cached: .vrk, .vlq, .prf, .vrx, compared without case.
    static bool IsUncachedExtension(const std::string& path);
    // A script of the game's own data: under DATA: (any case), a contained name, and not a
    // file of an uncached extension (levels, indexes, profiles, replays).
    static bool IsGameScript(const Filepath::Path& path);
    // Runs such a script in L through the cache when the module exists, else uncached. False
    // when it is missing or fails (logged as LoadScript does).
    static bool RunGameScript(lua_State* L, const Filepath::Path& path);

private:
    friend class Singleton<LuaObjectManager>;
    LuaObjectManager() = default;
    std::map<std::string, std::vector<char>> m_cache; // keyed by the normalised path text
};
