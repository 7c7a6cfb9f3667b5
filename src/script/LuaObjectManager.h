// The script file cache: loads and runs script files, keeping the text of disk files that are
// read again and again (never levels, level indexes, profiles or replays).
#pragma once

#include <map>
#include <string>
#include <vector>

struct lua_State;

// Where files come from before the disk: the resource archives, once they exist.
class IScriptFileSource
{
public:
    virtual ~IScriptFileSource() = default;
    // The whole file (archive entry or loose file); false when it exists nowhere.
    virtual bool GetFile(const std::string& path, std::vector<char>& data) = 0;
    // Drops the source's own copy of a loose file so the next read sees the disk again.
    virtual void UnloadLooseFile(const std::string& path) = 0;
};

class LuaObjectManager
{
public:
    static LuaObjectManager* GetInstance() { return s_instance; }
    // Module init and finalize of "Lua Object Manager".
    static bool Create();
    static bool Destroy();

    // Loads and runs the script at the aliased path in L: cache, then the file source (not
    // for APPDATA paths), then the disk. Text chunks only. A missing file logs
    // "Failed to open file: %s"; a script error is reported and logged as
    // "Error loading %s: %s". The stack is left as it was.
    bool LoadScript(lua_State* L, const std::string& path);
    // Frees every cached text.
    void Clear();
    // Number of cached files (for tests and statistics).
    size_t GetCachedCount() const { return m_cache.size(); }

    // The file source consulted before the disk; null (the default) reads the disk only.
    // The source must outlive its registration.
    static void SetFileSource(IScriptFileSource* source);

    // The same load without any cache, for use before the module exists.
    static bool LoadScriptUncached(lua_State* L, const std::string& path);

    // True for extensions never cached: .vrk, .vlq, .prf, .vrx, compared without case.
    static bool IsUncachedExtension(const std::string& path);

private:
    LuaObjectManager() = default;
    static LuaObjectManager* s_instance;
    std::map<std::string, std::vector<char>> m_cache;
};
