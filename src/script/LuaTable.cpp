// The table cursor: states, loading, cursor moves, getters, setters and script calls.
#include "script/LuaTable.h"

#include "script/BoundLibraries.h"
#include "script/LuaHost.h"
#include "script/LuaInternals.h"
#include "script/LuaLibManager.h"
#include "script/LuaObjectManager.h"
#include "util/CachePrefetch.h"
#include "util/FileIO.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <lua.hpp>
#include <unistd.h>
#include <utility>

namespace
{
// Wraps a Lua state in a cursor that reads and writes tables by key and calls script functions.
// Copies share one counted record with the state, the run limits and the first fault, but each
// object has its own position and iterations. The position is either the globals or the table on
// top of the Lua stack: entering a table pushes it and PopTable removes it, so the two must be
// paired. Getters and setters work on that current table and leave the stack balanced. Creating or
// loading a state replaces the shared one and puts the cursor back at the globals.
bool IsDigitKey(const char* key)
{
    return key && key[0] >= '0' && key[0] <= '9';
}

// Truncation toward zero into [lo, hi]; false for NaN.
bool TruncateSaturated(double x, int64_t lo, int64_t hi, int64_t* out)
{
    if (std::isnan(x))
        return false;
    // The range is checked before the cast, because casting a double outside int64_t is undefined.
    // The bound is 2^63, which a double holds exactly while INT64_MAX it does not. With a range of
    // 0 to 255, 300.7 is cut to 300 and then clamped to 255.
    if (x >= 9223372036854775808.0)
        *out = hi;
    else if (x < -9223372036854775808.0)
        *out = lo;
    else
    {
        const int64_t t = static_cast<int64_t>(x);
        *out = t < lo ? lo : (t > hi ? hi : t);
    }
    return true;
}

// Identifies a buffer without a name in log lines. Bytes are sign-extended and the unsigned sum
// wraps on overflow; "ab" gives 97 * 31 + 98 = 3105, logged as 0xc21.
int HashBytes(const char* data, size_t size)
{
    uint32_t h = 0;
    for (size_t i = 0; i < size; ++i)
        h = h * 31u +
            static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(data[i])));
    return static_cast<int>(h);
}

// Returns a copy, so the caller may pop the error object afterwards. The object itself stays on
// the stack.
std::string TopMessage(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    return text ? text : "(error object is not a string)";
}
} // namespace

LuaTable::LuaTable() : m_shared(new Shared) {}

// The copy starts at the same kind of position but with no iterations of its own. It works on the
// same Lua stack, so tables pushed through one object are seen by the other.
LuaTable::LuaTable(const LuaTable& other) : m_shared(other.m_shared), m_atGlobal(other.m_atGlobal)
{
    ++m_shared->references;
}

LuaTable& LuaTable::operator=(const LuaTable& other)
{
    // When both already share one record the count stays as it is; releasing first could destroy
    // the state that is about to be kept.
    if (m_shared != other.m_shared)
    {
        Release();
        m_shared = other.m_shared;
        ++m_shared->references;
    }
    m_atGlobal = other.m_atGlobal;
    m_iterations.clear();
    return *this;
}

LuaTable::~LuaTable()
{
    Release();
}

// The last owner closes the state and frees the record. The object must not be used after this
// until m_shared is set again, as the assignment operator does.
void LuaTable::Release()
{
    if (--m_shared->references == 0)
    {
        Script::CloseState(m_shared->state);
        delete m_shared;
    }
    m_shared = nullptr;
}

void LuaTable::ResetCursor()
{
    m_atGlobal = true;
    m_iterations.clear();
}

void LuaTable::AdoptState(lua_State* L)
{
    // A state held before is replaced; copies that shared it keep their own reference only
    // through this object, so it is closed here as Close would.
    Script::CloseState(m_shared->state);
    // The pointer lies in the shared record, so copies see the new state at once. ResetCursor
    // touches this object alone, because positions and iterations are not shared.
    m_shared->state = L;
    ResetCursor();
}

// ---- States and files ----

void LuaTable::CreateState(const std::vector<unsigned>& libs)
{
    // A failed creation still drops the old state and leaves null, on which later loads and
    // lookups return false.
    lua_State* L = Script::NewState();
    if (L)
    {
        // Everything made while the libraries open stays alive: collecting meanwhile would
        // only walk it again and again.
        lua_gc(L, LUA_GCSTOP, 0);
        Script::PrepareScriptState(L);
        AdoptState(L);
        if (LuaLibManager* manager = LuaLibManager::GetInstance())
            manager->OpenLibraries(*this, libs);
        // The bounds go on after the libraries have opened, since BoundGameLibraries works on what
        // is already in the state. Limits set on an earlier state live in the shared record and so
        // carry over to this one.
        if (m_shared->limits)
            BoundState();
        lua_gc(L, LUA_GCRESTART, 0);
    }
    else
        AdoptState(nullptr);
}

bool LuaTable::LoadFile(const Filepath::Path& path, const std::vector<unsigned>& libs)
{
    CreateState(libs);
    return RunFile(path);
}

bool LuaTable::RunFile(const Filepath::Path& path)
{
    lua_State* L = GetState();
    if (!L)
        return false;
    // Limited states take their own path, which reads the text anew through ReadFileText instead
    // of using the script cache.
    if (m_shared->limits)
        return RunBoundedFile(path);
    if (LuaObjectManager* cache = LuaObjectManager::GetInstance())
        return cache->LoadScript(L, path);
    return LuaObjectManager::LoadScriptUncached(L, path);
}

// The new state is made before the arguments are checked, so even a null buffer or a negative size
// discards the old state.
bool LuaTable::LoadBuffer(const char* data, int size, const std::vector<unsigned>& libs)
{
    CreateState(libs);
    lua_State* L = GetState();
    if (!L || !data || size < 0)
        return false;
    const int top = lua_gettop(L);
    if (Script::LoadTextChunk(L, data, static_cast<size_t>(size), nullptr) != 0)
    {
        const std::string message = TopMessage(L);
        ReportLuaError(message.c_str());
        Warning("Error loading lua buffer: %s (0x%x)", message.c_str(),
                static_cast<unsigned>(HashBytes(data, static_cast<size_t>(size))));
        lua_settop(L, top);
        return false;
    }
    if (lua_pcall(L, 0, 0, 0) != 0)
    {
        const std::string message = TopMessage(L);
        ReportLuaError(message.c_str());
        Warning("Error running lua buffer: %s (0x%x)", message.c_str(),
                static_cast<unsigned>(HashBytes(data, static_cast<size_t>(size))));
        lua_settop(L, top);
        return false;
    }
    return true;
}

// Runs in the existing state, so globals made by earlier chunks remain visible. The text itself
// serves as the chunk name in error messages.
bool LuaTable::RunString(const char* text)
{
    lua_State* L = GetState();
    if (!L || !text)
        return false;
    const int top = lua_gettop(L);
    int status = Script::LoadTextChunk(L, text, std::strlen(text), text);
    if (status == 0)
        status = lua_pcall(L, 0, 0, 0);
    if (status != 0)
    {
        const std::string message = TopMessage(L);
        ReportLuaError(message.c_str());
        Warning("%s", message.c_str());
        lua_settop(L, top);
        return false;
    }
    return true;
}

// Prepares a state for data to be written later; no file is made or opened here. On disk the
// target folder must exist and be writable, and a refusal still leaves the new state in place.
bool LuaTable::CreateFile(const Filepath::Path& path, const std::vector<unsigned>& libs)
{
    CreateState(libs);
    if (path.IsCloud())
        return GetState() != nullptr;
    const std::string system = path.ToSystemPath();
    const size_t slash = system.find_last_of('/');
    // "saves/a.lua" gives "saves/", and a bare "a.lua" gives "." for the working directory.
    const std::string folder = slash == std::string::npos ? "." : system.substr(0, slash + 1);
    if (access(folder.c_str(), W_OK) != 0)
    {
        Warning("Failed to open file: %s", system.c_str());
        return false;
    }
    return GetState() != nullptr;
}

// The pointer is cleared in the shared record, so copies also find no state and do not close it a
// second time.
void LuaTable::Close()
{
    if (m_shared->state)
    {
        Script::CloseState(m_shared->state);
        m_shared->state = nullptr;
    }
    ResetCursor();
}

// ---- Data mode ----

bool LuaTable::LoadDataFile(const Filepath::Path& path, const Script::DataLimits& limits)
{
    const std::string system = path.IsCloud() ? path.ToString() : path.ToSystemPath();
    // Disk and cloud alike: the size is known before a byte is read.
    uint64_t size = 0;
    if (Util::FileSizeOf(path, &size) && size > limits.maxMemory)
    {
        // A failed load still adopts a fresh data state, so values from an earlier file cannot be
        // read by mistake.
        AdoptState(Script::NewDataState(limits));
        m_lastError = system + ": file too large";
        Warning("Error loading data file %s", m_lastError.c_str());
        return false;
    }
    // The size check above passes when the size cannot be found, so the open carries the same
    // limit itself.
    Util::FileHandle file = Util::FileOpenAtMost(path, limits.maxMemory);
    if (!file)
    {
        AdoptState(Script::NewDataState(limits));
        m_lastError = "Failed to open file: " + system;
        Warning("%s", m_lastError.c_str());
        return false;
    }
    const std::vector<uint8_t>& bytes = file->Contents();
    // The file is closed after the chunk has run, because the bytes passed here belong to the file
    // handle.
    const bool ok = LoadDataBuffer(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                                   system.c_str(), limits);
    Util::FileCloseRead(file);
    return ok;
}

// Unlike LoadDataFile, this reads through ReadFileText, so the data may come from the repository
// as well as from the disk.
bool LuaTable::LoadDataResource(const Filepath::Path& path, const Script::DataLimits& limits)
{
    const std::string system = path.ToSystemPath();
    std::vector<char> bytes;
    if (!LuaObjectManager::ReadFileText(path, bytes))
    {
        AdoptState(Script::NewDataState(limits));
        m_lastError = "Failed to open file: " + system;
        Warning("%s", m_lastError.c_str());
        return false;
    }
    return LoadDataBuffer(bytes.data(), bytes.size(), system.c_str(), limits);
}

bool LuaTable::LoadDataBuffer(const char* data, size_t size, const char* chunkName,
                              const Script::DataLimits& limits)
{
    AdoptState(Script::NewDataState(limits));
    m_lastError.clear();
    // RequireTable puts this name at the front of its messages; "?" stands in when the caller
    // gives none.
    m_sourceName = chunkName ? chunkName : "?";
    std::string error;
    if (!Script::RunDataChunk(GetState(), data, size, chunkName, limits, &error))
    {
        m_lastError = error;
        Warning("Error loading data file %s", error.c_str());
        return false;
    }
    return true;
}

// ---- Cursor ----

int LuaTable::CurrentTable() const
{
    // Returns 0 when there is no usable table, which is no valid stack index. Otherwise the result
    // is an absolute index or the globals pseudo-index, so callers may push values and still use
    // it. A relative index such as -1 would shift.
    lua_State* L = GetState();
    if (!L)
        return 0;
    if (m_atGlobal)
        return LUA_GLOBALSINDEX;
    const int top = lua_gettop(L);
    return top > 0 && lua_istable(L, top) ? top : 0;
}

// On true exactly one value has been pushed, nil for a missing key, and the caller must pop it. On
// false the stack is unchanged.
bool LuaTable::PushValue(const char* key)
{
    const int table = CurrentTable();
    // Room for the value, the key and what a caller pushes next (deep nesting grows the
    // stack one table per level).
    if (table == 0 || !key || !lua_checkstack(GetState(), 4))
        return false;
    lua_State* L = GetState();
    // A key that begins with a digit is read as an array index: "2" and "2x" both look up index 2.
    // A key such as "-1" stays a string. Both lookups are raw, so metamethods do not run.
    if (IsDigitKey(key))
        lua_rawgeti(L, table, std::atoi(key));
    else
    {
        lua_pushstring(L, key);
        lua_rawget(L, table);
    }
    return true;
}

bool LuaTable::PushTable(const char* name)
{
    lua_State* L = GetState();
    if (!L || !name)
        return false;
    if (CurrentTable() == 0)
    {
        ReportErrorf("LUA -- incorrect use of PushTable/PopTable");
        return false;
    }
    PushValue(name);
    if (lua_istable(L, -1))
    {
        // The table is left on the stack on purpose, as this is what makes it the current one. It
        // stays until PopTable.
        m_atGlobal = false;
        return true;
    }
    lua_pop(L, 1);
    return false;
}

bool LuaTable::RequireTable(const char* name)
{
    lua_State* L = GetState();
    if (!L || !name)
        return false;
    if (PushTable(name))
        return true;
    std::string found = "missing";
    // PushTable has already removed the value, so it is looked up again to name its type. A number
    // under "size" in cfg.lua gives "cfg.lua: 'size' is a number, a table was expected".
    if (PushValue(name))
    {
        if (!lua_isnil(L, -1))
            found = std::string("a ") + lua_typename(L, lua_type(L, -1));
        lua_pop(L, 1);
    }
    m_lastError = (m_sourceName.empty() ? std::string("?") : m_sourceName) + ": '" + name +
                  "' is " + found + ", a table was expected";
    Warning("%s", m_lastError.c_str());
    return false;
}

// Works inside an entered table and refuses at the globals. The flag m_atGlobal is therefore false
// already and needs no change on success.
bool LuaTable::PushTable(int index)
{
    lua_State* L = GetState();
    const int table = CurrentTable();
    if (!L || table == 0 || m_atGlobal || !lua_checkstack(L, 4))
        return false;
    lua_rawgeti(L, table, index);
    if (lua_istable(L, -1))
        return true;
    lua_pop(L, 1);
    return false;
}

// At the globals this does nothing and still succeeds. After entering "a" and then "b", the first
// call makes "a" current again and the second empties the stack and returns to the globals.
bool LuaTable::PopTable()
{
    lua_State* L = GetState();
    if (!L || m_atGlobal || lua_gettop(L) == 0)
    {
        m_atGlobal = true;
        return true;
    }
    lua_pop(L, 1);
    m_atGlobal = !(lua_gettop(L) > 0 && lua_istable(L, -1));
    return true;
}

// Creates the table without entering it; PushTable with the same name does that. A value already
// under the name is replaced.
bool LuaTable::NewTable(const char* name)
{
    const int table = CurrentTable();
    if (table == 0 || !name)
        return false;
    lua_State* L = GetState();
    // Uses the same digit rule as PushValue, so a table made under "3" is found again under "3".
    if (IsDigitKey(name))
    {
        lua_newtable(L);
        lua_rawseti(L, table, std::atoi(name));
    }
    else
    {
        lua_pushstring(L, name);
        lua_newtable(L);
        lua_rawset(L, table);
    }
    return true;
}

bool LuaTable::NewTable(int index)
{
    const int table = CurrentTable();
    if (table == 0)
        return false;
    lua_State* L = GetState();
    lua_newtable(L);
    lua_rawseti(L, table, index);
    return true;
}

bool LuaTable::BeginIteration()
{
    const int table = CurrentTable();
    if (table == 0 || !lua_checkstack(GetState(), 4))
        return false;
    lua_State* L = GetState();
    // Iterations that ran to their end and were never closed are dropped here.
    while (!m_iterations.empty() && m_iterations.back().finished)
        m_iterations.pop_back();
    // The height before the key is pushed. In an entered table this is also the index of that
    // table, which NextIteration relies on. With base 3, the key lies at 4 and the value at 5.
    const int base = lua_gettop(L);
    lua_pushnil(L);
    // On an empty table lua_next pops the nil key and pushes nothing, so the stack is as before
    // and no iteration is recorded.
    if (lua_next(L, table) == 0)
        return false;
    m_iterations.push_back({base, table == LUA_GLOBALSINDEX, false});
    return true;
}

// Advances the innermost iteration, so a nested one must be ended before the outer one can go on.
// Whatever the caller left above the key is dropped first.
bool LuaTable::NextIteration()
{
    lua_State* L = GetState();
    if (!L || m_iterations.empty() || m_iterations.back().finished)
        return false;
    Iteration& iteration = m_iterations.back();
    lua_settop(L, iteration.base + 1); // keep the key only
    const int table = iteration.globals ? LUA_GLOBALSINDEX : iteration.base;
    // The caller may have popped the table itself during the loop. lua_next needs a real table, so
    // the iteration ends here instead.
    if (table != LUA_GLOBALSINDEX && !lua_istable(L, table))
    {
        lua_settop(L, iteration.base);
        iteration.finished = true;
        return false;
    }
    // At the end lua_next has popped the key, which leaves the stack at base. The record stays,
    // marked finished, until EndIteration or the next BeginIteration removes it.
    if (lua_next(L, table) == 0)
    {
        iteration.finished = true;
        return false;
    }
    return true;
}

bool LuaTable::EndIteration()
{
    lua_State* L = GetState();
    if (!L)
        return true;
    if (m_iterations.empty())
    {
        // With no iteration on record, a leftover value on top is removed, but a table is kept
        // because it may be the current one.
        if (lua_gettop(L) > 0 && !lua_istable(L, -1))
            lua_pop(L, 1);
        return true;
    }
    const Iteration iteration = m_iterations.back();
    m_iterations.pop_back();
    // Leaving a loop early drops the key and the value, so the iterated table is on top again. A
    // finished iteration has nothing left to drop.
    if (!iteration.finished && lua_gettop(L) > iteration.base)
        lua_settop(L, iteration.base);
    return true;
}

// ---- Getters ----

bool LuaTable::PushNumber(const char* key, double* out)
{
    if (!PushValue(key))
        return false;
    lua_State* L = GetState();
    // lua_isnumber also accepts strings that read as numbers, so "12" gives 12. On failure *out is
    // not written, and the stack is balanced either way.
    const bool ok = lua_isnumber(L, -1) != 0;
    if (ok)
        *out = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return ok;
}

// Cuts toward zero and clamps: 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647. NaN fails and
// leaves *out alone.
bool LuaTable::GetInt(const char* key, int* out)
{
    double x;
    int64_t v;
    if (!PushNumber(key, &x) || !TruncateSaturated(x, INT32_MIN, INT32_MAX, &v))
        return false;
    *out = static_cast<int>(v);
    return true;
}

// Negative numbers do not wrap around: -5 gives 0.
bool LuaTable::GetUnsigned(const char* key, uint32_t* out)
{
    double x;
    int64_t v;
    if (!PushNumber(key, &x) || !TruncateSaturated(x, 0, UINT32_MAX, &v))
        return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// Clamps to 0..255, so 300 gives 255 rather than the wrapped value 44.
bool LuaTable::GetByte(const char* key, unsigned char* out)
{
    double x;
    int64_t v;
    if (!PushNumber(key, &x) || !TruncateSaturated(x, 0, UINT8_MAX, &v))
        return false;
    *out = static_cast<unsigned char>(v);
    return true;
}

bool LuaTable::GetFloat(const char* key, float* out)
{
    double x;
    if (!PushNumber(key, &x))
        return false;
    *out = static_cast<float>(x);
    return true;
}

bool LuaTable::GetDouble(const char* key, double* out)
{
    return PushNumber(key, out);
}

bool LuaTable::GetFixedRaw(const char* key, int64_t* out)
{
    double x;
    if (!PushNumber(key, &x))
        return false;
    // Scales by 2^32, so 1.5 becomes 6442450944 and the low 32 bits hold the fraction. Results too
    // large for 64 bits are clamped, and NaN fails.
    return TruncateSaturated(x * 4294967296.0, INT64_MIN, INT64_MAX, out);
}

bool LuaTable::GetFixed(const char* key, Fixed* out)
{
    int64_t raw = 0;
    if (!GetFixedRaw(key, &raw))
        return false;
    *out = Fixed::FromRaw(raw);
    return true;
}

// Accepts real booleans alone. The number 1 or the string "true" fails and leaves *out unchanged,
// so a caller's default survives.
bool LuaTable::GetBool(const char* key, bool* out)
{
    if (!PushValue(key))
        return false;
    lua_State* L = GetState();
    const bool ok = lua_isboolean(L, -1);
    if (ok)
        *out = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return ok;
}

bool LuaTable::GetRawString(const char* key, std::string* out)
{
    if (!PushValue(key))
        return false;
    lua_State* L = GetState();
    const int type = lua_type(L, -1);
    const bool ok = type == LUA_TSTRING || type == LUA_TNUMBER;
    if (ok)
    {
        size_t length = 0;
        // A number is converted to text on the stack copy, so the table keeps its number.
        // Assigning with the length keeps zero bytes inside the string, and it must happen before
        // the pop.
        const char* text = lua_tolstring(L, -1, &length);
        out->assign(text, length);
    }
    lua_pop(L, 1);
    return ok;
}

// Passes the text through Localize; GetRawString gives the same field as stored.
bool LuaTable::GetString(const char* key, std::string* out)
{
    std::string text;
    if (!GetRawString(key, &text))
        return false;
    *out = Script::Localize(text);
    return true;
}

bool LuaTable::GetStringBuffer(const char* key, char* buffer, int size)
{
    std::string text;
    if (!buffer || size <= 0 || !GetString(key, &text))
        return false;
    // Leaves one byte for the terminator: "hello" in a buffer of 4 becomes "hel". A cut text still
    // counts as success.
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return true;
}

// Reads back what SetWideString stores.
bool LuaTable::GetWideString(const char* key, std::wstring* out)
{
    // The escaped bytes are never a "$" reference, even when the text begins with "$".
    std::string bytes;
    if (!GetRawString(key, &bytes))
        return false;
    *out = DecodeWide(bytes);
    return true;
}

bool LuaTable::GetFloat2(const char* key, float* x, float* y)
{
    if (!PushTable(key))
        return false;
    // Evaluation stops at the first missing number, so on failure x may already be written while y
    // is not. PopTable runs in both cases, which keeps the cursor where the caller had it.
    const bool ok = GetFloat("1", x) && GetFloat("2", y);
    PopTable();
    return ok;
}

bool LuaTable::GetFloat4(const char* key, float* a, float* b, float* c, float* d)
{
    if (!PushTable(key))
        return false;
    const bool ok = GetFloat("1", a) && GetFloat("2", b) && GetFloat("3", c) && GetFloat("4", d);
    PopTable();
    return ok;
}

// All four entries are required, alpha included. Each goes through GetByte, so components outside
// 0..255 are clamped, not refused.
bool LuaTable::GetColour(const char* key, unsigned char* r, unsigned char* g, unsigned char* b,
                         unsigned char* a)
{
    if (!PushTable(key))
        return false;
    const bool ok = GetByte("1", r) && GetByte("2", g) && GetByte("3", b) && GetByte("4", a);
    PopTable();
    return ok;
}

// Reads the value on top of the stack, such as the one an iteration step has just pushed. The text
// is copied as stored, while GetValueString localizes it.
bool LuaTable::GetValueBuffer(char* buffer, int size)
{
    lua_State* L = GetState();
    if (!L || !buffer || size <= 0 || lua_gettop(L) == 0)
        return false;
    const int type = lua_type(L, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return false;
    // Convert a copy: converting the value in place would disturb lua_next on a key.
    lua_pushvalue(L, -1);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    const size_t n = std::min(length, static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    lua_pop(L, 1);
    return true;
}

bool LuaTable::GetValueString(std::string* out)
{
    lua_State* L = GetState();
    if (!L || !out || lua_gettop(L) == 0)
        return false;
    const int type = lua_type(L, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER)
        return false;
    lua_pushvalue(L, -1);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    *out = Script::Localize(std::string(text, length));
    lua_pop(L, 1);
    return true;
}

// Needs the key just below the value, as an iteration step leaves them. Number keys are printed
// with six decimals after rounding to float: 1 gives "1.000000" and 16777217 gives
// "16777216.000000".
bool LuaTable::GetKeyText(char* buffer, int size)
{
    lua_State* L = GetState();
    if (!L || !buffer || size <= 0 || lua_gettop(L) < 2)
        return false;
    const int type = lua_type(L, -2);
    // The type is tested first so that lua_tostring meets real strings alone. On a number key it
    // would change the key in place and confuse the next lua_next.
    if (type == LUA_TNUMBER)
        std::snprintf(buffer, static_cast<size_t>(size), "%f",
                      static_cast<double>(static_cast<float>(lua_tonumber(L, -2))));
    else if (type == LUA_TSTRING)
        std::snprintf(buffer, static_cast<size_t>(size), "%s", lua_tostring(L, -2));
    else
        return false;
    return true;
}

// Looks at the stack top without popping it. An empty stack counts as nil, and functions, threads
// and light userdata fall under VT_Other.
LuaTable::ValueType LuaTable::GetType()
{
    lua_State* L = GetState();
    if (!L || lua_gettop(L) == 0)
        return VT_Nil;
    switch (lua_type(L, -1))
    {
    case LUA_TUSERDATA:
        return VT_UserData;
    case LUA_TNIL:
        return VT_Nil;
    case LUA_TNUMBER:
        return VT_Number;
    case LUA_TSTRING:
        return VT_String;
    case LUA_TTABLE:
        return VT_Table;
    case LUA_TBOOLEAN:
        return VT_Boolean;
    default:
        return VT_Other;
    }
}

// ---- Setters ----

namespace
{
// Shared by the setters. The key and then the value are pushed, and lua_rawset takes both off
// again, so the stack ends as it began. The table index must not be relative to the top, which
// CurrentTable ensures.
template <class PushFn> bool SetField(lua_State* L, int table, const char* key, PushFn push)
{
    if (!L || table == 0 || !key)
        return false;
    lua_pushstring(L, key);
    push(L);
    lua_rawset(L, table);
    return true;
}
} // namespace

// A null value is stored as an empty string, whereas the setters for numbers refuse a null pointer
// and leave the field as it was.
bool LuaTable::SetString(const char* key, const char* value)
{
    return SetField(GetState(), CurrentTable(), key,
                    [&](lua_State* L) { lua_pushstring(L, value ? value : ""); });
}

bool LuaTable::SetBool(const char* key, bool value)
{
    return SetField(GetState(), CurrentTable(), key,
                    [&](lua_State* L) { lua_pushboolean(L, value); });
}

bool LuaTable::SetNumber(const char* key, const double* value)
{
    return value && SetField(GetState(), CurrentTable(), key,
                             [&](lua_State* L) { lua_pushnumber(L, *value); });
}

// The inverse of GetFixedRaw: 6442450944 is stored as 1.5. A double carries 53 significant bits,
// so raw values that need more are rounded.
bool LuaTable::SetFixedRaw(const char* key, int64_t raw)
{
    return SetField(GetState(), CurrentTable(), key,
                    [&](lua_State* L)
                    { lua_pushnumber(L, static_cast<double>(raw) / 4294967296.0); });
}

bool LuaTable::SetFixed(const char* key, const Fixed* value)
{
    return value && SetFixedRaw(key, value->GetRaw());
}

// Lua numbers are doubles here, so a 32-bit integer is stored exactly.
bool LuaTable::SetInt(const char* key, const int* value)
{
    return value && SetField(GetState(), CurrentTable(), key,
                             [&](lua_State* L) { lua_pushnumber(L, *value); });
}

bool LuaTable::SetUnsigned(const char* key, const uint32_t* value)
{
    return value && SetField(GetState(), CurrentTable(), key,
                             [&](lua_State* L) { lua_pushnumber(L, *value); });
}

bool LuaTable::SetFloat(const char* key, const float* value)
{
    return value && SetField(GetState(), CurrentTable(), key,
                             [&](lua_State* L) { lua_pushnumber(L, *value); });
}

bool LuaTable::SetByte(const char* key, const unsigned char* value)
{
    return value && SetField(GetState(), CurrentTable(), key,
                             [&](lua_State* L) { lua_pushnumber(L, *value); });
}

bool LuaTable::SetWideString(const char* key, const wchar_t* value)
{
    const std::string bytes = EncodeWide(value);
    return SetField(GetState(), CurrentTable(), key,
                    [&](lua_State* L) { lua_pushlstring(L, bytes.data(), bytes.size()); });
}

// Assigning nil removes the field, after which the getters report it as missing.
bool LuaTable::SetNil(const char* key)
{
    return SetField(GetState(), CurrentTable(), key, [](lua_State* L) { lua_pushnil(L); });
}

// ---- Wide strings ----

std::string LuaTable::EncodeWide(const wchar_t* text)
{
    std::string bytes;
    if (!text)
        return bytes;
    for (const wchar_t* p = text; *p; ++p)
    {
        const uint32_t c = static_cast<uint32_t>(*p);
        // Each character becomes four bytes, lowest first, before escaping. "A" (0x41) is written
        // as 41 81 81 81, because 0x81 stands for a zero byte.
        for (int shift = 0; shift < 32; shift += 8)
        {
            const unsigned char byte = static_cast<unsigned char>(c >> shift);
            if (byte == 0)
                bytes += static_cast<char>(0x81);
            else if (byte == 13 || byte == 26 || byte == 0x5C || byte == 0x81)
            {
                // The escape is 0x5C followed by 256 minus the byte, so 0x5C becomes 5C A4 and
                // 0x81 becomes 5C 7F. Both must be escaped, since unescaped they already mean
                // "escape" and "zero". None of the results is a zero byte.
                bytes += static_cast<char>(0x5C);
                bytes += static_cast<char>(256 - byte);
            }
            else
                bytes += static_cast<char>(byte);
        }
    }
    return bytes;
}

// Undoes EncodeWide in two passes: first the escapes are resolved into raw bytes, then groups of
// four are joined into characters.
std::wstring LuaTable::DecodeWide(const std::string& bytes)
{
    std::string raw;
    raw.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x81)
            raw += '\0';
        else if (byte == 0x5C)
        {
            // An escape at the very end has nothing to escape and is dropped.
            if (i + 1 < bytes.size())
                raw += static_cast<char>(256 - static_cast<unsigned char>(bytes[++i]));
        }
        else
            raw += static_cast<char>(byte);
    }
    std::wstring text;
    text.reserve(raw.size() / 4);
    // A tail of one to three bytes is not a whole character and is dropped.
    for (size_t i = 0; i + 4 <= raw.size(); i += 4)
    {
        uint32_t c = 0;
        for (int k = 0; k < 4; ++k)
            c |= static_cast<uint32_t>(static_cast<unsigned char>(raw[i + k])) << (8 * k);
        // Damaged input can yield values beyond Unicode or lone surrogates; these become U+FFFD,
        // the replacement character.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        text += static_cast<wchar_t>(c);
    }
    return text;
}

// ---- Script functions ----

bool LuaTable::HasFunction(const char* name)
{
    // Looks in the globals wherever the cursor stands, and leaves both the cursor and the stack
    // unchanged.
    lua_State* L = GetState();
    if (!L || !name)
        return false;
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
    const bool ok = lua_isfunction(L, -1);
    lua_pop(L, 1);
    return ok;
}

bool LuaTable::CallPrepared(const char* name, int argumentCount)
{
    // Stack: handler, function, arguments.
    lua_State* L = GetState();
    // With a stack height of 5 and one argument, the function is at 4 and the handler at 3. The
    // index is absolute, so it also serves to clear the stack afterwards.
    const int handler = lua_gettop(L) - argumentCount - 1;
    int status = 0;
    if (const Script::RunLimits* limits = m_shared->limits.get())
    {
        Script::RunBudget budget(L, *limits);
        status = lua_pcall(L, argumentCount, 0, handler);
        // The fault is read while the budget object is still in scope and kept in the shared
        // record, where TakeRunFault finds it.
        NoteFault(budget.GetFault());
    }
    else
        status = lua_pcall(L, argumentCount, 0, handler);
    if (status != 0)
    {
        // When the caller has asked to take errors, the message is stored for TakeCallError and
        // not logged. A later failure overwrites it.
        if (m_callErrorsTaken)
            m_callError = TopMessage(L);
        else
            Warning("Error calling function %s: %s", name, TopMessage(L).c_str());
        // Drops the handler along with the error object, so the height is what it was before
        // PushCall.
        lua_settop(L, handler - 1);
        return false;
    }
    lua_settop(L, handler - 1);
    return true;
}

// Returns the former setting, so a caller can switch it for a while and then restore it.
bool LuaTable::SetCallErrorsTaken(bool taken)
{
    return std::exchange(m_callErrorsTaken, taken);
}

std::string LuaTable::TakeCallError()
{
    return std::exchange(m_callError, std::string());
}

namespace
{
// The key of the state's error handler in its registry: made at the state's first call and
// kept, so a call allocates nothing of its own (objects call their scripts every step).
const char g_errorHandlerKey = 0;

// Leaves exactly one value, the handler, on the stack. The address of g_errorHandlerKey is the
// registry key, so it cannot clash with keys made from other addresses.
void PushErrorHandler(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&g_errorHandlerKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_tocfunction(L, -1) == LuaErrorHandler)
        return;
    lua_pop(L, 1);
    lua_pushcfunction(L, LuaErrorHandler);
    lua_pushlightuserdata(L, const_cast<char*>(&g_errorHandlerKey));
    // The copy is what lua_rawset stores; the original stays on the stack for the caller.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes the handler first and the function above it, the order CallPrepared expects. For an
// unknown name the second value is nil, and the protected call then fails with an error.
void PushCall(lua_State* L, const char* name)
{
    PushErrorHandler(L);
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}
} // namespace

// ---- Bounded runs ----

void LuaTable::SetRunLimits(const Script::RunLimits& limits)
{
    // The limits are copied into the shared record, so they hold for copies too. A state that
    // exists is bounded now; otherwise CreateState does it later.
    m_shared->limits = std::make_unique<Script::RunLimits>(limits);
    if (GetState())
        BoundState();
}

Script::RunFault LuaTable::TakeRunFault()
{
    const Script::RunFault fault = m_shared->fault;
    m_shared->fault = Script::RunFault::None;
    return fault;
}

// Keeps the first fault until TakeRunFault clears it, so a follow-up fault does not hide the
// cause.
void LuaTable::NoteFault(Script::RunFault fault)
{
    if (m_shared->fault == Script::RunFault::None)
        m_shared->fault = fault;
}

void LuaTable::BoundState()
{
    lua_State* L = GetState();
    Script::BoundGameLibraries(L);
    // Lua makes this text after a failed error handler, outside any protected call: kept in
    // the registry, it is found made and no allocation can fail there under the memory cap.
    static const char kErrorInHandler[] = "error in error handling";
    lua_pushstring(L, kErrorInHandler);
    // The string is stored under itself as key. The registry entry keeps it from being collected,
    // and Lua reuses one object for equal strings.
    lua_pushvalue(L, -1);
    lua_rawset(L, LUA_REGISTRYINDEX);
    // Makes the handler's registry entry ahead of time, so a later bounded call finds it there.
    PushErrorHandler(L);
    lua_pop(L, 1);
}

bool LuaTable::RunBoundedFile(const Filepath::Path& path)
{
    lua_State* L = GetState();
    const std::string system = path.ToSystemPath();
    std::vector<char> data;
    if (!LuaObjectManager::ReadFileText(path, data))
    {
        Warning("Failed to open file: %s", system.c_str());
        return false;
    }
    const int top = lua_gettop(L);
    // The handler sits at top + 1, below the chunk, and that is the index the protected call is
    // given.
    PushErrorHandler(L);
    int status = 0;
    {
        // Only protected calls inside: the handler turns any error into a string within them.
        Script::RunBudget budget(L, *m_shared->limits);
        // Parsing runs within the budget as well as execution, so the text of a huge script counts
        // against the limits too.
        status = Script::LoadTextChunk(L, data.data(), data.size(), system.c_str());
        if (status == 0)
            status = lua_pcall(L, 0, 0, top + 1);
        NoteFault(budget.GetFault());
    }
    if (status != 0)
    {
        const std::string message = TopMessage(L);
        ReportLuaError(message.c_str());
        Warning("Error loading %s: %s", system.c_str(), message.c_str());
    }
    lua_settop(L, top);
    return status == 0;
}

// Collects the addresses that a call to this function will touch, for the two prefetch methods.
// The count of owners is not raised, so the result must not outlive the state. It describes the
// function bound to the name now; a later redefinition needs a new call.
LuaTable::CallBlocks LuaTable::NoteCall(const char* name)
{
    CallBlocks blocks;
    blocks.shared = m_shared;
    lua_State* L = GetState();
    if (!L || !name)
        return blocks;
    blocks.state = L;
    blocks.registry = lua_topointer(L, LUA_REGISTRYINDEX);
    blocks.globals = lua_topointer(L, LUA_GLOBALSINDEX);
    PushCall(L, name);
    blocks.handler = lua_topointer(L, -2);
    blocks.function = lua_topointer(L, -1);
    // Lua keeps one object for equal strings, so pushing the name yields the same string object
    // that the call will use as its key.
    lua_pushstring(L, name);
    blocks.name = luainternals::StringOf(lua_tostring(L, -1));
    blocks.nameHash = luainternals::HashOf(blocks.name);
    // Removes the handler, the function and the name, in line with the three pushes above.
    lua_pop(L, 3);
    blocks.prototype = luainternals::PrototypeOf(blocks.function);
    blocks.code = luainternals::CodeOf(blocks.prototype);
    blocks.constants = luainternals::ConstantsOf(blocks.prototype);
    blocks.globalCount = static_cast<uint8_t>(luainternals::GlobalHashes(
        blocks.prototype, blocks.globalHashes, std::size(blocks.globalHashes)));
    return blocks;
}

void LuaTable::PrefetchCall(const CallBlocks& blocks)
{
    PrefetchBytes(blocks.shared, sizeof(Shared));
    // The thread (its stack and call records) and, after it in one block, what the state's
    // threads share (the string table, the collector's counts, the registry).
    PrefetchBytes(blocks.state, 384);
    for (const void* block : {blocks.registry, blocks.globals, blocks.handler, blocks.function,
                              blocks.name, blocks.code, blocks.constants})
        PrefetchLine(block);
    // A prototype's sizes lie past its first line.
    PrefetchBytes(blocks.prototype, 128);
}

void LuaTable::PrefetchCallEntries(const CallBlocks& blocks)
{
    // The globals are passed as null when no name was recorded, as nameHash has then not been set
    // by NoteCall.
    luainternals::PrefetchCallEntries(blocks.state, blocks.registry, &g_errorHandlerKey,
                                      blocks.name ? blocks.globals : nullptr, blocks.nameHash,
                                      blocks.globalHashes, blocks.globalCount);
}

// Does not check that the function exists: a missing one fails in the protected call and is
// reported like a script error. The overloads with an argument return false silently instead.
bool LuaTable::CallFunction(const char* name)
{
    lua_State* L = GetState();
    if (!L || !name)
        return false;
    PushCall(L, name);
    return CallPrepared(name, 0);
}

bool LuaTable::CallFunction(const char* name, const char* text)
{
    if (!HasFunction(name))
        return false;
    lua_State* L = GetState();
    PushCall(L, name);
    // A null text reaches the script as an empty string, not as nil.
    lua_pushstring(L, text ? text : "");
    return CallPrepared(name, 1);
}

bool LuaTable::CallFunction(const char* name, unsigned value)
{
    if (!HasFunction(name))
        return false;
    lua_State* L = GetState();
    PushCall(L, name);
    lua_pushnumber(L, value);
    return CallPrepared(name, 1);
}

bool LuaTable::CallFunction(const char* name, float value)
{
    if (!HasFunction(name))
        return false;
    lua_State* L = GetState();
    PushCall(L, name);
    lua_pushnumber(L, value);
    return CallPrepared(name, 1);
}

// For optional script functions: a missing one gives false without a report, so false alone does
// not tell absence from failure.
bool LuaTable::CallFunctionIfExists(const char* name)
{
    return HasFunction(name) && CallFunction(name);
}
