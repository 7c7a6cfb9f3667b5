// The game script functions that reach the level manager: the new-item notice only in a story
// level not yet won, and the hub unlock of the game's own scripts.
#include "object/LuaLibObject.h"
#include "script/LuaLibManager.h"
#include "script/LuaObjectManager.h"
#include "script/LuaTable.h"
#include "simulator/GameScriptHost.h"
#include "simulator/LuaLibGame.h"
#include "support/LevelManagerFixture.h"

using namespace GameTest;

namespace
{
// Checks two script functions whose outcome depends on the player's progress, using real hubs and
// levels from the level manager fixture. The host passes that level manager to the library,
// answers what kind of creator is open and records the notices it is asked to show. Its fields are
// changed by the tests between calls, so one script state can be tried under several conditions.
// The host must be set before a script runs and cleared before the fixture is torn down.
class ProgressHost : public GameScriptHost
{
public:
    CreatorKind GetCreatorKind() const override { return kind; }
    FileListEntry GetCreatorLevel() const override { return level; }
    bool IsCustomLevel() const override { return custom; }
    LevelManager* GetLevelManager() override { return levels; }
    void ShowNewItem(const char* item, const char* title, const char* text) override
    {
        shown.push_back(std::string(item) + "|" + title + "|" + text);
    }

    // The defaults describe the one situation in which the notice appears: the Builder, a level
    // that is not custom, and a level not yet won.
    CreatorKind kind = CreatorKind::kBuilder;
    FileListEntry level = Key("f1");
    bool custom = false;
    LevelManager* levels = nullptr;
    std::vector<std::string> shown;
};

class LuaLibGameProgressTest : public LevelManagerFixture
{
protected:
    void SetUp() override
    {
        LevelManagerFixture::SetUp();
        LuaLibManager::Create();
        InstallLuaLibObject();
        InstallLuaLibGame();
        host.levels = &Make();
        GameScript::SetHost(&host);
        table.CreateState({LuaLibManager::kObject, LuaLibManager::kGame});
    }
    void TearDown() override
    {
        // The state and the host pointer go before the base fixture, because the host refers to
        // the level manager that the base provides.
        table.Close();
        GameScript::SetHost(nullptr);
        LuaLibManager::Destroy();
        LevelManagerFixture::TearDown();
    }
    ProgressHost host;
    LuaTable table;
};

TEST_F(LuaLibGameProgressTest, NewItemOnlyInAStoryLevelNotYetWon)
{
    // The same call first succeeds, so that the empty results below can be put down to the changed
    // condition.
    manager->SetCurrentHub("Forest");
    const char* call = "World_ShowNewItem('fan', 'New!', 'A fan')";
    ASSERT_TRUE(table.RunString(call));
    EXPECT_EQ(host.shown, std::vector<std::string>{"fan|New!|A fan"});

    struct Case
    {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"custom level", [&] { host.custom = true; }},
        {"level editor", [&] { host.kind = CreatorKind::kLevelEditor; }},
        {"no Creator", [&] { host.kind = CreatorKind::kNone; }},
        {"won", [&] { Level("Forest", 0).complete = true; }},
    };
    for (const Case& c : cases)
    {
        // All conditions are put back before a case changes its own; otherwise the custom flag of
        // the first case would hide the notice in the later ones too.
        host.shown.clear();
        host.custom = false;
        host.kind = CreatorKind::kBuilder;
        Level("Forest", 0).complete = false;
        c.change();
        ASSERT_TRUE(table.RunString(call));
        EXPECT_TRUE(host.shown.empty()) << c.name;
    }
}

TEST_F(LuaLibGameProgressTest, CompleteHubFromTheGameDataOnly)
{
    manager->SetCurrentHub("Forest");
    std::ofstream(dataDir + "cheat.lua") << "World_CompleteHub()";
    const std::string level = root + "player/level.lua";
    std::ofstream(level) << "World_CompleteHub()";
    TestSupport::LogCapture log;

    // A refused call is no script error: the chunk and the file both report success, and the
    // refusal shows in the unchanged levels and the log.
    EXPECT_TRUE(table.RunString("World_CompleteHub()"));
    EXPECT_TRUE(
        LuaObjectManager::LoadScriptUncached(table.GetState(), Filepath::Path(level.c_str())));
    EXPECT_FALSE(Level("Forest", 1).unlocked);
    EXPECT_FALSE(log.Contains("Unlocking all levels"));

    // The same statement now comes from a file under DATA, and that origin is what lets it
    // through.
    EXPECT_TRUE(LuaObjectManager::LoadScriptUncached(table.GetState(), "DATA:cheat.lua"));
    EXPECT_TRUE(log.Contains("Unlocking all levels"));
    EXPECT_TRUE(Level("Forest", 2).unlocked);
    // Level 1 is completed while level 2 is merely unlocked, and the next hub opens as well.
    EXPECT_TRUE(Level("Forest", 1).complete);
    EXPECT_FALSE(Level("Forest", 2).complete);
    EXPECT_TRUE(manager->GetHub("Desert").unlocked);
}
} // namespace
