// The restricted environment and the instruction and memory limits of data files.
#include "script/DataMode.h"

#include "script/BoundLibraries.h"
#include "script/LuaHost.h"
#include "util/PathScrub.h"
#include "util/Timer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <lua.hpp>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
// The hook runs every this many instructions; it also watches the clock, so a chunk whose
// instructions are slow (long string concatenations) is caught within a few of them.
constexpr int kHookInterval = 100;

// The time guard counts the processor time of the calling thread (GetThreadProcessorSeconds):
// the work the chunk makes, not the time other processes take from it on a busy machine, so a
// file is not refused for the load beside it. Reading that clock is a system call: it is read
// every this many charges of the hook (and at every charge of a library call, whose cost may
// be large), and about this many times per second of the limit at least, since one charge can
// stand for much work (a hundred concatenations of long strings) and a short limit must not be
// overshot by a multiple of itself.
constexpr uint32_t kChargesPerClockRead = 64;
constexpr double kClockReadsPerSecond = 32.0;

const char kBudgetKey = 0;

Script::RunBudget::State* GetBudget(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kBudgetKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* budget = static_cast<Script::RunBudget::State*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return budget;
}
} // namespace

// The budget of the run going on in a state, found through the state's registry while the
// RunBudget that made it lives.
struct Script::RunBudget::State
{
    uint64_t left = 0;
    double deadline = 0; // in GetThreadProcessorSeconds()
    // What the deadline stands for: the time guard, or the end of the run's share.
    RunFault deadlineFault = RunFault::Time;
    uint32_t charges = 0;
    uint32_t chargesPerClockRead = kChargesPerClockRead;
    size_t ceiling = static_cast<size_t>(-1);
    bool (*interrupted)() = nullptr;
    RunFault fault = RunFault::None;
};

namespace
{
using Script::RunFault;

// Each bound with the error the running code gets and the words that tell the player.
struct FaultText
{
    RunFault fault;
    const char* error;
    const char* description;
};
constexpr FaultText kFaultTexts[] = {
    {RunFault::Instructions, "instruction limit exceeded", "ran too long"},
    {RunFault::Time, "time limit exceeded", "ran too long"},
    {RunFault::Memory, "memory limit exceeded", "used too much memory"},
    {RunFault::Pattern, "pattern too complex", "used a pattern too complex to match"},
    {RunFault::Interrupted, "the game is quitting", "was stopped by a quit request"},
    {RunFault::Share, "share of the game's time exceeded", "took too long each frame"},
};

const FaultText* FindFaultText(RunFault fault)
{
    for (const FaultText& text : kFaultTexts)
        if (text.fault == fault)
            return &text;
    return nullptr;
}

const char* FaultError(RunFault fault)
{
    const FaultText* text = FindFaultText(fault);
    return text ? text->error : "";
}

void CountHook(lua_State* L, lua_Debug*);

// Ends the running code with the bound it met. From then on every instruction of the run ends
// it again: a script that catches the error (pcall, coroutine.resume) is ended by the next
// instruction of the code around the catch, and so on out to the run's own call.
int Exceed(lua_State* L, Script::RunBudget::State* budget, RunFault fault)
{
    if (budget)
    {
        budget->fault = fault;
        budget->left = 0;
        lua_sethook(L, CountHook, LUA_MASKCOUNT, 1);
    }
    return luaL_error(L, "%s", FaultError(fault));
}

// Takes `cost` instructions from the budget and looks at the other bounds; the bound met.
RunFault Spend(lua_State* L, Script::RunBudget::State* budget, uint64_t cost)
{
    if (budget->fault != RunFault::None)
        return budget->fault;
    if (budget->left <= cost)
        return RunFault::Instructions;
    budget->left -= cost;
    // Past the ceiling the garbage goes first (what earlier runs left counts too): only what
    // the state still holds after a full collection ends the run (a run that keeps collecting
    // near the ceiling meets the time guard).
    if (Script::GetStateMemory(L)->used > budget->ceiling)
    {
        lua_gc(L, LUA_GCCOLLECT, 0);
        if (Script::GetStateMemory(L)->used > budget->ceiling)
            return RunFault::Memory;
    }
    // A flag's read: at every charge, so a quit is taken within a hundred instructions however
    // slow they are.
    if (budget->interrupted && budget->interrupted())
        return RunFault::Interrupted;
    const bool readClock = cost > static_cast<uint64_t>(kHookInterval) ||
                           ++budget->charges % budget->chargesPerClockRead == 0;
    if (readClock && GetThreadProcessorSeconds() >= budget->deadline)
        return budget->deadlineFault;
    return RunFault::None;
}

// Takes `cost` instructions from the running budget; raises the limit errors. Nothing happens
// outside a bounded run.
void Charge(lua_State* L, uint64_t cost)
{
    Script::RunBudget::State* budget = GetBudget(L);
    if (!budget)
        return;
    const RunFault fault = Spend(L, budget, cost);
    if (fault != RunFault::None)
        Exceed(L, budget, fault);
}

void CountHook(lua_State* L, lua_Debug*)
{
    Charge(L, kHookInterval);
}

// The globals a data state offers.
constexpr std::initializer_list<const char*> kGlobalNames = {
    "_G",       "_VERSION",     "assert",       "error",  "type",   "tostring", "tonumber",
    "select",   "unpack",       "next",         "pairs",  "ipairs", "rawget",   "rawset",
    "rawequal", "getmetatable", "setmetatable", "string", "math"};

bool IsListed(const char* name, std::initializer_list<const char*> names)
{
    for (const char* listed : names)
    {
        if (std::strcmp(listed, name) == 0)
            return true;
    }
    return false;
}

// Keeps only the listed string keys of the table on top of the stack (or only the unlisted
// ones when `keep` is false).
void FilterFields(lua_State* L, std::initializer_list<const char*> names, bool keep)
{
    std::vector<std::string> remove;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0)
    {
        lua_pop(L, 1);
        const bool listed = lua_type(L, -1) == LUA_TSTRING && IsListed(lua_tostring(L, -1), names);
        if (listed != keep)
            remove.emplace_back(lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "");
    }
    for (const std::string& name : remove)
    {
        lua_pushnil(L);
        lua_setfield(L, -2, name.c_str());
    }
}

void OpenLibrary(lua_State* L, lua_CFunction open, const char* name)
{
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// Walks every table reachable from the globals as readers would, a table reached twice walked
// twice, and stops at the first limit it passes: so the walk itself costs at most the limits.
// It needs no clock, so a file is refused for the same reason on any machine, however busy.
// Raw access only (readers never run metamethods); keys that are tables are counted but not
// entered (no reader enters a key). The (table, key) pairs of the path are on the Lua stack.
bool WalkWithinLimits(lua_State* L, const Script::DataLimits& limits, std::string* reason)
{
    const int maxDepth = std::max(1, limits.maxWalkDepth);
    const int top = lua_gettop(L);
    auto refuse = [&](std::string text)
    {
        lua_settop(L, top);
        *reason = std::move(text);
        return false;
    };
    if (!lua_checkstack(L, 2 * maxDepth + 4))
        return refuse("no stack for the walk");
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    const void* globals = lua_topointer(L, -1);
    lua_pushnil(L);
    uint64_t entries = 1;
    uint64_t bytes = 0;
    int depth = 1;
    std::unordered_set<const void*> seen;
    while (depth > 0)
    {
        if (lua_next(L, -2) == 0)
        {
            lua_pop(L, 1);
            --depth;
            continue;
        }
        ++entries;
        if (lua_type(L, -2) == LUA_TSTRING)
            bytes += lua_objlen(L, -2);
        const int type = lua_type(L, -1);
        if (type == LUA_TSTRING)
            bytes += lua_objlen(L, -1);
        if (entries > limits.maxWalkEntries)
            return refuse("it describes more than it holds: its tables, each counted every "
                          "time it is reached, hold over " +
                          std::to_string(limits.maxWalkEntries) + " entries");
        if (bytes > limits.maxWalkBytes)
            return refuse("it describes more than it holds: its strings, each counted every "
                          "time it is reached, hold over " +
                          std::to_string(limits.maxWalkBytes) + " bytes");
        // The globals' own "_G" is the one way back to the root that is not walked again.
        const bool root = depth == 1 && lua_topointer(L, -1) == globals &&
                          lua_type(L, -2) == LUA_TSTRING &&
                          std::strcmp(lua_tostring(L, -2), "_G") == 0;
        if (type == LUA_TTABLE && !root)
        {
            if (limits.refuseSharedTables && !seen.insert(lua_topointer(L, -1)).second)
                return refuse("it describes more than it holds: one of its tables is reached "
                              "from more than one place, which no file the game writes does");
            if (depth >= maxDepth)
                return refuse("its tables are nested deeper than " + std::to_string(maxDepth) +
                              " levels");
            ++depth;
            lua_pushnil(L);
            continue;
        }
        lua_pop(L, 1);
    }
    return true;
}

// Leaves the state with the libraries alone, as a fresh data state: what a refused chunk built
// is not there to be read by a caller that reads on.
void KeepOnlyLibraries(lua_State* L)
{
    lua_newtable(L);
    for (const char* name : kGlobalNames)
    {
        lua_getglobal(L, name);
        lua_setfield(L, -2, name);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "_G");
    lua_replace(L, LUA_GLOBALSINDEX);
}
} // namespace

namespace Script
{
const char* DescribeRunFault(RunFault fault)
{
    const FaultText* text = FindFaultText(fault);
    return text ? text->description : "";
}

std::string ShortErrorText(const std::string& error, const std::string& chunkName)
{
    std::string text = error;
    // "<name>: " as the reader puts it first, then Lua's place of the error: "[string
    // "<name>"]:80:" for a chunk named as text, "<name>:80:" for one named as a file.
    const std::string named = chunkName + ": ";
    while (!chunkName.empty() && text.compare(0, named.size(), named) == 0)
        text.erase(0, named.size());
    size_t place = std::string::npos;
    if (text.compare(0, 9, "[string \"") == 0)
    {
        const size_t close = text.find("\"]:");
        if (close != std::string::npos)
            place = close + 3;
    }
    else if (!chunkName.empty() && text.compare(0, chunkName.size() + 1, chunkName + ":") == 0)
        place = chunkName.size() + 1;
    if (place != std::string::npos)
    {
        size_t digits = place;
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
            ++digits;
        if (digits > place && digits < text.size() && text[digits] == ':')
        {
            size_t rest = digits + 1;
            while (rest < text.size() && text[rest] == ' ')
                ++rest;
            text = "line " + text.substr(place, digits - place) + ": " + text.substr(rest);
        }
        else
            text = text.substr(place);
    }
    text = Util::WithoutPaths(text);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < ' ')
            c = ' ';
    if (text.size() > kShortErrorLength)
        text = text.substr(0, kShortErrorLength - 3) + "...";
    return text;
}

RunBudget::RunBudget(lua_State* L, const RunLimits& limits) : m_state(L)
{
    if (!L || GetBudget(L))
        return;
    m_budget = new State;
    m_budget->left = limits.maxInstructions;
    double seconds = limits.maxSeconds > 0 ? std::min(limits.maxSeconds, 3600.0) : 3600.0;
    const double processor = GetThreadProcessorSeconds();
    if (limits.share)
    {
        // The time gone by since the last run earned the script its share of it back.
        RunShare& share = *limits.share;
        m_share = &share;
        m_startClock = GetTimeSeconds();
        m_startProcessor = processor;
        if (share.lastEnd >= 0)
            share.excess = std::max(
                0.0, share.excess - share.fraction * std::max(0.0, m_startClock - share.lastEnd));
        const double allowed = std::max(0.0, share.maxExcess - share.excess);
        if (allowed < seconds)
        {
            seconds = allowed;
            m_budget->deadlineFault = RunFault::Share;
        }
    }
    m_budget->deadline = processor + seconds;
    m_budget->chargesPerClockRead = static_cast<uint32_t>(
        std::clamp(seconds * kClockReadsPerSecond, 1.0, static_cast<double>(kChargesPerClockRead)));
    m_budget->ceiling = limits.memoryCeiling;
    m_budget->interrupted = limits.interrupted;
    lua_pushlightuserdata(L, const_cast<char*>(&kBudgetKey));
    lua_pushlightuserdata(L, m_budget);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookInterval);
    // The cap comes last: from here on the caller runs protected code only.
    StateMemory* memory = GetStateMemory(L);
    m_savedLimit = memory->limit;
    m_refusalsBefore = memory->refusals;
    const size_t headroom = std::min(limits.memoryHeadroom, static_cast<size_t>(-1) / 2);
    memory->limit = limits.memoryCeiling > static_cast<size_t>(-1) - headroom
                        ? static_cast<size_t>(-1)
                        : limits.memoryCeiling + headroom;
}

RunBudget::~RunBudget()
{
    if (!m_budget)
        return;
    StateMemory* memory = GetStateMemory(m_state);
    memory->limit = m_savedLimit;
    if (memory->refusals != m_refusalsBefore && m_budget->fault == RunFault::None)
        m_budget->fault = RunFault::Memory;
    lua_sethook(m_state, nullptr, 0, 0);
    lua_pushlightuserdata(m_state, const_cast<char*>(&kBudgetKey));
    lua_pushnil(m_state);
    lua_rawset(m_state, LUA_REGISTRYINDEX);
    if (m_share)
    {
        // The run's processor time against its share of the time it took.
        const double now = GetTimeSeconds();
        const double used = GetThreadProcessorSeconds() - m_startProcessor;
        m_share->excess = std::max(0.0, m_share->excess + used -
                                            m_share->fraction * std::max(0.0, now - m_startClock));
        m_share->lastEnd = now;
    }
    m_fault = m_budget->fault;
    delete m_budget;
    m_budget = nullptr;
}

RunBudget::State* FindRunBudget(lua_State* L)
{
    return L ? GetBudget(L) : nullptr;
}

RunFault SpendRunBudget(lua_State* L, RunBudget::State* budget, uint64_t cost)
{
    return budget ? Spend(L, budget, cost) : RunFault::None;
}

int RaiseRunFault(lua_State* L, RunFault fault)
{
    return Exceed(L, GetBudget(L), fault);
}

void ChargeRun(lua_State* L, uint64_t cost)
{
    Charge(L, cost);
}

RunFault RunBudget::GetFault() const
{
    if (!m_budget)
        return m_fault;
    if (m_budget->fault == RunFault::None && GetStateMemory(m_state)->refusals != m_refusalsBefore)
        return RunFault::Memory;
    return m_budget->fault;
}

namespace
{
// The end of the set that starts at `i` (at its "["), as the matcher finds it.
size_t SetEnd(const char* p, size_t n, size_t i)
{
    size_t j = i + 1;
    if (j < n && p[j] == '^')
        ++j;
    do
    {
        if (j >= n)
            return n;
        if (p[j++] == '%' && j < n)
            ++j;
    } while (j < n && p[j] != ']');
    return j < n ? j + 1 : n;
}
} // namespace

size_t PatternDepth(const char* p, size_t n)
{
    size_t depth = 0;
    size_t i = n > 0 && p[0] == '^' ? 1 : 0;
    while (i < n)
    {
        const char c = p[i];
        if (c == '(' || c == ')')
        {
            ++depth;
            ++i;
            continue;
        }
        size_t end = i + 1;
        if (c == '%' && i + 1 < n)
        {
            const char next = p[i + 1];
            // A balance (%bxy), a frontier (%f[set]) and a back reference (%1) match without
            // recursing and take no repetition mark.
            if (next == 'b')
            {
                i += 4;
                continue;
            }
            if (next == 'f')
            {
                i = i + 2 < n && p[i + 2] == '[' ? SetEnd(p, n, i + 2) : i + 2;
                continue;
            }
            if (next >= '0' && next <= '9')
            {
                i += 2;
                continue;
            }
            end = i + 2;
        }
        else if (c == '[')
            end = SetEnd(p, n, i);
        if (end < n && p[end] != 0 && std::strchr("?*+-", p[end]))
        {
            ++depth;
            ++end;
        }
        i = end;
    }
    return depth;
}

lua_State* NewDataState(const DataLimits& limits)
{
    lua_State* L = NewState(limits.maxMemory);
    if (!L)
        return nullptr;
    // The cap applies only while a chunk runs (RunDataChunk sets it).
    StateMemory* memory = GetStateMemory(L);
    memory->limit = static_cast<size_t>(-1);
    OpenLibrary(L, luaopen_base, "");
    OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
    OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);

    lua_pushvalue(L, LUA_GLOBALSINDEX);
    FilterFields(L, kGlobalNames, true);
    ChargeFields(L, {"tonumber"});
    lua_pop(L, 1);

    // Pattern matching recurses on the C stack without a bound in this Lua version, and dump
    // makes bytecode: data never needs either. What stays works in proportion to its
    // arguments and is charged for them.
    lua_getglobal(L, "string");
    FilterFields(L, {"byte", "char", "format", "len", "lower", "upper", "rep", "reverse", "sub"},
                 true);
    ChargeStringFunctions(L);
    lua_pop(L, 1);

    // The C library generator is process-wide state a data file has no business touching.
    lua_getglobal(L, "math");
    FilterFields(L, {"random", "randomseed"}, false);
    lua_pop(L, 1);
    return L;
}

bool RunDataChunk(lua_State* L, const char* data, size_t size, const char* chunkName,
                  const DataLimits& limits, std::string* error)
{
    const char* name = chunkName ? chunkName : "?";
    auto fail = [&](const std::string& text)
    {
        if (error)
            *error = text;
        return false;
    };
    if (!L)
        return fail(std::string(name) + ": no script state");
    if (!data && size)
        return fail(std::string(name) + ": no data");
    if (size > limits.maxMemory)
        return fail(std::string(name) + ": file too large");
    // Editors may begin a UTF-8 text with a byte-order mark; it is no part of the data.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
    {
        data += 3;
        size -= 3;
    }
    const bool compiled = size > 0 && data[0] == LUA_SIGNATURE[0];
    if (compiled && !limits.allowCompiled)
        return fail(std::string(name) + ": precompiled chunks are not accepted");

    const int top = lua_gettop(L);
    StateMemory* memory = GetStateMemory(L);
    RunLimits run;
    run.maxInstructions = limits.maxInstructions;
    run.maxSeconds = limits.maxSeconds;
    run.memoryCeiling = memory->used + std::min(limits.maxMemory, static_cast<size_t>(-1) / 2);
    int status = 0;
    {
        // Everything in this scope runs inside a protected call or frees memory only.
        RunBudget budget(L, run);
        status =
            compiled ? luaL_loadbuffer(L, data, size, name) : LoadTextChunk(L, data, size, name);
        if (status == 0)
            status = lua_pcall(L, 0, 0, 0);
    }
    // Read with the cap lifted: an error object that is not a string becomes one here.
    std::string message;
    if (status != 0)
    {
        const char* text = lua_tostring(L, -1);
        message = text ? text : "(error object is not a string)";
        if (status == LUA_ERRMEM)
            message = std::string(name) + ": memory limit exceeded";
    }
    lua_settop(L, top);
    if (status == 0 && !WalkWithinLimits(L, limits, &message))
    {
        KeepOnlyLibraries(L);
        status = LUA_ERRRUN;
    }
    if (status != 0)
    {
        if (message.compare(0, std::strlen(name), name) != 0)
            message = std::string(name) + ": " + message;
        return fail(message);
    }
    return true;
}
} // namespace Script
