// LuaTable: the cursor over a Lua state through which data files, settings, levels and
// profiles are read and written, and through which the engine calls script functions.
#pragma once

#include "math/Fixed.h"
#include "script/DataMode.h"
#include "util/Filepath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

// Cursor model: at the global level the current table is the globals table; PushTable enters
// a table (pushed on the Lua stack) and PopTable leaves it, so the nesting is the Lua stack
// itself. Every operation leaves the stack as it found it, apart from the moves of the cursor
// and of iteration that its comment states. A value of the wrong type where a table is expected
// makes that call fail; it never raises a Lua error outside a protected call.
//
// Keys: for getters, PushTable and NewTable a key whose first character is a decimal digit
// names the integer index atoi(key); any other key is a string key. Setters use string keys.
//
// Copies share the state; the last copy closes it.
class LuaTable
{
public:
    // Type of the value on top of the stack (GetType).
    enum ValueType
    {
        VT_UserData = 0,
        VT_Nil = 1,
        VT_Number = 2,
        VT_String = 3,
        VT_Table = 4,
        VT_Boolean = 5,
        VT_Other = 6,
    };

    LuaTable();
    LuaTable(const LuaTable& other);
    LuaTable& operator=(const LuaTable& other);
    ~LuaTable();

    lua_State* GetState() const { return m_shared ? m_shared->state : nullptr; }

    // ---- States and files ----
    // Closes a held state, then opens a new script state with the listed libraries.
    void CreateState(const std::vector<unsigned>& libs);
    // New script state with the libraries, then RunFile. Game scripts only; outside data
    // files go through LoadDataFile.
    [[nodiscard]] bool LoadFile(const Filepath::Path& path, const std::vector<unsigned>& libs);
    // Runs a script file in the held state through the script cache (bounded runs read it
    // afresh).
    [[nodiscard]] bool RunFile(const Filepath::Path& path);
    // New script state with the libraries; compiles and runs the text. False (reported) when
    // it fails to compile or fails while running.
    [[nodiscard]] bool LoadBuffer(const char* data, int size, const std::vector<unsigned>& libs);
    // Compiles and runs a text in the held state; false (reported) on any error.
    [[nodiscard]] bool RunString(const char* text);
    // A new state for building a table to save at `path`. Checks that the file can be
    // written (its folder exists) but leaves any existing file as it is: SaveTable replaces it
    // atomically. False with "Failed to open file: %s" when the folder is missing.
    [[nodiscard]] bool CreateFile(const Filepath::Path& path, const std::vector<unsigned>& libs);
    void Close();
    // Bounds every later run of script code through this table (RunFile and the calls of
    // script functions) by `limits`, each run with a budget of its own, in the held state and
    // in each state made from now on, whose libraries are bound too (BoundGameLibraries).
    // Copies share the bounds.
    void SetRunLimits(const Script::RunLimits& limits);
    // The bound that ended a run since the last call (a script that caught the error counts);
    // None when no run met one. Clears it.
    [[nodiscard]] Script::RunFault TakeRunFault();

    // ---- Data mode ----
    // Reads an outside data file (aliased path) into a new data state: text only, restricted
    // environment, instruction and memory limits. False with a logged error naming the file;
    // the state then holds what the file defined before it failed (or nothing).
    [[nodiscard]] bool LoadDataFile(const Filepath::Path& path,
                                    const Script::DataLimits& limits = Script::DataLimits());
    // LoadDataFile for a file of the game's resources (extension defaults, the drawing order):
    // read from the resource repository like a script, but run as data.
    [[nodiscard]] bool LoadDataResource(const Filepath::Path& path,
                                        const Script::DataLimits& limits = Script::DataLimits());
    // The same for bytes already in memory; `chunkName` names the file in messages.
    [[nodiscard]] bool LoadDataBuffer(const char* data, size_t size, const char* chunkName,
                                      const Script::DataLimits& limits = Script::DataLimits());
    // The last data-mode error text, empty after a successful load.
    const std::string& GetLastError() const { return m_lastError; }
    // PushTable for data files: when the value is missing or not a table, logs (once per
    // call) "<file>: '<name>' is <type>, a table was expected", keeps it as the last error and
    // gives false. Used where a file's structure requires the table.
    bool RequireTable(const char* name);

    // ---- Cursor ----
    bool PushTable(const char* name);
    bool PushTable(int index);
    bool PopTable();
    bool NewTable(const char* name);
    bool NewTable(int index);
    bool BeginIteration();
    bool NextIteration();
    bool EndIteration();
    // True at the global level (no table entered).
    bool IsAtGlobalLevel() const { return m_atGlobal; }

    // ---- Getters: false, output untouched, when the key is missing or mistyped ----
    // Whole numbers truncate toward zero and saturate at the ends of the output's range (a
    // negative number reads as 0 through GetUnsigned and GetByte, never wrapped).
    bool GetInt(const char* key, int* out);
    bool GetUnsigned(const char* key, uint32_t* out);
    bool GetByte(const char* key, unsigned char* out);
    bool GetFloat(const char* key, float* out);
    bool GetDouble(const char* key, double* out);
    // Raw value of a Q32.32 fixed-point number: x * 2^32 truncated toward zero, saturated.
    bool GetFixedRaw(const char* key, int64_t* out);
    bool GetFixed(const char* key, Fixed* out);
    bool GetBool(const char* key, bool* out);
    bool GetString(const char* key, std::string* out);
    bool GetRawString(const char* key, std::string* out);
    bool GetStringBuffer(const char* key, char* buffer, int size);
    bool GetWideString(const char* key, std::wstring* out);
    bool GetFloat2(const char* key, float* x, float* y);
    bool GetFloat4(const char* key, float* a, float* b, float* c, float* d);
    bool GetColour(const char* key, unsigned char* r, unsigned char* g, unsigned char* b,
                   unsigned char* a);

    // Readers of the value on top of the stack (the element during an iteration).
    bool GetValueBuffer(char* buffer, int size);
    bool GetValueString(std::string* out);
    // The key of the current pair as text: a number as "%f" of its float, a string as is.
    bool GetKeyText(char* buffer, int size);
    ValueType GetType();

    // ---- Setters on the current table (raw set, string keys) ----
    bool SetString(const char* key, const char* value);
    bool SetBool(const char* key, bool value);
    bool SetNumber(const char* key, const double* value);
    bool SetFixedRaw(const char* key, int64_t raw);
    // Stored as the fixed value converted to double.
    bool SetFixed(const char* key, const Fixed* value);
    bool SetInt(const char* key, const int* value);
    bool SetUnsigned(const char* key, const uint32_t* value);
    bool SetFloat(const char* key, const float* value);
    bool SetByte(const char* key, const unsigned char* value);
    // Stores a wide text (code points) in the escaped UTF-32 byte form.
    bool SetWideString(const char* key, const wchar_t* value);
    bool SetNil(const char* key);

    // ---- Script functions ----
    bool HasFunction(const char* name);
    // Calls a global function with no arguments; a script error is logged and gives false.
    bool CallFunction(const char* name);
    bool CallFunction(const char* name, const char* text);
    bool CallFunction(const char* name, unsigned value);
    bool CallFunction(const char* name, float value);
    bool CallFunctionIfExists(const char* name);
    // A failed call is logged ("Error calling function <name>: <error>") unless its caller
    // takes the error to tell it itself (TakeCallError). Gives the previous setting.
    bool SetCallErrorsTaken(bool taken);
    // The error of the last call that failed while errors were taken; empty when none. Clears it.
    std::string TakeCallError();

    // ---- Text writer ----
    // Writes the global table `tableName` as Lua text and replaces the file at `path`
    // atomically. False with "Cannot open %s" when it cannot be written; the old file survives.
    [[nodiscard]] bool SaveTable(const Filepath::Path& path, const char* tableName);
    // SaveTable for a data file the game reads back with LoadDataFile under `limits`: the text
    // is first read back in memory under those limits, and nothing is written when that fails
    // ("<file> not saved: the game could not read it back (...)"). Before the file is
    // replaced, the old one, when it still reads, is kept as "<file>.bak".
    [[nodiscard]] bool SaveDataTable(const Filepath::Path& path, const char* tableName,
                                     const Script::DataLimits& limits = Script::DataLimits());
    // True when `text` runs as a data file under `limits`; the error text otherwise.
    [[nodiscard]] static bool ReadsAsData(const std::string& text, const char* name,
                                          const Script::DataLimits& limits, std::string* error);
    // Appends the text form of the global table to `out`.
    [[nodiscard]] bool WriteTable(std::string& out, const char* tableName);
    // SaveTable, then the same text compiled and dumped without debug information into `out`.
    [[nodiscard]] bool SaveCompiledTable(std::vector<char>& out, const Filepath::Path& path,
                                         const char* tableName);

    // Escaped byte form of a wide text, and back; exposed for the writer and tests.
    static std::string EncodeWide(const wchar_t* text);
    static std::wstring DecodeWide(const std::string& bytes);

    // What a call of a global function reads first, noted for a caller that asks the caches for
    // it some time ahead of the call. The blocks stay put while the state lives, the function's
    // while the script keeps the function; a stale address only costs a prefetch.
    struct CallBlocks
    {
        const void* shared = nullptr; // this table's shared record
        lua_State* state = nullptr;
        const void* registry = nullptr;
        const void* globals = nullptr;
        const void* handler = nullptr; // the error handler
        const void* function = nullptr;
        const void* name = nullptr; // the name's string
        uint32_t nameHash = 0;
        // A Lua function's prototype, code and constants.
        const void* prototype = nullptr;
        const void* code = nullptr;
        const void* constants = nullptr;
        // The hashes of the first globals the function reads.
        uint32_t globalHashes[3] = {};
        uint8_t globalCount = 0;
    };
    // Notes the blocks of a call of `name` (null where there is none); makes the error handler
    // if the state has none, and changes nothing else.
    CallBlocks NoteCall(const char* name);
    // Asks for the blocks noted; then, some time later when they are in, for the entries they
    // lead to: the stack's top and the next call record, the registry's and the globals'
    // entries the call looks up, and the name's bucket in the string table.
    static void PrefetchCall(const CallBlocks& blocks);
    static void PrefetchCallEntries(const CallBlocks& blocks);

private:
    struct Shared
    {
        lua_State* state = nullptr;
        int references = 1;
        std::unique_ptr<Script::RunLimits> limits; // null: runs are not bounded
        Script::RunFault fault = Script::RunFault::None;
    };
    struct Iteration
    {
        int base;      // stack height before the walk
        bool globals;  // the walk is over the globals table
        bool finished; // NextIteration reached the end
    };

    void Release();
    void ResetCursor();
    void AdoptState(lua_State* L);
    // Index of the current table, or 0 when the current slot is not a table.
    int CurrentTable() const;
    // Pushes the value of a getter key; false (nothing pushed) when there is no current table.
    bool PushValue(const char* key);
    bool PushNumber(const char* key, double* out);
    bool CallPrepared(const char* name, int argumentCount);
    // RunFile under the run limits: the text read and run here with the error handler.
    [[nodiscard]] bool RunBoundedFile(const Filepath::Path& path);
    // Makes the held state ready for bounded runs.
    void BoundState();
    // Keeps the first bound met until TakeRunFault.
    void NoteFault(Script::RunFault fault);
    // Writes the (key, value) pair on top of the stack; false when it has no text form.
    bool WriteValue(std::string& out, int depth);

    Shared* m_shared;
    bool m_atGlobal = true;
    std::vector<Iteration> m_iterations;
    std::string m_lastError;
    bool m_callErrorsTaken = false;
    std::string m_callError;  // while errors are taken
    std::string m_sourceName; // the data file last loaded, for messages
};
