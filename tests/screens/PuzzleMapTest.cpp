// The puzzle map on its real screen file: the hub list with counts, routing by result and hub
// type, levels opened by clicks, and the level map's layout and its player's level files.
#include "screens/PuzzleMap.h"

#include "LocalHttpServer.h"
#include "animation/Animation.h"
#include "gui/AnimExt.h"
#include "gui/ButtonExt.h"
#include "gui/ListBoxExt.h"
#include "gui/MessageBoxDialog.h"
#include "gui/ParentExt.h"
#include "gui/SpriteExt.h"
#include "gui/TextExt.h"
#include "support/ScreenTestSupport.h"
#include "util/FileIO.h"
#include "util/StringPool.h"
#include "web/HttpClient.h"
#include "web/Metrics.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace
{
using ScreenTest::ScreenFixture;

// Holds one PuzzleMap built over the fixture's fake progress, flow and sound. A test opens a hub
// by a click or by OpenHub, lets Settle run the dialogs' animations, then reads the widgets or
// flow.requests, where a change of screen is recorded instead of carried out.
class PuzzleMapTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // Six hubs are known, but the hub list shows only the first four: LevelEditor and Workshop
        // are not story hubs and are opened through OpenHub.
        progress.order = {"Forest", "Desert", "Cave", "Bonus", "LevelEditor", "Workshop"};
        // Treats won, then treats in all: this pair is shown as "4/9" on the hub list.
        progress.counts["Forest"] = {4, 9};
        // Five levels, one more than a row of tiles holds, so the level map needs a second row.
        // The first flag is what unlocks a tile: second has it and wears no lock, third lacks it
        // and does.
        progress.levels = {
            {"first", "first.vrk", true, true, {{true, "cherry"}}, ""},
            {"second", "second.vrk", true, false, {}, ""},
            {"third", "third.vrk", false, false, {}, ""},
            {"fourth", "fourth.vrk", false, false, {}, ""},
            {"fifth", "fifth.vrk", false, false, {}, ""},
        };
        Make();
    }
    void Make()
    {
        // The old map is destroyed before the new one is built. Assigning straight from
        // make_unique would have both alive for a moment, and the scroll test needs the first one
        // gone before the second starts.
        map.reset();
        map = std::make_unique<PuzzleMap>();
        // Both callbacks capture the fixture and look map up when called, so clicks and ticks
        // reach whichever map is current. They must not run after map.reset() until Make has built
        // another.
        target = [this](const InputEvent& e) { return map->HandleInput(e); };
        tick = [this](float dt) { map->Update(dt); };
    }
    void TearDown() override
    {
        // The map goes first, while everything ScreenFixture set up for it still stands.
        map.reset();
        ScreenFixture::TearDown();
    }
    Widget* Find(const std::string& name) { return map->GetScreen().FindWidget(name); }
    // Thirty ticks of 1/62 s are about 0.48 s, long enough here for a dialog to open or close and
    // for the request that follows a fade to arrive.
    void Settle() { Tick(1.0f / 62.0f, 30); }
    // Ends in a slash, so a file name can be appended as it is.
    std::string UserFolder() const { return scratch + "/cloud/custom levels/"; }
    void WriteLevel(const std::string& file, const std::string& text)
    {
        // An output stream does not create missing folders: without this the write would fail
        // silently. The stream on the next line is a temporary, so the file is flushed and closed
        // before the function returns, and binary mode keeps odd bytes unchanged.
        std::filesystem::create_directories(UserFolder());
        std::ofstream(UserFolder() + file, std::ios::binary) << text;
    }

    std::unique_ptr<PuzzleMap> map;
};

// Each story hub's entry: its title on its button, and its treats won out of its treats beside
// a treat's picture (the one a won level's dialog shows for a treat eaten), the same picture
// whatever the count: it shows what is counted, it is no light that comes on.
TEST_F(PuzzleMapTest, HubListShowsStoryHubsWithTheirCounts)
{
    // With Desert complete, the picture check below covers a hub partly won (4 of 9), one fully
    // won (9 of 9) and two with no count set here.
    progress.counts["Desert"] = {9, 9};
    map->ShowPuzzleMapDialog();
    Settle();
    ASSERT_TRUE(map->GetHubList().IsOpen());
    ASSERT_EQ(map->GetHubList().GetHubs().size(), 4u) << "only story hubs";
    TextExt* count = Find("ForestCollectibleText")->GetExt<TextExt>();
    EXPECT_EQ(ScreenTest::Utf8(count->GetText()), "4/9");
    const Anim::Animation treat("DATA:animations/treat/treat_win_filled.anim");
    ASSERT_NE(treat.GetCurrentSprite(), nullptr);
    for (const char* hub : {"Forest", "Desert", "Cave", "Bonus"})
    {
        const AnimExt* image = Find(std::string(hub) + "CollectibleImage")->GetExt<AnimExt>();
        ASSERT_TRUE(image && image->GetAnimation() && image->GetAnimation()->GetCurrentSprite())
            << hub;
        EXPECT_EQ(image->GetAnimation()->GetCurrentSprite()->GetTexture(),
                  treat.GetCurrentSprite()->GetTexture())
            << hub;
    }
    EXPECT_EQ(ScreenTest::Utf8(Find("DesertButton")->GetExt<TextExt>()->GetText()), "Title Desert");
    ASSERT_FALSE(sound->music.empty());
    EXPECT_EQ(sound->music.back(), "FEMusic");
}

TEST_F(PuzzleMapTest, ChoosingAHubOpensItsLevelsAndBackReturnsToTheList)
{
    map->ShowPuzzleMapDialog();
    Settle();
    ClickWidget(Find("ForestButton"));
    Settle();
    EXPECT_EQ(flow.hub, "Forest");
    ASSERT_TRUE(map->GetLevelMap().IsOpen());
    EXPECT_FALSE(map->GetHubList().IsOpen());

    ClickWidget(Find("LevelMapBackButton"));
    Settle();
    EXPECT_FALSE(map->GetLevelMap().IsOpen());
    EXPECT_TRUE(map->GetHubList().IsOpen());
    // Going back from a story hub's levels stays inside the puzzle map, so the flow has heard
    // nothing yet. Only Back on the hub list itself asks for another screen.
    EXPECT_TRUE(flow.requests.empty());

    ClickWidget(Find("BackButton"));
    Settle();
    ASSERT_EQ(flow.requests.size(), 1u);
    EXPECT_EQ(flow.requests[0], "main menu");
}

TEST_F(PuzzleMapTest, EachHubsLevelMapHasItsOwnPicture)
{
    map->ShowPuzzleMapDialog();
    Settle();
    // A set drops repeated paths, so three entries at the end mean three different pictures.
    std::set<std::string> seen;
    for (const char* hub : {"Forest", "Desert", "Cave"})
    {
        ClickWidget(Find(std::string(hub) + "Button"));
        Settle();
        ASSERT_TRUE(map->GetLevelMap().IsOpen()) << hub;
        SpriteExt* back = Find("LevelMapDialogBack")->GetExt<SpriteExt>();
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->GetSprite(), nullptr) << hub << ": the picture loads";
        EXPECT_NE(back->GetSpritePath().find("map_"), std::string::npos) << hub;
        seen.insert(back->GetSpritePath());
        // Back to the list before the next pass, since the next hub's button is there.
        ClickWidget(Find("LevelMapBackButton"));
        Settle();
    }
    EXPECT_EQ(seen.size(), 3u) << "no two hubs share a picture";
}

TEST_F(PuzzleMapTest, LevelMapLaysOutRowsOfItemsCentred)
{
    // OpenHub is called directly here, without the click on the list that would set the flow's
    // hub, so the test sets it itself.
    flow.hub = "Forest";
    map->OpenHub("Forest");
    Settle();
    LevelMapDialog& levels = map->GetLevelMap();
    ASSERT_EQ(levels.GetItemsPerRow(), 4);
    // The title row, then rows of four: 5 levels make two rows.
    ASSERT_EQ(levels.GetRowCount(), 3u);
    const float w = levels.GetItemWidth();
    struct Case
    {
        const char* level;
        size_t row;
        float x;
    };
    // With four slots of width w centred on zero, column c stands at (c - 1.5) * w: first at
    // -1.5w, second at -0.5w, fourth at 1.5w. The fifth level starts the second row in the same
    // leftmost slot; a short row is not centred by itself.
    const Case cases[] = {
        {"first", 1, -1.5f * w},
        {"second", 1, -0.5f * w},
        {"fourth", 1, 1.5f * w},
        {"fifth", 2, -1.5f * w},
    };
    for (const Case& c : cases)
    {
        Widget* item = levels.FindLevelItem(c.level);
        ASSERT_NE(item, nullptr) << c.level;
        EXPECT_EQ(item->GetParent(), levels.GetRow(c.row)) << c.level;
        EXPECT_FLOAT_EQ(item->GetPosition().x, c.x) << c.level;
    }
    // A tile counts as locked when one of its direct parts is named "Lock".
    const auto locked = [&levels](const char* name)
    {
        const ParentExt* parts = levels.FindLevelItem(name)->GetExt<ParentExt>();
        return parts && FindWidgetInList(parts->GetChildren(), "Lock") != nullptr;
    };
    EXPECT_TRUE(locked("third")) << "a locked tile wears a lock";
    EXPECT_FALSE(locked("second"));
}

// A story tile shows the level's title from the strings file, or plain title text as it is;
// a level without a title shows its file name.
TEST_F(PuzzleMapTest, StoryTilesShowTheLevelTitleOrTheFileName)
{
    // The strings of a running game, made here (and removed at the end) when none is in place.
    struct PoolScope
    {
        // Member initialisers run before the constructor's body, so this records whether a pool
        // existed before Create is called. The destructor then removes only a pool made here and
        // leaves one that was already in place.
        bool own = StringPool::GetInstance() == nullptr;
        PoolScope()
        {
            if (own)
                StringPool::Create();
        }
        ~PoolScope()
        {
            if (own)
                StringPool::Destroy();
        }
    } scope;
    StringPool* pool = StringPool::GetInstance();
    ASSERT_NE(pool, nullptr);
    // The title "$2899" is looked up under this number, while "Plain Words" has no such mark and
    // is shown unchanged. The fourth level keeps its empty title and falls back to its file name.
    pool->Set(2899, "Titled Level");
    progress.levels[0].title = "$2899";
    progress.levels[1].title = "Plain Words";
    flow.hub = "Forest";
    map->OpenHub("Forest");
    Settle();
    struct Case
    {
        const char* level;
        const char* shown;
    };
    const Case cases[] = {
        {"first", "Titled Level"}, {"second", "Plain Words"}, {"fourth", "fourth"}};
    for (const Case& c : cases)
    {
        Widget* item = map->GetLevelMap().FindLevelItem(c.level);
        ASSERT_NE(item, nullptr) << c.level;
        const ParentExt* parent = item->GetExt<ParentExt>();
        Widget* name = parent ? FindWidgetInList(parent->GetChildren(), "Name") : nullptr;
        ASSERT_NE(name, nullptr) << c.level;
        EXPECT_EQ(ScreenTest::Utf8(name->GetExt<TextExt>()->GetText()), c.shown) << c.level;
    }
    // The scope object is destroyed when the test body ends, before TearDown runs. Dropping the
    // map here makes sure its widgets are gone before the string pool may be.
    map.reset();
}

TEST_F(PuzzleMapTest, LevelNumbersShowWholePastTwoDigits)
{
    // A hub of 1,000 levels: each tile's number is shown with all of its digits.
    progress.levels.clear();
    for (int i = 1; i <= 1000; ++i)
        progress.levels.push_back({"level" + std::to_string(i),
                                   "level" + std::to_string(i) + ".vrk",
                                   true,
                                   false,
                                   {},
                                   ""});
    flow.hub = "Forest";
    map->OpenHub("Forest");
    Settle();
    // The samples stand on both sides of each step in length: 9 and 10, 99 and 100, 999 and 1000.
    for (const char* number : {"1", "9", "10", "99", "100", "101", "999", "1000"})
    {
        Widget* item = map->GetLevelMap().FindLevelItem(std::string("level") + number);
        ASSERT_NE(item, nullptr) << number;
        const ParentExt* parent = item->GetExt<ParentExt>();
        Widget* shown = parent ? FindWidgetInList(parent->GetChildren(), "Number") : nullptr;
        ASSERT_NE(shown, nullptr) << number;
        ASSERT_NE(shown->GetExt<TextExt>(), nullptr) << number;
        EXPECT_EQ(ScreenTest::Utf8(shown->GetExt<TextExt>()->GetText()), number);
    }
    map.reset();
}

// The tile that makes a level carries no number: the player's own levels are numbered from 1, in
// the order their tiles stand.
TEST_F(PuzzleMapTest, PlayerLevelsAreNumberedFromOneAfterTheUnnumberedLeadTile)
{
    std::filesystem::create_directories(UserFolder());
    for (const char* name : {"alpha", "beta"})
        std::ofstream(UserFolder() + name + ".vrk", std::ios::binary)
            << "Level = { Name = \"" << name << "\" }";
    flow.hub = "LevelEditor";
    map->OpenHub("LevelEditor");
    Settle();
    // A missing tile or number widget gives "(no tile)" instead of an empty string. The empty
    // result expected of the lead tile therefore proves that its number widget is there and blank.
    const auto number = [this](const std::string& tile)
    {
        Widget* item = map->GetLevelMap().FindLevelItem(tile);
        const ParentExt* parent = item ? item->GetExt<ParentExt>() : nullptr;
        Widget* shown = parent ? FindWidgetInList(parent->GetChildren(), "Number") : nullptr;
        return shown && shown->GetExt<TextExt>()
                   ? ScreenTest::Utf8(shown->GetExt<TextExt>()->GetText())
                   : std::string("(no tile)");
    };
    EXPECT_EQ(number("LevelMapNewItem"), "");
    EXPECT_EQ(number("alpha"), "1");
    EXPECT_EQ(number("beta"), "2");
}

TEST_F(PuzzleMapTest, ChoosingAStoryLevelRequestsIt)
{
    flow.hub = "Forest";
    map->OpenHub("Forest");
    Settle();
    ClickWidget(map->GetLevelMap().FindLevelItem("second"));
    Settle();
    ASSERT_EQ(flow.requests.size(), 1u);
    // The request holds the level's name, its file and a closing 1; a level of the player's own,
    // chosen in the same way, closes with 0.
    EXPECT_EQ(flow.requests[0], "level second|second.vrk 1");
}

TEST_F(PuzzleMapTest, BackFromACustomHubGoesToTheMainMenu)
{
    for (const char* hub : {"LevelEditor", "Workshop"})
    {
        SCOPED_TRACE(hub);
        // Cleared on each pass, so the Workshop check cannot be met by the request left from
        // LevelEditor.
        flow.requests.clear();
        flow.hub = hub;
        map->OpenHub(hub);
        Settle();
        ASSERT_TRUE(map->GetLevelMap().IsOpen());
        // A story hub's Back would return to the hub list; for these two hubs it leaves the puzzle
        // map altogether.
        map->GetLevelMap().OnBack();
        Settle();
        ASSERT_FALSE(flow.requests.empty());
        EXPECT_EQ(flow.requests.back(), "main menu");
    }
}

TEST_F(PuzzleMapTest, AnUnsupportedHubTypeTellsThePlayer)
{
    class OddProgress : public ScreenTest::FakeProgress
    {
    public:
        // Every hub gets a type the map has no route for, so OpenHub must answer with a message
        // box and leave the level map closed.
        int GetHubType(const std::string&) const override { return 9; }
    } odd;
    SetMenuProgress(&odd);
    map->OpenHub("Strange");
    Settle();
    EXPECT_FALSE(map->GetLevelMap().IsOpen());
    ASSERT_NE(map->GetScreen().GetMessageBox(), nullptr);
    EXPECT_TRUE(map->GetScreen().GetMessageBox()->IsOpen());
    // odd is a local object, so the fixture's own progress is put back before odd goes out of
    // scope.
    SetMenuProgress(&progress);
}

TEST_F(PuzzleMapTest, NewUserLevelOpensTheEditorAndAFilledOnePlays)
{
    flow.hub = "LevelEditor";
    map->OpenHub("LevelEditor");
    Settle();
    LevelMapDialog& levels = map->GetLevelMap();
    Widget* newItem = levels.FindLevelItem("LevelMapNewItem");
    ASSERT_NE(newItem, nullptr);
    ClickWidget(Find("NewButton"));
    Settle();
    ASSERT_TRUE(levels.GetSaveAs().IsOpen());
    Type("My Level");
    ClickWidget(Find("SaveAsAcceptButton"));
    Settle();
    // The typed name becomes a file name in lower case with an underscore for the blank: "My
    // Level" gives my_level.vrk.
    EXPECT_TRUE(std::filesystem::exists(UserFolder() + "my_level.vrk"));
    Widget* created = levels.FindLevelItem("my_level");
    ASSERT_NE(created, nullptr);
    ClickWidget(created);
    Settle();
    // Making the level sends no request of its own; the single one comes from clicking its new
    // tile. A level just made has no content yet, so it opens in the editor.
    ASSERT_EQ(flow.requests.size(), 1u);
    EXPECT_EQ(flow.requests[0], "editor my_level|my_level.vrk");

    // With content the same choice plays the level.
    WriteLevel("my_level.vrk", "Level = { Name = \"x\" }");
    // The file was changed behind the map's back, so the hub is opened again before the tile is
    // chosen. Clearing the requests lets the size check count this choice alone.
    flow.requests.clear();
    map->OpenHub("LevelEditor");
    Settle();
    ClickWidget(map->GetLevelMap().FindLevelItem("my_level"));
    Settle();
    ASSERT_EQ(flow.requests.size(), 1u);
    EXPECT_EQ(flow.requests[0], "level my_level|my_level.vrk 0");
}

// Making a level on the map sends the "create" record, and the new-level tile's button springs
// back from the click that made it.
TEST_F(PuzzleMapTest, MakingALevelSendsItsRecordAndTheNewButtonSpringsBack)
{
    // Usage data goes to https endpoints only.
    TestWeb::HttpsEndpoint endpoint(TestSupport::MakeScratchDir("puzzle-map-metrics"));
    ASSERT_TRUE(endpoint.made);
    const TestWeb::LocalHttpServer& server = endpoint.server;
    ASSERT_TRUE(CreateMetricsInstance());
    Metrics::GetInstance()->Configure(endpoint.Url(), "");
    // Reading the address back shows that Configure accepted it; otherwise the record would never
    // reach the local server and the test would fail much later.
    ASSERT_EQ(Metrics::GetInstance()->GetUrl(), endpoint.Url());
    // A player who turned usage data on.
    Metrics::GetInstance()->SetInstallId(Metrics::MakeInstallId());
    Metrics::GetInstance()->SetEnabled(true);
    flow.hub = "LevelEditor";
    map->OpenHub("LevelEditor");
    Settle();
    LevelMapDialog& levels = map->GetLevelMap();
    ClickWidget(Find("NewButton"));
    Settle();
    ASSERT_TRUE(levels.GetSaveAs().IsOpen());
    Type("Made Here");
    ClickWidget(Find("SaveAsAcceptButton"));
    // Ticks one at a time, for at most 200, and stops as soon as the file exists. A full Settle
    // could outlast the button's release animation, which is checked just below.
    for (int i = 0; i < 200 && !std::filesystem::exists(UserFolder() + "made_here.vrk"); ++i)
        Tick(1.0f / 62.0f);
    ASSERT_TRUE(std::filesystem::exists(UserFolder() + "made_here.vrk"));
    Tick(1.0f / 62.0f);
    Widget* tile = levels.FindLevelItem("LevelMapNewItem");
    ASSERT_NE(tile, nullptr);
    Widget* button = nullptr;
    if (ParentExt* parent = tile->GetExt<ParentExt>())
        for (const auto& child : parent->GetChildren())
            if (child->GetName() == "NewButton")
                button = child.get();
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetExt<ButtonExt>(), nullptr);
    EXPECT_TRUE(button->GetExt<ButtonExt>()->IsClickAnimating()) << "its release look plays";
    // Pumps the web client until no request is running, for at most 400 rounds of 5 ms, about two
    // seconds, so a stuck request cannot hang the test.
    for (int i = 0; i < 400 && GetWebClient()->GetRunningCount() > 0; ++i)
    {
        UpdateWebClient();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    bool created = false;
    // One body must hold both fields, but other records may arrive as well: the results are or-ed
    // together, so they neither count nor spoil a match.
    for (const TestWeb::ReceivedRequest& request : server.GetRequests())
        created |= request.body.find("\"action\":\"create\"") != std::string::npos &&
                   request.body.find("\"environment\":\"steam\"") != std::string::npos;
    EXPECT_TRUE(created);
    DestroyMetricsInstance();
    DestroyWebClient();
}

TEST_F(PuzzleMapTest, DeletingAUserLevelRemovesItsFileAndTile)
{
    WriteLevel("gone.vrk", "Level = { Name = \"gone\" }");
    flow.hub = "LevelEditor";
    map->OpenHub("LevelEditor");
    Settle();
    Widget* item = map->GetLevelMap().FindLevelItem("gone");
    ASSERT_NE(item, nullptr);
    // This only asks the question; the file is deleted once the message box is confirmed with OK.
    map->GetLevelMap().OnDeleteClicked(FileListEntry{"gone", "gone.vrk"});
    Settle();
    ClickWidget(Find("MessageBoxOk"));
    Settle();
    EXPECT_FALSE(std::filesystem::exists(UserFolder() + "gone.vrk"));
    EXPECT_EQ(map->GetLevelMap().FindLevelItem("gone"), nullptr);
    EXPECT_NE(map->GetLevelMap().FindLevelItem("LevelMapNewItem"), nullptr);
}

TEST_F(PuzzleMapTest, AHostileUserFolderListsWithoutRunningAnything)
{
    const std::string marker = scratch + "/marker";
    // If listing the folder ran this text, the command would create the marker file, whose absence
    // is checked below.
    WriteLevel("calls_out.vrk", "os.execute('touch " + marker + "') Level = {}");
    // The length of 8 is given because the bytes contain a zero: built from the bare literal, the
    // string would end after five characters.
    WriteLevel("bytecode.vrk", std::string("\x1bLua\x51\x00\x01\x04", 8) + "junk");
    // Starts with the letters VRIK, then has bytes 8 to 15 all 0xff and zeros elsewhere, so a
    // number read from that range has every bit set. The file short.vrk is the opposite case: it
    // ends before even those four letters are complete.
    std::string huge(24, '\0');
    huge.replace(0, 4, "VRIK");
    for (int i = 8; i < 16; ++i)
        huge[size_t(i)] = '\xff';
    WriteLevel("huge.vrk", huge + "Level = {}");
    WriteLevel("short.vrk", "VRI");
    flow.hub = "LevelEditor";
    map->OpenHub("LevelEditor");
    Settle();
    EXPECT_FALSE(std::filesystem::exists(marker));
    // Whatever is listed shows no picture.
    for (const char* name : {"calls_out", "bytecode", "huge", "short"})
        if (Widget* item = map->GetLevelMap().FindLevelItem(name))
        {
            Widget* thumbnail = nullptr;
            for (const auto& child : item->GetExt<ParentExt>()->GetChildren())
                if (child->GetName() == "Thumbnail")
                    thumbnail = child.get();
            ASSERT_NE(thumbnail, nullptr);
            EXPECT_TRUE(thumbnail->IsHidden()) << name;
        }
}

TEST_F(PuzzleMapTest, TheHubListKeepsItsScrollBetweenVisits)
{
    map->ShowPuzzleMapDialogAt("Cave", true);
    Settle();
    ListBoxExt* list = map->GetHubList().GetWorldList().FindBoundExt<ListBoxExt>();
    ASSERT_NE(list, nullptr);
    int first = 0, last = 0;
    float offset = 0.0f;
    list->GetScrollState(&first, &last, &offset);
    // Cave is the third hub, index 2, so the visible range must reach at least that far after
    // opening at it.
    EXPECT_GE(last, 2);
    // Builds a new map without opening its list, so the range read next can only come from state
    // that outlived the first map.
    Make();
    // Starting from -1 shows that GetScrollState really filled them in. The offset is read again
    // too, but only the range is compared.
    int first2 = -1, last2 = -1;
    map->GetHubList().GetWorldList().FindBoundExt<ListBoxExt>()->GetScrollState(&first2, &last2,
                                                                                &offset);
    EXPECT_EQ(first2, first);
    EXPECT_EQ(last2, last);
}
TEST_F(PuzzleMapTest, SaveAsTrimsTrailingBlanksOnly)
{
    SaveLevelDialog& saveAs = map->GetLevelMap().GetSaveAs();
    struct Case
    {
        std::u16string text;
        bool closes;
        std::u16string kept;
    };
    const Case cases[] = {
        {u"Name   ", true, u"Name"},
        {u"  Lead", true, u"  Lead"},
        {u"   ", false, u""},
        {u"", false, u""},
    };
    for (const Case& c : cases)
    {
        // Stays -1 until the dialog closes; then 0 means accepted and 1 means cancelled.
        int result = -1;
        map->GetLevelMap().GetSaveAs();
        saveAs.AddCloseHandler([&](int r) { result = r; }, 0, true);
        saveAs.SetText(c.text);
        saveAs.Show();
        // Half a second of updates, so the dialog has finished opening before Accept is called.
        for (int i = 0; i < 30; ++i)
            map->Update(1.0f / 60.0f);
        saveAs.Accept();
        for (int i = 0; i < 30; ++i)
            map->Update(1.0f / 60.0f);
        EXPECT_EQ(saveAs.GetText(), c.kept);
        // For a blank name Accept leaves the dialog open, so result is still -1 and both sides are
        // false.
        EXPECT_EQ(result == 0, c.closes);
        if (!c.closes)
        {
            // A refused name leaves the dialog open. It is closed here so the next case starts
            // from a closed one, and so the close handler, which writes to this pass's result,
            // runs while that variable still exists.
            Key(SDL_SCANCODE_ESCAPE);
            for (int i = 0; i < 30; ++i)
                map->Update(1.0f / 60.0f);
            EXPECT_EQ(result, 1) << "Escape cancels";
        }
    }
}

} // namespace
