// The string library's pattern functions for states whose runs are bounded: Lua's own patterns,
// matched by a matcher of ours that counts its steps against the run's budget.
#pragma once

struct lua_State;

namespace Script
{
// Sets find, match, gmatch and gsub of the string table on top of the stack to the counted
// matcher's.
// They give what Lua's own give (results, errors), but every step of the matcher (an item
// tried at a place, a character a repetition or a set looks at, a byte compared) is taken from
// the running RunBudget as an instruction, and its bounds (the quit request, the clock) are
// looked at as the steps go: a pattern that backtracks without end meets the budget
// ("pattern too complex") instead of holding the game in C. A pattern the matcher would recurse
// on deeper than kMaxPatternDepth is refused before it runs. Outside a bounded run a match may
// take at most kUnbudgetedSteps steps.
void OpenCountedMatcher(lua_State* L);

// Steps one match may take when no RunBudget is running.
constexpr unsigned long long kUnbudgetedSteps = 20'000'000;
} // namespace Script
