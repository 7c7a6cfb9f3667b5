// The workshop end to end on the local store: one save root publishes, another syncs and
// finds the level in its workshop library; updates, finding a submission, hostile items, and
// the job rules against a scripted store.
#include "progress/CustomLevelLibrary.h"
#include "progress/VrikWorkshop.h"
#include "support/FakeWorkshopStorage.h"
#include "support/GameTestPlayer.h"
#include "support/TestSupport.h"
#include "util/FileSystem.h"
#include "util/Filepath.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

using namespace GameTest;
using TestSupport::FakeWorkshopStorage;

namespace
{
namespace fs = std::filesystem;

class WorkshopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        dir = TestSupport::MakeScratchDir("workshop");
        shared = dir + "shared workshop";
    }
    void TearDown() override { SetDebugOutputEnabled(true); }

    // Puts a level into the player's cloud folder and custom library.
    void AddCustomLevel(TestPlayer& player, const std::string& key,
                        const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(
            player.Store()->FileWrite("custom levels/" + key + ".vrk", bytes.data(), bytes.size()));
        std::vector<FileListEntry> files =
            Filepath::ListFilesInFolder(Filepath::Path("CLOUD:Custom Levels\\"), ".vrk");
        player.custom.ImportFolder(files);
        ASSERT_NE(player.custom.FindEntry(key), nullptr);
        ASSERT_TRUE(player.custom.Save());
    }
    // Runs one job to its end; the id its completion received.
    PublishedFileId RunJob(TestPlayer& player, VrikWorkshop& workshop,
                           const std::function<void(VrikWorkshop::Completion)>& start)
    {
        int calls = 0;
        PublishedFileId id = 12345678;
        start(
            [&](PublishedFileId result)
            {
                ++calls;
                id = result;
            });
        EXPECT_TRUE(player.Pump([&] { return calls > 0; }));
        player.Store()->RunCallbacks();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(workshop.GetState(), VrikWorkshop::kIdle);
        return id;
    }
    VrikWorkshop::LibraryLookup Libraries(TestPlayer& player)
    {
        return [&player](int kind) { return player.Library(kind); };
    }
    PublishedFileDetails Details(TestPlayer& player, PublishedFileId id)
    {
        PublishedFileDetails details;
        player.Store()->GetWorkshop()->GetPublishedFileDetails(
            id, [&](const PublishedFileDetails* d, bool) { details = *d; });
        player.Store()->RunCallbacks();
        return details;
    }
    void Subscribe(TestPlayer& player, PublishedFileId id)
    {
        int32_t result = 0;
        player.Store()->GetWorkshop()->SubscribePublishedFile(
            id, [&](const SubscriptionResult* r, bool) { result = r->result; });
        player.Store()->RunCallbacks();
        ASSERT_EQ(result, kStoreOK);
    }
    // Publishes bytes as they stand, past the workshop's checks (a hostile publisher).
    PublishedFileId PublishRaw(TestPlayer& player, const std::string& name,
                               const std::vector<uint8_t>& bytes)
    {
        EXPECT_TRUE(player.Store()->FileWrite("custom levels/" + name, bytes.data(), bytes.size()));
        PublishRequest request{"custom levels/" + name, "", name, "", 0, {}, 0, 0};
        PublishedFileId id = 0;
        player.Store()->GetWorkshop()->PublishWorkshopFile(
            request, [&](const PublishFileResult* r, bool) { id = r->publishedFileId; });
        player.Store()->RunCallbacks();
        return id;
    }

    std::string dir;
    std::string shared;
};

TEST_F(WorkshopTest, OneSaveRootPublishesAnotherSyncsAndSeesTheLevel)
{
    const std::wstring title = L"\u00dcber ]] Level";
    const std::vector<uint8_t> level = MakeLevelFile(title, {"treat", "cake"}, true);
    PublishedFileId id = 0;
    uint64_t publisher = 0;
    {
        TestPlayer a(dir + "a/", shared);
        publisher = a.Store()->GetUserId();
        AddCustomLevel(a, "mylevel", level);
        VrikWorkshop workshop(a.Store(), Libraries(a));
        TestSupport::LogCapture log;
        id = RunJob(a, workshop,
                    [&](auto done)
                    { workshop.PublishNew(Filepath::Path("mylevel", "mylevel.vrk"), done); });
        ASSERT_NE(id, 0u);
        EXPECT_FLOAT_EQ(workshop.GetProgress(), 100.0f);
        EXPECT_TRUE(log.Contains("Workshop: published [mylevel.vrk] to workshop file [" +
                                 std::to_string(id) + ".vrk]"));
        EXPECT_EQ(a.custom.FindEntry("mylevel")->publishedId, id);
        // The thumbnail files were only on their way.
        EXPECT_FALSE(a.Store()->FileExists("custom levels/thumbnail.bmp"));
        EXPECT_FALSE(fs::exists(a.root + "import levels/thumbnail.bmp"));

        const PublishedFileDetails details = Details(a, id);
        EXPECT_EQ(details.title, Filepath::ToNarrow(title));
        EXPECT_EQ(details.owner, publisher);
        EXPECT_EQ(details.fileSize, static_cast<int32_t>(level.size()));
        // The preview is a 189 x 142 BMP of the level's picture.
        EXPECT_GT(details.previewFileSize, 189 * 142 * 4);
        int32_t got = 0;
        std::vector<uint8_t> preview(static_cast<size_t>(details.previewFileSize));
        a.Store()->GetWorkshop()->UGCDownload(details.preview, 0,
                                              [](const DownloadUgcResult*, bool) {});
        a.Store()->RunCallbacks();
        got = a.Store()->GetWorkshop()->UGCRead(details.preview, preview.data(),
                                                details.previewFileSize, 0);
        ASSERT_EQ(got, details.previewFileSize);
        EXPECT_EQ(preview[0], 'B');
        EXPECT_EQ(preview[1], 'M');
        EXPECT_EQ(workshop.GetState(), VrikWorkshop::kIdle);

        // Finding the submission again gives the same item.
        EXPECT_EQ(
            RunJob(a, workshop,
                   [&](auto done)
                   { workshop.FindSubmission(Filepath::Path("mylevel", "mylevel.vrk"), done); }),
            id);
    }
    {
        TestPlayer b(dir + "b/", shared);
        EXPECT_NE(b.Store()->GetUserId(), publisher);
        Subscribe(b, id);
        VrikWorkshop workshop(b.Store(), Libraries(b));
        EXPECT_EQ(RunJob(b, workshop, [&](auto done) { workshop.SyncSubscriptions(done); }), 0u);

        const std::string key = std::to_string(id);
        EXPECT_EQ(ReadFileBytes(b.root + "workshop/" + key + ".vrk"), level);
        const CustomLevelEntry* entry = b.workshop.FindEntry(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, title);
        ASSERT_EQ(entry->collectibles.size(), 2u);
        EXPECT_EQ(entry->collectibles[0].blueprint, "treat");
        EXPECT_EQ(entry->collectibles[1].blueprint, "cake");
        EXPECT_TRUE(entry->isNew);
        EXPECT_EQ(entry->timestamp, Details(b, id).timeUpdated);

        // The library on disk says the same.
        CustomLevelLibrary reloaded;
        ASSERT_TRUE(reloaded.Load(Filepath::Path("APPDATA:Workshop\\")));
        ASSERT_NE(reloaded.FindEntry(key), nullptr);
        EXPECT_EQ(reloaded.FindEntry(key)->name, title);
        EXPECT_EQ(reloaded.FindEntry(key)->timestamp, entry->timestamp);

        // Nothing changed: nothing is downloaded again.
        TestSupport::LogCapture log;
        EXPECT_EQ(RunJob(b, workshop, [&](auto done) { workshop.SyncSubscriptions(done); }), 0u);
        EXPECT_TRUE(log.Contains("Workshop: local file [" + key + ".vrk] is up to date"));
        EXPECT_FALSE(log.Contains("Workshop: downloading"));
    }
}

TEST_F(WorkshopTest, AnUpdateReachesTheSubscriberAndAnUnsubscribedLevelLeaves)
{
    PublishedFileId id = 0;
    {
        TestPlayer a(dir + "a/", shared);
        AddCustomLevel(a, "lvl", MakeLevelFile(L"First", {"treat"}, true));
        VrikWorkshop workshop(a.Store(), Libraries(a));
        id =
            RunJob(a, workshop,
                   [&](auto done) { workshop.PublishNew(Filepath::Path("lvl", "lvl.vrk"), done); });
        ASSERT_NE(id, 0u);
    }
    const std::string key = std::to_string(id);
    {
        TestPlayer b(dir + "b/", shared);
        Subscribe(b, id);
        VrikWorkshop workshop(b.Store(), Libraries(b));
        RunJob(b, workshop, [&](auto done) { workshop.SyncSubscriptions(done); });
        ASSERT_NE(b.workshop.FindEntry(key), nullptr);
        EXPECT_EQ(b.workshop.FindEntry(key)->name, L"First");
    }
    const std::vector<uint8_t> second = MakeLevelFile(L"Second", {"cake", "treat"}, true);
    {
        TestPlayer a(dir + "a/", shared);
        ASSERT_TRUE(a.Store()->FileWrite("custom levels/lvl.vrk", second.data(), second.size()));
        a.custom.FindEntry("lvl")->name = L"Second";
        VrikWorkshop workshop(a.Store(), Libraries(a));
        EXPECT_EQ(RunJob(a, workshop,
                         [&](auto done)
                         { workshop.PublishUpdate(Filepath::Path("lvl", "lvl.vrk"), id, done); }),
                  id);
    }
    {
        TestPlayer b(dir + "b/", shared);
        VrikWorkshop workshop(b.Store(), Libraries(b));
        RunJob(b, workshop, [&](auto done) { workshop.SyncSubscriptions(done); });
        EXPECT_EQ(ReadFileBytes(b.root + "workshop/" + key + ".vrk"), second);
        ASSERT_NE(b.workshop.FindEntry(key), nullptr);
        EXPECT_EQ(b.workshop.FindEntry(key)->name, L"Second"); // read again from the new file
        EXPECT_EQ(b.workshop.FindEntry(key)->collectibles.size(), 2u);

        int32_t result = 0;
        b.Store()->GetWorkshop()->UnsubscribePublishedFile(
            id, [&](const SubscriptionResult* r, bool) { result = r->result; });
        b.Store()->RunCallbacks();
        ASSERT_EQ(result, kStoreOK);
        RunJob(b, workshop, [&](auto done) { workshop.SyncSubscriptions(done); });
        EXPECT_FALSE(fs::exists(b.root + "workshop/" + key + ".vrk"));
        EXPECT_EQ(b.workshop.FindEntry(key), nullptr);
    }
}

TEST_F(WorkshopTest, FindingMatchesTheLevelNotJustItsTitle)
{
    TestPlayer a(dir + "a/", shared);
    AddCustomLevel(a, "alpha", MakeLevelFile(L"Same Title", {}, true));
    AddCustomLevel(a, "beta", MakeLevelFile(L"Same Title", {}, true));
    AddCustomLevel(a, "gamma", MakeLevelFile(L"Gamma", {}, true));
    VrikWorkshop workshop(a.Store(), Libraries(a));
    auto find = [&](const char* key)
    {
        return RunJob(
            a, workshop,
            [&](auto done)
            { workshop.FindSubmission(Filepath::Path(key, std::string(key) + ".vrk"), done); });
    };
    EXPECT_EQ(find("alpha"), 0u); // nothing published yet
    const PublishedFileId alpha =
        RunJob(a, workshop,
               [&](auto done) { workshop.PublishNew(Filepath::Path("alpha", "alpha.vrk"), done); });
    const PublishedFileId gamma =
        RunJob(a, workshop,
               [&](auto done) { workshop.PublishNew(Filepath::Path("gamma", "gamma.vrk"), done); });
    EXPECT_EQ(find("alpha"), alpha);
    EXPECT_EQ(find("gamma"), gamma);
    EXPECT_EQ(find("beta"), 0u); // same title, another level

    // Without the remembered id the file and the title (letter case aside) still find it.
    a.custom.FindEntry("gamma")->publishedId = 0;
    a.custom.FindEntry("gamma")->name = L"GAMMA";
    EXPECT_EQ(find("gamma"), gamma);
    EXPECT_EQ(find("nolevel"), 0u);
}

TEST_F(WorkshopTest, HostileItemsAreRefusedAndNothingRuns)
{
    const std::string marker = dir + "marker";
    const std::string touch = "os.execute('touch " + marker + "') io.open('" + marker + "', 'w') ";
    const std::string level =
        "Level = { Version = 1000, Name = 'evil', Properties = {}, Objects = {} } ";
    std::vector<uint8_t> overflow = Bytes(std::string("VRIK") + std::string(20, '\0'));
    overflow[8 + 3] = 0x40; // width 0x40000000, height 1: the picture size wraps to 0 in 32 bits
    overflow[12] = 1;
    const std::vector<uint8_t> text = Bytes(level);
    overflow.insert(overflow.end(), text.begin(), text.end());

    std::vector<PublishedFileId> hostile;
    PublishedFileId good = 0;
    {
        TestPlayer a(dir + "a/", shared);
        hostile.push_back(PublishRaw(a, "execute.vrk", Bytes(touch + level)));
        hostile.push_back(PublishRaw(a, "bytecode.vrk", CompileToBytecode(touch + level)));
        hostile.push_back(PublishRaw(a, "overflow.vrk", overflow));
        hostile.push_back(PublishRaw(a, "forever.vrk", Bytes("while true do end " + level)));
        good = PublishRaw(a, "good.vrk", MakeLevelFile(L"Good", {"treat"}, true));
    }
    TestPlayer b(dir + "b/", shared);
    for (PublishedFileId id : hostile)
        Subscribe(b, id);
    Subscribe(b, good);
    VrikWorkshop workshop(b.Store(), Libraries(b));
    TestSupport::LogCapture log;
    RunJob(b, workshop, [&](auto done) { workshop.SyncSubscriptions(done); });

    EXPECT_FALSE(fs::exists(marker));
    for (PublishedFileId id : hostile)
    {
        EXPECT_FALSE(fs::exists(b.root + "workshop/" + std::to_string(id) + ".vrk")) << id;
        EXPECT_EQ(b.workshop.FindEntry(std::to_string(id)), nullptr) << id;
    }
    EXPECT_EQ(log.Count("not a level file"), 4);
    ASSERT_NE(b.workshop.FindEntry(std::to_string(good)), nullptr);
    EXPECT_EQ(b.workshop.FindEntry(std::to_string(good))->name, L"Good");
}

TEST_F(WorkshopTest, PublishingNeedsAPictureAndADescription)
{
    TestPlayer a(dir + "a/", shared);
    AddCustomLevel(a, "plain", MakeLevelFile(L"Plain", {}, false));
    ASSERT_TRUE(a.Store()->FileWrite("custom levels/orphan.vrk", "x", 1));
    std::vector<uint8_t> pictured = MakeLevelFile(L"Pictured", {}, true);
    ASSERT_TRUE(
        a.Store()->FileWrite("custom levels/unindexed.vrk", pictured.data(), pictured.size()));
    VrikWorkshop workshop(a.Store(), Libraries(a));
    TestSupport::LogCapture log;
    EXPECT_EQ(RunJob(a, workshop,
                     [&](auto done)
                     { workshop.PublishNew(Filepath::Path("plain", "plain.vrk"), done); }),
              0u);
    EXPECT_TRUE(log.Contains("Workshop: failed to generate thumbnail"));
    EXPECT_EQ(RunJob(a, workshop,
                     [&](auto done)
                     { workshop.PublishNew(Filepath::Path("unindexed", "unindexed.vrk"), done); }),
              0u);
    EXPECT_TRUE(log.Contains("Workshop: missing level description for [unindexed.vrk]"));
    EXPECT_EQ(RunJob(a, workshop,
                     [&](auto done)
                     { workshop.PublishNew(Filepath::Path("x", "../escape.vrk"), done); }),
              0u);
}

// A level this game would refuse to open is neither published nor sent as an update: a text
// broken after the level was listed (the index still has it), a level that never ends reading.
// The job ends with no item, the shared folder keeps what it had, and the reason is a person's:
// the line, no path.
TEST_F(WorkshopTest, ALevelThatWouldNotOpenIsNeitherPublishedNorUpdated)
{
    TestPlayer a(dir + "a/", shared);
    const std::vector<uint8_t> good = MakeLevelFile(L"Good", {"treat"}, true);
    AddCustomLevel(a, "lvl", good);
    VrikWorkshop workshop(a.Store(), Libraries(a));
    const PublishedFileId id =
        RunJob(a, workshop,
               [&](auto done) { workshop.PublishNew(Filepath::Path("lvl", "lvl.vrk"), done); });
    ASSERT_NE(id, 0u);
    const PublishedFileDetails before = Details(a, id);
    struct Case
    {
        const char* name;
        std::string text;
        const char* reason; // what the reason begins with, or holds
        bool begins;
    };
    const Case cases[] = {
        {"syntax error", "Level = { Version = 1000,\n\n Properties = {} Objects = {} }",
         "line 3: ", true},
        {"no end", "while true do end Level = {}", "limit exceeded", false},
        {"no version", "Level = { Properties = {}, Objects = {} }", "it gives no version", true},
        {"no objects", "Level = { Version = 1000, Properties = {} }", "it has no Objects table",
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The preview stays; the text after it is spoilt.
        std::vector<uint8_t> spoilt(
            good.begin(), good.end() - static_cast<std::ptrdiff_t>(LevelTextOf(good).size()));
        spoilt.insert(spoilt.end(), c.text.begin(), c.text.end());
        ASSERT_TRUE(a.Store()->FileWrite("custom levels/lvl.vrk", spoilt.data(), spoilt.size()));
        ASSERT_TRUE(a.Store()->FileWrite("custom levels/new.vrk", spoilt.data(), spoilt.size()));
        a.custom.AddEntry("new");
        std::string reason;
        EXPECT_FALSE(VrikWorkshop::CheckLevel(Filepath::Path("lvl", "lvl.vrk"), &reason));
        if (c.begins)
            EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        else
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(reason.find(dir), std::string::npos) << reason;
        EXPECT_EQ(reason.find("lvl.vrk"), std::string::npos) << reason;

        EXPECT_EQ(RunJob(a, workshop,
                         [&](auto done)
                         { workshop.PublishUpdate(Filepath::Path("lvl", "lvl.vrk"), id, done); }),
                  0u);
        EXPECT_EQ(workshop.GetPublishRefusal(), reason);
        EXPECT_EQ(RunJob(a, workshop,
                         [&](auto done)
                         { workshop.PublishNew(Filepath::Path("new", "new.vrk"), done); }),
                  0u);
        EXPECT_EQ(workshop.GetPublishRefusal(), reason);
        const PublishedFileDetails after = Details(a, id);
        EXPECT_EQ(after.file, before.file) << "the item keeps its level";
        EXPECT_EQ(after.timeUpdated, before.timeUpdated);
    }
    auto mine = [&]
    {
        EnumerateFilesResult page;
        a.Store()->GetWorkshop()->EnumerateUserPublishedFiles(
            0, [&](const EnumerateFilesResult* r, bool) { page = *r; });
        a.Store()->RunCallbacks();
        return page.publishedFileIds;
    };
    EXPECT_EQ(mine(), std::vector<PublishedFileId>{id}) << "nothing else was published";
}

// An update reaches a subscriber who keeps the treats they won in the level (and does not see
// it as new again) while its treats stay the same ones in the same order; an update with other
// treats starts the level afresh for them, shown as new. Each sync says which files it wrote,
// so their pictures are made again.
TEST_F(WorkshopTest, AnUpdateKeepsTheSubscribersTreatsUnlessTheTreatsChange)
{
    PublishedFileId id = 0;
    const auto publish =
        [&](const std::wstring& name, const std::vector<std::string>& treats, bool update)
    {
        TestPlayer a(dir + "a/", shared);
        const std::vector<uint8_t> bytes = MakeLevelFile(name, treats, true);
        if (update)
        {
            ASSERT_TRUE(a.Store()->FileWrite("custom levels/lvl.vrk", bytes.data(), bytes.size()));
            a.custom.FindEntry("lvl")->name = name;
        }
        else
            AddCustomLevel(a, "lvl", bytes);
        VrikWorkshop workshop(a.Store(), Libraries(a));
        const PublishedFileId got =
            RunJob(a, workshop,
                   [&](auto done)
                   {
                       if (update)
                           workshop.PublishUpdate(Filepath::Path("lvl", "lvl.vrk"), id, done);
                       else
                           workshop.PublishNew(Filepath::Path("lvl", "lvl.vrk"), done);
                   });
        ASSERT_NE(got, 0u);
        id = got;
    };
    const auto sync = [&](TestPlayer& b)
    {
        VrikWorkshop workshop(b.Store(), Libraries(b));
        RunJob(b, workshop, [&](auto done) { workshop.SyncSubscriptions(done); });
        return workshop.TakeInstalled();
    };
    publish(L"First", {"treat", "cake"}, false);
    const std::string key = std::to_string(id);
    {
        TestPlayer b(dir + "b/", shared);
        Subscribe(b, id);
        EXPECT_EQ(sync(b), std::vector<std::string>{key});
        CustomLevelEntry* entry = b.workshop.FindEntry(key);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->collectibles.size(), 2u);
        // The player won the first treat and has seen the level.
        entry->collectibles[0].collected = true;
        entry->isNew = false;
        ASSERT_TRUE(b.workshop.Save());
    }
    publish(L"Second, longer", {"treat", "cake"}, true);
    {
        TestPlayer b(dir + "b/", shared);
        TestSupport::LogCapture log;
        EXPECT_EQ(sync(b), std::vector<std::string>{key});
        const CustomLevelEntry* entry = b.workshop.FindEntry(key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->name, L"Second, longer") << "read again from the new file";
        ASSERT_EQ(entry->collectibles.size(), 2u);
        EXPECT_TRUE(entry->collectibles[0].collected) << "the treat won stays won";
        EXPECT_FALSE(entry->collectibles[1].collected);
        EXPECT_FALSE(entry->isNew) << "an update of a level seen is not new";
        EXPECT_TRUE(log.Contains("was updated; the treats won in it are kept"));
        // As the library on disk has it.
        CustomLevelLibrary reloaded;
        ASSERT_TRUE(reloaded.Load(Filepath::Path("APPDATA:Workshop\\")));
        ASSERT_NE(reloaded.FindEntry(key), nullptr);
        EXPECT_TRUE(reloaded.FindEntry(key)->collectibles[0].collected);
        // Nothing new: nothing written, no picture stale.
        EXPECT_TRUE(sync(b).empty());
    }
    publish(L"Third, other treats", {"cake", "treat"}, true);
    {
        TestPlayer b(dir + "b/", shared);
        EXPECT_EQ(sync(b), std::vector<std::string>{key});
        const CustomLevelEntry* entry = b.workshop.FindEntry(key);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->collectibles.size(), 2u);
        EXPECT_EQ(entry->collectibles[0].blueprint, "cake");
        EXPECT_FALSE(entry->collectibles[0].collected) << "other treats: the level starts afresh";
        EXPECT_FALSE(entry->collectibles[1].collected);
        EXPECT_TRUE(entry->isNew);
    }
}

// A subscribed item the store refuses (its level file is no content of the folder) is not
// dropped silently: the sync tells why, as it tells a download it refused.
TEST_F(WorkshopTest, ASubscribedItemTheStoreRefusesIsTold)
{
    PublishedFileId id = 0;
    {
        TestPlayer a(dir + "a/", shared);
        id = PublishRaw(a, "lvl.vrk", MakeLevelFile(L"Lvl", {}, true));
        ASSERT_NE(id, 0u);
    }
    TestPlayer b(dir + "b/", shared);
    Subscribe(b, id);
    const std::string item = shared + "/items/" + std::to_string(id) + "/item.lua";
    std::string text = TestSupport::ReadFileBytes(item);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Details(b, id).file));
    const size_t at = text.find(hex);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 16, "../../etc/passwd");
    ASSERT_TRUE(TestSupport::WriteFileBytes(item, text));
    VrikWorkshop workshop(b.Store(), Libraries(b));
    RunJob(b, workshop, [&](auto done) { workshop.SyncSubscriptions(done); });
    const std::vector<VrikWorkshop::Refusal> refusals = workshop.TakeRefusals();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].id, std::to_string(id));
    EXPECT_EQ(refusals[0].reason, "its level file is not a content of the workshop");
    EXPECT_EQ(b.workshop.FindEntry(std::to_string(id)), nullptr);
}

TEST_F(WorkshopTest, WithoutAStoreEveryJobEndsAtOnce)
{
    TestPlayer a(dir + "a/", shared);
    auto none = CreateNoStore();
    VrikWorkshop workshop(none.get(), Libraries(a));
    AddCustomLevel(a, "lvl", MakeLevelFile(L"L", {}, true));
    std::vector<PublishedFileId> ids;
    auto done = [&](PublishedFileId id) { ids.push_back(id); };
    workshop.PublishNew(Filepath::Path("lvl", "lvl.vrk"), done);
    workshop.FindSubmission(Filepath::Path("lvl", "lvl.vrk"), done);
    workshop.SyncSubscriptions(done);
    EXPECT_EQ(ids, (std::vector<PublishedFileId>{0, 0, 0}));
    EXPECT_EQ(workshop.GetState(), VrikWorkshop::kIdle);
}

// ---- Job rules against a scripted store ----

FakeWorkshopStorage::Answer<EnumerateFilesResult> Page(int total, std::vector<PublishedFileId> ids)
{
    FakeWorkshopStorage::Answer<EnumerateFilesResult> a;
    a.record = EnumerateFilesResult();
    a.record->result = kStoreOK;
    a.record->totalResultCount = total;
    a.record->resultsReturned = static_cast<int32_t>(ids.size());
    a.record->publishedFileIds = std::move(ids);
    return a;
}

TEST_F(WorkshopTest, SubscriptionPagesAreAskedFromEachStartIndex)
{
    TestPlayer b(dir + "b/", shared);
    FakeWorkshopStorage storage;
    storage.enumerateSubscribed = [](uint64_t start)
    {
        std::vector<PublishedFileId> ids;
        for (uint64_t i = start; i < std::min<uint64_t>(start + 50, 120); ++i)
            ids.push_back(1000 + i);
        return Page(120, ids);
    };
    storage.details = [](uint64_t id)
    {
        FakeWorkshopStorage::Answer<PublishedFileDetails> a;
        a.record = PublishedFileDetails();
        a.record->result = kStoreFileNotFound;
        a.record->publishedFileId = id;
        return a;
    };
    storage.unsubscribe = [](uint64_t id)
    {
        FakeWorkshopStorage::Answer<SubscriptionResult> a;
        a.record = SubscriptionResult{kStoreOK, id};
        return a;
    };
    VrikWorkshop workshop(nullptr, Libraries(b), &storage);
    int calls = 0;
    workshop.SyncSubscriptions([&](PublishedFileId) { ++calls; });
    for (int i = 0; i < 1000 && calls == 0; ++i)
        storage.Run();
    EXPECT_EQ(calls, 1);
    std::vector<std::string> pages;
    for (const std::string& call : storage.calls)
    {
        if (call.rfind("EnumerateUserSubscribedFiles", 0) == 0)
            pages.push_back(call);
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"EnumerateUserSubscribedFiles 0",
                                               "EnumerateUserSubscribedFiles 50",
                                               "EnumerateUserSubscribedFiles 100"}));
    EXPECT_EQ(std::count_if(storage.calls.begin(), storage.calls.end(),
                            [](const std::string& c)
                            { return c.rfind("UnsubscribePublishedFile", 0) == 0; }),
              120);
}

TEST_F(WorkshopTest, EmptyPagesAndCancelledCallsEndTheJob)
{
    TestPlayer a(dir + "a/", shared);
    AddCustomLevel(a, "lvl", MakeLevelFile(L"L", {}, true));
    struct Case
    {
        const char* name;
        std::function<void(FakeWorkshopStorage&)> script;
        std::function<void(VrikWorkshop&, VrikWorkshop::Completion)> start;
    };
    const Case cases[] = {
        {"an empty page below the total",
         [](FakeWorkshopStorage& s)
         { s.enumeratePublished = [](uint64_t) { return Page(10, {}); }; },
         [](VrikWorkshop& w, auto done)
         { w.FindSubmission(Filepath::Path("lvl", "lvl.vrk"), done); }},
        {"a cancelled page",
         [](FakeWorkshopStorage& s)
         {
             s.enumerateSubscribed = [](uint64_t)
             {
                 auto p = Page(3, {1});
                 p.record->result = kStoreCancelled;
                 return p;
             };
         },
         [](VrikWorkshop& w, auto done) { w.SyncSubscriptions(done); }},
        {"a cancelled upload",
         [](FakeWorkshopStorage& s)
         {
             s.fileShare = [](uint64_t)
             {
                 FakeWorkshopStorage::Answer<FileShareResult> answer;
                 answer.record = FileShareResult{kStoreCancelled, 0, ""};
                 return answer;
             };
         },
         [](VrikWorkshop& w, auto done) { w.PublishNew(Filepath::Path("lvl", "lvl.vrk"), done); }},
        {"details about another item, again and again",
         [](FakeWorkshopStorage& s)
         {
             s.enumerateSubscribed = [](uint64_t) { return Page(1, {5}); };
             s.details = [](uint64_t)
             {
                 FakeWorkshopStorage::Answer<PublishedFileDetails> answer;
                 answer.record = PublishedFileDetails();
                 answer.record->result = kStoreOK;
                 answer.record->publishedFileId = 6;
                 return answer;
             };
         },
         [](VrikWorkshop& w, auto done) { w.SyncSubscriptions(done); }},
    };
    for (const Case& c : cases)
    {
        FakeWorkshopStorage storage;
        c.script(storage);
        VrikWorkshop workshop(nullptr, Libraries(a), &storage);
        int calls = 0;
        PublishedFileId id = 99;
        c.start(workshop,
                [&](PublishedFileId result)
                {
                    ++calls;
                    id = result;
                });
        for (int i = 0; i < 100 && calls == 0; ++i)
            storage.Run();
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(id, 0u) << c.name;
        EXPECT_LT(storage.calls.size(), 20u) << c.name;
    }
}

TEST_F(WorkshopTest, ShortDownloadsAreNotWritten)
{
    TestPlayer b(dir + "b/", shared);
    FakeWorkshopStorage storage;
    storage.enumerateSubscribed = [](uint64_t) { return Page(1, {77}); };
    storage.details = [](uint64_t id)
    {
        FakeWorkshopStorage::Answer<PublishedFileDetails> a;
        a.record = PublishedFileDetails();
        a.record->result = kStoreOK;
        a.record->publishedFileId = id;
        a.record->file = 4242;
        a.record->fileSize = 500;
        a.record->timeUpdated = 9;
        return a;
    };
    storage.download = [](uint64_t handle)
    {
        FakeWorkshopStorage::Answer<DownloadUgcResult> a;
        a.record = DownloadUgcResult{kStoreOK, handle, 500, "", 0};
        return a;
    };
    storage.read = [](UgcHandle, void* buffer, int32_t size, uint32_t offset) -> int32_t
    {
        if (offset >= 200)
            return 0; // only 200 of the announced 500 bytes
        const int32_t n = std::min<int32_t>(size, 200 - static_cast<int32_t>(offset));
        std::memset(buffer, ' ', static_cast<size_t>(n));
        return n;
    };
    VrikWorkshop workshop(nullptr, Libraries(b), &storage);
    TestSupport::LogCapture log;
    int calls = 0;
    workshop.SyncSubscriptions([&](PublishedFileId) { ++calls; });
    for (int i = 0; i < 100 && calls == 0; ++i)
        storage.Run();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("Workshop: corrupted download for [77.vrk]"));
    EXPECT_FALSE(fs::exists(b.root + "workshop/77.vrk"));
}

TEST_F(WorkshopTest, ANewJobCancelsTheRunningOneWhoseCompletionNeverRuns)
{
    TestPlayer a(dir + "a/", shared);
    AddCustomLevel(a, "lvl", MakeLevelFile(L"L", {}, true));
    VrikWorkshop workshop(a.Store(), Libraries(a));
    int first = 0;
    workshop.SyncSubscriptions([&](PublishedFileId) { ++first; });
    TestSupport::LogCapture log;
    const PublishedFileId id =
        RunJob(a, workshop,
               [&](auto done) { workshop.FindSubmission(Filepath::Path("lvl", "lvl.vrk"), done); });
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(log.Contains("Workshop: canceled"));
}
// A download that asks for more than any level needs is not installed: it would only be
// refused when opened, after costing its reader.
TEST(WorkshopDownload, LevelsOverTheCapsAreNotAccepted)
{
    SetDebugOutputEnabled(false);
    TestSupport::LogCapture log;
    const std::string level = "Level = { Version = 1000, Properties = {}, Objects = {} } ";
    EXPECT_TRUE(IsAcceptableLevelFile(Bytes(level), "plain.vrk"));
    EXPECT_FALSE(IsAcceptableLevelFile(
        Bytes(level + "local T={} for i=0,19999 do T[i]={blueprint='box'} end "
                      "Level.ToolbarItems=T"),
        "bomb.vrk"));
    EXPECT_TRUE(log.Contains("refusing download [bomb.vrk]: too many toolbar items"));
    EXPECT_FALSE(IsAcceptableLevelFile(
        Bytes(level + "for i=1,1000 do Level.Objects[i]={blueprint='fan'} end"), "fans.vrk"));
    SetDebugOutputEnabled(true);
}
} // namespace
