// Data mode: the one way outside data files (settings, aliases, levels, level indexes, the
// puzzle map, profiles) are run. They are data, not programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;

namespace Script
{
// Bounds of one data load. A file that passes them ends in a clear error, not a hang.
struct DataLimits
{
    // Virtual-machine instructions the chunk may execute (about a tenth of a second). Library
    // functions whose work grows with their string arguments are charged one instruction per
    // byte of them.
    uint64_t maxInstructions = 20'000'000;
    // Bytes the state may hold while the chunk runs; also the largest file accepted.
    size_t maxMemory = 32u << 20;
    // Seconds of the reading thread's processor time the chunk may take: the second guard, for
    // operators whose cost grows with their operands (concatenation of long strings) rather
    // than with instructions. Processor time, so a busy machine does not refuse a good file.
    // Zero or less: an hour.
    double maxSeconds = 2.0;
    // Only the profile's own compiled chunk, taken from inside its checked container, sets this.
    bool allowCompiled = false;

    // What readers may walk once the chunk has run: the entries of every table reachable from
    // the globals and the bytes of the strings among their keys and values, a table or string
    // reached twice counting twice. A few lines can make one table hold a million references
    // to another, so a file may describe far more than it holds; past these it is refused.
    // Without shared tables a state within maxMemory stays under the entries (each entry takes
    // 16 bytes or more), and text the game writes spells out every string it references.
    uint64_t maxWalkEntries = 4'000'000;
    uint64_t maxWalkBytes = 64u << 20;
    // Tables within tables, counted from the globals (the text writer writes 64 levels).
    int maxWalkDepth = 100;
    // Refuse a table reached from two places (or from itself). The game's own writers spell
    // every table out where it stands, so a file they wrote never shares one; set for the
    // files only the game writes (the profile, the custom-level index).
    bool refuseSharedTables = false;

    // The limits for a file only the game writes (the profile, the custom-level index): the
    // defaults, refusing shared tables.
    static DataLimits GameWritten()
    {
        DataLimits limits;
        limits.refuseSharedTables = true;
        return limits;
    }
};

// What ended a bounded run before it finished by itself.
enum class RunFault
{
    None,
    Instructions, // the instruction budget
    Time,         // the processor-time guard
    Memory,       // the memory ceiling
    Pattern,      // a pattern too deep for the matcher, or one it could not finish in budget
    Interrupted,  // the interrupt (a quit request)
    Share,        // the share of the game's time (RunShare)
};
// For messages to the player: "ran too long", "used too much memory", ...
const char* DescribeRunFault(RunFault fault);

// A chunk's error as a person reads it: what went wrong and on which line ("line 80: unexpected
// symbol near 'x'", "line 3: instruction limit exceeded", "memory limit exceeded"), without the
// chunk's name Lua and the reader put before it and without any path of this machine; one line
// of at most kShortErrorLength characters.
constexpr size_t kShortErrorLength = 160;
std::string ShortErrorText(const std::string& error, const std::string& chunkName);

// What the runs of one script together may take of the game's time, frame after frame (a level
// script's functions are called on every frame): their processor time may run ahead of
// `fraction` of the time gone by on the clock by at most `maxExcess` seconds. A run that would go
// further ends (RunFault::Share). Kept by the runs themselves; a new script starts a new one.
struct RunShare
{
    double fraction = 0.25;
    double maxExcess = 2.0;
    double excess = 0.0;   // seconds the runs are ahead of their share
    double lastEnd = -1.0; // the clock (GetTimeSeconds) at the end of the last run; -1: none yet
};

// The bounds of one run of script code in a state: a data chunk, or one call into a level
// script.
struct RunLimits
{
    // Virtual-machine instructions; charged library functions count their string bytes too.
    uint64_t maxInstructions = 20'000'000;
    // Seconds of the running thread's processor time (zero or less: an hour).
    double maxSeconds = 2.0;
    // Bytes the whole state may hold while the run goes. Past it the hook ends the run at its
    // next check; an allocation that would pass it by more than `memoryHeadroom` fails at once.
    size_t memoryCeiling = static_cast<size_t>(-1);
    // Lets code called from the script (bound functions) finish its small allocations past the
    // ceiling: they fail, unwinding no frame of theirs, only beyond the headroom.
    size_t memoryHeadroom = 0;
    // Asked at every look at the budget (about every hundred instructions); true ends the run (a
    // quit request). Null: never.
    bool (*interrupted)() = nullptr;
    // The share of the game's time this run takes from; null: none. Outlives the run.
    RunShare* share = nullptr;
};

// Bounds what runs in a state while it lives, as `limits` say. A bound that is met raises a Lua
// error in the running code, and again at every later check, so a script that catches it does
// not run on. Made right before a protected call and ended right after it: while it lives an
// allocation outside a protected call may fail. A budget made while the state already has one
// does nothing, and the outer run's bounds hold.
class RunBudget
{
public:
    RunBudget(lua_State* L, const RunLimits& limits);
    ~RunBudget();
    RunBudget(const RunBudget&) = delete;
    RunBudget& operator=(const RunBudget&) = delete;

    // The bound the run met (even one the script caught); None when it met none.
    RunFault GetFault() const;

    struct State;

private:
    lua_State* m_state;
    State* m_budget = nullptr; // null for a nested budget, and once ended
    RunFault m_fault = RunFault::None;
    size_t m_savedLimit = 0;
    uint64_t m_refusalsBefore = 0;
    RunShare* m_share = nullptr;
    double m_startClock = 0;     // GetTimeSeconds at the start, with a share
    double m_startProcessor = 0; // GetThreadProcessorSeconds at the start, with a share
};

// For library functions of a bounded state that do long work in C (the counted matcher): the
// budget of the run going on in `L`, null outside a bounded run; it lives while that run does.
RunBudget::State* FindRunBudget(lua_State* L);
// Takes `cost` instructions from `budget` and looks at the run's other bounds as the hook does
// (memory, the interrupt, the clock now and then). Raises nothing: the bound met, else None.
RunFault SpendRunBudget(lua_State* L, RunBudget::State* budget, uint64_t cost);
// Ends the running code with `fault` as the budget does (a Lua error, raised again at every
// later check of a bounded run). No C++ object that needs destroying may be alive in between.
int RaiseRunFault(lua_State* L, RunFault fault);
// Takes `cost` instructions from the run going on in `L` and raises the bound met, as the hook
// does; nothing happens outside a bounded run. No C++ object that needs destroying may be alive
// in the caller's frame.
void ChargeRun(lua_State* L, uint64_t cost);

// Patterns that make the matcher recurse deeper than this are refused ("pattern too complex"):
// it recurses on the C stack once for each capture and each item with a repetition or an
// optional mark.
constexpr size_t kMaxPatternDepth = 200;
// How deep the matcher would recurse for `pattern` at most.
size_t PatternDepth(const char* pattern, size_t length);

// A fresh state for data. Data files need constructors only, so the state offers only
// functions whose work in C is bounded: from the base library assert, error, type, tostring,
// tonumber, select, unpack, next, pairs, ipairs, rawget, rawset, rawequal, getmetatable and
// setmetatable; string.byte, char, format, len, lower, upper, rep (refusing results beyond the
// memory limit), reverse and sub; and math without random and randomseed. No table library
// (insert, remove, maxn, sort and concat loop over whole tables in C), no patterns, files,
// loaders, environments, collector, coroutines or protected calls. Null when the state
// cannot be made.
lua_State* NewDataState(const DataLimits& limits = DataLimits());

// Compiles and runs one chunk under the limits in a state from NewDataState, then walks what it
// built (the walk limits above). On failure the error text (naming
// chunkName) is in `error` and false is returned; what a chunk defined before it failed stays
// in the state, but a chunk refused for what it built leaves only the libraries. The limits
// are lifted again afterwards, so the caller may read and build tables freely.
bool RunDataChunk(lua_State* L, const char* data, size_t size, const char* chunkName,
                  const DataLimits& limits, std::string* error);
} // namespace Script
