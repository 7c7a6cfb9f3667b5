// Whole-number keys: which keys count, their range, the table-only filter and the order.
#include "script/WholeNumberKeys.h"

#include "script/LuaTable.h"
#include "util/Log.h"

#include <climits>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <vector>

namespace
{
// Keys of every kind: whole numbers, the same number as text, fractions, negatives, words.
const char kKeysData[] = R"(
K = {
    [1] = {}, [2] = "b", ["3"] = {}, [3] = {}, [0] = {}, [-1] = {}, [1.5] = {},
    x = {}, ["4x"] = {}, [" 5"] = {}, [1000000] = 7,
}
E = {}
)";

struct KeyCase
{
    const char* name;
    int lowest;
    int highest;
    bool tablesOnly;
    std::vector<int> keys;
};

TEST(WholeNumberKeysTest, ReadsTheKeysInRangeAscending)
{
    SetDebugOutputEnabled(false);
    LuaTable table;
    ASSERT_TRUE(table.LoadDataBuffer(kKeysData, sizeof kKeysData - 1, "test"));
    const KeyCase cases[] = {
        // "3" and 3 are both listed; " 5" reads as 5 as well (leading space allowed).
        {"from one", 1, INT_MAX, false, {1, 2, 3, 3, 5, 1000000}},
        {"from zero", 0, 999999, false, {0, 1, 2, 3, 3, 5}},
        {"negative allowed", -1, 1, false, {-1, 0, 1}},
        {"tables only", 1, INT_MAX, true, {1, 3, 3, 5}},
        {"narrow", 2, 3, false, {2, 3, 3}},
        {"empty range", 6, 999999, false, {}},
    };
    ASSERT_TRUE(table.PushTable("K"));
    const int top = lua_gettop(table.GetState());
    for (const KeyCase& c : cases)
    {
        EXPECT_EQ(Script::WholeNumberKeys(table, c.lowest, c.highest, c.tablesOnly), c.keys)
            << c.name;
        EXPECT_EQ(lua_gettop(table.GetState()), top) << c.name << ": stack balanced";
    }
    table.PopTable();
    ASSERT_TRUE(table.PushTable("E"));
    EXPECT_TRUE(Script::WholeNumberKeys(table, 0, INT_MAX).empty());
    table.PopTable();
    EXPECT_EQ(lua_gettop(table.GetState()), 0);
    SetDebugOutputEnabled(true);
}
} // namespace
