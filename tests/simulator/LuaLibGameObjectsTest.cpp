// Game script functions over real objects: calls on every object of a blueprint walk the list
// from the top and end below the blueprint; the collect functions and the object iterator.
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "simulator/GameScriptHost.h"
#include "simulator/LuaLibGame.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"
#include "util/HashString.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Runs script chunks against a small list of real objects and checks which of their functions were
// called, in what order. The host hands that list to the script library and writes emotions and
// collected items down as text. The blueprints report a different emotion number per function, so
// a recorded line tells whose function ran. Run clears the record, runs one chunk and returns what
// it caused. The managers, the host and the drawing order must be in place before the objects are
// created, and the script state comes last.
class ObjectsHost : public GameScriptHost
{
public:
    bool HasSimulator() const override { return true; }
    bool IsSimulating() const override { return true; }
    const std::vector<Object*>& GetCurrentObjects() const override { return objects; }
    const ObjectManager* GetBlueprints() const override { return ObjectManager::GetInstance(); }
    void AddEmotion(unsigned emotion, unsigned amount) override
    {
        calls.push_back("emotion " + std::to_string(emotion) + " " + std::to_string(amount));
    }
    void CollectItem(uint32_t hash) override { calls.push_back("collect " + std::to_string(hash)); }

    std::vector<Object*> objects;
    std::vector<std::string> calls;
};

class LuaLibGameObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        dataDir = TestSupport::MakeScratchDir("lualibgame-objects");
        std::filesystem::create_directories(dataDir + "objects");
        Filepath::RegisterAlias("DATA", dataDir);
        GuidPool::ResetAll();
        LuaLibManager::Create();
        InstallLuaLibObject();
        InstallLuaLibGame();
        ObjectManager::Create();
        ExtensionRegistry::Create();
        InitializeRegisterExtensionsModule();
        GameScript::SetHost(&host);

        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before LoadDrawingOrder opens it on the next line.
        std::ofstream(dataDir + "order.lua")
            << "DrawingOrder = { { name = 'rock' }, { name = 'goal' }, { name = 'cloud' } }";
        ASSERT_TRUE(ObjectManager::GetInstance()->LoadDrawingOrder("DATA:order.lua"));
        Write("goal", "function OnBeginCollecting() World_ChangeEmotion(1, 1) end\n"
                      "function OnEndCollecting() World_ChangeEmotion(2, 1) end\n"
                      "function Poke() World_ChangeEmotion(3, 1) end");
        Write("rock", "function OnBeginCollecting() World_ChangeEmotion(9, 9) end\n"
                      "function Poke() World_ChangeEmotion(4, 1) end");
        Write("cloud", "function Poke() World_ChangeEmotion(5, 1) end");
        // In drawing order, but a goal is also drawn below the rock: the walk from the top
        // never reaches it.
        for (const char* name : {"goal", "rock", "goal", "goal", "cloud"})
        {
            Object* object = ObjectManager::GetInstance()->CreateObject(name);
            ASSERT_NE(object, nullptr) << name;
            host.objects.push_back(object);
        }
        // The default libraries include those installed above, so the state has to be created
        // after the installs or the World_ functions would be absent.
        table.CreateState(LuaLibManager::GetDefaultLibraries());
    }
    void TearDown() override
    {
        // The script state goes first, while the library manager and the registries it was built
        // on still exist; the host pointer is dropped before the fixture, which owns the host, is
        // destroyed.
        table.Close();
        GameScript::SetHost(nullptr);
        ExtensionRegistry::Destroy();
        ObjectManager::Destroy();
        LuaLibManager::Destroy();
        GuidPool::ResetAll();
        SetDebugOutputEnabled(true);
    }
    void Write(const std::string& name, const std::string& script)
    {
        std::ofstream(dataDir + "objects/" + name + ".lua") << "ObjectData = {}\n" << script;
    }
    std::vector<std::string> Run(const std::string& text)
    {
        // Without this a second Run in the same test would also return the lines of the first.
        host.calls.clear();
        EXPECT_TRUE(table.RunString(text.c_str())) << text;
        return host.calls;
    }

    TestSupport::AliasTableScope aliases;
    TestSupport::RandomStateScope random;
    std::string dataDir;
    ObjectsHost host;
    LuaTable table;
};

using Calls = std::vector<std::string>;

// With the list goal, rock, goal, goal, cloud, the walk for 'goal' starts at the cloud, pokes two
// goals and ends at the rock, so two lines come back although three goals exist.
TEST_F(LuaLibGameObjectsTest, CallsWalkFromTheTopAndEndBelowTheBlueprint)
{
    EXPECT_EQ(Run("World_CallFunctionOnObjects(World_HashString('goal'), 'Poke')"),
              (Calls{"emotion 3 1", "emotion 3 1"}));
    EXPECT_EQ(Run("World_CallFunctionOnObjects(World_HashString('rock'), 'Poke')"),
              (Calls{"emotion 4 1"}));
    EXPECT_EQ(Run("World_CallFunctionOnObjects(World_HashString('cloud'), 'Poke')"),
              (Calls{"emotion 5 1"}));
    // Nothing is drawn below a blueprint without a drawing order, and nothing uses it.
    EXPECT_EQ(Run("World_CallFunctionOnObjects(World_HashString('none'), 'Poke')"), Calls{});

    // The rock defines OnBeginCollecting too and would add "emotion 9 9"; its absence shows that
    // the goals alone are told.
    EXPECT_EQ(Run("World_BeginCollectItem(0)"), (Calls{"emotion 1 1", "emotion 1 1"}));
    const std::string cake = std::to_string(HashString("cake"));
    // The item reaches the host before the goals hear that collecting has ended.
    EXPECT_EQ(Run("World_EndCollectItem(" + cake + ")"),
              (Calls{"collect " + cake, "emotion 2 1", "emotion 2 1"}));
}

TEST_F(LuaLibGameObjectsTest, ObjectsOfTheCurrentListForAGenericFor)
{
    // The emotion is 1 when the object has a positive ID and the amount is the running count, so
    // five lines from 1 to 5 prove five usable objects.
    EXPECT_EQ(Run("local n = 0 for o in World_GetObjects() do n = n + 1 "
                  "World_ChangeEmotion(o:GetID() > 0 and 1 or 0, n) end"),
              (Calls{"emotion 1 1", "emotion 1 2", "emotion 1 3", "emotion 1 4", "emotion 1 5"}));
    // The list as it stands at the call.
    ObjectManager::GetInstance()->RemoveObject(host.objects[1]);
    // The host keeps its own list beside the manager's, so the removed rock must be taken out here
    // as well before a script iterates again.
    host.objects.erase(host.objects.begin() + 1);
    EXPECT_EQ(Run("local n = 0 for o in World_GetObjects() do n = n + 1 end "
                  "World_ChangeEmotion(0, n)"),
              (Calls{"emotion 0 4"}));
}
} // namespace
