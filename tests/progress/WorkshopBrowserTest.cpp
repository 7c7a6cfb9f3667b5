// Browsing the workshop from inside the game, on the local store shared by two save roots:
// what one player publishes the other lists (title, author, preview), subscribes to and
// unsubscribes from; private items of others stay hidden; a failed listing and a browser that
// goes away mid-listing are handled.
#include "progress/WorkshopBrowser.h"

#include "support/FakeWorkshopStorage.h"
#include "support/GameTestPlayer.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace GameTest;

namespace
{
class WorkshopBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        dir = TestSupport::MakeScratchDir("workshopbrowser");
        shared = dir + "shared workshop";
    }
    void TearDown() override { SetDebugOutputEnabled(true); }

    PublishedFileId Publish(TestPlayer& player, const std::string& name,
                            const std::vector<uint8_t>& bytes, int32_t visibility)
    {
        EXPECT_TRUE(player.Store()->FileWrite("custom levels/" + name + ".vrk", bytes.data(),
                                              bytes.size()));
        PublishRequest request{
            "custom levels/" + name + ".vrk", "", name, "", visibility, {}, 0, 0};
        PublishedFileId id = 0;
        player.Store()->GetWorkshop()->PublishWorkshopFile(
            request, [&](const PublishFileResult* r, bool) { id = r ? r->publishedFileId : 0; });
        player.Store()->RunCallbacks();
        EXPECT_NE(id, 0u);
        return id;
    }
    // Lists the workshop as the player sees it.
    std::vector<WorkshopBrowser::Item> Browse(TestPlayer& player, WorkshopBrowser& browser,
                                              bool* ok = nullptr)
    {
        bool called = false, result = false;
        browser.Refresh(
            [&](const std::vector<WorkshopBrowser::Item>&, bool good)
            {
                called = true;
                result = good;
            });
        EXPECT_TRUE(player.Pump([&] { return called; }));
        if (ok)
            *ok = result;
        return browser.GetItems();
    }
    bool SetSubscribed(TestPlayer& player, WorkshopBrowser& browser, PublishedFileId id, bool on)
    {
        bool called = false, result = false;
        browser.SetSubscribed(id, on,
                              [&](bool good)
                              {
                                  called = true;
                                  result = good;
                              });
        EXPECT_TRUE(player.Pump([&] { return called; }));
        return result;
    }

    std::string dir;
    std::string shared;
};

TEST_F(WorkshopBrowserTest, AnotherPlayersLevelsAreListedAndSubscribedTo)
{
    const std::vector<uint8_t> first = MakeLevelFile(L"First", {"treat"}, true);
    const std::vector<uint8_t> second = MakeLevelFile(L"Second", {"treat"}, false);
    PublishedFileId firstId = 0, secondId = 0;
    std::string author;
    {
        TestPlayer a(dir + "a/", shared);
        firstId = Publish(a, "first", first, 0);
        secondId = Publish(a, "second", second, 0);
        // Given at the first publish.
        author = a.Store()->GetUserName();
        Publish(a, "hidden", first, 2);
        // The publisher sees its own private item too.
        WorkshopBrowser browser(a.Store(), nullptr, Filepath::Path(dir + "a previews/"));
        const std::vector<WorkshopBrowser::Item> own = Browse(a, browser);
        EXPECT_EQ(own.size(), 3u);
        // The publisher's own items are marked as such: there is nothing to subscribe to.
        for (const WorkshopBrowser::Item& item : own)
            EXPECT_TRUE(item.own) << item.title;
    }
    TestPlayer b(dir + "b/", shared);
    WorkshopBrowser browser(b.Store(), nullptr, Filepath::Path(dir + "b previews/"));
    ASSERT_TRUE(browser.IsAvailable());
    bool ok = false;
    std::vector<WorkshopBrowser::Item> items = Browse(b, browser, &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(items.size(), 2u) << "another player's private item is not listed";
    // Newest first, with title, author and the head of the level's own bytes (its picture)
    // as its preview; a level without a picture has none.
    EXPECT_EQ(items[0].id, secondId);
    EXPECT_EQ(items[1].id, firstId);
    EXPECT_EQ(items[1].title, "first");
    EXPECT_EQ(items[1].author, author);
    EXPECT_FALSE(author.empty());
    const size_t head = 24 + 189 * 142 * 4;
    ASSERT_GT(first.size(), head);
    EXPECT_EQ(ReadFileBytes(items[1].preview.ToSystemPath()),
              std::vector<uint8_t>(first.begin(), first.begin() + head));
    EXPECT_TRUE(items[0].preview.IsEmpty());
    EXPECT_FALSE(items[0].subscribed);
    EXPECT_FALSE(items[1].subscribed);
    EXPECT_FALSE(items[0].own);
    EXPECT_FALSE(items[1].own);

    EXPECT_TRUE(SetSubscribed(b, browser, firstId, true));
    EXPECT_TRUE(browser.GetItems()[1].subscribed);
    // A fresh listing reads the subscription back from the store.
    WorkshopBrowser again(b.Store(), nullptr, Filepath::Path(dir + "b previews/"));
    items = Browse(b, again);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[1].subscribed);
    EXPECT_FALSE(items[0].subscribed);

    EXPECT_TRUE(SetSubscribed(b, again, firstId, false));
    EXPECT_FALSE(again.GetItems()[1].subscribed);
    EXPECT_FALSE(Browse(b, again)[1].subscribed);
}

// What a store says of an item is not believed: 200 items whose details name one 16 MB file
// (and claim sizes it does not have) cost one preview written, and of the content only the
// preview's head and picture is read. Titles with line breaks come as one line; a refused item
// is listed with the store's reason, one the player may not see is left out.
TEST_F(WorkshopBrowserTest, OnePreviewPerContentAndNothingReadBeyondIt)
{
    using TestSupport::FakeWorkshopStorage;
    // The browser lists 200 items: the first refused, the second private, the rest good.
    constexpr int kItems = 200;
    constexpr UgcHandle kContent = 0x1234;
    const std::vector<uint8_t> level = MakeLevelFile(L"Shared", {}, true);
    const size_t previewBytes = 24 + 189 * 142 * 4;
    constexpr int32_t kContentSize = 16 << 20;
    FakeWorkshopStorage fake;
    // Pages of 50 of `total` ids from 1000 on.
    const auto pages = [](int total)
    {
        return [total](uint64_t start)
        {
            FakeWorkshopStorage::Answer<EnumerateFilesResult> answer;
            answer.record = EnumerateFilesResult();
            answer.record->result = kStoreOK;
            answer.record->totalResultCount = total;
            for (uint64_t i = start; i < start + 50 && i < uint64_t(total); ++i)
                answer.record->publishedFileIds.push_back(1000 + i);
            answer.record->resultsReturned = int32_t(answer.record->publishedFileIds.size());
            return answer;
        };
    };
    fake.enumerateWorkshop = pages(kItems);
    fake.enumerateSubscribed = pages(0);
    fake.details = [](uint64_t id)
    {
        FakeWorkshopStorage::Answer<PublishedFileDetails> answer;
        answer.record = PublishedFileDetails();
        PublishedFileDetails& d = *answer.record;
        d.publishedFileId = id;
        d.result = kStoreOK;
        if (id == 1000)
        {
            d.result = kStoreFail;
            d.refusal = "item.lua: it is a link\nout of its folder";
        }
        else if (id == 1001)
            d.result = kStoreAccessDenied;
        d.title = "Line one\nLine two\r\nLine three";
        d.ownerName = "Someone\nElse";
        d.file = kContent;
        d.fileSize = id % 2 ? 1 : int32_t(64 << 20);
        return answer;
    };
    fake.download = [](uint64_t file)
    {
        FakeWorkshopStorage::Answer<DownloadUgcResult> answer;
        answer.record = DownloadUgcResult();
        answer.record->result = kStoreOK;
        answer.record->file = file;
        answer.record->sizeInBytes = kContentSize;
        return answer;
    };
    size_t bytesRead = 0;
    fake.read = [&](UgcHandle file, void* buffer, int32_t size, uint32_t offset)
    {
        EXPECT_EQ(file, kContent);
        const size_t n = std::min<size_t>(size_t(size), size_t(kContentSize) - offset);
        for (size_t i = 0; i < n; ++i)
            static_cast<uint8_t*>(buffer)[i] = offset + i < level.size() ? level[offset + i] : 0;
        bytesRead += n;
        return int32_t(n);
    };
    WorkshopBrowser browser(nullptr, &fake, Filepath::Path(dir + "previews/"));
    bool done = false;
    browser.Refresh([&](const std::vector<WorkshopBrowser::Item>&, bool ok) { done = ok; });
    // The list grows while the store answers, a frame at a time.
    size_t seen = 0;
    int frames = 0;
    for (; !done && frames < 2000; ++frames)
    {
        fake.Run();
        EXPECT_GE(browser.GetItems().size(), seen);
        seen = browser.GetItems().size();
        if (!done)
        {
            EXPECT_TRUE(browser.IsBusy());
        }
    }
    ASSERT_TRUE(done);
    EXPECT_GT(frames, kItems / 2) << "the listing came in pieces";
    const std::vector<WorkshopBrowser::Item>& items = browser.GetItems();
    ASSERT_EQ(items.size(), size_t(kItems) - 1);
    EXPECT_EQ(browser.GetPreviewsWritten(), 1u);
    EXPECT_EQ(std::count_if(fake.calls.begin(), fake.calls.end(),
                            [](const std::string& call)
                            { return call.rfind("UGCDownload", 0) == 0; }),
              1);
    EXPECT_EQ(bytesRead, previewBytes);
    EXPECT_EQ(items[0].id, 1000u);
    EXPECT_EQ(items[0].refused, "item.lua: it is a link out of its folder");
    EXPECT_TRUE(items[0].preview.IsEmpty());
    ASSERT_FALSE(items[1].preview.IsEmpty());
    EXPECT_EQ(ReadFileBytes(items[1].preview.ToSystemPath()),
              std::vector<uint8_t>(level.begin(), level.begin() + previewBytes));
    for (size_t i = 1; i < items.size(); ++i)
    {
        EXPECT_EQ(items[i].id, 1001 + i) << i;
        EXPECT_EQ(items[i].preview.ToString(), items[1].preview.ToString()) << i;
        EXPECT_EQ(items[i].title, "Line one Line two  Line three") << i;
        EXPECT_EQ(items[i].author, "Someone Else") << i;
        EXPECT_TRUE(items[i].refused.empty()) << i;
    }

    // A later listing finds the preview it wrote: nothing is fetched again.
    fake.calls.clear();
    bytesRead = 0;
    WorkshopBrowser again(nullptr, &fake, Filepath::Path(dir + "previews/"));
    done = false;
    again.Refresh([&](const std::vector<WorkshopBrowser::Item>&, bool ok) { done = ok; });
    for (int i = 0; i < 2000 && !done; ++i)
        fake.Run();
    ASSERT_TRUE(done);
    EXPECT_EQ(again.GetPreviewsWritten(), 0u);
    EXPECT_EQ(bytesRead, 0u);
    EXPECT_EQ(again.GetItems()[1].preview.ToString(), items[1].preview.ToString());
}

TEST_F(WorkshopBrowserTest, AFailedListingAndAGoneBrowserAreQuiet)
{
    TestSupport::FakeWorkshopStorage fake;
    fake.enumerateWorkshop = [](uint64_t)
    {
        TestSupport::FakeWorkshopStorage::Answer<EnumerateFilesResult> answer;
        answer.record = EnumerateFilesResult();
        answer.record->result = kStoreFail;
        return answer;
    };
    {
        WorkshopBrowser browser(nullptr, &fake, Filepath::Path(dir + "previews/"));
        bool called = false, ok = true;
        browser.Refresh(
            [&](const std::vector<WorkshopBrowser::Item>& items, bool good)
            {
                called = true;
                ok = good;
                EXPECT_TRUE(items.empty());
            });
        fake.Run();
        EXPECT_TRUE(called);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(browser.IsBusy());
    }
    // A browser gone before the answer never hears it.
    bool called = false;
    {
        WorkshopBrowser browser(nullptr, &fake, Filepath::Path(dir + "previews/"));
        browser.Refresh([&](const std::vector<WorkshopBrowser::Item>&, bool) { called = true; });
        EXPECT_TRUE(browser.IsBusy());
    }
    fake.Run();
    EXPECT_FALSE(called);
}
} // namespace
