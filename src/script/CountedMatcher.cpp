// Lua's string patterns matched step by step under a run's budget: find, match, gmatch and gsub
// for the bounded states of level scripts.
#include "script/CountedMatcher.h"

#include "script/DataMode.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctype.h>
#include <lua.hpp>

namespace
{
using Script::RunFault;

constexpr int kMaxCaptures = 32; // as many as Lua's own matcher holds
constexpr ptrdiff_t kUnfinished = -1;
constexpr ptrdiff_t kPosition = -2;
constexpr char kEscape = '%';
// A pattern without any of these is searched for as plain text by find.
constexpr const char* kSpecials = "^$*+?.([%-";
// Steps between two looks at the budget: as many as the hook's instructions between two.
constexpr uint32_t kStepsPerLook = 100;

int Byte(char c)
{
    return static_cast<unsigned char>(c);
}

struct Capture
{
    const char* start;
    ptrdiff_t length; // or kUnfinished, kPosition
};

// One match in progress. Plain data: a Lua error may unwind through the frames that hold it.
// The subject ends with the string's terminating zero at `end`, as every Lua string does; the
// pattern ends at its first zero.
struct Matcher
{
    lua_State* L;
    const char* begin;
    const char* end;
    int level;
    Capture captures[kMaxCaptures];
    Script::RunBudget::State* budget; // null outside a bounded run
    uint32_t pending;                 // steps not yet taken from the budget
    uint64_t unbudgeted;              // steps taken with no budget
    // A match that stops before its end unwinds with a null result: for a bound met (fault)
    // or a malformed pattern (error).
    bool stopped;
    RunFault fault;
    const char* error;
};

void Begin(Matcher& m, lua_State* L, const char* subject, size_t length)
{
    m.L = L;
    m.begin = subject;
    m.end = subject + length;
    m.level = 0;
    m.budget = Script::FindRunBudget(L);
    m.pending = 0;
    m.unbudgeted = 0;
    m.stopped = false;
    m.fault = RunFault::None;
    m.error = nullptr;
}

bool Stop(Matcher& m, RunFault fault)
{
    m.stopped = true;
    m.fault = fault;
    return false;
}

bool Malformed(Matcher& m, const char* error)
{
    m.stopped = true;
    m.error = error;
    return false;
}

// Takes the pending steps from the budget; false (the match stopped) when a bound is met.
bool Settle(Matcher& m)
{
    const uint32_t cost = m.pending;
    m.pending = 0;
    RunFault fault = RunFault::None;
    if (m.budget)
        fault = Script::SpendRunBudget(m.L, m.budget, cost);
    else if ((m.unbudgeted += cost) > Script::kUnbudgetedSteps)
        fault = RunFault::Pattern;
    if (fault == RunFault::None)
        return true;
    // What runs out while the matcher works is the pattern's doing.
    const bool spent = fault == RunFault::Instructions || fault == RunFault::Time;
    return Stop(m, spent ? RunFault::Pattern : fault);
}

bool Spend(Matcher& m, uint32_t steps)
{
    m.pending += steps;
    return m.pending < kStepsPerLook || Settle(m);
}

// The end of the single-character class at `p`: past "%x", a set or one character. Null (the
// match stopped) for a malformed pattern.
const char* ClassEnd(Matcher& m, const char* p)
{
    const char c = *p++;
    if (c == kEscape)
    {
        if (*p == '\0')
        {
            Malformed(m, "malformed pattern (ends with '%')");
            return nullptr;
        }
        return p + 1;
    }
    if (c != '[')
        return p;
    if (*p == '^')
        ++p;
    // The set's first character is never its end, so "[]]" holds "]".
    do
    {
        if (*p == '\0')
        {
            Malformed(m, "malformed pattern (missing ']')");
            return nullptr;
        }
        if (*p++ == kEscape && *p != '\0')
            ++p;
    } while (*p != ']');
    return p + 1;
}

int IsZero(int c)
{
    return c == 0;
}

// The classes "%a" to "%z" by their letter; the upper-case letter is the complement.
struct ClassTest
{
    char letter;
    int (*test)(int);
};
constexpr ClassTest kClassTests[] = {
    {'a', ::isalpha}, {'c', ::iscntrl}, {'d', ::isdigit}, {'l', ::islower},  {'p', ::ispunct},
    {'s', ::isspace}, {'u', ::isupper}, {'w', ::isalnum}, {'x', ::isxdigit}, {'z', IsZero}};

// Whether `c` is in the class "%" `cl`; any other character after "%" stands for itself.
bool MatchClass(int c, int cl)
{
    const int letter = std::tolower(cl);
    for (const ClassTest& entry : kClassTests)
    {
        if (entry.letter == letter)
        {
            const bool in = entry.test(c) != 0;
            return std::isupper(cl) ? !in : in;
        }
    }
    return cl == c;
}

// Whether `c` is in the set from `p` (its "[") to `last` (its "]").
bool MatchSet(int c, const char* p, const char* last)
{
    bool in = true;
    if (p[1] == '^')
    {
        in = false;
        ++p;
    }
    while (++p < last)
    {
        if (*p == kEscape)
        {
            ++p;
            if (MatchClass(c, Byte(*p)))
                return in;
        }
        else if (p[1] == '-' && p + 2 < last)
        {
            p += 2;
            if (Byte(p[-2]) <= c && c <= Byte(*p))
                return in;
        }
        else if (Byte(*p) == c)
            return in;
    }
    return !in;
}

bool SingleMatch(int c, const char* p, const char* classEnd)
{
    switch (*p)
    {
    case '.':
        return true;
    case kEscape:
        return MatchClass(c, Byte(p[1]));
    case '[':
        return MatchSet(c, p, classEnd - 1);
    default:
        return Byte(*p) == c;
    }
}

// The steps one test of a class costs: a set is looked through.
uint32_t ClassCost(const char* p, const char* classEnd)
{
    return *p == '[' ? 1 + static_cast<uint32_t>((classEnd - p) / 8) : 1;
}

const char* MatchHere(Matcher& m, const char* s, const char* p);

const char* MaxExpand(Matcher& m, const char* s, const char* p, const char* classEnd)
{
    const uint32_t cost = ClassCost(p, classEnd);
    ptrdiff_t count = 0;
    while (s + count < m.end && SingleMatch(Byte(s[count]), p, classEnd))
    {
        if (!Spend(m, cost))
            return nullptr;
        ++count;
    }
    // The longest run first, then shorter ones while the rest fails.
    for (; count >= 0; --count)
    {
        const char* result = MatchHere(m, s + count, classEnd + 1);
        if (result || m.stopped)
            return result;
    }
    return nullptr;
}

const char* MinExpand(Matcher& m, const char* s, const char* p, const char* classEnd)
{
    const uint32_t cost = ClassCost(p, classEnd);
    for (;;)
    {
        const char* result = MatchHere(m, s, classEnd + 1);
        if (result || m.stopped)
            return result;
        if (s >= m.end || !SingleMatch(Byte(*s), p, classEnd) || !Spend(m, cost))
            return nullptr;
        ++s;
    }
}

const char* OpenCapture(Matcher& m, const char* s, const char* p, ptrdiff_t what)
{
    if (m.level >= kMaxCaptures)
    {
        Malformed(m, "too many captures");
        return nullptr;
    }
    m.captures[m.level] = {s, what};
    ++m.level;
    const char* result = MatchHere(m, s, p);
    if (!result)
        --m.level;
    return result;
}

const char* CloseCapture(Matcher& m, const char* s, const char* p)
{
    int open = m.level - 1;
    while (open >= 0 && m.captures[open].length != kUnfinished)
        --open;
    if (open < 0)
    {
        Malformed(m, "invalid pattern capture");
        return nullptr;
    }
    m.captures[open].length = s - m.captures[open].start;
    const char* result = MatchHere(m, s, p);
    if (!result)
        m.captures[open].length = kUnfinished;
    return result;
}

// "%bxy" at `s`, with `p` at its x.
const char* MatchBalance(Matcher& m, const char* s, const char* p)
{
    if (p[0] == '\0' || p[1] == '\0')
    {
        Malformed(m, "unbalanced pattern");
        return nullptr;
    }
    if (s >= m.end || *s != p[0])
        return nullptr;
    int open = 1;
    while (++s < m.end)
    {
        if (!Spend(m, 1))
            return nullptr;
        if (*s == p[1])
        {
            if (--open == 0)
                return s + 1;
        }
        else if (*s == p[0])
            ++open;
    }
    return nullptr;
}

// "%1" to "%9" at `s`: the text the capture holds, again.
const char* MatchBackReference(Matcher& m, const char* s, int digit)
{
    const int index = digit - '1';
    if (index < 0 || index >= m.level || m.captures[index].length == kUnfinished)
    {
        Malformed(m, "invalid capture index");
        return nullptr;
    }
    // A position capture holds no text, and its length compares as the largest of all.
    const auto length = static_cast<size_t>(m.captures[index].length);
    if (static_cast<size_t>(m.end - s) < length)
        return nullptr;
    if (!Spend(m, static_cast<uint32_t>(length / 8)))
        return nullptr;
    return std::memcmp(m.captures[index].start, s, length) == 0 ? s + length : nullptr;
}

// The end of the match of `p` at `s`; null when it does not match there or the match stopped.
// Recursion is bounded by the pattern's depth (one level per capture mark and per repeated or
// optional item), which callers check first.
const char* MatchHere(Matcher& m, const char* s, const char* p)
{
    for (;;)
    {
        if (!Spend(m, 1))
            return nullptr;
        switch (*p)
        {
        case '(':
            if (p[1] == ')')
                return OpenCapture(m, s, p + 2, kPosition);
            return OpenCapture(m, s, p + 1, kUnfinished);
        case ')':
            return CloseCapture(m, s, p + 1);
        case '\0':
            return s;
        case '$':
            if (p[1] == '\0')
                return s == m.end ? s : nullptr;
            break;
        case kEscape:
            if (p[1] == 'b')
            {
                s = MatchBalance(m, s, p + 2);
                if (!s)
                    return nullptr;
                p += 4;
                continue;
            }
            if (p[1] == 'f')
            {
                p += 2;
                if (*p != '[')
                {
                    Malformed(m, "missing '[' after '%f' in pattern");
                    return nullptr;
                }
                const char* classEnd = ClassEnd(m, p);
                if (!classEnd || !Spend(m, 2 * ClassCost(p, classEnd)))
                    return nullptr;
                const int previous = s == m.begin ? 0 : Byte(s[-1]);
                const int current = s < m.end ? Byte(*s) : 0;
                if (MatchSet(previous, p, classEnd - 1) || !MatchSet(current, p, classEnd - 1))
                    return nullptr;
                p = classEnd;
                continue;
            }
            if (std::isdigit(Byte(p[1])))
            {
                s = MatchBackReference(m, s, Byte(p[1]));
                if (!s)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }
        // One character of a class, perhaps repeated or optional.
        const char* classEnd = ClassEnd(m, p);
        if (!classEnd || (*p == '[' && !Spend(m, ClassCost(p, classEnd))))
            return nullptr;
        const bool here = s < m.end && SingleMatch(Byte(*s), p, classEnd);
        switch (*classEnd)
        {
        case '?':
            if (here)
            {
                const char* result = MatchHere(m, s + 1, classEnd + 1);
                if (result || m.stopped)
                    return result;
            }
            p = classEnd + 1;
            continue;
        case '*':
            return MaxExpand(m, s, p, classEnd);
        case '+':
            return here ? MaxExpand(m, s + 1, p, classEnd) : nullptr;
        case '-':
            return MinExpand(m, s, p, classEnd);
        default:
            if (!here)
                return nullptr;
            ++s;
            p = classEnd;
        }
    }
}

// The first place of `text` (`length` bytes) in the subject from `s` on; null when there is
// none or the search stopped. Every byte compared is a step.
const char* FindPlain(Matcher& m, const char* s, const char* text, size_t length)
{
    if (length == 0)
        return s;
    if (length > static_cast<size_t>(m.end - s))
        return nullptr;
    const char* last = m.end - length;
    while (s <= last)
    {
        const auto* hit =
            static_cast<const char*>(std::memchr(s, text[0], static_cast<size_t>(last - s) + 1));
        if (!hit || !Spend(m, 1 + static_cast<uint32_t>((hit - s) / 16)))
            return nullptr;
        size_t same = 1;
        while (same < length && hit[same] == text[same])
            ++same;
        if (!Spend(m, static_cast<uint32_t>(same)))
            return nullptr;
        if (same == length)
            return hit;
        s = hit + 1;
    }
    return nullptr;
}

// Raises what stopped the match.
int RaiseStop(Matcher& m)
{
    if (m.error)
        return luaL_error(m.L, "%s", m.error);
    return Script::RaiseRunFault(m.L, m.fault);
}

// Takes what is left of the steps from the budget; raises when a bound is met.
void Finish(Matcher& m)
{
    if (!Settle(m))
        RaiseStop(m);
}

// The first match of `p` from `at` on (only at `at` when anchored), with `at` moved to its
// start; null when there is none. Raises what stops the match.
const char* Search(Matcher& m, const char*& at, const char* p, bool anchored)
{
    for (;; ++at)
    {
        m.level = 0;
        const char* e = MatchHere(m, at, p);
        if (m.stopped)
            RaiseStop(m);
        if (e)
        {
            Finish(m);
            return e;
        }
        if (anchored || at >= m.end)
            break;
    }
    Finish(m);
    return nullptr;
}

// Refuses a pattern the matcher would recurse on too deep.
void RefuseDeep(lua_State* L, const char* pattern, size_t length)
{
    if (Script::PatternDepth(pattern, length) > Script::kMaxPatternDepth)
        Script::RaiseRunFault(L, RunFault::Pattern);
}

void PushCapture(Matcher& m, int index, const char* s, const char* e)
{
    if (index >= m.level)
    {
        if (index != 0)
            luaL_error(m.L, "invalid capture index");
        lua_pushlstring(m.L, s, static_cast<size_t>(e - s)); // the whole match
        return;
    }
    const Capture& capture = m.captures[index];
    if (capture.length == kUnfinished)
        luaL_error(m.L, "unfinished capture");
    if (capture.length == kPosition)
        lua_pushinteger(m.L, capture.start - m.begin + 1);
    else
        lua_pushlstring(m.L, capture.start, static_cast<size_t>(capture.length));
}

// The captures, or the whole match (`s` to `e`) when there are none and `s` is given.
int PushCaptures(Matcher& m, const char* s, const char* e)
{
    const int count = m.level == 0 && s ? 1 : m.level;
    luaL_checkstack(m.L, count, "too many captures");
    for (int i = 0; i < count; ++i)
        PushCapture(m, i, s, e);
    return count;
}

ptrdiff_t RelativePosition(ptrdiff_t position, size_t length)
{
    if (position < 0)
        position += static_cast<ptrdiff_t>(length) + 1;
    return position >= 0 ? position : 0;
}

int FindOrMatch(lua_State* L, bool find)
{
    size_t length = 0;
    size_t patternLength = 0;
    const char* s = luaL_checklstring(L, 1, &length);
    const char* p = luaL_checklstring(L, 2, &patternLength);
    ptrdiff_t start = RelativePosition(luaL_optinteger(L, 3, 1), length) - 1;
    if (start < 0)
        start = 0;
    else if (static_cast<size_t>(start) > length)
        start = static_cast<ptrdiff_t>(length);
    Matcher m;
    Begin(m, L, s, length);
    if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr))
    {
        const char* found = FindPlain(m, s + start, p, patternLength);
        if (m.stopped)
            return RaiseStop(m);
        Finish(m);
        if (found)
        {
            lua_pushinteger(L, found - s + 1);
            lua_pushinteger(L, static_cast<lua_Integer>(found - s + patternLength));
            return 2;
        }
        lua_pushnil(L);
        return 1;
    }
    RefuseDeep(L, p, patternLength);
    const bool anchored = *p == '^';
    if (anchored)
        ++p;
    const char* at = s + start;
    const char* e = Search(m, at, p, anchored);
    if (!e)
    {
        lua_pushnil(L);
        return 1;
    }
    if (!find)
        return PushCaptures(m, at, e);
    lua_pushinteger(L, at - s + 1);
    lua_pushinteger(L, e - s);
    return PushCaptures(m, nullptr, nullptr) + 2;
}

int Find(lua_State* L)
{
    return FindOrMatch(L, true);
}

int Match(lua_State* L)
{
    return FindOrMatch(L, false);
}

// The iterator gmatch hands out; upvalues: the subject, the pattern, where to go on.
int GmatchNext(lua_State* L)
{
    size_t length = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &length);
    const char* p = lua_tostring(L, lua_upvalueindex(2));
    const lua_Integer start = lua_tointeger(L, lua_upvalueindex(3));
    if (start > static_cast<lua_Integer>(length))
        return 0;
    Matcher m;
    Begin(m, L, s, length);
    const char* at = s + start;
    const char* e = Search(m, at, p, false);
    if (!e)
        return 0;
    // An empty match moves on by one at least.
    lua_pushinteger(L, e - s + (e == at ? 1 : 0));
    lua_replace(L, lua_upvalueindex(3));
    return PushCaptures(m, at, e);
}

int Gmatch(lua_State* L)
{
    luaL_checkstring(L, 1);
    size_t patternLength = 0;
    const char* p = luaL_checklstring(L, 2, &patternLength);
    RefuseDeep(L, p, patternLength);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, GmatchNext, 3);
    return 1;
}

// The replacement text (argument 3) for the match from `s` to `e`: "%0" to "%9" are the match
// and its captures, "%" before anything else stands for that character.
void AddText(Matcher& m, luaL_Buffer* buffer, const char* s, const char* e)
{
    size_t length = 0;
    const char* text = lua_tolstring(m.L, 3, &length);
    if (!Spend(m, 1 + static_cast<uint32_t>(length / 2)))
        return;
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] != kEscape)
        {
            luaL_addchar(buffer, text[i]);
            continue;
        }
        // A "%" at the end stands for the string's terminating zero.
        const int c = Byte(text[++i]);
        if (!std::isdigit(c))
            luaL_addchar(buffer, static_cast<char>(c));
        else if (c == '0')
            luaL_addlstring(buffer, s, static_cast<size_t>(e - s));
        else
        {
            PushCapture(m, c - '1', s, e);
            luaL_addvalue(buffer);
        }
    }
}

void AddReplacement(Matcher& m, luaL_Buffer* buffer, const char* s, const char* e)
{
    lua_State* L = m.L;
    switch (lua_type(L, 3))
    {
    case LUA_TFUNCTION:
    {
        lua_pushvalue(L, 3);
        const int count = PushCaptures(m, s, e);
        lua_call(L, count, 1);
        break;
    }
    case LUA_TTABLE:
        PushCapture(m, 0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        AddText(m, buffer, s, e);
        return;
    }
    // Nil or false keeps the match as it was.
    if (!lua_toboolean(L, -1))
    {
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    }
    else if (!lua_isstring(L, -1))
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    luaL_addvalue(buffer);
}

int Gsub(lua_State* L)
{
    size_t length = 0;
    size_t patternLength = 0;
    const char* src = luaL_checklstring(L, 1, &length);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    const int replacement = lua_type(L, 3);
    const int most = luaL_optint(L, 4, static_cast<int>(length + 1));
    luaL_argcheck(L,
                  replacement == LUA_TNUMBER || replacement == LUA_TSTRING ||
                      replacement == LUA_TFUNCTION || replacement == LUA_TTABLE,
                  3, "string/function/table expected");
    RefuseDeep(L, pattern, patternLength);
    const char* p = pattern;
    const bool anchored = *p == '^';
    if (anchored)
        ++p;
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    Matcher m;
    Begin(m, L, src, length);
    int count = 0;
    while (count < most)
    {
        m.level = 0;
        const char* e = MatchHere(m, src, p);
        if (e)
        {
            ++count;
            AddReplacement(m, &buffer, src, e);
        }
        if (m.stopped)
            return RaiseStop(m);
        if (e && e > src)
            src = e;
        else if (src < m.end)
            luaL_addchar(&buffer, *src++);
        else
            break;
        if (anchored)
            break;
    }
    luaL_addlstring(&buffer, src, static_cast<size_t>(m.end - src));
    Finish(m);
    luaL_pushresult(&buffer);
    lua_pushinteger(L, count);
    return 2;
}
} // namespace

namespace Script
{
void OpenCountedMatcher(lua_State* L)
{
    static const luaL_Reg kFunctions[] = {
        {"find", Find}, {"match", Match}, {"gmatch", Gmatch}, {"gsub", Gsub}};
    for (const luaL_Reg& function : kFunctions)
    {
        lua_pushcfunction(L, function.func);
        lua_setfield(L, -2, function.name);
    }
}
} // namespace Script
