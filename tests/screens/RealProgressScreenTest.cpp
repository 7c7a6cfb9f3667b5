// The hub list and the level map over the game's own puzzle map and a real level manager whose
// progress comes from a saved profile: counts, locked and open levels, won levels, the hub a
// click chooses becoming the level manager's current hub, and the player's own levels renamed on
// their tiles (the file, its level's name and the custom levels' index).
#include "animation/Animation.h"
#include "graphicsengine/TextEncoding.h"
#include "gui/AnimExt.h"
#include "gui/MessageBoxDialog.h"
#include "gui/ParentExt.h"
#include "gui/TextExt.h"
#include "level/LevelDescription.h"
#include "object/LuaLibObject.h"
#include "object/ObjectManager.h"
#include "progress/CustomLevelLibrary.h"
#include "progress/GameUtil.h"
#include "progress/LevelManager.h"
#include "screens/LevelMapDialog.h"
#include "screens/PuzzleMap.h"
#include "screens/ScreenHelpers.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "support/ScreenTestSupport.h"
#include "support/TestSupport.h"
#include "util/HashString.h"
#include "util/StringPool.h"

#include <SDL2/SDL_scancode.h>
#include <algorithm>
#include <filesystem>
#include <fstream>

namespace
{
using ScreenTest::ScreenFixture;

// The screens' hub requests go to the level manager, as the World's flow does.
class LevelManagerFlow : public ScreenTest::RecordingFlow
{
public:
    std::string GetSelectedHub() const override
    {
        return levels ? levels->GetCurrentHubName() : std::string();
    }
    void SelectHub(const char* name) override
    {
        if (levels)
            levels->SetCurrentHub(name);
    }
    LevelManager* levels = nullptr;
};

FileListEntry LevelKey(const std::string& name)
{
    return {name, name + ".vrk"};
}

CollectibleRecord Treat(bool collected)
{
    return {collected, HashString("treat"), "treat"};
}

class RealProgressScreenTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The shipped puzzle map and unlockables under DATA:, as the loose files serve them.
        const std::string data = scratch + "/data/";
        std::filesystem::create_directories(data + "levels");
        std::filesystem::copy_file(TestSupport::SourcePath("data/loose/data/levels/puzzlemap.lua"),
                                   data + "levels/puzzlemap.lua",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(TestSupport::SourcePath("data/loose/data/unlockables.lua"),
                                   data + "unlockables.lua",
                                   std::filesystem::copy_options::overwrite_existing);
        // A session that won the first two forest levels (2 and 3 treats) and was saved.
        {
            LevelManager played;
            played.SetAchievementSink([](const std::vector<LevelManager::AchievementReport>&) {});
            played.SetCurrentHub("Forest");
            played.CompleteLevel(LevelKey("forest_01"), {Treat(true), Treat(false), Treat(true)},
                                 5);
            played.CompleteLevel(LevelKey("forest_02"), {Treat(true), Treat(true), Treat(true)}, 5);
            ASSERT_TRUE(played.SaveProfile());
        }
        // A fresh level manager reads that profile, as the next start of the game does.
        levels = std::make_unique<LevelManager>();
        levels->SetAchievementSink([](const std::vector<LevelManager::AchievementReport>&) {});
        levelFlow.levels = levels.get();
        SetScreenFlow(&levelFlow);
        SetMenuProgress(levels.get());
        map = std::make_unique<PuzzleMap>();
        target = [this](const InputEvent& e) { return map->HandleInput(e); };
        tick = [this](float dt) { map->Update(dt); };
    }
    void TearDown() override
    {
        map.reset();
        SetMenuProgress(nullptr);
        levels.reset();
        ScreenFixture::TearDown();
    }
    Widget* Find(const std::string& name) { return map->GetScreen().FindWidget(name); }
    void Settle() { Tick(1.0f / 62.0f, 30); }
    static bool HasChild(Widget* item, const char* name)
    {
        const ParentExt* parent = item ? item->GetExt<ParentExt>() : nullptr;
        return parent && FindWidgetInList(parent->GetChildren(), name) != nullptr;
    }
    static std::string Resolved(const std::string& title)
    {
        const StringPool* pool = StringPool::GetInstance();
        return pool ? pool->Resolve(title.c_str()) : title;
    }

    std::unique_ptr<LevelManager> levels;
    LevelManagerFlow levelFlow;
    std::unique_ptr<PuzzleMap> map;
};

TEST_F(RealProgressScreenTest, TheHubListShowsEveryStoryHubWithTheSavedCounts)
{
    // The strings of a running game, made here (and removed at the end) when none is in place:
    // the count says what it counts.
    TestSupport::InstanceScope<StringPool> scope;
    ASSERT_NE(StringPool::GetInstance(), nullptr);
    StringPool::GetInstance()->Set(1741, "Treats");
    map->ShowPuzzleMapDialog();
    Settle();
    ASSERT_TRUE(map->GetHubList().IsOpen());
    // Every story hub of the puzzle map has its group in the screen file.
    std::vector<std::string> story;
    for (const std::string& hub : levels->GetHubOrder())
        if (LevelManager::GetHubType(hub.c_str()) == HT_Story)
            story.push_back(hub);
    ASSERT_EQ(map->GetHubList().GetHubs().size(), story.size());
    for (const std::string& hub : story)
    {
        SCOPED_TRACE(hub);
        ASSERT_NE(Find(hub + "Button"), nullptr) << "the screen file names the hub";
        ASSERT_NE(Find(hub + "CollectibleText"), nullptr);
        EXPECT_EQ(ScreenTest::Utf8(Find(hub + "Button")->GetExt<TextExt>()->GetText()),
                  Resolved(levels->GetHubTitle(hub)));
    }
    struct Case
    {
        const char* hub;
        const char* count;
    };
    const Case cases[] = {{"Forest", "Treats 5/21"},
                          {"Desert", "Treats 0/42"},
                          {"Cave", "Treats 0/36"},
                          {"Peaks", "Treats 0/33"},
                          {"Bonus", "Treats 0/15"}};
    for (const Case& c : cases)
        EXPECT_EQ(ScreenTest::Utf8(
                      Find(std::string(c.hub) + "CollectibleText")->GetExt<TextExt>()->GetText()),
                  c.count)
            << c.hub;
}

TEST_F(RealProgressScreenTest, ChoosingAHubMakesItCurrentAndShowsItsLevelsAsWonOpenOrLocked)
{
    map->ShowPuzzleMapDialog();
    Settle();
    ClickWidget(Find("ForestButton"));
    Settle();
    EXPECT_EQ(levels->GetCurrentHubName(), "Forest");
    LevelMapDialog& levelMap = map->GetLevelMap();
    ASSERT_TRUE(levelMap.IsOpen());
    struct Case
    {
        const char* level;
        bool open;
        bool won;
    };
    const Case cases[] = {
        {"forest_01", true, true},   {"forest_02", true, true},   {"forest_03", true, false},
        {"forest_04", false, false}, {"forest_05", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        Widget* item = levelMap.FindLevelItem(c.level);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(!HasChild(item, "Lock"), c.open) << "a locked tile wears a lock";
        EXPECT_EQ(HasChild(item, "Badge"), c.won) << "the won mark";
        EXPECT_EQ(HasChild(item, "Collectibles"), c.open) << "a locked tile shows no treats";
    }
    // A locked tile's click opens nothing but says how to open it.
    ClickWidget(levelMap.FindLevelItem("forest_04"));
    Settle();
    EXPECT_TRUE(levelFlow.requests.empty());
    ASSERT_TRUE(map->GetScreen().HasOpenModal());
    EXPECT_EQ(ScreenTest::Utf8(Find("MessageBoxText")->GetExt<TextExt>()->GetText()),
              Resolved("$1742"));
    map->GetScreen().GetMessageBox()->Close(0);
    Settle();
    // The next level to play is chosen from the map (a tile beside the hub title's half).
    ClickWidget(levelMap.FindLevelItem("forest_03"));
    Settle();
    ASSERT_FALSE(levelFlow.requests.empty());
    EXPECT_EQ(levelFlow.requests.back(), "level forest_03|forest_03.vrk 1");
}

TEST_F(RealProgressScreenTest,
       TheBonusHubIsLockedUntilTreatsOpenItAndOtherHubsOpenAtTheirFirstLevel)
{
    struct Case
    {
        const char* hub;
        const char* first;
        bool firstOpen;
    };
    const Case cases[] = {{"Desert", "desert_01", true},
                          {"Cave", "cave_01", true},
                          {"Peaks", "peaks_01", true},
                          {"Bonus", "bonus_01", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hub);
        levels->SetCurrentHub(c.hub);
        map->OpenHub(c.hub);
        Settle();
        LevelMapDialog& levelMap = map->GetLevelMap();
        ASSERT_TRUE(levelMap.IsOpen());
        Widget* first = levelMap.FindLevelItem(c.first);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(!HasChild(first, "Lock"), c.firstOpen);
        EXPECT_FALSE(HasChild(first, "Badge"));
        for (const HubLevel& level : levels->GetHub(c.hub).levels)
        {
            if (level.key.name != c.first)
            {
                EXPECT_TRUE(HasChild(levelMap.FindLevelItem(level.key.name), "Lock"))
                    << level.key.name;
            }
        }
        levelMap.OnBack();
        Settle();
    }
}

// Every hub's level map opens without a warning, and a won tile shows its treats: filled for
// each one won, empty for each still to win.
TEST_F(RealProgressScreenTest, EveryHubsLevelMapOpensWithoutAWarningAndWonTilesShowTheirTreats)
{
    // The object manager knows the game's blueprints, so the tiles show the treats' pictures.
    struct Objects
    {
        Objects()
        {
            LuaLibManager::Create();
            InstallLuaLibObject();
            ObjectManager::Create();
        }
        ~Objects()
        {
            ObjectManager::Destroy();
            LuaLibManager::Destroy();
        }
    } objects;
    // Data tables are read only from regular files: a copy, not the link.
    const std::string order = scratch + "/data/drawingorder.lua";
    std::filesystem::remove(order);
    std::filesystem::copy_file(TestSupport::SourcePath("data/loose/data/drawingorder.lua"), order);
    ASSERT_TRUE(ObjectManager::GetInstance()->LoadDrawingOrder("DATA:DrawingOrder.lua"));
    TestSupport::LogCapture log;
    for (const std::string& hub : levels->GetHubOrder())
    {
        SCOPED_TRACE(hub);
        levels->SetCurrentHub(hub.c_str());
        map->OpenHub(hub.c_str());
        Settle();
        LevelMapDialog& levelMap = map->GetLevelMap();
        ASSERT_TRUE(levelMap.IsOpen());
        if (hub == "Forest")
        {
            // forest_01 was won with the first and third treats.
            Widget* tile = levelMap.FindLevelItem("forest_01");
            ASSERT_NE(tile, nullptr);
            const auto pictures = [tile](const char* group)
            {
                std::vector<std::string> shown;
                const Widget* row =
                    FindWidgetInList(tile->GetExt<ParentExt>()->GetChildren(), group);
                for (const auto& child : row->GetExt<ParentExt>()->GetChildren())
                    if (!child->IsHidden() && child->GetExt<AnimExt>()->GetAnimation())
                        shown.push_back(child->GetExt<AnimExt>()->GetAnimation()->GetPath());
                return shown;
            };
            std::vector<std::string> all = pictures("Collectibles");
            const std::vector<std::string> tray = pictures("CollectiblesTray");
            all.insert(all.end(), tray.begin(), tray.end());
            const auto count = [&all](const char* end)
            {
                return std::count_if(all.begin(), all.end(),
                                     [end](const std::string& path)
                                     { return path.find(end) != std::string::npos; });
            };
            EXPECT_EQ(count("collectiblegui/treat_filled.anim"), 2);
            EXPECT_EQ(count("collectiblegui/treat_empty.anim"), 1);
            for (const std::string& path : all)
                EXPECT_TRUE(std::filesystem::exists(scratch + "/data/animations/" +
                                                    path.substr(path.find("collectiblegui/"))))
                    << path;
        }
        levelMap.OnBack();
        Settle();
    }
    std::string problems;
    for (const std::string& line : log.lines)
        if ((line.find("Warning") != std::string::npos || line.find("rror") != std::string::npos) &&
            // This test runs without a store: the workshop hub's subscription sync says so.
            line.find("No interface to the store") == std::string::npos)
            problems += line;
    EXPECT_EQ(problems, "");
}

// The player's own levels, renamed on their tiles as a player does it: a click on a tile's name
// opens the name box with the name, keys edit it and Enter takes it; and one deleted by its tile's
// button.
class RenameOnTheMapTest : public RealProgressScreenTest
{
protected:
    void SetUp() override
    {
        RealProgressScreenTest::SetUp();
        state.hub = "LevelEditor";
        state.levels = levels.get();
        GameUtil::SetGameState(&state);
        std::filesystem::create_directories(Folder());
        for (const char* name : {"first", "second"})
            std::ofstream(Folder() + name + ".vrk")
                << "Level = { Version = 1000, Name = \"" << name << "\", Objects = {} }";
        levelFlow.SelectHub("LevelEditor");
        map->OpenHub("LevelEditor");
        Settle();
    }
    void TearDown() override
    {
        GameUtil::SetGameState(nullptr);
        RealProgressScreenTest::TearDown();
    }
    std::string Folder() const { return scratch + "/cloud/custom levels/"; }
    LevelMapDialog& Map() { return map->GetLevelMap(); }
    // The name shown on the level's tile; "(no tile)" without one.
    std::u16string ShownName(const char* level)
    {
        Widget* name = FindNamedChild(Map().FindLevelItem(level), "Name");
        return name ? name->GetExt<TextExt>()->GetText() : u"(no tile)";
    }
    // A click on the level's name, the name box's text rubbed out and `typed` typed in.
    void TypeNewName(const char* level, const char* typed)
    {
        Widget* name = FindNamedChild(Map().FindLevelItem(level), "Name");
        ASSERT_NE(name, nullptr) << level;
        ClickWidget(name);
        Settle();
        ASSERT_TRUE(Map().GetSaveAs().IsOpen()) << "a click on the name opens no name box";
        for (size_t i = Map().GetSaveAs().GetText().size(); i > 0; --i)
            Key(SDL_SCANCODE_BACKSPACE);
        Type(typed);
    }
    // The display name the custom levels' index on disk holds for the file name; "(none)" when
    // it has no entry.
    std::wstring IndexedName(const char* level)
    {
        CustomLevelLibrary index;
        EXPECT_TRUE(index.Load(Filepath::Path("CLOUD:Custom Levels\\")));
        const CustomLevelEntry* entry = index.FindEntry(level);
        return entry ? entry->name : L"(none)";
    }

    // The level's name as its file holds it, read as the game reads a level.
    std::wstring NameInFile(const char* level)
    {
        std::string text;
        LevelDescription description;
        const Filepath::Path file(std::string("CLOUD:Custom Levels\\") + level + ".vrk");
        if (!ReadLevelFileText(file, &text) || !ParseLevelDescription(text, level, &description))
            return L"(no level)";
        return LuaTable::DecodeWide(description.name);
    }

    ScreenTest::HubGameState state;
};

TEST_F(RenameOnTheMapTest, AClickOnTheNameAndEnterRenameTheLevelItsFileAndItsIndex)
{
    EXPECT_EQ(ShownName("first"), u"first");
    TypeNewName("first", "Up the Hill");
    EXPECT_EQ(Map().GetSaveAs().GetText(), u"Up the Hill");
    Key(SDL_SCANCODE_RETURN);
    Settle();
    EXPECT_FALSE(Map().GetSaveAs().IsOpen());

    EXPECT_FALSE(std::filesystem::exists(Folder() + "first.vrk"));
    ASSERT_TRUE(std::filesystem::exists(Folder() + "up_the_hill.vrk"));
    EXPECT_EQ(NameInFile("up_the_hill"), L"Up the Hill");
    EXPECT_EQ(IndexedName("up_the_hill"), L"Up the Hill");
    EXPECT_EQ(IndexedName("first"), L"(none)");
    EXPECT_EQ(ShownName("up_the_hill"), u"Up the Hill");
    EXPECT_EQ(Map().FindLevelItem("first"), nullptr);

    // The renamed tile opens the level by its new file.
    levelFlow.requests.clear();
    ClickWidget(Map().FindLevelItem("up_the_hill"));
    Settle();
    ASSERT_EQ(levelFlow.requests.size(), 1u);
    EXPECT_EQ(levelFlow.requests[0], "level up_the_hill|up_the_hill.vrk 0");
}

TEST_F(RenameOnTheMapTest, NoNameIsRefusedAndEscapeLeavesTheLevelAsItWas)
{
    for (const char* typed : {"", "   "})
    {
        SCOPED_TRACE(typed);
        TypeNewName("first", typed);
        Key(SDL_SCANCODE_RETURN);
        Settle();
        EXPECT_TRUE(Map().GetSaveAs().IsOpen()) << "the name box closed on no name";
        EXPECT_EQ(Map().GetSaveAs().GetRefusal(), gfx::Utf8ToUtf16(ResolveText("$1677")));
        Key(SDL_SCANCODE_ESCAPE);
        Settle();
        EXPECT_FALSE(Map().GetSaveAs().IsOpen()) << "Escape leaves the name box open";
    }
    // A name the box takes, then Escape: nothing changes.
    TypeNewName("first", "Elsewhere");
    Key(SDL_SCANCODE_ESCAPE);
    Settle();
    EXPECT_FALSE(Map().GetSaveAs().IsOpen());
    EXPECT_TRUE(std::filesystem::exists(Folder() + "first.vrk"));
    EXPECT_TRUE(std::filesystem::exists(Folder() + "second.vrk"));
    EXPECT_FALSE(std::filesystem::exists(Folder() + "elsewhere.vrk"));
    EXPECT_EQ(ShownName("first"), u"first");
    EXPECT_EQ(IndexedName("first"), L"first");

    // The level's own name in other letters is no other level's: the box closes on it, and only
    // the name shown changes (the file name stays).
    TypeNewName("first", "FIRST");
    Key(SDL_SCANCODE_RETURN);
    Settle();
    EXPECT_FALSE(Map().GetSaveAs().IsOpen());
    EXPECT_EQ(ShownName("first"), u"FIRST");
    EXPECT_EQ(IndexedName("first"), L"FIRST");
}

// The name another tile shows is a name like any other: both tiles show it, and the renamed
// level's file takes the next free suffix ("_1", "_2", ...) after the name's file name; a new
// level of that name takes the next one.
TEST_F(RenameOnTheMapTest, AnotherLevelsNameIsTakenAndItsFileGetsASuffix)
{
    TypeNewName("first", "Second");
    Key(SDL_SCANCODE_RETURN);
    Settle();
    EXPECT_FALSE(Map().GetSaveAs().IsOpen()) << "the name box refused another level's name";
    EXPECT_FALSE(std::filesystem::exists(Folder() + "first.vrk"));
    ASSERT_TRUE(std::filesystem::exists(Folder() + "second_1.vrk"));
    EXPECT_TRUE(std::filesystem::exists(Folder() + "second.vrk")) << "the other level is kept";
    EXPECT_EQ(NameInFile("second_1"), L"Second");
    EXPECT_EQ(IndexedName("second_1"), L"Second");
    EXPECT_EQ(ShownName("second_1"), u"Second");
    EXPECT_EQ(ShownName("second"), u"second");

    ClickWidget(FindNamedChild(Find("LevelMapNewItem"), "NewButton"));
    Settle();
    ASSERT_TRUE(Map().GetSaveAs().IsOpen());
    Type("SECOND");
    Key(SDL_SCANCODE_RETURN);
    Settle();
    EXPECT_FALSE(Map().GetSaveAs().IsOpen());
    EXPECT_TRUE(std::filesystem::exists(Folder() + "second_2.vrk"));
    EXPECT_EQ(ShownName("second_2"), u"SECOND");
}

// A rename the disk does not take (here a directory stands where the file's temporary goes) is
// told: a level file that cannot take the new name keeps its old one everywhere; a list of
// levels that cannot be written stays on disk as it was, while the level's file takes the name.
TEST_F(RenameOnTheMapTest, ARenameThatCannotBeWrittenIsToldAndTheOldFilesStay)
{
    const std::string index = Folder() + "levels.vlq";
    const std::string listed = TestSupport::ReadFileBytes(index);
    ASSERT_FALSE(listed.empty());
    const std::string level = TestSupport::ReadFileBytes(Folder() + "first.vrk");
    struct Case
    {
        const char* blocked; // the file that cannot be written
        const char* told;    // the text id the player reads
        bool fileRenamed;
    };
    const Case cases[] = {{"first.vrk", "$01408", false}, {"levels.vlq", "$01407", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blocked);
        const std::string blocker = Folder() + c.blocked + ".vrik-tmp";
        std::filesystem::create_directories(blocker + "/held");
        TypeNewName("first", "Up the Hill");
        Key(SDL_SCANCODE_RETURN);
        Settle();
        ASSERT_TRUE(map->GetScreen().HasOpenModal()) << "the player is not told";
        EXPECT_EQ(ScreenTest::Utf8(Find("MessageBoxText")->GetExt<TextExt>()->GetText()),
                  ResolveText(c.told));
        map->GetScreen().GetMessageBox()->Close(0);
        Settle();
        std::filesystem::remove_all(blocker);
        EXPECT_EQ(TestSupport::ReadFileBytes(index), listed) << "the list on disk changed";
        EXPECT_EQ(std::filesystem::exists(Folder() + "up_the_hill.vrk"), c.fileRenamed);
        if (c.fileRenamed)
            EXPECT_EQ(NameInFile("up_the_hill"), L"Up the Hill");
        else
        {
            EXPECT_EQ(TestSupport::ReadFileBytes(Folder() + "first.vrk"), level);
            EXPECT_EQ(ShownName("first"), u"first");
        }
    }
}

// A level file that cannot be deleted (another hand put a folder of its own in its place after the
// tiles were listed) keeps its tile and its entry in the list of levels, and the player is told.
TEST_F(RenameOnTheMapTest, ALevelThatCannotBeDeletedKeepsItsTileAndIsTold)
{
    const auto told = [this]
    { return ScreenTest::Utf8(Find("MessageBoxText")->GetExt<TextExt>()->GetText()); };
    ClickWidget(FindNamedChild(Map().FindLevelItem("first"), "DeleteButton"));
    Settle();
    ASSERT_TRUE(map->GetScreen().HasOpenModal()) << "the delete is not asked first";
    EXPECT_NE(told().find("first"), std::string::npos) << "the question names no level";
    const std::string file = Folder() + "first.vrk";
    std::filesystem::remove(file);
    std::filesystem::create_directories(file + "/held");
    ClickWidget(Find("MessageBoxOk"));
    Settle();
    ASSERT_TRUE(map->GetScreen().HasOpenModal()) << "the player is not told";
    EXPECT_EQ(told(), ResolveText("$01409"));
    map->GetScreen().GetMessageBox()->Close(0);
    Settle();
    EXPECT_NE(Map().FindLevelItem("first"), nullptr) << "its tile went";
    EXPECT_EQ(IndexedName("first"), L"first") << "its entry went";
    EXPECT_TRUE(std::filesystem::exists(file + "/held"));
    std::filesystem::remove_all(file);
}

// A refused file is no level to rename: a click on its name is a click on its tile, which goes to
// open it (and the game says why it does not).
TEST_F(RenameOnTheMapTest, AClickOnARefusedFilesNameOpensItAsItsTileDoes)
{
    std::ofstream(Folder() + "broken.vrk") << "os.exit() Level = {}";
    map->OpenHub("LevelEditor");
    Settle();
    Widget* name = FindNamedChild(Map().FindLevelItem("broken"), "Name");
    ASSERT_NE(name, nullptr);
    levelFlow.requests.clear();
    ClickWidget(name);
    Settle();
    EXPECT_FALSE(Map().GetSaveAs().IsOpen());
    ASSERT_EQ(levelFlow.requests.size(), 1u);
    EXPECT_EQ(levelFlow.requests[0], "level broken|broken.vrk 0");
}

TEST_F(RealProgressScreenTest, WithoutAnInstalledProgressTheScreensShowNoHubs)
{
    map.reset();
    SetMenuProgress(nullptr);
    EXPECT_EQ(GetInstalledMenuProgress(), nullptr);
    EXPECT_TRUE(GetMenuProgress().GetHubOrder().empty());
    EXPECT_EQ(GetMenuProgress().GetUnlockInProgress(), nullptr);
    EXPECT_FALSE(GetMenuProgress().SaveProfile()) << "nothing to save without a level manager";
    map = std::make_unique<PuzzleMap>();
    EXPECT_TRUE(map->GetHubList().GetHubs().empty());
}
} // namespace
