// The local store's workshop and statistics: items in a folder shared by two stores,
// subscriptions, downloads, pages, refusals, and what survives a restart.
#include "platform/StoreClient.h"
#include "platform/WorkshopStorage.h"
#include "support/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Runs one call on a store and hands back its answer.
template <class Record, class Start>
Record Ask(IStoreClient& store, Start start, bool* io = nullptr)
{
    Record answer;
    bool answered = false;
    start(*store.GetWorkshop(),
          [&](const Record* record, bool ioFailure)
          {
              answered = true;
              if (record)
                  answer = *record;
              if (io)
                  *io = ioFailure;
          });
    EXPECT_FALSE(answered); // never inside the call
    store.RunCallbacks();
    EXPECT_TRUE(answered);
    return answer;
}

class LocalWorkshopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        dir = TestSupport::MakeScratchDir("localworkshop");
        shared = dir + "shared";
        a = CreateLocalStore(dir + "a", shared);
        b = CreateLocalStore(dir + "b", shared);
    }
    void TearDown() override { SetDebugOutputEnabled(true); }

    PublishedFileId Publish(IStoreClient& store, const std::string& name,
                            const std::string& content, const std::string& title,
                            int32_t visibility = 0)
    {
        EXPECT_TRUE(store.FileWrite("custom levels/" + name, content.data(), content.size()));
        EXPECT_TRUE(store.FileWrite("custom levels/thumbnail.bmp", "BMxx", 4));
        PublishRequest request{"custom levels/" + name,
                               "custom levels/thumbnail.bmp",
                               title,
                               "about",
                               visibility,
                               {"level"},
                               0,
                               store.GetWorkshop()->GetAppId()};
        auto r = Ask<PublishFileResult>(store, [&](IWorkshopStorage& w, auto done)
                                        { return w.PublishWorkshopFile(request, done); });
        EXPECT_EQ(r.result, kStoreOK);
        return r.publishedFileId;
    }
    PublishedFileDetails Details(IStoreClient& store, PublishedFileId id)
    {
        return Ask<PublishedFileDetails>(store, [&](IWorkshopStorage& w, auto done)
                                         { return w.GetPublishedFileDetails(id, done); });
    }
    int32_t Subscribe(IStoreClient& store, PublishedFileId id)
    {
        return Ask<SubscriptionResult>(store, [&](IWorkshopStorage& w, auto done)
                                       { return w.SubscribePublishedFile(id, done); })
            .result;
    }
    EnumerateFilesResult Subscribed(IStoreClient& store, uint32_t start)
    {
        return Ask<EnumerateFilesResult>(store, [&](IWorkshopStorage& w, auto done)
                                         { return w.EnumerateUserSubscribedFiles(start, done); });
    }

    std::string dir;
    std::string shared;
    std::unique_ptr<IStoreClient> a;
    std::unique_ptr<IStoreClient> b;
};

// A store's start, statistics, cloud files and browsing read no name: the login becomes the
// author name only when the player first publishes (so the login set after the store started is
// the one taken), and user.lua keeps it from then on. The log names the file, not the name.
TEST_F(LocalWorkshopTest, TheLoginNameIsReadOnlyWhenThePlayerFirstPublishes)
{
    const TestSupport::EnvironmentScope user("USER");
    setenv("USER", "marjatta", 1);
    EXPECT_EQ(a->GetUserName(), "");
    a->RequestCurrentStats({});
    a->RunCallbacks();
    Details(*a, 1);
    const std::string userFile = TestSupport::ReadFileBytes(dir + "a/user.lua");
    EXPECT_NE(userFile.find("id = "), std::string::npos) << userFile;
    EXPECT_EQ(userFile.find("name"), std::string::npos) << userFile;

    TestSupport::LogCapture log;
    const PublishedFileId id = Publish(*a, "one.vrk", "Level = {}", "One");
    EXPECT_EQ(Details(*b, id).ownerName, "marjatta");
    EXPECT_EQ(a->GetUserName(), "marjatta");
    EXPECT_TRUE(log.Contains("the author name of your published levels is your login name"));
    EXPECT_FALSE(log.Contains("marjatta"));

    // Kept: a later login does not rename the author, in this run or the next.
    setenv("USER", "someone else", 1);
    EXPECT_EQ(Details(*b, Publish(*a, "two.vrk", "Level = {}", "Two")).ownerName, "marjatta");
    a.reset();
    a = CreateLocalStore(dir + "a", shared);
    EXPECT_EQ(a->GetUserName(), "marjatta");
    EXPECT_EQ(Details(*b, Publish(*a, "three.vrk", "Level = {}", "Three")).ownerName, "marjatta");
}

TEST_F(LocalWorkshopTest, PublishedItemsHaveIdsTitlesPreviewsAndOwners)
{
    EXPECT_NE(a->GetUserId(), b->GetUserId());
    const PublishedFileId first = Publish(*a, "one.vrk", "Level = {}", "First \"one\" ]]");
    const PublishedFileId second = Publish(*a, "two.vrk", "Level = { x = 1 }", "Second");
    EXPECT_NE(first, 0u);
    EXPECT_GT(second, first);

    const PublishedFileDetails d = Details(*b, first);
    EXPECT_EQ(d.result, kStoreOK);
    EXPECT_EQ(d.publishedFileId, first);
    EXPECT_EQ(d.owner, a->GetUserId());
    EXPECT_EQ(d.title, "First \"one\" ]]");
    EXPECT_EQ(d.description, "about");
    EXPECT_EQ(d.fileName, "custom levels/one.vrk");
    EXPECT_EQ(d.fileSize, 10);
    EXPECT_EQ(d.previewFileSize, 4);
    EXPECT_NE(d.file, 0u);
    EXPECT_NE(d.preview, 0u);
    EXPECT_GT(d.timeUpdated, 0u);
    EXPECT_EQ(d.tags, std::vector<std::string>{"level"});

    auto mine = Ask<EnumerateFilesResult>(*a, [](IWorkshopStorage& w, auto done)
                                          { return w.EnumerateUserPublishedFiles(0, done); });
    EXPECT_EQ(mine.publishedFileIds, (std::vector<PublishedFileId>{first, second}));
    auto theirs = Ask<EnumerateFilesResult>(*b, [](IWorkshopStorage& w, auto done)
                                            { return w.EnumerateUserPublishedFiles(0, done); });
    EXPECT_EQ(theirs.totalResultCount, 0);

    EXPECT_EQ(Details(*b, 99999999).result, kStoreFileNotFound);
}

TEST_F(LocalWorkshopTest, OnlyTheOwnerUpdatesAndEveryUpdateMovesTheTimeOn)
{
    const PublishedFileId id = Publish(*a, "one.vrk", "Level = {}", "Old");
    const uint32_t before = Details(*a, id).timeUpdated;
    for (IStoreClient* store : {a.get(), b.get()})
    {
        IWorkshopStorage* w = store->GetWorkshop();
        const uint64_t update = w->CreatePublishedFileUpdateRequest(id);
        ASSERT_NE(update, 0u);
        EXPECT_TRUE(w->UpdatePublishedFileTitle(update, "New"));
        auto r =
            Ask<UpdatePublishedFileResult>(*store, [&](IWorkshopStorage& s, auto done)
                                           { return s.CommitPublishedFileUpdate(update, done); });
        EXPECT_EQ(r.result, store == a.get() ? kStoreOK : kStoreAccessDenied);
    }
    const PublishedFileDetails d = Details(*b, id);
    EXPECT_EQ(d.title, "New");
    EXPECT_GT(d.timeUpdated, before);
    EXPECT_EQ(a->GetWorkshop()->CommitPublishedFileUpdate(12345, {}), 0u); // unknown handle
}

// An update's new content replaces the old file in the shared folder: the superseded file goes
// once no item names it (identical levels share one file), and a link planted in its place is
// not followed.
TEST_F(LocalWorkshopTest, AnUpdateLeavesNoSupersededContentBehind)
{
    namespace fs = std::filesystem;
    const fs::path content = fs::path(shared) / "content";
    const auto file = [&](UgcHandle handle)
    {
        char name[17];
        std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(handle));
        return content / name;
    };
    const auto update = [&](PublishedFileId id, const std::string& name, const std::string& bytes)
    {
        EXPECT_TRUE(a->FileWrite("custom levels/" + name, bytes.data(), bytes.size()));
        IWorkshopStorage* w = a->GetWorkshop();
        const uint64_t request = w->CreatePublishedFileUpdateRequest(id);
        EXPECT_TRUE(w->UpdatePublishedFileFile(request, "custom levels/" + name));
        return Ask<UpdatePublishedFileResult>(*a,
                                              [&](IWorkshopStorage& s, auto done) {
                                                  return s.CommitPublishedFileUpdate(request, done);
                                              })
            .result;
    };
    const PublishedFileId one = Publish(*a, "one.vrk", "Level = {}", "One");
    const PublishedFileId two = Publish(*a, "two.vrk", "Level = {}", "Two");
    const UgcHandle common = Details(*a, one).file;
    const UgcHandle preview = Details(*a, one).preview;
    ASSERT_EQ(Details(*a, two).file, common);

    ASSERT_EQ(update(one, "one.vrk", "Level = { y = 2 }"), kStoreOK);
    EXPECT_TRUE(fs::exists(file(Details(*a, one).file)));
    EXPECT_TRUE(fs::exists(file(common))) << "the other item's level went";
    EXPECT_TRUE(fs::exists(file(preview))) << "the preview the update kept went";
    ASSERT_EQ(update(two, "two.vrk", "Level = { z = 3 }"), kStoreOK);
    EXPECT_FALSE(fs::exists(file(common))) << "the superseded level stayed";
    EXPECT_EQ(Details(*b, two).fileSize, 17) << "the other store reads the new level";

    // The old content of a third item is a link to a file outside: the file stays.
    const PublishedFileId three = Publish(*a, "three.vrk", "Level = { w = 1 }", "Three");
    const fs::path planted = file(Details(*a, three).file);
    const fs::path victim = fs::path(dir) / "victim.txt";
    std::ofstream(victim) << "keep";
    fs::remove(planted);
    fs::create_symlink(victim, planted);
    ASSERT_EQ(update(three, "three.vrk", "Level = { w = 2 }"), kStoreOK);
    EXPECT_TRUE(fs::exists(victim));
    EXPECT_TRUE(fs::is_symlink(planted)) << "only a file of the folder's own is removed";
}

TEST_F(LocalWorkshopTest, SubscriptionsPagesAndRestarts)
{
    const PublishedFileId id = Publish(*a, "one.vrk", "Level = {}", "One");
    const PublishedFileId hidden = Publish(*a, "two.vrk", "Level = {}", "Two", 2);
    EXPECT_EQ(Subscribe(*b, id), kStoreOK);
    EXPECT_EQ(Subscribe(*b, id), kStoreOK); // once only
    EXPECT_EQ(Subscribe(*b, hidden), kStoreAccessDenied);
    EXPECT_EQ(Subscribe(*b, 424242), kStoreFileNotFound);
    EXPECT_EQ(Details(*b, hidden).result, kStoreAccessDenied);
    EXPECT_EQ(Details(*a, hidden).result, kStoreOK);

    b = CreateLocalStore(dir + "b", shared); // a restart keeps the user and the subscriptions
    EnumerateFilesResult page = Subscribed(*b, 0);
    EXPECT_EQ(page.totalResultCount, 1);
    EXPECT_EQ(page.publishedFileIds, std::vector<PublishedFileId>{id});

    auto r = Ask<SubscriptionResult>(*b, [&](IWorkshopStorage& w, auto done)
                                     { return w.UnsubscribePublishedFile(id, done); });
    EXPECT_EQ(r.result, kStoreOK);
    EXPECT_EQ(Subscribed(*b, 0).totalResultCount, 0);

    // 120 subscriptions come in pages of 50.
    std::vector<PublishedFileId> ids;
    for (int i = 0; i < 120; ++i)
    {
        ids.push_back(Publish(*a, "l" + std::to_string(i) + ".vrk", "Level = {}", "L"));
        ASSERT_EQ(Subscribe(*b, ids.back()), kStoreOK);
    }
    std::vector<PublishedFileId> gathered;
    for (uint32_t start : {0u, 50u, 100u})
    {
        page = Subscribed(*b, start);
        EXPECT_EQ(page.totalResultCount, 120);
        EXPECT_EQ(page.resultsReturned, start == 100 ? 20 : 50);
        gathered.insert(gathered.end(), page.publishedFileIds.begin(), page.publishedFileIds.end());
    }
    EXPECT_EQ(gathered, ids);
    EXPECT_EQ(Subscribed(*b, 500).resultsReturned, 0);
}

TEST_F(LocalWorkshopTest, DownloadsAreReadOnceThroughTheirHandle)
{
    const std::string content(3000, 'z');
    const PublishedFileId id = Publish(*a, "big.vrk", content, "Big");
    const PublishedFileDetails d = Details(*b, id);
    IWorkshopStorage* w = b->GetWorkshop();
    int32_t downloaded = -1, expected = -1;
    EXPECT_FALSE(w->GetUGCDownloadProgress(d.file, &downloaded, &expected));
    DownloadUgcResult r;
    w->UGCDownload(d.file, 0, [&](const DownloadUgcResult* record, bool) { r = *record; });
    EXPECT_TRUE(w->GetUGCDownloadProgress(d.file, &downloaded, &expected));
    EXPECT_EQ(expected, 3000);
    b->RunCallbacks();
    EXPECT_EQ(r.result, kStoreOK);
    EXPECT_EQ(r.sizeInBytes, 3000);
    std::string back(3000, '\0');
    EXPECT_EQ(w->UGCRead(d.file, back.data(), 1000, 0), 1000);
    EXPECT_EQ(w->UGCRead(d.file, back.data() + 1000, 5000, 1000), 2000);
    EXPECT_EQ(back, content);
    EXPECT_EQ(w->UGCRead(d.file, back.data(), 10, 0), 0); // read to the end: gone

    w->UGCDownload(0x1234, 0, [&](const DownloadUgcResult* record, bool) { r = *record; });
    b->RunCallbacks();
    EXPECT_EQ(r.result, kStoreFileNotFound);
}

TEST_F(LocalWorkshopTest, BrokenOrHostileItemsInTheSharedFolderAreRefused)
{
    const std::string marker = dir + "marker";
    const std::string items = shared + "/items/";
    struct Case
    {
        const char* id;
        std::string text;
    };
    const Case cases[] = {
        {"700001", "os.execute('touch " + marker + "') Item = { id = '700001' }"},
        {"700002", "Item = { id = '12' }"}, // another item's id
        {"700003", "while true do end"},
        {"700004", "\x1bLua"},
    };
    for (const Case& c : cases)
    {
        std::filesystem::create_directories(items + c.id);
        std::ofstream(items + c.id + "/item.lua") << c.text;
        EXPECT_EQ(Details(*b, std::stoull(c.id)).result, kStoreFail) << c.id;
        EXPECT_EQ(Subscribe(*b, std::stoull(c.id)), kStoreFail) << c.id;
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
    // Publishing still finds a free id beside them.
    EXPECT_GT(Publish(*a, "x.vrk", "Level = {}", "X"), 700004u);
    // Cloud names that leave the cloud folder are not shared.
    auto r = Ask<FileShareResult>(*a, [](IWorkshopStorage& w, auto done)
                                  { return w.FileShare("../user.lua", done); });
    EXPECT_EQ(r.result, kStoreInvalidParam);
}

// Files anyone can put into the shared folder: an item file or an item folder that links out
// of it (to /proc/self/pagemap, to another folder), a pipe, content that links to a file of
// the machine or holds more than any level, an item whose level file or preview is no content
// name ("../../etc/passwd"). Each is refused with its reason (and cannot be subscribed to),
// without blocking, and nothing outside the folder is read or copied.
TEST_F(LocalWorkshopTest, LinksPipesAndHugeFilesInTheSharedFolderAreRefused)
{
    namespace fs = std::filesystem;
    const std::string items = shared + "/items/";
    const std::string secret = "root:x:0:0:a line of a file outside the folder";
    std::ofstream(dir + "secret") << secret;
    fs::create_directories(dir + "elsewhere");
    std::ofstream(dir + "elsewhere/item.lua") << "Item = { id = '700003', title = 'Out' }";
    const auto folder = [&](const std::string& id) { fs::create_directories(items + id); };
    folder("700001");
    ASSERT_EQ(::symlink("/proc/self/pagemap", (items + "700001/item.lua").c_str()), 0);
    folder("700002");
    ASSERT_EQ(::mkfifo((items + "700002/item.lua").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((dir + "elsewhere").c_str(), (items + "700003").c_str()), 0);
    // Items whose content links out of the folder, or holds more than the store takes.
    const auto item = [&](const std::string& id, const std::string& file)
    {
        folder(id);
        std::ofstream(items + id + "/item.lua")
            << "Item = { id = '" << id << "', title = 'T', file = '" << file
            << "', filesize = '12' }";
    };
    item("700004", "00000000000000aa");
    ASSERT_EQ(::symlink((dir + "secret").c_str(), (shared + "/content/00000000000000aa").c_str()),
              0);
    item("700005", "00000000000000bb");
    // Items whose level file or preview is no content name: nothing to download, refused.
    item("700006", "../../etc/passwd");
    folder("700007");
    std::ofstream(items + "700007/item.lua")
        << "Item = { id = '700007', title = 'T', file = '00000000000000aa', preview = '../x' }";
    std::ofstream(shared + "/content/00000000000000bb") << "VRIK";
    fs::resize_file(shared + "/content/00000000000000bb", (64u << 20) + 1);

    struct Case
    {
        PublishedFileId id;
        const char* reason;
    };
    for (const Case& c : {Case{700001, "link"}, Case{700002, "plain file"}, Case{700003, "link"},
                          Case{700006, "its level file is not a content of the workshop"},
                          Case{700007, "its preview is not a content of the workshop"}})
    {
        const PublishedFileDetails d = Details(*b, c.id);
        EXPECT_EQ(d.result, kStoreFail) << c.id;
        EXPECT_NE(d.refusal.find(c.reason), std::string::npos) << c.id << ": " << d.refusal;
        EXPECT_EQ(Subscribe(*b, c.id), kStoreFail) << c.id;
    }
    struct Download
    {
        PublishedFileId id;
        int32_t result;
    };
    for (const Download& c :
         {Download{700004, kStoreAccessDenied}, Download{700005, kStoreLimitExceeded}})
    {
        const PublishedFileDetails d = Details(*b, c.id);
        ASSERT_EQ(d.result, kStoreOK) << c.id;
        auto r = Ask<DownloadUgcResult>(*b, [&](IWorkshopStorage& w, auto done)
                                        { return w.UGCDownload(d.file, 0, done); });
        EXPECT_EQ(r.result, c.result) << c.id;
        char buffer[64];
        EXPECT_EQ(b->GetWorkshop()->UGCRead(d.file, buffer, sizeof buffer, 0), 0) << c.id;
    }
    // Nothing of the file outside reached the player's folder.
    for (const auto& entry : fs::recursive_directory_iterator(dir + "b"))
    {
        const std::string bytes =
            entry.is_regular_file() ? TestSupport::ReadFileBytes(entry.path().string()) : "";
        EXPECT_EQ(bytes.find("root:x"), std::string::npos) << entry.path();
    }
}

// An item read, or refused, is remembered by its file's stamp: asked again, it costs nothing
// (a file changed behind an unchanged stamp is not read); a changed file is read again. One
// listing's reads stop at its budget, and the next listing reads on.
TEST_F(LocalWorkshopTest, ItemsAreReadOncePerChangeAndAListingStopsAtItsBudget)
{
    namespace fs = std::filesystem;
    const std::string items = shared + "/items/";
    // Each takes its whole time to refuse: a long string copied without end.
    const std::string slow = TestSupport::kSlowDataChunk;
    const int count = 22;
    for (int i = 0; i < count; ++i)
    {
        const std::string id = std::to_string(700100 + i);
        fs::create_directories(items + id);
        std::ofstream(items + id + "/item.lua") << slow;
    }
    Ask<EnumerateFilesResult>(*b, [](IWorkshopStorage& w, auto done)
                              { return w.EnumeratePublishedWorkshopFiles(0, done); });
    int timedOut = 0, unread = 0;
    for (int i = 0; i < count; ++i)
    {
        const PublishedFileDetails d = Details(*b, 700100 + i);
        EXPECT_EQ(d.result, kStoreFail);
        if (d.refusal.find("time limit") != std::string::npos)
            ++timedOut;
        else if (d.refusal.find("not read") != std::string::npos)
            ++unread;
        else
            ADD_FAILURE() << d.refusal;
    }
    // Each refusal costs at least an item's time, a twentieth of the listing's: the listing
    // reads twenty at most, in order, and leaves the rest unread.
    EXPECT_GE(timedOut, 1);
    EXPECT_LE(timedOut, 20);
    EXPECT_EQ(timedOut + unread, count);

    // The first item mended in place under the same stamp: still the remembered refusal.
    const std::string first = items + "700100/item.lua";
    const auto stamp = fs::last_write_time(first);
    std::string mended = "Item = { id = '700100', title = 'Mended', file = '00000000000000aa' }";
    mended.resize(slow.size(), ' ');
    {
        std::fstream file(first, std::ios::in | std::ios::out | std::ios::binary);
        file.write(mended.data(), static_cast<std::streamsize>(mended.size()));
    }
    fs::last_write_time(first, stamp);
    Ask<EnumerateFilesResult>(*b, [](IWorkshopStorage& w, auto done)
                              { return w.EnumeratePublishedWorkshopFiles(0, done); });
    EXPECT_NE(Details(*b, 700100).refusal.find("time limit"), std::string::npos);
    // The next listing reads the ones the last one left.
    for (int i = timedOut; i < count; ++i)
        EXPECT_NE(Details(*b, 700100 + i).refusal.find("time limit"), std::string::npos) << i;
    // A changed stamp is read again.
    fs::last_write_time(first, stamp + std::chrono::seconds(5));
    const PublishedFileDetails d = Details(*b, 700100);
    EXPECT_EQ(d.result, kStoreOK) << d.refusal;
    EXPECT_EQ(d.title, "Mended");
}

// An item that names a user as its owner is that user's only when that user's store published
// it: another player cannot make an item "Yours", nor have it updated as the player's own.
TEST_F(LocalWorkshopTest, AnItemIsThePlayersOnlyWhenThePlayersStorePublishedIt)
{
    namespace fs = std::filesystem;
    const PublishedFileId own = Publish(*b, "mine.vrk", "Level = {}", "Mine");
    const std::string forged = "700200";
    fs::create_directories(shared + "/items/" + forged);
    std::ofstream(shared + "/items/" + forged + "/item.lua")
        << "Item = { id = '" << forged << "', owner = '" << b->GetUserId()
        << "', title = 'Forged', file = '00000000000000aa' }";
    EXPECT_EQ(Details(*b, own).owner, b->GetUserId());
    const PublishedFileDetails d = Details(*b, 700200);
    EXPECT_EQ(d.result, kStoreOK);
    EXPECT_EQ(d.title, "Forged");
    EXPECT_EQ(d.owner, 0u) << "an item naming the player is not the player's";
    auto mine = Ask<EnumerateFilesResult>(*b, [](IWorkshopStorage& w, auto done)
                                          { return w.EnumerateUserPublishedFiles(0, done); });
    EXPECT_EQ(mine.publishedFileIds, std::vector<PublishedFileId>{own});
    IWorkshopStorage* w = b->GetWorkshop();
    const uint64_t update = w->CreatePublishedFileUpdateRequest(700200);
    ASSERT_TRUE(w->UpdatePublishedFileTitle(update, "Taken"));
    auto r = Ask<UpdatePublishedFileResult>(*b, [&](IWorkshopStorage& s, auto done)
                                            { return s.CommitPublishedFileUpdate(update, done); });
    EXPECT_EQ(r.result, kStoreAccessDenied);
    // What the store published survives a restart.
    b = CreateLocalStore(dir + "b", shared);
    EXPECT_EQ(Details(*b, own).owner, b->GetUserId());
    EXPECT_EQ(Details(*b, 700200).owner, 0u);
}

TEST(LocalStore, StatisticsAndAchievementsSurviveARestart)
{
    const std::string dir = TestSupport::MakeScratchDir("localstore-stats");
    {
        auto store = CreateLocalStore(dir + "store");
        EXPECT_TRUE(store->SetAchievement("ACH_ONE"));
        EXPECT_TRUE(store->IndicateAchievementProgress("ACH_TWO", 3, 10));
        EXPECT_FALSE(store->SetAchievement("bad name = 1"));
        EXPECT_TRUE(store->SetStat("levels", 12));
        bool stored = false;
        store->StoreStats([&](bool ok) { stored = ok; });
        store->RunCallbacks();
        EXPECT_TRUE(stored);
    }
    auto store = CreateLocalStore(dir + "store");
    bool received = false;
    store->RequestCurrentStats([&](bool ok) { received = ok; });
    store->RunCallbacks();
    ASSERT_TRUE(received);
    EXPECT_EQ(store->GetAchievementNames(), (std::vector<std::string>{"ACH_ONE", "ACH_TWO"}));
    bool achieved = false;
    EXPECT_TRUE(store->GetAchievement("ACH_ONE", achieved));
    EXPECT_TRUE(achieved);
    EXPECT_TRUE(store->GetAchievement("ACH_TWO", achieved));
    EXPECT_FALSE(achieved);
    int32_t value = 0;
    EXPECT_TRUE(store->GetStat("levels", value));
    EXPECT_EQ(value, 12);
}
} // namespace
