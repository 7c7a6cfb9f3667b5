// Browsing the workshop from inside the game, on the local store shared by two save roots:
// what one player publishes the other lists (title, author, preview), subscribes to and
// unsubscribes from; private items of others stay hidden; a failed listing and a browser that
// goes away mid-listing are handled.
#include "progress/WorkshopBrowser.h"

#include "support/FakeWorkshopStorage.h"
#include "support/GameTestPlayer.h"
#include "support/TestSupport.h"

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
    // Newest first, with title, author and the level's own bytes as its preview.
    EXPECT_EQ(items[0].id, secondId);
    EXPECT_EQ(items[1].id, firstId);
    EXPECT_EQ(items[1].title, "first");
    EXPECT_EQ(items[1].author, author);
    EXPECT_FALSE(author.empty());
    EXPECT_EQ(ReadFileBytes(items[1].preview.ToSystemPath()), first);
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
