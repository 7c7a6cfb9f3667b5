// The workshop's part of the screen tour, over a local store whose shared workshop folder lies in
// the test's scratch folder: the Workshop hub's level map while it syncs, empty and with a
// downloaded level; browsing with nothing published and with a level to subscribe to; the
// publish steps of a level of the player's own (the search, the question, the upload, the
// answer) the first time and as an update; the delete question. Every view fails on the
// missing-picture stand-in drawn, a text wider than its box and a widget off the screen; the
// log must hold no warning; a picture of each view is saved under <build>/screens/. Apart from
// the views: the level's publish button springs back at each publish step.
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/TextEncoding.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/MessageBoxDialog.h"
#include "gui/ParentExt.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "level/LevelDescription.h"
#include "object/ObjectManager.h"
#include "platform/PersistentStorage.h"
#include "platform/StoreClient.h"
#include "platform/WorkshopStorage.h"
#include "progress/CustomLevelLibrary.h"
#include "progress/GameUtil.h"
#include "progress/LevelManager.h"
#include "screens/LevelMapDialog.h"
#include "screens/PuzzleMap.h"
#include "screens/ScreenHelpers.h"
#include "support/GameTestPlayer.h"
#include "support/ScreenTour.h"
#include "util/BoundedRead.h"
#include "util/CloudStorage.h"
#include "util/FileIO.h"
#include "util/Filepath.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace
{
using namespace ScreenTour;
using TestSupport::LogCapture;
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

// A store folder whose user has the given name.
void WriteStoreUser(const std::string& folder, const std::string& name, const char* id)
{
    fs::create_directories(folder);
    std::ofstream(folder + "/user.lua")
        << "User = { id = \"" << id << "\", name = \"" << name << "\" }\n";
}

class WorkshopTourTest : public TourFixture
{
protected:
    using TourFixture::Use;
    // Input and interface ticks go to the puzzle map; the store's answers are pumped once a
    // frame, as the game does.
    void Use(PuzzleMap& map)
    {
        target = [&map](const InputEvent& e) { return map.HandleInput(e); };
        tick = [&map](float dt)
        {
            GetStoreClient()->RunCallbacks();
            map.Update(dt);
        };
    }
    void SetUp() override
    {
        TourFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // This player ("Ada") and another ("Bea") share one workshop folder.
        shared = scratch + "/shared workshop";
        WriteStoreUser(scratch + "/store", "Ada", "76561197960265729");
        WriteStoreUser(scratch + "/other", "Bea", "76561197960265731");
        std::unique_ptr<IStoreClient> store = CreateLocalStore(scratch + "/store", shared);
        m_store = store.get();
        SetStoreClient(std::move(store));
        m_storeInstalled = true;
        m_storage = std::make_unique<PersistentStorage>(scratch + "/cloud/", m_store);
        Util::SetCloudStorage(m_storage.get());
        // The level previews are cloud files: they are read from the store, as the game's
        // resource repository reads them.
        gfx::FileSource source;
        source.getFile = [](const std::string& path, std::vector<uint8_t>& out)
        {
            const size_t colon = path.find(':');
            const Filepath::Path file =
                colon == std::string::npos
                    ? Filepath::Path(std::string(), path)
                    : Filepath::Path(path.substr(0, colon), path.substr(colon + 1));
            if (!file.IsCloud())
                return Util::ReadWholeFile(Filepath::ResolveSystemPath(path), out);
            const Util::CloudStorage* storage = Util::GetCloudStorage();
            return storage && storage->CloudRead(file.GetPath(), out);
        };
        gfx::SetFileSource(source);
    }
    void TearDown() override
    {
        if (m_storeInstalled)
        {
            gfx::ResetFileSource();
            Util::SetCloudStorage(nullptr);
            m_storage.reset();
            SetStoreClient(nullptr);
        }
        TourFixture::TearDown();
    }

    // The other player publishes a level of theirs; its id.
    PublishedFileId PublishAsAnother(const std::wstring& title)
    {
        std::unique_ptr<IStoreClient> other = CreateLocalStore(scratch + "/other", shared);
        const std::vector<uint8_t> bytes = GameTest::MakeLevelFile(title, {"treat"}, true);
        EXPECT_TRUE(other->FileWrite("custom levels/theirs.vrk", bytes.data(), bytes.size()));
        PublishRequest request{"custom levels/theirs.vrk", "", "Their level", "", 0, {}, 0, 0};
        PublishedFileId id = 0;
        other->GetWorkshop()->PublishWorkshopFile(request, [&](const PublishFileResult* r, bool)
                                                  { id = r ? r->publishedFileId : 0; });
        for (int i = 0; i < 10 && id == 0; ++i)
            other->RunCallbacks();
        EXPECT_NE(id, 0u);
        return id;
    }

    // The other player updates their level with new bytes; false when the store refused.
    bool UpdateAsAnother(PublishedFileId id, const std::vector<uint8_t>& bytes)
    {
        std::unique_ptr<IStoreClient> other = CreateLocalStore(scratch + "/other", shared);
        if (!other->FileWrite("custom levels/theirs.vrk", bytes.data(), bytes.size()))
            return false;
        IWorkshopStorage* workshop = other->GetWorkshop();
        const uint64_t update = workshop->CreatePublishedFileUpdateRequest(id);
        if (!workshop->UpdatePublishedFileFile(update, "custom levels/theirs.vrk"))
            return false;
        int32_t result = 0;
        workshop->CommitPublishedFileUpdate(update, [&](const UpdatePublishedFileResult* r, bool)
                                            { result = r ? r->result : kStoreFail; });
        for (int i = 0; i < 10 && result == 0; ++i)
            other->RunCallbacks();
        return result == kStoreOK;
    }
    // Whether a tile wears the "New" tag.
    bool IsNew(Widget* tile)
    {
        Widget* mark = Child(tile, "NewMark");
        return mark && !mark->IsHidden();
    }
    // The mean colour (r, g, b) of the middle of a tile's picture as last presented.
    std::array<int, 3> PictureColour(Widget* tile)
    {
        std::array<int, 3> mean{};
        const std::optional<Rect> picture = PictureRect(Child(tile, "Thumbnail"));
        if (!picture)
            return mean;
        const std::vector<uint8_t> frame = IGraphicsEngine::GetInstance()->ReadWindowPixels();
        const int cx = int((picture->left + picture->right) / 2);
        const int cy = int((picture->top + picture->bottom) / 2);
        int count = 0;
        for (int y = cy - 10; y <= cy + 10; ++y)
            for (int x = cx - 10; x <= cx + 10; ++x)
            {
                if (x < 0 || y < 0 || x >= kScreenW || y >= kScreenH)
                    continue;
                const size_t at = (size_t(kScreenH - 1 - y) * kScreenW + size_t(x)) * 4;
                for (int c = 0; c < 3; ++c)
                    mean[c] += frame[at + c];
                ++count;
            }
        for (int& c : mean)
            c = count ? c / count : 0;
        return mean;
    }

    // Ticks the map until `done` answers true; false when it never does.
    bool TickUntil(const std::function<bool()>& done, int frames = 1200)
    {
        for (int i = 0; i < frames; ++i)
        {
            if (done())
                return true;
            Tick(kFrame);
        }
        return done();
    }
    // The message box resting open with a text that begins with the text of `id`.
    bool MessageShown(PuzzleMap& map, const char* id)
    {
        MessageBoxDialog* box = map.GetScreen().GetMessageBox();
        Widget* text = map.GetScreen().FindWidget("MessageBoxText");
        if (!box || !box->IsOpen() || box->IsOpening() || box->IsClosing() || !text ||
            !text->GetExt<TextExt>())
            return false;
        // The box wraps its text: a line break stands for the space it replaced.
        std::string shown = ScreenTest::Utf8(text->GetExt<TextExt>()->GetText());
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        // A text that names something ("%s") is compared up to the name.
        std::string wanted = ScreenTest::Utf8(gfx::Utf8ToUtf16(ResolveText(id)));
        wanted = wanted.substr(0, wanted.find("%s"));
        return shown.compare(0, wanted.size(), wanted) == 0;
    }
    // The message box's text, for failures.
    std::string BoxText(PuzzleMap& map)
    {
        MessageBoxDialog* box = map.GetScreen().GetMessageBox();
        Widget* text = map.GetScreen().FindWidget("MessageBoxText");
        if (!box || !box->IsOpen() || !text || !text->GetExt<TextExt>())
            return "no message is shown";
        return "the message shown: " + ScreenTest::Utf8(text->GetExt<TextExt>()->GetText());
    }
    bool MessageClosed(PuzzleMap& map)
    {
        MessageBoxDialog* box = map.GetScreen().GetMessageBox();
        return !box || !box->IsOpen();
    }
    Widget* Child(Widget* tile, const char* name)
    {
        const ParentExt* parent = tile ? tile->GetExt<ParentExt>() : nullptr;
        return parent ? FindWidgetInList(parent->GetChildren(), name) : nullptr;
    }
    // A tile's number and name stand clear of its picture, where it shows one.
    void ExpectTextClearOfPicture(Widget* tile, const std::string& view)
    {
        ASSERT_NE(tile, nullptr) << view;
        Widget* thumbnail = Child(tile, "Thumbnail");
        const std::optional<Rect> picture =
            thumbnail && !thumbnail->IsHidden() ? PictureRect(thumbnail) : std::nullopt;
        ASSERT_TRUE(picture.has_value()) << view << ": " << tile->GetName() << " shows no picture";
        for (const char* name : {"Number", "Name"})
        {
            Widget* widget = Child(tile, name);
            const TextExt* text = widget ? widget->GetExt<TextExt>() : nullptr;
            if (!text || text->GetText().empty())
                continue;
            const Rect r = TextRect(widget, *text);
            const bool apart = r.right <= picture->left || r.left >= picture->right ||
                               r.bottom <= picture->top || r.top >= picture->bottom;
            EXPECT_TRUE(apart) << view << ": " << tile->GetName() << "'s " << name
                               << " is drawn over its picture";
        }
    }
    // The map answers to the test's level manager while the returned guard lives, whatever ends
    // the test; then the map's input and ticks go too.
    struct LevelsLent
    {
        std::function<void()> undo;
        ~LevelsLent() { undo(); }
    };
    LevelsLent LendLevels(LevelManager& levels)
    {
        levels.SetAchievementSink([](const std::vector<LevelManager::AchievementReport>&) {});
        SetMenuProgress(&levels);
        state.levels = &levels;
        return LevelsLent{[this]
                          {
                              tick = nullptr;
                              target = nullptr;
                              SetMenuProgress(&progress);
                              state.levels = nullptr;
                          }};
    }
    void OpenHub(PuzzleMap& map, LevelManager& levels, const char* hub)
    {
        levels.SetCurrentHub(hub);
        flow.hub = hub;
        map.OpenHub(hub);
    }

    std::string shared;
    IStoreClient* m_store = nullptr;
    std::unique_ptr<PersistentStorage> m_storage;
    bool m_storeInstalled = false;
};
} // namespace

TEST_F(WorkshopTourTest, EveryWorkshopStepIsDrawnCleanly)
{
    LevelManager levels;
    levels.SetAchievementSink([](const std::vector<LevelManager::AchievementReport>&) {});
    SetMenuProgress(&levels);
    state.levels = &levels;
    // The player's own level, with its picture, in the cloud files.
    const std::vector<uint8_t> mine = GameTest::MakeLevelFile(L"My level", {"treat"}, true);
    ASSERT_TRUE(Util::WriteWholeFile(Filepath::Path("CLOUD:Custom Levels\\my_level.vrk"),
                                     mine.data(), mine.size()));
    LogCapture log;
    // On a failure the log tells how far the workshop got.
    struct LogOnFailure
    {
        ~LogOnFailure()
        {
            if (::testing::Test::HasFailure())
                for (const std::string& line : lines)
                    std::fputs(line.c_str(), stderr);
        }
        const std::vector<std::string>& lines;
    } logOnFailure{log.lines};
    {
        const std::string order = scratch + "/data/drawingorder.lua";
        fs::remove(order);
        fs::copy_file(TestSupport::SourcePath("data/loose/data/drawingorder.lua"), order);
        ASSERT_TRUE(ObjectManager::GetInstance()->LoadDrawingOrder("DATA:DrawingOrder.lua"));
        PuzzleMap map;
        Use(map);
        const auto draw = [&map] { map.Render(); };
        const auto find = [&map](const char* name) { return map.GetScreen().FindWidget(name); };
        LevelMapDialog& levelMap = map.GetLevelMap();

        // The Workshop hub syncs the subscriptions first: none yet, so nothing downloads.
        OpenHub(map, levels, "Workshop");
        ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$00368"); })) << BoxText(map);
        Look("workshop_sync", draw, {&map.GetScreen()});
        ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));
        Tick(kFrame, 30);
        Look("workshop_empty", draw, {&map.GetScreen()});

        // Browsing with nothing published.
        ASSERT_NE(find("WorkshopButton"), nullptr);
        ClickWidget(find("WorkshopButton"));
        Tick(kFrame, 60);
        Look("workshop_browse_empty", draw, {&map.GetScreen()});
        levelMap.OnBack();
        ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$00368"); })) << BoxText(map);
        ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));

        // The player publishes a level of their own from the editor's hub: the search for an
        // earlier submission, the question, the upload and the answer.
        OpenHub(map, levels, "LevelEditor");
        Tick(kFrame, 60);
        Look("workshop_my_levels", draw, {&map.GetScreen()});
        ExpectTextClearOfPicture(levelMap.FindLevelItem("my_level"), "workshop_my_levels");
        for (const bool update : {false, true})
        {
            const std::string step = update ? "workshop_update" : "workshop_publish";
            SCOPED_TRACE(step);
            Widget* publish = Child(levelMap.FindLevelItem("my_level"), "FriendsButton");
            ASSERT_NE(publish, nullptr);
            ASSERT_FALSE(publish->IsHidden()) << "a level with a picture can be published";
            ClickWidget(publish);
            ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$00366"); })) << BoxText(map);
            Look(step + "_search", draw, {&map.GetScreen()});
            const char* question = update ? "$00365" : "$00364";
            ASSERT_TRUE(TickUntil([&] { return MessageShown(map, question); })) << BoxText(map);
            Look(step + "_question", draw, {&map.GetScreen()});
            ClickWidget(find("MessageBoxOk"));
            ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$00367"); })) << BoxText(map);
            Look(step + "_uploading", draw, {&map.GetScreen()});
            ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$00362"); })) << BoxText(map);
            Look(step + "_done", draw, {&map.GetScreen()});
            ClickWidget(find("MessageBoxOk"));
            ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));
        }

        // Another player's level: browsed, subscribed to, and downloaded on the way back.
        const PublishedFileId theirs = PublishAsAnother(L"Their level");
        OpenHub(map, levels, "Workshop");
        ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$00368"); })) << BoxText(map);
        ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));
        ClickWidget(find("WorkshopButton"));
        const std::string tileName = "WorkshopItem" + std::to_string(theirs);
        ASSERT_TRUE(TickUntil([&] { return levelMap.FindLevelItem(tileName) != nullptr; }));
        Tick(kFrame, 60);
        Look("workshop_browse", draw, {&map.GetScreen()});
        ExpectTextClearOfPicture(levelMap.FindLevelItem(tileName), "workshop_browse");
        {
            // The author's light line lies wholly on the preview, never half on the pale tile.
            Widget* tile = levelMap.FindLevelItem(tileName);
            Widget* author = Child(tile, "Author");
            ASSERT_TRUE(author && author->GetExt<TextExt>());
            const std::optional<Rect> picture = PictureRect(Child(tile, "Thumbnail"));
            ASSERT_TRUE(picture.has_value());
            const Rect r = TextRect(author, *author->GetExt<TextExt>());
            EXPECT_TRUE(r.left >= picture->left && r.right <= picture->right &&
                        r.top >= picture->top && r.bottom <= picture->bottom)
                << "the author's line leaves the preview";
        }
        {
            // The player's own published level sits beside theirs, marked as the player's, with
            // nothing to subscribe to; theirs offers the subscription and no mark.
            Widget* tile = levelMap.FindLevelItem(tileName);
            ASSERT_TRUE(tile && tile->GetParent());
            const ParentExt* row = tile->GetParent()->GetExt<ParentExt>();
            ASSERT_NE(row, nullptr);
            int own = 0;
            for (const auto& child : row->GetChildren())
            {
                const std::string& name = child->GetName();
                if (name.rfind("WorkshopItem", 0) != 0 || name == tileName)
                    continue;
                ++own;
                Widget* button = Child(child.get(), "SubscribeButton");
                Widget* mark = Child(child.get(), "YoursMark");
                EXPECT_TRUE(button == nullptr || button->IsHidden())
                    << "the player's own level offers a subscription";
                ASSERT_NE(mark, nullptr);
                EXPECT_FALSE(mark->IsHidden());
                ASSERT_NE(mark->GetExt<TextExt>(), nullptr);
                EXPECT_EQ(ScreenTest::Utf8(mark->GetExt<TextExt>()->GetText()), "Yours");
            }
            EXPECT_EQ(own, 1) << "the player's own level is listed once";
            Widget* mark = Child(tile, "YoursMark");
            EXPECT_TRUE(mark == nullptr || mark->IsHidden());
        }
        Widget* subscribe = Child(levelMap.FindLevelItem(tileName), "SubscribeButton");
        ASSERT_NE(subscribe, nullptr);
        EXPECT_FALSE(subscribe->IsHidden());
        ClickWidget(subscribe);
        Tick(kFrame, 60);
        Look("workshop_subscribed", draw, {&map.GetScreen()});
        levelMap.OnBack();
        ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$00368"); })) << BoxText(map);
        ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));
        Tick(kFrame, 30);
        Look("workshop_downloaded", draw, {&map.GetScreen()});
        // A downloaded level's file is named by its workshop id.
        Widget* downloaded = levelMap.FindLevelItem(std::to_string(theirs));
        ASSERT_NE(downloaded, nullptr) << "the downloaded level has a tile";
        ExpectTextClearOfPicture(downloaded, "workshop_downloaded");
        {
            // A level the player has not opened yet wears a tag that says "New".
            Widget* tag = Child(downloaded, "NewMark");
            ASSERT_NE(tag, nullptr);
            EXPECT_FALSE(tag->IsHidden());
            ASSERT_NE(tag->GetExt<TextExt>(), nullptr);
            EXPECT_EQ(ScreenTest::Utf8(tag->GetExt<TextExt>()->GetText()), "New");
        }
        // It is shown by its title, and someone else's level is not the player's to publish.
        const TextExt* title =
            Child(downloaded, "Name") ? Child(downloaded, "Name")->GetExt<TextExt>() : nullptr;
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(ScreenTest::Utf8(title->GetText()), "Their level");
        Widget* publish = Child(downloaded, "FriendsButton");
        EXPECT_TRUE(publish == nullptr || publish->IsHidden())
            << "a downloaded level offers to publish it";
        // The browse tile leads unnumbered; the downloaded level is the first.
        const auto number = [&](Widget* tile)
        {
            Widget* shown = Child(tile, "Number");
            return shown && shown->GetExt<TextExt>()
                       ? ScreenTest::Utf8(shown->GetExt<TextExt>()->GetText())
                       : std::string("(none)");
        };
        EXPECT_EQ(number(levelMap.FindLevelItem("LevelMapWorkshopLink")), "");
        EXPECT_EQ(number(downloaded), "1");

        // Its delete button asks first; the player thinks better of it, then deletes it.
        for (const char* answer : {"MessageBoxCancel", "MessageBoxOk"})
        {
            Widget* remove = Child(levelMap.FindLevelItem(std::to_string(theirs)), "DeleteButton");
            ASSERT_NE(remove, nullptr) << answer;
            ClickWidget(remove);
            ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$00316"); })) << BoxText(map);
            if (std::string(answer) == "MessageBoxCancel")
                Look("workshop_delete_question", draw, {&map.GetScreen()});
            ClickWidget(find(answer));
            ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));
        }
        EXPECT_EQ(levelMap.FindLevelItem(std::to_string(theirs)), nullptr);
        // A deleted level stays deleted: the next visit's sync does not bring it back.
        OpenHub(map, levels, "Workshop");
        ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$00368"); })) << BoxText(map);
        ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));
        Tick(kFrame, 30);
        EXPECT_EQ(levelMap.FindLevelItem(std::to_string(theirs)), nullptr)
            << "the deleted level came back with the sync";
        target = nullptr;
        tick = nullptr;
    }
    SetMenuProgress(&progress);
    state.levels = nullptr;
    EXPECT_EQ(TourProblems(log.lines), "");
}

// A level of the player's that would not open (its text broken after it was listed, its picture
// kept) is not published: its publish button says why at once, with the line, and nothing
// reaches the shared folder. A level the player subscribed to and won a treat in, updated by its
// author with a new picture and the same treats: after the sync its tile shows the new picture,
// the treat stays won and the level is not "New" again; updated with other treats, it starts
// afresh and is "New".
TEST_F(WorkshopTourTest, ARefusedPublishSaysWhyAndAnUpdatedLevelShowsItsNewPicture)
{
    LevelManager levels;
    const LevelsLent lent = LendLevels(levels);
    const std::vector<uint8_t> mine = GameTest::MakeLevelFile(L"My level", {"treat"}, true);
    const Filepath::Path myFile("CLOUD:Custom Levels\\my_level.vrk");
    ASSERT_TRUE(Util::WriteWholeFile(myFile, mine.data(), mine.size()));
    LogCapture log;
    {
        PuzzleMap map;
        Use(map);
        const auto draw = [&map] { map.Render(); };
        const auto find = [&map](const char* name) { return map.GetScreen().FindWidget(name); };
        LevelMapDialog& levelMap = map.GetLevelMap();
        OpenHub(map, levels, "LevelEditor");
        Tick(kFrame, 60);
        ASSERT_NE(levelMap.FindLevelItem("my_level"), nullptr);
        // Listed, then broken: the index keeps it, as it keeps any level it has read.
        std::vector<uint8_t> broken(
            mine.begin(), mine.end() - static_cast<std::ptrdiff_t>(LevelTextOf(mine).size()));
        const std::string text = "Level = { Version = 1000,\n\nProperties = {} Objects = {} }";
        broken.insert(broken.end(), text.begin(), text.end());
        ASSERT_TRUE(Util::WriteWholeFile(myFile, broken.data(), broken.size()));
        ClickWidget(Child(levelMap.FindLevelItem("my_level"), "FriendsButton"));
        ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$1415"); })) << BoxText(map);
        std::string told = BoxText(map);
        std::replace(told.begin(), told.end(), '\n', ' ');
        EXPECT_NE(told.find("line 3: '}' expected"), std::string::npos) << told;
        EXPECT_EQ(told.find(scratch), std::string::npos) << told;
        Look("workshop_publish_refused", draw, {&map.GetScreen()});
        ClickWidget(find("MessageBoxOk"));
        ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));
        EXPECT_TRUE(!fs::exists(shared + "/items") || fs::is_empty(shared + "/items"))
            << "nothing was published";

        // Their level, subscribed to and downloaded: green.
        const PublishedFileId theirs = PublishAsAnother(L"Their level");
        const std::string key = std::to_string(theirs);
        int32_t subscribed = 0;
        m_store->GetWorkshop()->SubscribePublishedFile(
            theirs, [&](const SubscriptionResult* r, bool) { subscribed = r ? r->result : 0; });
        m_store->RunCallbacks();
        ASSERT_EQ(subscribed, kStoreOK);
        const auto visitWorkshop = [&]
        {
            OpenHub(map, levels, "Workshop");
            ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$00368"); })) << BoxText(map);
            ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));
            Tick(kFrame, 30);
        };
        visitWorkshop();
        ASSERT_NE(levelMap.FindLevelItem(key), nullptr);
        Look("workshop_before_update", draw, {&map.GetScreen()});
        const std::array<int, 3> before = PictureColour(levelMap.FindLevelItem(key));
        EXPECT_GT(before[1], before[0] + 50) << "the first picture is green";
        // The player won its treat and has seen it.
        CustomLevelLibrary* library = levels.GetLevelLibrary(GameUtil::LD_Workshop);
        ASSERT_NE(library, nullptr);
        CustomLevelEntry* entry = library->FindEntry(key);
        ASSERT_TRUE(entry && entry->collectibles.size() == 1u);
        entry->collectibles[0].collected = true;
        entry->isNew = false;
        ASSERT_TRUE(library->Save());
        visitWorkshop();
        EXPECT_FALSE(IsNew(levelMap.FindLevelItem(key)));

        // Updated with a red picture and the same treat: the tile shows the new picture while
        // the map is open (it listed the old file first), the treat stays won, no "New".
        ASSERT_TRUE(
            UpdateAsAnother(theirs, GameTest::MakeLevelFile(L"Their level, redone", {"treat"}, true,
                                                            {200, 40, 40})));
        visitWorkshop();
        Widget* tile = levelMap.FindLevelItem(key);
        ASSERT_NE(tile, nullptr);
        Look("workshop_updated_same_treats", draw, {&map.GetScreen()});
        const std::array<int, 3> after = PictureColour(tile);
        EXPECT_GT(after[0], after[1] + 50)
            << "the new picture is red: " << after[0] << " " << after[1] << " " << after[2];
        entry = library->FindEntry(key);
        ASSERT_TRUE(entry && entry->collectibles.size() == 1u);
        EXPECT_TRUE(entry->collectibles[0].collected) << "the treat won stays won";
        EXPECT_FALSE(IsNew(tile)) << "an update of a level seen is not new";

        // Updated with other treats: afresh, and new.
        ASSERT_TRUE(
            UpdateAsAnother(theirs, GameTest::MakeLevelFile(L"Their level, other treats", {"cake"},
                                                            true, {40, 40, 200})));
        visitWorkshop();
        tile = levelMap.FindLevelItem(key);
        ASSERT_NE(tile, nullptr);
        Look("workshop_updated_other_treats", draw, {&map.GetScreen()});
        entry = library->FindEntry(key);
        ASSERT_TRUE(entry && entry->collectibles.size() == 1u);
        EXPECT_FALSE(entry->collectibles[0].collected);
        EXPECT_TRUE(IsNew(tile));
        const std::array<int, 3> blue = PictureColour(tile);
        EXPECT_GT(blue[2], blue[0] + 50) << "the newest picture is blue";
    }
    EXPECT_EQ(TourProblems(log.lines, {"Workshop: not publishing", "Error loading data file"}), "");
}

// The level's publish button stays squashed while each step of the publish speaks in a message
// (the search that comes with the click, the question, the upload and the answer), the first
// time and as an update, and springs back once the last message has gone: it used to be left
// shrunken.
TEST_F(WorkshopTourTest, ThePublishButtonStaysSquashedThroughItsMessagesAndSpringsBack)
{
    LevelManager levels;
    const LevelsLent lent = LendLevels(levels);
    const std::vector<uint8_t> mine = GameTest::MakeLevelFile(L"My level", {"treat"}, true);
    ASSERT_TRUE(Util::WriteWholeFile(Filepath::Path("CLOUD:Custom Levels\\my_level.vrk"),
                                     mine.data(), mine.size()));
    {
        PuzzleMap map;
        Use(map);
        LevelMapDialog& levelMap = map.GetLevelMap();
        OpenHub(map, levels, "LevelEditor");
        Tick(kFrame, 60);
        const auto publishButton = [&]
        {
            Widget* button = Child(levelMap.FindLevelItem("my_level"), "FriendsButton");
            return button ? button->GetExt<ButtonExt>() : nullptr;
        };
        // The message shown as each release look begins, by the id its text begins with.
        const char* const ids[] = {"$00366", "$00364", "$00365", "$00367", "$00362", "$00363"};
        const auto shownId = [&]() -> std::string
        {
            MessageBoxDialog* box = map.GetScreen().GetMessageBox();
            Widget* text = map.GetScreen().FindWidget("MessageBoxText");
            if (!box || !box->IsOpen() || !text || !text->GetExt<TextExt>())
                return "no message";
            std::string shown = ScreenTest::Utf8(text->GetExt<TextExt>()->GetText());
            std::replace(shown.begin(), shown.end(), '\n', ' ');
            for (const char* id : ids)
            {
                const std::string wanted = ScreenTest::Utf8(gfx::Utf8ToUtf16(ResolveText(id)));
                if (shown.compare(0, wanted.size(), wanted) == 0)
                    return id;
            }
            return shown;
        };
        // The messages on show while the button was squashed, each once.
        std::vector<std::string> squashedUnder;
        const std::function<void(float)> mapTick = tick;
        tick = [&](float dt)
        {
            mapTick(dt);
            const ButtonExt* button = publishButton();
            const std::string shown = shownId();
            if (button && button->IsClickAnimating() && shown != "no message" &&
                (squashedUnder.empty() || squashedUnder.back() != shown))
                squashedUnder.push_back(shown);
        };
        for (const bool update : {false, true})
        {
            SCOPED_TRACE(update ? "as an update" : "the first time");
            squashedUnder.clear();
            ASSERT_NE(publishButton(), nullptr);
            ClickWidget(Child(levelMap.FindLevelItem("my_level"), "FriendsButton"));
            const char* question = update ? "$00365" : "$00364";
            ASSERT_TRUE(TickUntil([&] { return MessageShown(map, question); })) << BoxText(map);
            ClickWidget(map.GetScreen().FindWidget("MessageBoxOk"));
            ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$00362"); })) << BoxText(map);
            ClickWidget(map.GetScreen().FindWidget("MessageBoxOk"));
            ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));
            const std::vector<std::string> expected = {"$00366", question, "$00367", "$00362"};
            EXPECT_EQ(squashedUnder, expected);
            // Back at rest within its spring-back (0.15 s) of the last message's going.
            ASSERT_TRUE(TickUntil([&] { return !publishButton()->IsClickAnimating(); }, 12));
            EXPECT_GE(publishButton()->GetCurrentScale(), publishButton()->GetRestScale());
        }
    }
}

// Without a store workshop the Browse tile opens the workshop's web page; when no web browser
// takes it, the player is told in a message that reads well on the hub's map.
TEST_F(WorkshopTourTest, WithoutAStoreWorkshopBrowseTellsWhenNoBrowserOpens)
{
    Util::SetCloudStorage(nullptr);
    m_storage.reset();
    m_store = nullptr;
    SetStoreClient(CreateNoStore());
    // The web page goes to a launcher that fails, as when no browser is installed.
    struct OpenerScope
    {
        OpenerScope()
        {
            const char* opener = std::getenv("VRIK_URL_OPENER");
            had = opener != nullptr;
            previous = opener ? opener : "";
            setenv("VRIK_URL_OPENER", "false", 1);
        }
        ~OpenerScope()
        {
            if (had)
                setenv("VRIK_URL_OPENER", previous.c_str(), 1);
            else
                unsetenv("VRIK_URL_OPENER");
        }
        bool had = false;
        std::string previous;
    } openerScope;
    LevelManager levels;
    levels.SetAchievementSink([](const std::vector<LevelManager::AchievementReport>&) {});
    SetMenuProgress(&levels);
    state.levels = &levels;
    LogCapture log;
    {
        PuzzleMap map;
        Use(map);
        const auto draw = [&map] { map.Render(); };
        OpenHub(map, levels, "Workshop");
        // The sync has no store to ask and ends at once.
        ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));
        Tick(kFrame, 30);
        ASSERT_NE(map.GetScreen().FindWidget("WorkshopButton"), nullptr);
        ClickWidget(map.GetScreen().FindWidget("WorkshopButton"));
        // The launcher ends on its own time.
        const auto told = [&]
        {
            for (int i = 0; i < 200; ++i)
            {
                if (MessageShown(map, "$2905"))
                    return true;
                Tick(kFrame);
                SDL_Delay(10);
            }
            return false;
        };
        ASSERT_TRUE(told()) << BoxText(map)
                            << [&]
        {
            std::string all;
            for (const std::string& line : log.lines)
                all += line;
            return all;
        }();
        Look("workshop_no_browser", draw, {&map.GetScreen()});
        ClickWidget(map.GetScreen().FindWidget("MessageBoxOk"));
        ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));
        target = nullptr;
        tick = nullptr;
    }
    SetMenuProgress(&progress);
    state.levels = nullptr;
    // The two expected warnings: no store to sync with, and the page no browser took.
    EXPECT_EQ(TourProblems(log.lines,
                           {"No interface to the store", "The workshop page could not be opened"}),
              "");
}

namespace
{
// An item written straight into the shared folder, as anyone who can write it could.
void WriteItem(const std::string& shared, const std::string& id, const std::string& fields)
{
    fs::create_directories(shared + "/items/" + id);
    std::ofstream(shared + "/items/" + id + "/item.lua")
        << "Item = { id = '" << id << "', " << fields << " }";
}

// Content named by a handle: a level whose file is made `size` bytes long (holes after it).
void WriteContent(const std::string& shared, const std::string& hex, uint64_t size)
{
    fs::create_directories(shared + "/content");
    const std::string path = shared + "/content/" + hex;
    const std::vector<uint8_t> level = GameTest::MakeLevelFile(L"Big", {}, true);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(level.data()), std::streamsize(level.size()));
    fs::resize_file(path, size);
}

// The browse tiles of the level map, in order.
std::vector<Widget*> BrowseTiles(LevelMapDialog& levelMap)
{
    std::vector<Widget*> tiles;
    for (size_t r = 0; r < levelMap.GetRowCount(); ++r)
        if (Widget* row = levelMap.GetRow(r))
            if (const ParentExt* parent = row->GetExt<ParentExt>())
                for (const auto& child : parent->GetChildren())
                    if (child->GetName().rfind("WorkshopItem", 0) == 0)
                        tiles.push_back(child.get());
    return tiles;
}

std::string TextOf(Widget* widget)
{
    const TextExt* text = widget ? widget->GetExt<TextExt>() : nullptr;
    return text ? ScreenTest::Utf8(text->GetText()) : std::string();
}

// A text as wrapped on screen, its line breaks read as the spaces they replaced.
std::string WrappedTextOf(Widget* widget)
{
    std::string text = TextOf(widget);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}
} // namespace

// A shared folder anyone can write, browsed by the player's clicks: 21 items naming one 16 MB
// file that claim another size, a title of three lines and one far too long, an item file that
// links to /proc/self/pagemap, content that links out of the folder, ten items that take the
// data reader's whole time, an item that claims the player as its owner, one whose content
// is larger than any level, and one whose level file is no content name ("../../etc/passwd"). The
// list comes in pieces while the screen keeps its frames; the refused items show why; one preview
// is written per content and nothing outside the folder is copied; the forged item is not "Yours";
// every title stays on its line above the button; and the level too large to download is told once
// the sync is done.
TEST_F(WorkshopTourTest, AHostileSharedFolderIsBrowsedWithinItsBounds)
{
    LevelManager levels;
    const LevelsLent lent = LendLevels(levels);
    const std::string secret = scratch + "/secret.txt";
    std::ofstream(secret) << "root:x:0:0:a file beside the shared folder";
    WriteContent(shared, "00000000000000c1", 16u << 20);
    WriteContent(shared, "00000000000000c3", 20u << 20);
    fs::create_directories(shared + "/content");
    fs::create_symlink(secret, shared + "/content/00000000000000c2");
    for (int i = 1; i <= 20; ++i)
        WriteItem(shared, std::to_string(700000 + i),
                  "title = 'Same file " + std::to_string(i) +
                      "', author = 'Mallory', file = '00000000000000c1', filesize = '1'");
    WriteItem(shared, "700021",
              "title = 'First line\\nSecond line\\nThird line', file = '00000000000000c1'");
    WriteItem(shared, "700022",
              "title = '" + std::string(120, 'W') + "', file = '00000000000000c1'");
    fs::create_directories(shared + "/items/700023");
    fs::create_symlink("/proc/self/pagemap", shared + "/items/700023/item.lua");
    WriteItem(shared, "700024", "title = 'Outside', file = '00000000000000c2'");
    for (int i = 25; i <= 34; ++i)
    {
        fs::create_directories(shared + "/items/7000" + std::to_string(i));
        std::ofstream(shared + "/items/7000" + std::to_string(i) + "/item.lua")
            << TestSupport::kSlowDataChunk;
    }
    WriteItem(shared, "700035",
              "title = 'Forged', file = '00000000000000c1', owner = '" +
                  std::to_string(m_store->GetUserId()) + "'");
    WriteItem(shared, "700036", "title = 'Too large', file = '00000000000000c3'");
    WriteItem(shared, "700037", "title = 'Passwords', file = '../../etc/passwd'");
    LogCapture log;
    {
        PuzzleMap map;
        Use(map);
        const auto draw = [&map] { map.Render(); };
        LevelMapDialog& levelMap = map.GetLevelMap();
        OpenHub(map, levels, "Workshop");
        ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$00368"); })) << BoxText(map);
        ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));
        Tick(kFrame, 30);
        ClickWidget(map.GetScreen().FindWidget("WorkshopButton"));
        // Frame by frame the list grows: some frames show part of it.
        size_t shown = 0, partial = 0;
        for (int frame = 0; frame < 600 && shown < 37; ++frame)
        {
            Tick(kFrame);
            const size_t now = BrowseTiles(levelMap).size();
            EXPECT_GE(now, shown);
            if (now > 0 && now < 37)
                ++partial;
            shown = now;
        }
        Tick(kFrame, 60);
        EXPECT_GT(partial, 10u) << "the list is shown as it comes";
        const std::vector<Widget*> tiles = BrowseTiles(levelMap);
        // Every item has its tile: the slow ones and the pagemap link refused with why.
        ASSERT_EQ(tiles.size(), 37u);
        Look("workshop_browse_hostile", draw, {&map.GetScreen()});
        const auto tile = [&](int id)
        { return levelMap.FindLevelItem("WorkshopItem" + std::to_string(id)); };
        for (int id : {700023, 700025, 700034, 700037})
        {
            SCOPED_TRACE(id);
            Widget* refused = tile(id);
            ASSERT_NE(refused, nullptr);
            EXPECT_EQ(TextOf(Child(refused, "Name")), "Refused");
            Widget* reason = Child(refused, "Reason");
            EXPECT_NE(WrappedTextOf(reason).find(std::to_string(id)), std::string::npos);
            EXPECT_TRUE(Child(refused, "SubscribeButton")->IsHidden());
        }
        EXPECT_NE(WrappedTextOf(Child(tile(700023), "Reason")).find("link"), std::string::npos);
        // An item whose level file is no content of the folder cannot be subscribed to, and
        // says why.
        EXPECT_NE(WrappedTextOf(Child(tile(700037), "Reason"))
                      .find("its level file is not a content of the workshop"),
                  std::string::npos)
            << WrappedTextOf(Child(tile(700037), "Reason"));
        // Each title on one line, clear of the button below it.
        for (int id : {700021, 700022})
        {
            SCOPED_TRACE(id);
            Widget* name = Child(tile(id), "Name");
            Widget* button = Child(tile(id), "SubscribeButton");
            ASSERT_TRUE(name && name->GetExt<TextExt>() && button);
            EXPECT_EQ(TextOf(name).find('\n'), std::string::npos) << TextOf(name);
            const Rect text = TextRect(name, *name->GetExt<TextExt>());
            const float buttonBottom =
                button->GetScreenPosition().y + button->GetHitBottomRight().y;
            const float tileBottom =
                tile(id)->GetScreenPosition().y + tile(id)->GetHitBottomRight().y;
            EXPECT_GE(text.top, buttonBottom - 1.0f)
                << "the title " << Describe(text) << " reaches over the button";
            EXPECT_LE(text.bottom, tileBottom + 1.0f) << "the title leaves its tile";
        }
        // An item naming the player as owner is not the player's.
        EXPECT_TRUE(Child(tile(700035), "YoursMark")->IsHidden());
        EXPECT_FALSE(Child(tile(700035), "SubscribeButton")->IsHidden());
        // One preview for the 21 items of one file, one for the large one; nothing else.
        const fs::path previews = scratch + "/appdata/workshop previews";
        int written = 0;
        for (const auto& entry : fs::directory_iterator(previews))
        {
            ++written;
            EXPECT_EQ(fs::file_size(entry.path()), 24u + 189u * 142u * 4u) << entry.path();
        }
        EXPECT_EQ(written, 2);

        // The level too large to be a level, subscribed to: the sync on the way back says why
        // it is not there.
        ClickWidget(Child(tile(700036), "SubscribeButton"));
        Tick(kFrame, 30);
        ClickWidget(map.GetScreen().FindWidget("LevelMapBackButton"));
        ASSERT_TRUE(TickUntil([&] { return MessageShown(map, "$2909"); })) << BoxText(map);
        Tick(kFrame, 30);
        EXPECT_NE(BoxText(map).find("Too large"), std::string::npos) << BoxText(map);
        EXPECT_NE(BoxText(map).find("too large"), std::string::npos) << BoxText(map);
        Look("workshop_download_refused", draw, {&map.GetScreen()});
        ClickWidget(map.GetScreen().FindWidget("MessageBoxOk"));
        ASSERT_TRUE(TickUntil([&] { return MessageClosed(map); }));
        EXPECT_EQ(levelMap.FindLevelItem("700036"), nullptr);
    }
    // Nothing of the file beside the folder reached the player's files.
    for (const char* folder : {"/appdata", "/store", "/cloud"})
        for (const auto& entry : fs::recursive_directory_iterator(scratch + folder))
        {
            const std::string bytes =
                entry.is_regular_file() ? TestSupport::ReadFileBytes(entry.path().string()) : "";
            EXPECT_EQ(bytes.find("root:x"), std::string::npos) << entry.path();
        }
    EXPECT_EQ(TourProblems(log.lines, {"Store: ", "Error loading data file", "Workshop: "}), "");
}

// Twenty of the player's levels that each take the data reader's whole time, beside one good
// level: the editor's hub opens at once with them waiting to be read, reads them a piece at a
// time while its frames go on, and shows each refused with why; the next visit reads none of
// them again.
TEST_F(WorkshopTourTest, SlowLevelsOfThePlayerAreListedInPieces)
{
    LevelManager levels;
    const LevelsLent lent = LendLevels(levels);
    const std::vector<uint8_t> mine = GameTest::MakeLevelFile(L"My level", {"treat"}, true);
    ASSERT_TRUE(Util::WriteWholeFile(Filepath::Path("CLOUD:Custom Levels\\my_level.vrk"),
                                     mine.data(), mine.size()));
    const std::string slow = TestSupport::kSlowDataChunk;
    constexpr int kSlow = 20;
    for (int i = 0; i < kSlow; ++i)
    {
        char name[48];
        std::snprintf(name, sizeof name, "CLOUD:Custom Levels\\slow_%02d.vrk", i);
        ASSERT_TRUE(Util::WriteWholeFile(Filepath::Path(name), slow.data(), slow.size()));
    }
    LogCapture log;
    {
        PuzzleMap map;
        Use(map);
        const auto draw = [&map] { map.Render(); };
        LevelMapDialog& levelMap = map.GetLevelMap();
        OpenHub(map, levels, "LevelEditor");
        // At once (the tiles join their rows on the next frame): the good level and the slow
        // ones, waiting.
        Tick(kFrame);
        ASSERT_TRUE(levelMap.IsListing());
        ASSERT_NE(levelMap.FindLevelItem("my_level"), nullptr);
        int waiting = 0;
        for (int i = 0; i < kSlow; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof name, "slow_%02d", i);
            if (Widget* tile = levelMap.FindLevelItem(name))
                waiting += WrappedTextOf(Child(tile, "Reason")) == "Not read yet" ? 1 : 0;
        }
        EXPECT_GT(waiting, kSlow / 2);
        Look("editor_hub_reading", draw, {&map.GetScreen()});
        int frames = 0;
        while (levelMap.IsListing() && frames < 2000)
        {
            Tick(kFrame);
            ++frames;
        }
        EXPECT_FALSE(levelMap.IsListing());
        EXPECT_GT(frames, 5) << "read in pieces, frame by frame";
        Tick(kFrame, 30);
        int refused = 0;
        for (int i = 0; i < kSlow; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof name, "slow_%02d", i);
            Widget* tile = levelMap.FindLevelItem(name);
            ASSERT_NE(tile, nullptr) << name;
            // Refused for its time, or left for the next visit when the listing's was spent.
            const std::string reason = WrappedTextOf(Child(tile, "Reason"));
            if (reason.find("time limit") != std::string::npos)
            {
                EXPECT_EQ(TextOf(Child(tile, "Name")), "Refused") << name;
                ++refused;
            }
            else
            {
                EXPECT_EQ(TextOf(Child(tile, "Name")), name);
                EXPECT_EQ(reason, "Not read yet: reading the list took too long") << name;
            }
        }
        EXPECT_GT(refused, 0);
        Look("editor_hub_refused", draw, {&map.GetScreen()});

        // Back and in again: what was refused is not read again; what the first listing's
        // budget left is read now.
        ClickWidget(map.GetScreen().FindWidget("LevelMapBackButton"));
        Tick(kFrame, 30);
        OpenHub(map, levels, "LevelEditor");
        for (int i = 0; i < 2000 && levelMap.IsListing(); ++i)
            Tick(kFrame);
        Tick(kFrame, 30);
        for (int i = 0; i < kSlow; ++i)
        {
            char name[40];
            std::snprintf(name, sizeof name, "Failed to import custom level: slow_%02d", i);
            EXPECT_EQ(log.Count(name), 1) << name;
        }
        ASSERT_NE(levelMap.FindLevelItem("my_level"), nullptr);
        EXPECT_EQ(TextOf(Child(levelMap.FindLevelItem("my_level"), "Name")), "My level");
    }
    EXPECT_EQ(TourProblems(log.lines, {"Error loading data file"}), "");
}
