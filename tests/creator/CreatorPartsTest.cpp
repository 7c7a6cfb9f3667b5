// The Creator's parts on their own: the preload list and its closure, the toolbar's slots and
// sub-table and the collectible tray.
#include "animation/MotionModel.h"
#include "creator/CreatorPreload.h"
#include "creator/ui/CollectiblesGroup.h"
#include "creator/ui/Toolbar.h"
#include "extensions/ExtensionSetup.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "support/CreatorServicesScope.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"
#include "util/HashString.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
using TestSupport::LogCapture;

// Parses `text` as Lua and returns the table by value. A text that does not load marks the test as
// failed through EXPECT_TRUE but does not stop it, so the caller goes on with the table as it is.
LuaTable Data(const std::string& text)
{
    LuaTable table;
    EXPECT_TRUE(table.LoadDataBuffer(text.data(), text.size(), "preload"));
    return table;
}

TEST(CreatorPreload, ClosureWalksEachBlueprintOnceThroughCyclesAndSelfDependencies)
{
    // The graph holds a self edge (a to a) and two loops (b to c to b, and a to b to c to a), so a
    // walk that did not remember where it had been would not end. "d" is named as a dependency but
    // has no entry of its own.
    LuaTable table = Data(R"(
objects = {
  { blueprint = "a", animations = { "a.anim" }, dependencies = { "a", "b" } },
  { blueprint = "b", dependencies = { "c" } },
  { blueprint = "c", dependencies = { "b", "a", "d" } },
  { blueprint = "empty" },
  { animations = { "orphan.anim" } },
}
common = { "common.anim" }
game = { "game.anim" }
editor = { "editor.anim" }
)");
    CreatorPreload preload;
    preload.Load(&table, CreatorKind::kBuilder, false, false);
    // Of the five entries a, b and c remain: "empty" has a name but no list, and the last has a
    // list but no name to file it under.
    EXPECT_EQ(preload.GetEntries().size(), 3u) << "entries without lists or name are skipped";
    std::set<uint32_t> present, dependencies;
    // The starting blueprint goes into `present` and what it reaches into `dependencies`. "a"
    // stays out of the second set although both a and c list it, and d gets in although the walk
    // finds no entry to follow there.
    preload.CollectBlueprints(present, dependencies, "a");
    EXPECT_EQ(present, (std::set<uint32_t>{PreloadBlueprintHash("a")}));
    EXPECT_EQ(dependencies,
              (std::set<uint32_t>{PreloadBlueprintHash("b"), PreloadBlueprintHash("c"),
                                  PreloadBlueprintHash("d")}));
    // A dependency that turns out present in the level leaves the dependency set.
    preload.CollectBlueprints(present, dependencies, "c");
    // The sets are carried over from the first call, so calling once per object builds up the
    // result for a whole level. Here c moves from one set to the other.
    EXPECT_EQ(dependencies.count(PreloadBlueprintHash("c")), 0u);
    // A name seen just in a dependency list can be found again by its hash too.
    EXPECT_EQ(preload.NameOf(PreloadBlueprintHash("d")), "d");

    // The Builder takes the file's `common` and `game` lists, with the common names first, and
    // leaves out `editor`.
    const auto& names = preload.GetAnimations();
    EXPECT_EQ(names.front(), "common.anim");
    EXPECT_NE(std::find(names.begin(), names.end(), "game.anim"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "editor.anim"), names.end());
    // This name is not in the Lua text, so it could come only from the names Load adds by itself,
    // and a Builder outside the story must not get it.
    EXPECT_EQ(std::find(names.begin(), names.end(), "effects/spark_fx.anim"), names.end());
}

TEST(CreatorPreload, FixedNamesByModeAndHubWithoutAFile)
{
    // The counts are written as sums to show what each mode adds to the shared 12: 5 for the level
    // editor, 2 for a story level and 3 more for a bonus one. The editor row sets both flags and
    // still expects 12 + 5, so the flags add nothing there. That makes 17, the same as the bonus
    // Builder's 12 + 2 + 3, and the last name is what tells the two lists apart.
    const struct
    {
        CreatorKind kind;
        bool story;
        bool bonus;
        size_t count;
        const char* last;
    } cases[] = {
        {CreatorKind::kLevelEditor, true, true, 12 + 5, "gui/in_game/radial_lock.anim"},
        {CreatorKind::kBuilder, false, false, 12, "GUI/in_game/button_speed_slow.anim"},
        {CreatorKind::kBuilder, true, false, 12 + 2, "effects/shine_ray.anim"},
        {CreatorKind::kBuilder, true, true, 12 + 2 + 3, "goal/goal_win_empty.anim"},
    };
    for (const auto& c : cases)
    {
        CreatorPreload preload;
        // With a null table there are no lists from a file, so the names counted here are the
        // fixed ones of the mode.
        preload.Load(nullptr, c.kind, c.story, c.bonus);
        ASSERT_EQ(preload.GetAnimations().size(), c.count);
        EXPECT_EQ(preload.GetAnimations().back(), c.last);
    }
    // The hash multiplies by 31 before it adds the next character: 97 * 31 + 98 = 3105 for "ab".
    EXPECT_EQ(PreloadBlueprintHash("ab"), static_cast<uint32_t>('a' * 31 + 'b'));
}

// The shipped list names, for every blueprint whose script makes objects of another while the
// level runs (the nest its flyer), that one among its dependencies: an added or undone object
// then makes the other's pictures resident too.
TEST(CreatorPreload, TheShippedListNamesWhatEachBlueprintMakes)
{
    const std::string text =
        TestSupport::ReadFileBytes(TestSupport::SourcePath("data/data_common/preload.lua"));
    LuaTable table = Data(text);
    CreatorPreload preload;
    preload.Load(&table, CreatorKind::kLevelEditor, false, false);
    // Captures the blueprint name when it is a double-quoted literal right after the bracket; a
    // name passed in a variable is not matched. The raw string needs its own delimiter because the
    // pattern itself contains a bracket followed by a quote, which would end a plain one.
    const std::regex made(R"re(World_CreateObject\(\s*"([^"]+)")re");
    size_t makers = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(TestSupport::SourcePath("data/data_common/objects")))
    {
        const std::string script = TestSupport::ReadFileBytes(entry.path().string());
        // The file name without its ending is the blueprint's name, so nest.lua is looked up as
        // "nest".
        const std::string blueprint = entry.path().stem().string();
        for (std::sregex_iterator it(script.begin(), script.end(), made), end; it != end; ++it)
        {
            ++makers;
            // Fresh sets for each match, so that what one blueprint depends on cannot satisfy the
            // check for another.
            std::set<uint32_t> present, dependencies;
            preload.CollectBlueprints(present, dependencies, blueprint);
            EXPECT_EQ(dependencies.count(PreloadBlueprintHash((*it)[1])), 1u)
                << blueprint << " makes " << (*it)[1]
                << ", which the preload list does not give it";
        }
    }
    // Without this the test would also pass when the pattern matches nothing, for example after
    // the script function is renamed.
    EXPECT_GT(makers, 0u) << "no blueprint makes another: the search finds nothing";
}

// Gives each test a toolbar over a few tiny blueprint files in a scratch folder. The toolbar is
// built as a member, before SetUp, with a pointer to `m_host`, so the host has to be declared
// ahead of it. The services wait in an optional until the files' alias is set, and items are added
// after that.
class ToolbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The folder is named after the running test, so tests do not find each other's blueprint
        // files.
        m_dir = TestSupport::MakeScratchDir("toolbar-" + name);
        std::filesystem::create_directories(m_dir + "objects");
        Filepath::RegisterAlias("DATA", m_dir);
        m_services.emplace(nullptr, TestSupport::CreatorServicesScope::Options{false});
        for (const char* blueprint : {"box", "ball"})
            std::ofstream(m_dir + "objects/" + blueprint + ".lua") << "ObjectData = {}\n";
        // The collectible extension is what sets "gem" apart from "box" and "ball"; the editor's
        // limit on collectibles is tested with it.
        std::ofstream(m_dir + "objects/gem.lua")
            << "ObjectData = { Extensions = { CollectibleExtension = {} } }\n";
    }
    // The toolbar has to go first, because its end gives back its items' objects and GUIDs. Left
    // to the members' own destruction the order would be the reverse, as `m_services` is declared
    // last and so destroyed first.
    void TearDown() override
    {
        m_toolbar.reset();
        m_services.reset();
        SetDebugOutputEnabled(true);
    }
    // Writes each slot as its blueprint and a mark, "+" for highlighted and "-" for not, so that
    // one comparison checks order and state together: "box-" is a box that has been taken.
    std::vector<std::string> Slots() const
    {
        std::vector<std::string> slots;
        for (unsigned i = 0; i < m_toolbar->GetItemCount(); ++i)
        {
            const Toolbar::Item* item = m_toolbar->GetItem(static_cast<int>(i));
            slots.push_back(item->blueprint + (item->highlighted ? "+" : "-"));
        }
        return slots;
    }

    // The Creator's part: records the messages and the clones given out, and keeps the
    // blueprints in `locked` locked.
    struct Host : Toolbar::Host
    {
        bool IsUnlocked(const std::string& blueprint) const override
        {
            return locked.count(blueprint) == 0;
        }
        void ShowMessage(const char* text) override { messages.push_back(text); }
        // Keeps just the pointer. The clone lives in the object manager, and the test that caused
        // it must remove it there.
        void GiveOut(Object* clone, const Vector2F&) override { given.push_back(clone); }

        std::set<std::string> locked;
        std::vector<std::string> messages;
        std::vector<Object*> given;
    };

    TestSupport::AliasTableScope m_aliases;
    TestSupport::RandomStateScope m_random;
    std::string m_dir;
    Host m_host;
    std::unique_ptr<Toolbar> m_toolbar = std::make_unique<Toolbar>(&m_host);
    std::optional<TestSupport::CreatorServicesScope> m_services;
};

TEST_F(ToolbarTest, BuilderReturnsIntoTheNearestEmptySlotFromTheLeft)
{
    for (const char* blueprint : {"box", "ball", "box", "box"})
        m_toolbar->AddItem(blueprint, -1);
    // Puts the four items at x = 0, 100, 200 and 300 on one height, so the distance along x
    // decides which slot is nearest.
    for (int i = 0; i < 4; ++i)
        m_toolbar->GetItemObject(i)->ForcePosition(Vector2F(Fixed(100 * i), Fixed(700)));
    EXPECT_GE(m_toolbar->GetItemObject(0)->GetID(), Toolbar::kToolbarGuid);
    m_toolbar->TakeItemAt(0);
    m_toolbar->TakeItemAt(2);
    m_toolbar->TakeItemAt(3);
    EXPECT_EQ(m_toolbar->CountAvailable(), 1u);
    const Vector2F near(Fixed(290), Fixed(0));
    m_toolbar->ReturnItem("box", &near, false);
    // Slots 0, 2 and 3 are empty. From x = 290 slot 3 is 10 away and slot 2 is 90 away, so the
    // first box goes to slot 3 and the next one to slot 2.
    EXPECT_EQ(Slots(), (std::vector<std::string>{"box-", "ball+", "box-", "box+"}));
    m_toolbar->ReturnItem("box", &near, false);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"box-", "ball+", "box+", "box+"}));
    // A blueprint the toolbar does not hold becomes a new item at the end.
    m_toolbar->ReturnItem("gem", &near, false);
    EXPECT_EQ(m_toolbar->GetItemCount(), 5u);
    EXPECT_EQ(m_toolbar->GetItem(4)->blueprint, "gem");
}

// The toolbar owns its items' objects: none is left in the object manager's store, Clear and the
// toolbar's end take them and their GUIDs, and a clone given out stays where it was made.
TEST_F(ToolbarTest, TheItemsObjectsAreTheToolbarsAndGoWithIt)
{
    // The number of free GUIDs is the measure for leaks: it has to be the same again once the
    // toolbar's objects are gone.
    const int freeBefore = GuidPool::CountFree();
    m_toolbar->AddItem("box", -1);
    m_toolbar->AddItem("ball", -1);
    // A handle instead of a pointer, because it reads as null once its object is gone, where a raw
    // pointer would dangle.
    const ObjectHandle box = m_toolbar->GetItemObject(0)->GetHandle();
    EXPECT_TRUE(ObjectManager::GetInstance()->GetObjects().empty());
    m_toolbar->Clear();
    EXPECT_EQ(nullptr, box.Get());
    EXPECT_EQ(freeBefore, GuidPool::CountFree());

    m_toolbar->AddItem("box", -1);
    const ObjectHandle again = m_toolbar->GetItemObject(0)->GetHandle();
    m_toolbar->ClickItem(0, Vector2F(Fixed(10), Fixed(10)));
    ASSERT_EQ(m_host.given.size(), 1u);
    Object* clone = m_host.given.front();
    m_toolbar.reset();
    EXPECT_EQ(nullptr, again.Get());
    // The clone is in the manager's loose objects, not with the toolbar, which is why it outlives
    // the reset. It still holds a GUID, so the count below matches only after the clone is
    // removed.
    EXPECT_EQ(&ObjectManager::GetInstance()->GetLooseObjects(), clone->GetStore());
    ObjectManager::GetInstance()->RemoveObject(clone);
    EXPECT_EQ(freeBefore, GuidPool::CountFree());
}

// A blueprint whose looks are kept apart from its motions lends them to its toolbar item (and
// only to it): the item shows "toolbar" while available and "outline" once taken.
TEST_F(ToolbarTest, ItemsWearTheLooksTheirBlueprintLends)
{
    // The two .anim files are not written: the test checks which motion names the model has, not
    // their pictures.
    std::ofstream(m_dir + "objects/crate.lua")
        << "ObjectData = { Looks = { toolbar = 'DATA:crate.anim', outline = 'DATA:edge.anim' } }\n";
    m_toolbar->AddItem("crate", -1);
    Object* item = m_toolbar->GetItemObject(0);
    ASSERT_NE(item, nullptr);
    Anim::MotionModel* model = item->GetMotionModel();
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->GetDefaultMotionName(), "toolbar");
    EXPECT_STREQ(model->GetCurrentMotionName(), "toolbar");
    // The model is the one fetched before the item was taken; taking it changes the default motion
    // on that same model.
    m_toolbar->TakeItemAt(0);
    EXPECT_STREQ(model->GetDefaultMotionName(), "outline");

    // An object made through the manager has a motion model as well, but without the lent
    // "toolbar" motion.
    Object* placed = ObjectManager::GetInstance()->CreateObject("crate");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetMotionModel()->GetMotion("toolbar"), nullptr);
    ObjectManager::GetInstance()->RemoveObject(placed);
}

TEST_F(ToolbarTest, EditorLimitsCollectiblesAndExplainsRefusedClicks)
{
    const std::vector<std::string>& messages = m_host.messages;
    const std::vector<Object*>& given = m_host.given;
    m_host.locked = {"ball"};
    m_toolbar->SetEditorMode(true);
    // The second gem joins the first, so the slots are gem 0, box 1 and ball 2.
    for (const char* blueprint : {"gem", "box", "gem", "ball"})
        m_toolbar->AddItem(blueprint, -1);
    ASSERT_EQ(m_toolbar->GetItemCount(), 3u) << "one item per blueprint in the editor";
    // Three clicks give out three gems and use up the item, so the limit in force here is three.
    for (int i = 0; i < 3; ++i)
        m_toolbar->ClickItem(0, Vector2F(Fixed(10), Fixed(10)));
    EXPECT_EQ(given.size(), 3u);
    EXPECT_FALSE(m_toolbar->GetItem(0)->available);
    // Both clicks are refused, each with its own message: first the gem that has run out, then the
    // locked ball.
    m_toolbar->ClickItem(0, Vector2F());
    m_toolbar->ClickItem(2, Vector2F());
    EXPECT_EQ(messages, (std::vector<std::string>{"$00323", "$00324"}));
    // One of three gems comes back, which leaves one free slot. The return goes by blueprint name
    // and removes no object, so the loop below still has three clones to take out.
    m_toolbar->ReturnItem("gem", nullptr, false);
    EXPECT_TRUE(m_toolbar->GetItem(0)->available);
    EXPECT_EQ(m_toolbar->GetCollectibleSlots(), 1);
    for (Object* object : given)
        ObjectManager::GetInstance()->RemoveObject(object);
}

TEST_F(ToolbarTest, SubTableRoundTripAndBrokenEntries)
{
    m_toolbar->AddItem("box", -1);
    m_toolbar->AddItem("ball", -1);
    LuaTable table;
    // Save writes into an existing Lua state, so an empty table needs one first.
    table.CreateState({});
    ASSERT_TRUE(m_toolbar->Save(table));
    m_toolbar->Clear();
    ASSERT_TRUE(m_toolbar->LoadFromLua(table));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"box+", "ball+"}));

    // The entries count from 0. The middle one has no blueprint: it is logged and skipped, and the
    // one after it still loads.
    LuaTable broken = Data("ToolbarItems = { [0] = { blueprint = 'box' }, [1] = { name = 'x' },"
                           " [2] = { blueprint = 'ball' } }");
    m_toolbar->Clear();
    LogCapture log;
    ASSERT_TRUE(m_toolbar->LoadFromLua(broken));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"box+", "ball+"}));
    EXPECT_TRUE(log.Contains("Format is not correct"));
    // A table without the toolbar's part is no error: loading succeeds and leaves the toolbar
    // empty.
    LuaTable none = Data("Other = {}");
    m_toolbar->Clear();
    EXPECT_TRUE(m_toolbar->LoadFromLua(none));
    EXPECT_EQ(m_toolbar->GetItemCount(), 0u);
}

TEST(CollectiblesGroup, ItemsSortByHashAndCollectOncePerItem)
{
    CollectiblesGroup group;
    group.AddItem(HashString("star"), "star");
    group.AddItem(HashString("gem"), "gem");
    group.AddItem(HashString("star"), "star");
    const auto& items = group.GetItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                               [](const auto& a, const auto& b)
                               { return a.blueprintHash < b.blueprintHash; }));
    // Two stars were added, so two collects succeed, one for each, and the third finds none left
    // and is logged.
    group.CollectItem(HashString("star"));
    group.CollectItem(HashString("star"));
    EXPECT_EQ(group.CountCollected(), 2);
    LogCapture log;
    SetDebugOutputEnabled(false);
    group.CollectItem(HashString("star"));
    SetDebugOutputEnabled(true);
    EXPECT_TRUE(log.Contains("Collected item not found"));
    // With both stars collected it does not matter which one is found. Reset changes the items'
    // state but not the list, so the iterator can be used until Clear.
    const auto star = std::find_if(items.begin(), items.end(),
                                   [](const auto& item) { return item.name == "star"; });
    EXPECT_EQ(CollectiblesGroup::IconOf(*star), "star/star_toolbar.anim");
    group.Reset();
    EXPECT_EQ(group.CountCollected(), 0);
    EXPECT_EQ(CollectiblesGroup::IconOf(*star), "star/star_outline.anim");
    EXPECT_FALSE(group.IsAnimating());
    group.Clear();
    EXPECT_TRUE(group.GetItems().empty());
}
} // namespace
