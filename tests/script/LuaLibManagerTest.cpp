// Library slots, default order, the Performance library and the script file cache.
#include "script/LuaLibManager.h"

#include "script/LuaObjectManager.h"
#include "script/LuaTable.h"
#include "support/TestSupport.h"
#include "util/Log.h"

#include <fstream>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <string>
#include <vector>

namespace
{
using Capture = TestSupport::LogCapture;

// A library that records its registration order into the state.
class Marker : public LuaLibBase
{
public:
    // Only the pointer is kept, so the name must outlive the library; the tests pass string
    // literals.
    explicit Marker(const char* name) : m_name(name) {}
    // Appends this library's name to the global "order". In a new state that global is nil, so the
    // first library starts from an empty text.
    void Register(LuaTable& table) override
    {
        lua_State* L = table.GetState();
        lua_getglobal(L, "order");
        // The text is copied before the pop, because Lua guarantees the pointer only while the
        // value is on the stack.
        const std::string before = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        lua_pushstring(L, (before + m_name).c_str());
        lua_setglobal(L, "order");
    }

private:
    const char* m_name;
};

// The manager is created and destroyed around each test, so libraries placed by one test are not
// there for the next.
class LuaLibManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        LuaLibManager::Create();
    }
    void TearDown() override
    {
        LuaLibManager::Destroy();
        SetDebugOutputEnabled(true);
    }
};

TEST_F(LuaLibManagerTest, DefaultListFollowsPlacementOrder)
{
    LuaLibManager* manager = LuaLibManager::GetInstance();
    // Any order of placing (the game's own is checked with its module table, in shell_tests).
    const unsigned order[] = {5, 4, 0, 6, 3, 2, 1};
    const char* names[] = {"S", "G", "A", "F", "P", "E", "O"};
    for (int i = 0; i < 7; ++i)
        manager->SetLibrary(std::make_unique<Marker>(names[i]), order[i]);
    EXPECT_EQ(LuaLibManager::GetDefaultLibraries(), (std::vector<unsigned>{5, 4, 0, 6, 3, 2, 1}));
    LuaTable table;
    table.CreateState(LuaLibManager::GetDefaultLibraries());
    std::string registered;
    EXPECT_TRUE(table.GetString("order", &registered));
    // Names follow the order of placing, not the slot numbers; by slot they would read "AOEPGSF".
    EXPECT_EQ(registered, "SGAFPEO");
    // Slot 7 can be filled, but it does not join the default list, which keeps its seven entries.
    manager->SetLibrary(std::make_unique<Marker>("x"), 7);
    EXPECT_EQ(LuaLibManager::GetDefaultLibraries().size(), 7u);
}

TEST_F(LuaLibManagerTest, PerformanceLibraryAcceptsOneTextOrNil)
{
    CreateLuaLibPerformance();
    LuaTable table;
    table.CreateState({LuaLibManager::kPerformance});
    EXPECT_TRUE(table.RunString("Profile_Start('a') Profile_Stop('a') Profile_Start(nil)"));
    EXPECT_FALSE(table.RunString("Profile_Start('a', 'b')"));
    EXPECT_FALSE(table.RunString("Profile_Stop({})"));
    // An explicit nil counts as the one argument and passes above, while a call with no argument
    // is refused.
    EXPECT_FALSE(table.RunString("Profile_Stop()"));
    EXPECT_EQ(lua_gettop(table.GetState()), 0);
}

TEST(LuaObjectManager, CachesDiskFilesButNeverLevelsOrProfiles)
{
    SetDebugOutputEnabled(false);
    const std::string dir = TestSupport::MakeScratchDir("cache");
    std::ofstream(dir + "/script.lua") << "value = 1";
    // The extension is in capitals on purpose: such a file must still be recognised as a level and
    // kept out of the cache.
    std::ofstream(dir + "/level.VRK") << "value = 1";
    LuaObjectManager::Create();
    LuaObjectManager* cache = LuaObjectManager::GetInstance();
    LuaTable table;
    table.CreateState({});
    EXPECT_TRUE(cache->LoadScript(table.GetState(), dir + "/script.lua"));
    EXPECT_TRUE(cache->LoadScript(table.GetState(), dir + "/level.VRK"));
    EXPECT_EQ(cache->GetCachedCount(), 1u);
    // Both files change on disk after their first load. The script must still give 1 from the
    // cache, and the level must give 3 from the new text.
    std::ofstream(dir + "/script.lua") << "value = 2";
    std::ofstream(dir + "/level.VRK") << "value = 3";
    int value = 0;
    EXPECT_TRUE(cache->LoadScript(table.GetState(), dir + "/script.lua"));
    EXPECT_TRUE(table.GetInt("value", &value));
    EXPECT_EQ(value, 1) << "the cached text runs";
    EXPECT_TRUE(cache->LoadScript(table.GetState(), dir + "/level.VRK"));
    EXPECT_TRUE(table.GetInt("value", &value));
    EXPECT_EQ(value, 3) << "levels are read again";
    Capture capture;
    EXPECT_FALSE(cache->LoadScript(table.GetState(), dir + "/missing.lua"));
    ASSERT_FALSE(capture.lines.empty());
    EXPECT_NE(capture.lines[0].find("Failed to open file: "), std::string::npos);
    std::ofstream(dir + "/bad.lua") << "x = = 1";
    capture.lines.clear();
    EXPECT_FALSE(cache->LoadScript(table.GetState(), dir + "/bad.lua"));
    // A syntax error logs two lines in this order: Lua's own message, then the loader's line.
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_NE(capture.lines[0].find("LuaError: "), std::string::npos);
    EXPECT_NE(capture.lines[1].find("Error loading "), std::string::npos);
    EXPECT_EQ(lua_gettop(table.GetState()), 0);
    LuaObjectManager::Destroy();
    SetDebugOutputEnabled(true);
}
} // namespace
