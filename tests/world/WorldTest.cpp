// The World over a fake repository and a clock moved by hand: which packs each request loads
// and unloads, the state it ends in, retries and giving up, replaced transitions, the loading
// screen's dance, hub choice, creator switches, refused levels, resolution switches and the game
// speed.
#include "world/World.h"

#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/CreatorProgress.h"
#include "creator/LevelEditor.h"
#include "creator/LevelScriptHost.h"
#include "creator/ui/CreatorScreen.h"
#include "extensions/ClickableExtension.h"
#include "fxengine/FXManager.h"
#include "fxengine/LuaLibFX.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/SpriteManager.h"
#include "gui/GUIScreen.h"
#include "gui/InputEvent.h"
#include "gui/InputManager.h"
#include "gui/MessageBoxDialog.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "physics/PixelCollision.h"
#include "progress/GameUtil.h"
#include "progress/LevelManager.h"
#include "progress/MenuProgress.h"
#include "screens/MainMenu.h"
#include "screens/PuzzleMap.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "simulator/GameScriptHost.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "sound/AudioOutput.h"
#include "sound/SoundEventSystem.h"
#include "sound/SoundInterpreter.h"
#include "support/CreatorServicesScope.h"
#include "support/GameTestPlayer.h"
#include "support/TestSupport.h"
#include "support/WatchedCreator.h"
#include "util/DiagnosticMessage.h"
#include "util/FileIO.h"
#include "util/FileSystem.h"
#include "util/Filepath.h"
#include "util/HashString.h"
#include "util/Log.h"
#include "util/MessageRouter.h"
#include "util/Random.h"
#include "util/RepoBrowser.h"
#include "util/StringPool.h"
#include "web/Metrics.h"
#include "world/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
// A message's text as ASCII (what the tests look for is ASCII).
std::string AsciiOf(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

constexpr int64_t kClockTicksPerSecond = 1000000000;
constexpr int64_t kFrame = 20000000; // 20 ms between updates

// The World's Creator when its mode is a `Mode`; null otherwise.
template <class Mode> Creator* CreatorWith(const World* world)
{
    Creator* creator = world->GetCreator();
    return creator && creator->ModeAs<Mode>() ? creator : nullptr;
}

const char* const kCommon = "ROOT:data_common.zelp";
const char* const kCommonLo = "ROOT:data_common.lo.zelp";
const char* const kCommonHi = "ROOT:data_common.hi.zelp";
const char* const kTitle = "ROOT:data_title.zelp";
const char* const kTitleLo = "ROOT:data_title.lo.zelp";
const char* const kFrontEnd = "ROOT:data_fe.zelp";
const char* const kFrontEndLo = "ROOT:data_fe.lo.zelp";
const char* const kFrontEndHi = "ROOT:data_fe.hi.zelp";
const char* const kGame = "ROOT:data_game.zelp";
const char* const kGameLo = "ROOT:data_game.lo.zelp";

// What the fake repository and engine saw; it outlives the World that owns the fake.
struct Record
{
    std::set<std::string> loaded;
    std::vector<std::string> log;
    // Archives that fail while the predicate answers true.
    std::function<bool(const std::string&)> fails;
    bool engineHighResolution = false;
    int presents = 0;
    int printerResets = 0;

    int Count(const std::string& line) const
    {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }
    size_t IndexOf(const std::string& line) const
    {
        return static_cast<size_t>(std::find(log.begin(), log.end(), line) - log.begin());
    }
};

class FakeServices : public WorldServices
{
public:
    explicit FakeServices(Record& record) : m(record) {}

    bool IsArchiveLoaded(const std::string& path) override { return m.loaded.count(path) != 0; }
    bool LoadArchive(const std::string& path, Progress progress) override
    {
        if (m.fails && m.fails(path))
        {
            m.log.push_back("fail " + path);
            return false;
        }
        if (progress)
            progress();
        m.loaded.insert(path);
        m.log.push_back("load " + path);
        return true;
    }
    void UnloadArchive(const std::string& path, Progress) override
    {
        m.loaded.erase(path);
        m.log.push_back("unload " + path);
    }
    void LoadArchiveAtlases(const std::string& path, Progress) override
    {
        m.log.push_back("atlases " + path);
    }
    void UnloadArchiveAtlases(const std::string& path, Progress) override
    {
        m.log.push_back("drop atlases " + path);
    }
    void LoadAllAtlases() override { m.log.push_back("all atlases"); }
    bool IsEngineHighResolution() override { return m.engineHighResolution; }
    void PresentFrame() override
    {
        ++m.presents;
        if (World* world = World::GetInstance())
            world->Render();
    }
    void ReleaseTextures() override {}
    void ClearTextures() override { m.log.push_back("clear textures"); }
    void ReloadDefaultImage() override {}
    void RecreateTextPrinter() override { ++m.printerResets; }
    void LoadFonts(bool high) override { m.log.push_back(high ? "fonts hi" : "fonts lo"); }
    // The services the test has made by now, as the module tables would hold them.
    WorldEngine GetEngine() override
    {
        return {.effects = FXManager::GetInstance(),
                .sound = SoundInterpreter::GetInstance(),
                .input = InputManager::GetInstance(),
                .graphics = IGraphicsEngine::GetInstance(),
                .sprites = SpriteManager::GetInstance(),
                .strings = StringPool::GetInstance(),
                .metrics = Metrics::GetInstance(),
                .objects = ObjectManager::GetInstance(),
                .messages = MessageRouter::GetInstance(),
                .repository = RepoBrowser::GetInstance()};
    }
    // The game's Creators, watched.
    std::unique_ptr<Creator> MakeLevelEditor(const CreatorContext& context) override
    {
        return TestSupport::WatchedCreator::Make<LevelEditor>(context, LevelEditor::Maker());
    }
    std::unique_ptr<Creator> MakeBuilder(bool custom, const CreatorContext& context) override
    {
        return TestSupport::WatchedCreator::Make<Builder>(context, Builder::Maker(custom), custom);
    }

private:
    Record& m;
};

class WorldTest : public ::testing::Test
{
protected:
    std::unique_ptr<TestSupport::AliasTableScope> m_levelAliases =
        std::make_unique<TestSupport::AliasTableScope>();
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        WriteLevels();
        Make();
    }
    // The levels the requests name, as empty level files of the game and custom folders.
    void WriteLevels()
    {
        const std::string root = TestSupport::MakeScratchDir("world_levels");
        Filepath::RegisterAlias("LEVELS", root + "levels");
        Filepath::RegisterAlias("CLOUD", root + "cloud");
        for (const char* folder : {"LEVELS:game/", "CLOUD:custom levels/"})
            for (const char* file : {"level1.vrk", "level2.vrk", "level3.vrk", "mine.vrk"})
            {
                const Filepath::Path path(std::string(folder) + file);
                Filepath::CreateParentDirectories(path);
                Util::FileHandle handle = Util::FileOpen(path, "wb");
                const std::string text =
                    "Level = { Version = 1000, Properties = {}, Objects = {} }";
                Util::FileWrite(text.data(), text.size(), handle);
                ASSERT_TRUE(Util::FileClose(handle));
            }
    }
    void TearDown() override
    {
        World::Destroy();
        m_levelAliases.reset();
        SetDebugOutputEnabled(true);
    }
    void Make()
    {
        World::Destroy();
        record = Record();
        FrameClock clock;
        clock.now = [this] { return now; };
        clock.ticksPerSecond = kClockTicksPerSecond;
        World::Create(std::make_unique<FakeServices>(record), clock);
        world = World::GetInstance();
    }
    // One update a frame later.
    void Step(int64_t ticks = kFrame)
    {
        now += ticks;
        world->Update();
    }
    // Updates until no transition or creator switch is pending; the number of updates.
    int Settle(int limit = 2000)
    {
        int updates = 0;
        while ((world->GetPendingTransition() != World::kNoTransition ||
                world->IsCreatorSwitchPending()) &&
               updates < limit)
        {
            Step();
            ++updates;
        }
        return updates;
    }
    // Reaches a state the way the game does: start, then requests.
    void Reach(int state, bool editor = false)
    {
        world->Start();
        Settle();
        if (state == World::kPuzzleMap)
            world->RequestPuzzleMap(nullptr);
        else if (state == World::kCreator && editor)
            world->RequestLevelEditor(Filepath::Path("Mine", "mine.vrk"));
        else if (state == World::kCreator)
            world->RequestLevel(Filepath::Path("Level 1", "level1.vrk"), GameUtil::LD_Game);
        Settle();
        ASSERT_EQ(world->GetState(), state);
        record.log.clear();
    }

    // A refusal's message waits for the player, and its OK goes back to the level map of `hub`.
    void ExpectOkGoesToTheMap(MessageBoxDialog& box, const char* hub)
    {
        for (int i = 0; i < 100; ++i)
            Step();
        EXPECT_EQ(world->GetState(), World::kCreator);
        EXPECT_EQ(world->GetPendingTransition(), World::kNoTransition);
        EXPECT_TRUE(box.IsOpen());
        box.Close(0);
        for (int i = 0; i < 100 && world->GetState() == World::kCreator; ++i)
            Step();
        Settle();
        EXPECT_EQ(world->GetState(), World::kPuzzleMap);
        EXPECT_EQ(world->GetCurrentHub(), hub);
    }
    // The script libraries (the Game library too), the object manager and the extensions that
    // a level of objects and its script stand on, for the test's life; they go after the World.
    void StartObjectServices()
    {
        m_objectServices.emplace(nullptr, TestSupport::CreatorServicesScope::Options{false});
        InstallLuaLibGame();
    }

    Record record;
    int64_t now = 1000;
    World* world = nullptr;
    std::optional<TestSupport::CreatorServicesScope> m_objectServices;
};

TEST_F(WorldTest, ConstructionLoadsTheCommonPackThenItsFonts)
{
    EXPECT_EQ(world->GetState(), World::kInitial);
    EXPECT_EQ(record.loaded, (std::set<std::string>{kCommon, kCommonLo}));
    const std::vector<std::string> expected = {"load " + std::string(kCommon),
                                               "load " + std::string(kCommonLo), "all atlases",
                                               "fonts lo"};
    EXPECT_EQ(record.log, expected);
    // Entering the main menu reads no font list again.
    world->Start();
    Settle();
    EXPECT_EQ(record.Count("fonts lo"), 1);
    EXPECT_EQ(record.Count("fonts hi"), 0);
}

TEST_F(WorldTest, RequestsLoadThePacksOfTheirStateAndEndThere)
{
    struct Case
    {
        const char* name;
        int from;
        bool fromEditor;
        std::function<void(World&)> request;
        int state;
        std::set<std::string> packs;
        const char* creator; // "builder", "custom", "editor" or null
    };
    const Filepath::Path level("Level 2", "level2.vrk");
    const std::set<std::string> title = {kCommon, kCommonLo, kTitle, kTitleLo};
    const std::set<std::string> frontEnd = {kCommon, kCommonLo, kFrontEnd, kFrontEndLo};
    const std::set<std::string> game = {kCommon, kCommonLo, kGame, kGameLo};
    const Case cases[] = {
        {"start", World::kInitial, false, [](World&) {}, World::kMainMenu, title, nullptr},
        {"menu to map", World::kMainMenu, false, [](World& w) { w.RequestPuzzleMap(nullptr); },
         World::kPuzzleMap, frontEnd, nullptr},
        {"menu to story level", World::kMainMenu, false,
         [&](World& w) { w.RequestLevel(level, GameUtil::LD_Game); }, World::kCreator, game,
         "builder"},
        {"menu to editor", World::kMainMenu, false, [&](World& w) { w.RequestLevelEditor(level); },
         World::kCreator, game, "editor"},
        {"menu to menu", World::kMainMenu, false, [](World& w) { w.RequestMainMenu(); },
         World::kMainMenu, title, nullptr},
        {"map to menu", World::kPuzzleMap, false, [](World& w) { w.RequestMainMenu(); },
         World::kMainMenu, title, nullptr},
        {"map to custom level", World::kPuzzleMap, false,
         [&](World& w) { w.RequestLevel(level, GameUtil::LD_User); }, World::kCreator, game,
         "custom"},
        {"map to map", World::kPuzzleMap, false, [](World& w) { w.RequestPuzzleMap("Forest"); },
         World::kPuzzleMap, frontEnd, nullptr},
        {"level to menu", World::kCreator, false, [](World& w) { w.RequestMainMenu(); },
         World::kMainMenu, title, nullptr},
        {"level to map", World::kCreator, false, [](World& w) { w.RequestPuzzleMap(nullptr); },
         World::kPuzzleMap, frontEnd, nullptr},
        {"level to level", World::kCreator, false,
         [&](World& w) { w.RequestLevel(level, GameUtil::LD_Game); }, World::kCreator, game,
         "builder"},
        {"level to editor", World::kCreator, false, [&](World& w) { w.RequestLevelEditor(level); },
         World::kCreator, game, "editor"},
        {"editor to level", World::kCreator, true,
         [&](World& w) { w.RequestLevel(level, GameUtil::LD_User); }, World::kCreator, game,
         "custom"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Make();
        if (c.from == World::kInitial)
            world->Start();
        else
            Reach(c.from, c.fromEditor);
        const uint64_t oldMenu = world->GetMainMenu() ? world->GetMainMenu()->GetSerial() : 0;
        const Creator* oldCreator = world->GetCreator();
        const int savesBefore = world->GetProgress().GetSaveCount();
        c.request(*world);
        EXPECT_EQ(world->GetState(), c.from); // nothing happens before the next update
        Settle();
        EXPECT_EQ(world->GetPendingTransition(), World::kNoTransition);
        EXPECT_EQ(world->GetState(), c.state);
        EXPECT_EQ(record.loaded, c.packs);
        EXPECT_EQ(world->GetLoadingScreenCount(), 0);
        EXPECT_EQ(world->GetMainMenu() != nullptr, c.state == World::kMainMenu);
        EXPECT_EQ(world->GetPuzzleMap() != nullptr, c.state == World::kPuzzleMap);
        ASSERT_EQ(world->GetCreator() != nullptr, c.creator != nullptr);
        if (c.state == World::kMainMenu)
        {
            // Every entry to the main menu builds it anew and saves the profile.
            EXPECT_NE(world->GetMainMenu()->GetSerial(), oldMenu);
            EXPECT_EQ(world->GetProgress().GetSaveCount(), savesBefore + 1);
        }
        if (!c.creator)
            continue;
        const std::string kind = c.creator;
        if (kind == "editor")
        {
            EXPECT_TRUE(world->GetCreator()->IsEditor());
        }
        else
        {
            const auto* builder = CreatorWith<Builder>(world);
            ASSERT_NE(builder, nullptr);
            EXPECT_EQ(builder->ModeAs<Builder>()->IsCustom(), kind == "custom");
            // A running Builder of the same kind is kept and takes the new level.
            if (std::string(c.name) == "level to level")
            {
                EXPECT_EQ(world->GetCreator(), oldCreator);
            }
            EXPECT_TRUE(world->GetCreator()->Files().GetLevelFile().IsIdentical(level));
        }
    }
}

TEST_F(WorldTest, PacksGoBeforeAndComeAfterInTheirOrder)
{
    Reach(World::kPuzzleMap);
    world->RequestLevel(Filepath::Path("Level 1", "level1.vrk"), GameUtil::LD_Game);
    Settle();
    const std::vector<std::string> expected = {
        "drop atlases ROOT:data_fe.zelp",    "unload ROOT:data_fe.zelp",
        "drop atlases ROOT:data_fe.lo.zelp", "unload ROOT:data_fe.lo.zelp",
        "load ROOT:data_game.zelp",          "atlases ROOT:data_game.zelp",
        "load ROOT:data_game.lo.zelp",       "atlases ROOT:data_game.lo.zelp",
    };
    EXPECT_EQ(record.log, expected);
}

TEST_F(WorldTest, AFailingPackIsRetriedUnderTheLoadingScreenThenCompletes)
{
    Reach(World::kPuzzleMap);
    int failuresLeft = 3;
    record.fails = [&](const std::string& path) { return path == kGame && failuresLeft-- > 0; };
    world->RequestLevel(Filepath::Path("Level 1", "level1.vrk"), GameUtil::LD_Game);
    int updates = 0;
    bool sawLoadingScreen = false;
    while (world->GetPendingTransition() != World::kNoTransition && updates++ < 100)
    {
        Step();
        if (world->GetPendingTransition() != World::kNoTransition)
        {
            sawLoadingScreen = sawLoadingScreen || world->GetLoadingScreenCount() > 0;
            EXPECT_EQ(world->GetState(), World::kPuzzleMap);
        }
    }
    EXPECT_TRUE(sawLoadingScreen);
    EXPECT_EQ(record.Count("fail ROOT:data_game.zelp"), 3);
    EXPECT_EQ(record.Count("load ROOT:data_game.zelp"), 1);
    EXPECT_EQ(world->GetState(), World::kCreator);
    EXPECT_EQ(world->GetLoadingScreenCount(), 0);
    EXPECT_FALSE(world->HasFailed());
}

TEST_F(WorldTest, APackThatStaysMissingEndsInAMessageNotEndlessRetries)
{
    Reach(World::kMainMenu);
    record.fails = [](const std::string& path) { return path == kFrontEndLo; };
    TestSupport::LogCapture log;
    world->RequestPuzzleMap(nullptr);
    for (int i = 0; i < 400 && !world->HasFailed(); ++i)
        Step(50000000);
    ASSERT_TRUE(world->HasFailed());
    EXPECT_TRUE(log.Contains("Error:Fatal: The resource pack ROOT:data_fe.lo.zelp"));
    EXPECT_TRUE(log.Contains("Failed to load ZELP: ROOT:data_fe.lo.zelp"));
    // About ten seconds of attempts, then none.
    const int attempts = record.Count("fail ROOT:data_fe.lo.zelp");
    EXPECT_GE(attempts, 150);
    const int presents = record.presents;
    for (int i = 0; i < 100; ++i)
        Step();
    EXPECT_EQ(record.Count("fail ROOT:data_fe.lo.zelp"), attempts);
    EXPECT_GT(record.presents, presents); // the message stays on screen
    EXPECT_EQ(world->GetLoadingScreenCount(), 0);
    world->RequestMainMenu();
    Step();
    EXPECT_EQ(record.Count("fail ROOT:data_fe.lo.zelp"), attempts);
}

TEST_F(WorldTest, AfterAFiveSecondTransitionEachTimerTicksAtMostOnce)
{
    Reach(World::kPuzzleMap);
    const int64_t start = now;
    record.fails = [&](const std::string& path)
    { return path == kGame && now < start + 5 * kClockTicksPerSecond; };
    world->RequestLevel(Filepath::Path("Level 1", "level1.vrk"), GameUtil::LD_Game);
    while (world->GetPendingTransition() != World::kNoTransition)
        Step(100000000);
    ASSERT_EQ(world->GetState(), World::kCreator);
    const TestSupport::CreatorWatch& creator = TestSupport::Watch(world->GetCreator());
    // The completing update fired nothing that had been reset; the next one, a frame later,
    // fires each timer once, not the hundreds of steps the five seconds held.
    const int presents = record.presents;
    EXPECT_EQ(creator.guiUpdates, 0);
    EXPECT_EQ(creator.updates, 0);
    Step();
    EXPECT_EQ(creator.guiUpdates, 1);
    EXPECT_EQ(creator.updates, 1);
    EXPECT_EQ(record.presents, presents + 1);
}

TEST_F(WorldTest, WhileATransitionRunsNoScreenTicks)
{
    Reach(World::kCreator);
    TestSupport::CreatorWatch& creator = TestSupport::Watch(world->GetCreator());
    // A level that does not clear keeps the transition retrying under its loading screen.
    creator.KeepLevelFile(1000);
    world->RequestLevel(Filepath::Path("Level 3", "level3.vrk"), GameUtil::LD_Game);
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_EQ(creator.updates, 0);
    EXPECT_EQ(creator.guiUpdates, 0);
    EXPECT_GT(creator.resets, 10);
    EXPECT_GT(world->GetLoadingScreenCount(), 0);
    EXPECT_EQ(world->GetState(), World::kCreator); // the state changes only at completion
    creator.KeepLevelFile(0);
    Settle();
    EXPECT_EQ(world->GetPendingTransition(), World::kNoTransition);
    EXPECT_EQ(world->GetLoadingScreenCount(), 0);
    EXPECT_TRUE(world->GetCreator()->Files().GetLevelFile().IsIdentical(
        Filepath::Path("Level 3", "level3.vrk")));
}

TEST_F(WorldTest, AReplacedHalfRunTransitionStartsAfreshWhenAskedAgain)
{
    Reach(World::kPuzzleMap);
    world->RequestLevel(Filepath::Path("Level 1", "level1.vrk"), GameUtil::LD_Game);
    Step(); // its work is done; it waits for the dance to finish its loop
    ASSERT_EQ(world->GetPendingTransition(), World::kToLevel);
    ASSERT_EQ(world->GetDanceLoopCount(), -2);
    ASSERT_GT(world->GetLoadingScreenCount(), 0);
    world->RequestMainMenu();
    Settle();
    EXPECT_EQ(world->GetState(), World::kMainMenu);
    EXPECT_EQ(world->GetLoadingScreenCount(), 0);
    // What the replaced transition built is gone with it.
    EXPECT_EQ(world->GetCreator(), nullptr);
    EXPECT_EQ(record.loaded.count(kGame), 0u);
    // Asked for again, the level transition does its whole work for the new level.
    const Filepath::Path second("Level 2", "level2.vrk");
    world->RequestLevel(second, GameUtil::LD_Game);
    Settle();
    ASSERT_EQ(world->GetState(), World::kCreator);
    ASSERT_NE(world->GetCreator(), nullptr);
    EXPECT_TRUE(world->GetCreator()->Files().GetLevelFile().IsIdentical(second));
    EXPECT_EQ(world->GetLoadingScreenCount(), 0);
}

TEST_F(WorldTest, TheLoadingScreenEndsAtTheEndOfADanceLoop)
{
    // From the initial state there is no dance: done as soon as the work is.
    world->Start();
    Step();
    EXPECT_EQ(world->GetState(), World::kMainMenu);
    EXPECT_EQ(world->GetDance(), nullptr);

    world->RequestLevel(Filepath::Path("Level 1", "level1.vrk"), GameUtil::LD_Game);
    Step();
    ASSERT_NE(world->GetDance(), nullptr);
    EXPECT_EQ(world->GetDanceLoopCount(), -2);
    EXPECT_GE(world->GetTipIndex(), 0);
    const bool mirrored = world->IsDanceMirrored();
    // Until the loading animation ticks (4/15 s) the transition waits and nothing is drawn.
    const int presents = record.presents;
    Step(100000000);
    Step(100000000);
    EXPECT_EQ(world->GetPendingTransition(), World::kToLevel);
    EXPECT_EQ(record.presents, presents);
    // The tick ends the loop: that frame is not drawn, and the next call completes.
    Step(100000000);
    EXPECT_EQ(world->GetPendingTransition(), World::kToLevel);
    EXPECT_EQ(world->GetDanceLoopCount(), -1);
    EXPECT_EQ(record.presents, presents);
    EXPECT_EQ(world->IsDanceMirrored(), mirrored);
    Step();
    EXPECT_EQ(world->GetState(), World::kCreator);
    EXPECT_EQ(world->GetDance(), nullptr);
}

TEST_F(WorldTest, DanceAndTipPicksAreUniformOverTheOthers)
{
    Random::CSeed(12345);
    // Pairs (previous, next): never equal, every other value about equally often.
    const int count = 9, rounds = 72000;
    std::map<std::pair<int, int>, int> pairs;
    int previous = World::PickDifferent(count, -1);
    for (int i = 0; i < rounds; ++i)
    {
        const int next = World::PickDifferent(count, previous);
        ASSERT_GE(next, 0);
        ASSERT_LT(next, count);
        ++pairs[{previous, next}];
        previous = next;
    }
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b)
        {
            const int seen = pairs[{a, b}];
            if (a == b)
                EXPECT_EQ(seen, 0);
            else
                EXPECT_TRUE(seen > 800 && seen < 1200) << a << " -> " << b << ": " << seen;
        }
    // The loading screen's own picks: never the same twice running.
    int lastTip = -1;
    for (int i = 0; i < 50; ++i)
    {
        world->PickLoadingTip();
        EXPECT_NE(world->GetTipIndex(), lastTip);
        EXPECT_TRUE(world->GetTipIndex() >= 0 && world->GetTipIndex() < 10);
        lastTip = world->GetTipIndex();
    }
    Random::CSeed(1);
}

TEST_F(WorldTest, ThePuzzleMapOpensTheHubAskedForOrTheOneLastPlayed)
{
    struct Case
    {
        const char* requested; // null: none
        const char* current;
        const char* lastPlayed;
        PuzzleMap::Shown shown;
        const char* hub;
        bool snap;
        const char* currentAfter;
    };
    const Case cases[] = {
        {"Forest", "Forest", "", PuzzleMap::Shown::Hub, "Forest", true, "Forest"},
        {"Desert", "Forest", "", PuzzleMap::Shown::HubListAt, "Desert", false, "Forest"},
        {nullptr, "Forest", "Cave", PuzzleMap::Shown::HubList, "", false, "Forest"},
        {nullptr, "", "Cave", PuzzleMap::Shown::HubListAt, "Cave", true, "Cave"},
        {nullptr, "LevelEditor", "Cave", PuzzleMap::Shown::HubListAt, "Cave", true, "Cave"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested ? c.requested : "(none)");
        Make();
        Reach(World::kMainMenu);
        world->SetCurrentHub(c.lastPlayed);
        world->GetProgress().OnStoryLevelStarted(Filepath::Path("L", "l.vrk"));
        world->SetCurrentHub(c.current);
        // The World keeps its own copy of the name: the caller's text may change meanwhile.
        char buffer[32] = {};
        if (c.requested)
            std::snprintf(buffer, sizeof buffer, "%s", c.requested);
        world->RequestPuzzleMap(c.requested ? buffer : nullptr);
        std::snprintf(buffer, sizeof buffer, "%s", "Overwritten");
        Settle();
        ASSERT_NE(world->GetPuzzleMap(), nullptr);
        EXPECT_EQ(world->GetPuzzleMap()->GetShown(), c.shown);
        EXPECT_EQ(world->GetPuzzleMap()->GetShownHub(), c.hub);
        if (c.shown != PuzzleMap::Shown::HubList)
        {
            EXPECT_EQ(world->GetPuzzleMap()->IsSnapped(), c.snap);
        }
        EXPECT_EQ(world->GetCurrentHub(), c.currentAfter);
    }
}

TEST_F(WorldTest, AStoryLevelBecomesTheLastPlayedOneUnlessItIsRefused)
{
    Reach(World::kPuzzleMap);
    world->SetCurrentHub("Forest");
    world->RequestLevel(Filepath::Path("Level 3", "level3.vrk"), GameUtil::LD_Game);
    Settle();
    EXPECT_EQ(world->GetProgress().GetLastPlayedHub(), "Forest");
    EXPECT_EQ(world->GetProgress().GetLastPlayedLevel().filename, "level3.vrk");
    // A level that was refused was not played: it is not remembered, nor logged as entered.
    TestSupport::LogCapture log;
    world->RequestLevel(Filepath::Path("Level 4", "level4.vrk"), GameUtil::LD_Game);
    Settle();
    EXPECT_TRUE(log.Contains("Level level4.vrk refused"));
    EXPECT_TRUE(log.Contains("World: the level was refused; the creator shows why"));
    EXPECT_FALSE(log.Contains("World: entered the creator"));
    EXPECT_EQ(world->GetProgress().GetLastPlayedLevel().filename, "level3.vrk");
    // Levels of the player's own hub are not remembered.
    world->SetCurrentHub("LevelEditor");
    world->RequestLevel(Filepath::Path("Mine", "mine.vrk"), GameUtil::LD_User);
    Settle();
    EXPECT_EQ(world->GetProgress().GetLastPlayedLevel().filename, "level3.vrk");
}

TEST_F(WorldTest, ReloadSwapsEditorAndTestRunOnTheSameLevel)
{
    Reach(World::kCreator, true);
    const Filepath::Path level = world->GetCreator()->Files().GetLevelFile();
    ASSERT_FALSE(level.IsEmpty());
    world->RequestReload();
    Settle();
    const auto* builder = CreatorWith<Builder>(world);
    ASSERT_NE(builder, nullptr);
    EXPECT_TRUE(builder->ModeAs<Builder>()->IsCustom());
    EXPECT_TRUE(builder->Files().GetLevelFile().IsIdentical(level));
    EXPECT_EQ(world->GetLoadingScreenCount(), 0);

    // A level that takes several resets to clear keeps the switch retrying.
    TestSupport::Watch(world->GetCreator()).KeepLevelFile(2);
    world->RequestReload();
    const int updates = Settle();
    EXPECT_GE(updates, 3);
    ASSERT_NE(world->GetCreator(), nullptr);
    EXPECT_TRUE(world->GetCreator()->IsEditor());
    EXPECT_TRUE(world->GetCreator()->Files().GetLevelFile().IsIdentical(level));
    EXPECT_EQ(world->GetState(), World::kCreator);
}

TEST_F(WorldTest, TheEditorKeepsALevelFileThatDidNotLoad)
{
    const std::string root = TestSupport::MakeScratchDir("world_editor");
    GameTest::TestPlayer player(root, root + "workshop/");
    Util::FileHandle file = Util::FileOpen(Filepath::Path("CLOUD:Custom Levels/broken.vrk"), "wb");
    const std::string text = "Level = { this is not a level";
    Util::FileWrite(text.data(), text.size(), file);
    ASSERT_TRUE(Util::FileClose(file));

    Reach(World::kMainMenu);
    TestSupport::LogCapture log;
    world->RequestLevelEditor(Filepath::Path("Broken", "broken.vrk"));
    Settle();
    auto* editor = CreatorWith<LevelEditor>(world);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->GetHistory().IsDirty()) << "a new level, not the one that failed";
    EXPECT_TRUE(editor->Files().GetLevelFile().IsEmpty());
    uint64_t size = 0;
    ASSERT_TRUE(Util::FileSizeOf(Filepath::Path("CLOUD:Custom Levels/broken.vrk"), &size));
    EXPECT_EQ(size, text.size()) << "the file is kept as it is";
    EXPECT_TRUE(log.Contains("could not be read"));

    // A level just made on the level map has no file yet: it is created under its name.
    world->RequestLevelEditor(Filepath::Path("Fresh", "fresh.vrk"));
    Settle();
    editor = CreatorWith<LevelEditor>(world);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->GetHistory().IsDirty());
    EXPECT_TRUE(editor->Files().GetLevelFile().IsIdentical(Filepath::Path("Fresh", "fresh.vrk")));
    size = 0;
    ASSERT_TRUE(Util::FileSizeOf(Filepath::Path("CLOUD:Custom Levels/fresh.vrk"), &size));
    EXPECT_GT(size, 0u) << "the new level is written";
}

// A level that is refused is not played: the player reads why, and the message's OK goes
// back to the level map of the hub the level came from.
TEST_F(WorldTest, ARefusedLevelTellsWhyAndItsOkReturnsToTheLevelMap)
{
    // The Creator's dialogs give its screen the message box.
    TestSupport::AliasTableScope aliases;
    const std::string data = TestSupport::MakeScratchDir("world_refused");
    std::filesystem::create_directories(data + "gui");
    std::filesystem::copy_file(TestSupport::SourcePath("data/data_game/gui/creator_dialogs.lua"),
                               data + "gui/creator_dialogs.lua");
    std::filesystem::copy_file(TestSupport::SourcePath("data/data_common/gui/widget_kit.lua"),
                               data + "gui/widget_kit.lua");
    Filepath::RegisterAlias("DATA", data);
    const std::string bomb = "Level = { Version = 1000, Properties = {}, Objects = {} }\n"
                             "for i=1,25000 do Level.Objects[i]={blueprint='box'} end";
    for (const char* folder : {"LEVELS:game/", "CLOUD:custom levels/"})
    {
        const Filepath::Path path(std::string(folder) + "bomb.vrk");
        Filepath::CreateParentDirectories(path);
        Util::FileHandle file = Util::FileOpen(path, "wb");
        Util::FileWrite(bomb.data(), bomb.size(), file);
        ASSERT_TRUE(Util::FileClose(file));
    }
    struct Case
    {
        const char* name;
        const char* file;
        int kind;
        const char* reason; // part of the refusal the player is shown
    };
    // A folder where the level file should be cannot be read as one.
    Filepath::CreateParentDirectories(Filepath::Path("LEVELS:game/unreadable.vrk/file"));
    // A level with a syntax error on its third line, and one that never ends reading.
    for (const auto& [name, text] :
         {std::pair<const char*, std::string>{"CLOUD:custom levels/broken.vrk",
                                              "Level = { Version = 1000,\n\nProperties = {} "
                                              "Objects = {} }"},
          {"CLOUD:custom levels/forever.vrk", "while true do end"}})
    {
        Util::FileHandle file = Util::FileOpen(Filepath::Path(name), "wb");
        Util::FileWrite(text.data(), text.size(), file);
        ASSERT_TRUE(Util::FileClose(file));
    }
    const Case cases[] = {
        {"too many objects", "bomb.vrk", GameUtil::LD_Game, "too many objects"},
        {"custom too many objects", "bomb.vrk", GameUtil::LD_User, "too many objects"},
        {"unreadable", "unreadable.vrk", GameUtil::LD_Game, "it is not a plain file"},
        {"missing", "missing.vrk", GameUtil::LD_User, "it is missing"},
        {"syntax error", "broken.vrk", GameUtil::LD_User, "line 3: '}' expected"},
        {"never ends", "forever.vrk", GameUtil::LD_User, "limit exceeded"},
    };
    Reach(World::kPuzzleMap);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        world->SetCurrentHub("Forest");
        TestSupport::LogCapture log;
        world->RequestLevel(Filepath::Path(c.name, c.file), c.kind);
        Settle();
        ASSERT_EQ(world->GetState(), World::kCreator);
        EXPECT_TRUE(log.Contains(std::string("refused: ") + c.reason) || log.Contains(c.reason));
        // The player reads the reason itself, without a path of this machine.
        const Widget* text = world->GetCreator()->GetScreen().GetGUI().FindWidget("MessageBoxText");
        ASSERT_NE(text, nullptr);
        const std::string shown = AsciiOf(text->GetExt<TextExt>()->GetText());
        EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
        EXPECT_EQ(shown.find(data), std::string::npos) << shown;
        EXPECT_EQ(shown.find('/'), std::string::npos) << shown;
        // Nothing of the level is in play.
        EXPECT_TRUE(world->GetCreator()->Files().GetLevelFile().IsEmpty());
        MessageBoxDialog* box = world->GetCreator()->GetScreen().GetGUI().GetMessageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->IsOpen());
        ExpectOkGoesToTheMap(*box, "Forest");
    }
}

// A game level's script that reads its level again (Creator_ReloadLevel) while the file no longer
// reads (another hand replaced it with garbage, or removed it) refuses the level as its first
// load would: nothing of it stays in play, not even the script, the player reads why, and the
// message's OK goes back to the level map.
TEST_F(WorldTest, AReloadOfALevelThatNoLongerReadsRefusesItAsItsFirstLoad)
{
    TestSupport::AliasTableScope aliases;
    TestSupport::RandomStateScope random;
    const std::string data = TestSupport::MakeScratchDir("world_reload");
    std::filesystem::create_directories(data + "objects");
    std::filesystem::create_directories(data + "gui");
    std::ofstream(data + "objects/crate.lua")
        << "ObjectData = { Extensions = { LevelEditorExtension = {} } }\n";
    std::filesystem::copy_file(TestSupport::SourcePath("data/data_game/gui/creator_dialogs.lua"),
                               data + "gui/creator_dialogs.lua");
    std::filesystem::copy_file(TestSupport::SourcePath("data/data_common/gui/widget_kit.lua"),
                               data + "gui/widget_kit.lua");
    Filepath::RegisterAlias("DATA", data);
    StartObjectServices();
    const Filepath::Path file("LEVELS:game/reloaded.vrk");
    const std::string level = "Level = { Version = 1000, Properties = {}, Objects = { [1] = {"
                              " blueprint = 'crate', Object = { posx = 300, posy = 300, id = 1 }"
                              " } } }";
    // The script reads the level again on its tenth update while the level is built.
    std::ofstream(Filepath::Path("LEVELS:game/reloaded.lua").ToSystemPath())
        << "function OnUpdateNotPlaying(step)\n"
           "  updates = (updates or 0) + 1\n"
           "  if updates == 10 then Creator_ReloadLevel() end\n"
           "end\n";
    struct Case
    {
        const char* name;
        std::function<void()> spoil; // what another hand does to the file
        const char* reason;          // what the player is told
    };
    const Case cases[] = {
        {"replaced by garbage", [&] { std::ofstream(file.ToSystemPath()) << "not a level"; },
         "line 1: "},
        {"removed", [&] { std::filesystem::remove(file.ToSystemPath()); }, "it is missing"},
    };
    {
        Reach(World::kPuzzleMap);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            std::ofstream(file.ToSystemPath()) << level;
            world->SetCurrentHub("Forest");
            world->RequestLevel(Filepath::Path("reloaded", "reloaded.vrk"), GameUtil::LD_Game);
            Settle();
            ASSERT_EQ(world->GetState(), World::kCreator);
            Creator& builder = *world->GetCreator();
            ASSERT_EQ(world->GetSimulator()->GetCurrentObjects().size(), 1u);
            ASSERT_FALSE(builder.Script().GetPath().empty()) << "the level's script did not load";
            c.spoil();
            TestSupport::LogCapture log;
            MessageBoxDialog* box = builder.GetScreen().GetGUI().GetMessageBox();
            ASSERT_NE(box, nullptr);
            for (int i = 0; i < 30 && !box->IsOpen(); ++i)
                Step();
            ASSERT_TRUE(box->IsOpen()) << "the player is not told";
            const Widget* text = builder.GetScreen().GetGUI().FindWidget("MessageBoxText");
            ASSERT_NE(text, nullptr);
            const std::string shown = AsciiOf(text->GetExt<TextExt>()->GetText());
            EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
            EXPECT_TRUE(log.Contains(std::string("Level reloaded.vrk refused: ") + c.reason));
            // Nothing of the level stays in play.
            EXPECT_TRUE(builder.Files().GetLevelFile().IsEmpty());
            EXPECT_TRUE(world->GetSimulator()->GetCurrentObjects().empty());
            EXPECT_TRUE(builder.Script().GetPath().empty());
            ExpectOkGoesToTheMap(*box, "Forest");
        }
    }
    World::Destroy();
    world = nullptr;
    m_objectServices.reset();
}

TEST_F(WorldTest, AnUnreadableProfileIsNotOverwrittenAndThePlayerIsTold)
{
    const std::string folder = TestSupport::MakeScratchDir("world_profile");
    // The profile cannot even be copied aside (it is gone): no save at all.
    world->GetProgress().GetProfileGuard().SetStatus(ProfileGuard::Status::Unreadable,
                                                     Filepath::Path(folder + "profile.prf"));
    world->Start();
    Settle();
    ASSERT_NE(world->GetMainMenu(), nullptr);
    EXPECT_EQ(world->GetProgress().GetSaveCount(), 0);
    EXPECT_EQ(world->GetMainMenu()->GetNotice(), "$01401");
}

TEST_F(WorldTest, AResolutionSwitchSwapsTheCommonVariantAndReadsItsFonts)
{
    Reach(World::kMainMenu);
    record.engineHighResolution = true;
    TestSupport::LogCapture log;
    world->RequestPuzzleMap(nullptr);
    Settle();
    EXPECT_TRUE(world->IsHighResolution());
    EXPECT_EQ(record.loaded, (std::set<std::string>{kCommon, kCommonHi, kFrontEnd, kFrontEndHi}));
    EXPECT_EQ(record.printerResets, 1);
    EXPECT_TRUE(log.Contains("Switching to high resolution graphics."));
    // The new fonts are read once, after the new common variant.
    ASSERT_EQ(record.Count("fonts hi"), 1);
    EXPECT_LT(record.IndexOf("load " + std::string(kCommonHi)), record.IndexOf("fonts hi"));
    EXPECT_LT(record.IndexOf("unload " + std::string(kCommonLo)),
              record.IndexOf("load " + std::string(kCommonHi)));
}

// Records the pitch modes and music tracks the World asks for.
class PitchRecorder : public SoundInterpreter
{
public:
    explicit PitchRecorder(std::vector<int>& modes, std::vector<std::string>* tracks = nullptr)
        : SoundInterpreter(std::make_unique<Sound::SilentAudioOutput>(), nullptr), m_modes(modes),
          m_tracks(tracks)
    {
    }
    void SetPitchMode(int mode) override { m_modes.push_back(mode); }
    void PlayMusic(const char* track, int mode) override
    {
        if (m_tracks)
            m_tracks->push_back(track);
        SoundInterpreter::PlayMusic(track, mode);
    }

private:
    std::vector<int>& m_modes;
    std::vector<std::string>* m_tracks;
};

TEST_F(WorldTest, GameSpeedSetsThePitchAndTheSimulationPeriod)
{
    std::vector<int> modes;
    SoundInterpreterScope sound(std::make_unique<PitchRecorder>(modes));
    TestSupport::LogCapture log;
    EXPECT_EQ(world->GetGameSpeed(), 1);
    for (int speed : {1, 2, 2, 0, 3, 1, 9, 1})
        world->SetGameSpeed(speed);
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 2, 0, 0}));
    EXPECT_EQ(log.Count("Game speed is now"), 6);
    EXPECT_TRUE(log.Contains("Game speed is now 9"));
    EXPECT_EQ(World::SimulationPeriod(true, 9), 1.0f / 37.5f);
    // With nothing simulated the Creator ticks 60 times a second whatever the speed.
    world->SetGameSpeed(3);
    EXPECT_EQ(world->GetSimulationPeriod(), 1.0f / 60.0f);
}

// The scheduler's periods are floats, the nearest floats to the fractions they stand for.
TEST_F(WorldTest, TheTimersRunAtTheirPeriodsAsFloats)
{
    static_assert(std::is_same_v<decltype(world->GetScheduler().GetPeriod(0)), float>);
    static_assert(std::is_same_v<decltype(World::SimulationPeriod(true, 1)), float>);
    const FrameScheduler& s = world->GetScheduler();
    EXPECT_EQ(s.GetPeriod(FrameScheduler::kScreenTimer), 0.016129032f);
    EXPECT_EQ(s.GetPeriod(FrameScheduler::kUITimer), 0.016129032f);
    EXPECT_EQ(s.GetPeriod(FrameScheduler::kSimulationTimer), 0.033333335f);
    EXPECT_EQ(s.GetPeriod(FrameScheduler::kStatsTimer), 1.0f);
    EXPECT_EQ(s.GetPeriod(FrameScheduler::kLoadingAnimTimer), 0.26666668f);
    // An update sets the simulation timer's period from the game speed: nothing is simulated
    // here, so the Creator's 60 ticks a second.
    Step();
    EXPECT_EQ(s.GetPeriod(FrameScheduler::kSimulationTimer), 0.016666668f);
    const struct
    {
        int speed;
        float period;
    } speeds[] = {{0, 0.06666667f},
                  {1, 0.026666667f},
                  {2, 0.016666668f},
                  {3, 0.33333334f},
                  {7, 0.026666667f}};
    for (const auto& c : speeds)
        EXPECT_EQ(World::SimulationPeriod(true, c.speed), c.period) << c.speed;
}

TEST_F(WorldTest, TheMenuMusicStartsWhenTheMainMenuIsEntered)
{
    std::vector<int> modes;
    std::vector<std::string> tracks;
    SoundInterpreterScope sound(std::make_unique<PitchRecorder>(modes, &tracks));
    world->Start();
    EXPECT_EQ(SoundInterpreter::GetInstance()->GetMusicVolume(), -300);
    EXPECT_TRUE(tracks.empty()); // not before the main menu is there
    Settle();
    ASSERT_EQ(world->GetState(), World::kMainMenu);
    EXPECT_EQ(tracks, (std::vector<std::string>{"FEMusic"}));
}
} // namespace

namespace
{
// Effect files come from the packs: leaving a state whose packs go must drop the copies kept
// of them, or the next state would spawn effects from a pack no longer loaded.
TEST_F(WorldTest, LeavingAPackForgetsTheEffectFilesReadFromIt)
{
    TestSupport::AliasTableScope aliases;
    TestSupport::RandomStateScope random;
    const std::string data = TestSupport::MakeScratchDir("world_effects");
    std::filesystem::create_directories(data + "effects");
    std::ofstream(data + "effects/puff.lua")
        << "Effect = { FXType = \"Spark\", Data = { life = 5, spawn_number = 1, Particles = { "
           "fade = \"none\", life = 1 } } }\n";
    Filepath::RegisterAlias("DATA", data);
    LuaLibManager::Create();
    InstallLuaLibObject();
    InstallLuaLibFX();
    InitFXEngine(nullptr);
    FXManager& effects = *FXManager::GetInstance();

    Reach(World::kCreator);
    const Vector2 at(10.0f, 20.0f);
    EXPECT_TRUE(effects.TrySpawnEffect("puff", nullptr, &at).IsValid());
    EXPECT_EQ(effects.GetCachedCount(), 1u);
    EXPECT_EQ(effects.GetLiveCount(), 1u);
    world->RequestMainMenu();
    Settle();
    EXPECT_EQ(effects.GetLiveCount(), 0u); // the loading screen stops every effect
    EXPECT_EQ(effects.GetCachedCount(), 0u);

    // The World's level borrows the effects: it ends before them.
    World::Destroy();
    FXManager::Destroy();
    LuaLibManager::Destroy();
}

// The World's level manager is what the screens read and what a won story level is recorded in;
// the game utilities answer from it and from the Creator's level.
TEST_F(WorldTest, TheLevelManagerServesTheScreensTheWinAndTheLevelTests)
{
    TestSupport::AliasTableScope aliases;
    const std::string data = TestSupport::MakeScratchDir("world_progress");
    std::filesystem::create_directories(data + "levels");
    std::ofstream(data + "levels/puzzlemap.lua")
        << "PuzzlePieces = { { name = \"Forest\", title = \"Forest\", puzzles = { "
           "{ name = \"level1\" }, { name = \"level2\" } } }, { name = \"LevelEditor\", "
           "puzzles = {} } }\n";
    Filepath::RegisterAlias("DATA", data);
    Make();
    LevelManager& levels = world->GetProgress().GetLevelManager();
    EXPECT_EQ(GetInstalledMenuProgress(), &levels);
    CreatorProgress& progress = world->GetProgress().GetCreatorProgress();

    struct Case
    {
        const char* hub;
        Filepath::Path level;
        int kind;
        bool listed;
        bool first;
    };
    const Case cases[] = {
        {"Forest", Filepath::Path("level1", "level1.vrk"), GameUtil::LD_Game, true, true},
        {"Forest", Filepath::Path("level2", "level2.vrk"), GameUtil::LD_Game, true, false},
        {"Forest", Filepath::Path("level3", "level3.vrk"), GameUtil::LD_Game, false, false},
        {"LevelEditor", Filepath::Path("mine", "mine.vrk"), GameUtil::LD_User, false, false},
    };
    world->Start();
    Settle();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level.GetPath());
        world->SetCurrentHub(c.hub);
        world->RequestLevel(c.level, c.kind);
        Settle();
        ASSERT_EQ(world->GetState(), World::kCreator);
        EXPECT_EQ(GameUtil::IsHubLevel(), c.listed);
        EXPECT_EQ(GameUtil::IsFirstLevel(), c.first);
        EXPECT_EQ(&world->GetCreator()->GetProgress(), &progress) << "wins go to the World's";
    }

    // A win of the first level with two of its three treats collected.
    world->SetCurrentHub("Forest");
    world->GetProgress().SetCollectiblesSource(
        []
        {
            return std::vector<CollectibleRecord>{{true, HashString("treat"), "treat"},
                                                  {false, HashString("treat"), "treat"},
                                                  {true, HashString("treat"), "treat"}};
        });
    EXPECT_EQ(progress.CompleteLevel("level1", 2, 30), 2) << "credits earned";
    EXPECT_EQ(progress.CompleteLevel("nowhere", 0, 30), 0);
    const std::vector<MenuHubLevel> shown = GetMenuProgress().GetCurrentHubMenuLevels();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].complete);
    EXPECT_TRUE(shown[1].unlocked) << "the next level opens";
    int collected = 0;
    int total = 0;
    GetMenuProgress().GetHubCollectibleCounts("Forest", &collected, &total);
    EXPECT_EQ(collected, 2);
    EXPECT_EQ(total, 6);
    EXPECT_TRUE(progress.IsNextLevelUnlocked("level1"));
    Filepath::Path next;
    std::string hub;
    ASSERT_TRUE(progress.FindNextLevel("level1", &next, &hub));
    EXPECT_EQ(next.GetPath(), "level2.vrk");
    EXPECT_EQ(hub, "Forest");

    World::Destroy();
    world = nullptr;
    EXPECT_EQ(GetInstalledMenuProgress(), nullptr) << "nothing borrowed outlives the World";
}

TEST_F(WorldTest, TheScriptHostAnswersForTheWorldWhileItLives)
{
    GameScriptHost* host = GameScript::GetInstalledHost();
    ASSERT_NE(host, nullptr);
    world->Start();
    Settle();
    EXPECT_TRUE(host->IsInMainMenu());
    EXPECT_EQ(host->GetCreatorKind(), CreatorKind::kNone);
    EXPECT_NE(host->GetLevelManager(), nullptr);
    host->SetGameSpeed(2);
    EXPECT_EQ(world->GetGameSpeed(), 2);
    host->SetGameSpeed(1);

    world->RequestLevelEditor(Filepath::Path("Mine", "mine.vrk"));
    Settle();
    EXPECT_FALSE(host->IsInMainMenu());
    EXPECT_EQ(host->GetCreatorKind(), CreatorKind::kLevelEditor);
    EXPECT_EQ(host->GetCreatorLevel().name, "Mine");
    EXPECT_EQ(host->GetCreatorLevel().filename, "mine.vrk");
    EXPECT_TRUE(host->IsCustomLevel());
    world->RequestLevel(Filepath::Path("Level 1", "level1.vrk"), GameUtil::LD_Game);
    Settle();
    EXPECT_EQ(host->GetCreatorKind(), CreatorKind::kBuilder);
    EXPECT_FALSE(host->IsCustomLevel()) << "a level of the story hubs";

    World::Destroy();
    world = nullptr;
    EXPECT_EQ(GameScript::GetInstalledHost(), nullptr) << "the host leaves with the World";
}

// Level scripts reach the real editor through the World's host: select all, copy and the
// clickables' highlights.
TEST_F(WorldTest, EditorScriptFunctionsReachTheLevelEditor)
{
    TestSupport::AliasTableScope aliases;
    TestSupport::RandomStateScope random;
    const std::string data = TestSupport::MakeScratchDir("world_editor_script");
    std::filesystem::create_directories(data + "objects");
    std::ofstream(data + "objects/crate.lua")
        << "ObjectData = { Extensions = { LevelEditorExtension = {} } }\n";
    std::ofstream(data + "objects/switch.lua")
        << "ObjectData = { Extensions = { ClickableExtension = { use_zone_one = true }, "
           "LevelEditorExtension = {} } }\n";
    Filepath::RegisterAlias("DATA", data);
    StartObjectServices();
    {
        Reach(World::kCreator, true);
        auto* editor = CreatorWith<LevelEditor>(world);
        ASSERT_NE(editor, nullptr);
        Simulator& simulator = *world->GetSimulator();
        Object* crate = ObjectManager::GetInstance()->CreateObject("crate");
        Object* clickable = ObjectManager::GetInstance()->CreateObject("switch");
        ASSERT_NE(crate, nullptr);
        ASSERT_NE(clickable, nullptr);
        crate->ForcePosition(Vector2F(Fixed(300), Fixed(300)));
        clickable->ForcePosition(Vector2F(Fixed(400), Fixed(300)));
        // Solid squares: the editor places only objects with a shape inside the play area.
        // Neither blueprint has a physics part, so their copies cannot switch collisions off.
        for (Object* object : {crate, clickable})
        {
            PixelCollision& collision = object->GetModel()->GetCollision();
            collision.SetOffset(Vector2F(Fixed(-5), Fixed(-5)));
            collision.SetSize(10, 10);
            for (int i = 0; i < 100; ++i)
                collision.GetMask()->Put(i % 10, i / 10, true);
        }
        simulator.AddObject(crate);
        simulator.AddObject(clickable);
        simulator.MergePendingObjects();
        InputEvent motion;
        motion.type = IET_Motion;
        motion.x = 500;
        motion.y = 400;
        editor->OnInputEvent(motion);
        auto* highlight = clickable->GetExtension<ClickableExtension>();
        ASSERT_NE(highlight, nullptr);

        LuaTable script;
        script.CreateState({LuaLibManager::kObject, LuaLibManager::kGame});
        ASSERT_TRUE(script.RunString("World_ShowClickables(false)"));
        EXPECT_FALSE(highlight->IsShowingHighlightEffect());
        ASSERT_TRUE(script.RunString("World_ShowClickables(true)"));
        EXPECT_TRUE(highlight->IsShowingHighlightEffect());

        ASSERT_TRUE(script.RunString("World_SelectAll()"));
        EXPECT_EQ(editor->Edits().GetSelection().size(), 2u);
        ASSERT_TRUE(script.RunString("World_CopyItem()"));
        ASSERT_NE(editor->Edits().GetCurrentAction(), nullptr) << "the copies follow the cursor";
        simulator.MergePendingObjects();
        EXPECT_EQ(simulator.GetCurrentObjects().size(), 4u);
        ASSERT_TRUE(script.RunString("World_PasteItem()"));
        EXPECT_NE(editor->Edits().GetCurrentAction(), nullptr)
            << "a paste keeps the copies in hand";
        ASSERT_EQ(editor->GetHistory().Size(), 1u) << "the copies do not block their own paste";
        EXPECT_STREQ(editor->GetHistory().Entry(0)->GetName(), "Paste");
        EXPECT_EQ(simulator.GetCurrentObjects().size(), 6u);
        // A new-item dialog is the campaign Builder's alone.
        ASSERT_TRUE(script.RunString("World_ShowNewItem('switch', 'a', 'b')"));
        EXPECT_FALSE(editor->GetScreen().HasOpenModal());
    }
    World::Destroy();
    world = nullptr;
    m_objectServices.reset();
}
TEST_F(WorldTest, TheLoopRestsUntilTheWorldHasWorkDue)
{
    constexpr double kFramePeriod = 1.0f / 62.0f;
    Reach(World::kMainMenu);
    // An idle screen: at most until the next frame.
    const double idle = world->GetRestSeconds();
    EXPECT_GT(idle, 0.0);
    EXPECT_LE(idle, kFramePeriod + 1e-9);
    // Nothing simulates here: the simulation timer's 60 Hz grid wakes nothing between frames.
    // Right after the first frame (1/62 s, 16,129,031 ns) its step (1/60 s, 16,666,667 ns) is
    // due first; the rest lasts to the next frame all the same.
    Step(16129031);
    EXPECT_NEAR(world->GetRestSeconds(), 16129031e-9, 1e-12);
    // A request is worked on at once.
    world->RequestLevel(Filepath::Path("Level 1", "level1.vrk"), GameUtil::LD_Game);
    EXPECT_DOUBLE_EQ(world->GetRestSeconds(), 0.0);
    Step();
    // The work is done and the loading screen waits for its dance's loop: until the loading
    // animation's tick, a whole 4/15 s after the loading screen began.
    ASSERT_EQ(world->GetDanceLoopCount(), -2);
    const double wait = world->GetRestSeconds();
    EXPECT_NEAR(wait, 4.0f / 15.0f, 1e-6);
    const int64_t ticks = static_cast<int64_t>(std::ceil(wait * kClockTicksPerSecond));
    Step(ticks);
    // The loop has ended: the transition completes on the very next update, without a rest.
    ASSERT_EQ(world->GetDanceLoopCount(), -1);
    EXPECT_DOUBLE_EQ(world->GetRestSeconds(), 0.0);
    Step(0);
    EXPECT_EQ(world->GetState(), World::kCreator);
    EXPECT_GT(world->GetRestSeconds(), 0.0);

    // A pack that fails is tried again a frame later, not on every pass.
    int failuresLeft = 2;
    record.fails = [&](const std::string& path) { return path == kTitle && failuresLeft-- > 0; };
    world->RequestMainMenu();
    EXPECT_DOUBLE_EQ(world->GetRestSeconds(), 0.0);
    Step();
    ASSERT_EQ(record.Count("fail ROOT:data_title.zelp"), 1);
    const double retry = world->GetRestSeconds();
    EXPECT_GT(retry, 0.0);
    EXPECT_LE(retry, kFramePeriod + 1e-9);
    Settle();
    EXPECT_EQ(world->GetState(), World::kMainMenu);
}

// Each interface tick makes the frame marker of a diagnostic tool with the running count of
// ticks; a tool attached to the records sees one per presented frame, none while a transition
// loads.
std::vector<std::vector<char>> g_records;
void KeepRecord(const INetworkMessage& message)
{
    std::vector<char> bytes;
    MessageWriter writer(bytes);
    message.WriteTo(writer);
    g_records.push_back(std::move(bytes));
}

TEST_F(WorldTest, EveryInterfaceTickMakesAFrameMarkerOfTheRunningCount)
{
    Reach(World::kMainMenu);
    g_records.clear();
    SetDiagnosticHook(&KeepRecord);
    struct Detach
    {
        ~Detach() { SetDiagnosticHook(nullptr); }
    } detach;
    const auto frameOf = [](const std::vector<char>& bytes)
    {
        MessageReader reader(bytes.data(), bytes.size());
        const std::unique_ptr<INetworkMessage> read = ReadNetworkMessage(reader);
        const auto* marker = dynamic_cast<const FrameMarkerMessage*>(read.get());
        return marker ? int64_t(marker->frame) : -1;
    };
    for (int i = 0; i < 3; ++i)
        Step();
    ASSERT_EQ(g_records.size(), 3u);
    const int64_t first = frameOf(g_records[0]);
    EXPECT_GT(first, 0);
    EXPECT_EQ(frameOf(g_records[1]), first + 1);
    EXPECT_EQ(frameOf(g_records[2]), first + 2);
    // A transition that waits for its loading screen presents no frame of the World's own.
    world->RequestLevel(Filepath::Path("Level 1", "level1.vrk"), GameUtil::LD_Game);
    Step();
    EXPECT_EQ(g_records.size(), 3u);
    Settle();
    Step();
    ASSERT_EQ(g_records.size(), 4u);
    EXPECT_EQ(frameOf(g_records[3]), first + 3);
    SetDiagnosticHook(nullptr);
    Step();
    EXPECT_EQ(g_records.size(), 4u);
}
} // namespace
