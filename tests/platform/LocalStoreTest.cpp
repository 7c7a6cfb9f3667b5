// The local store: cloud files, names that try to leave the folder, and callback delivery.
#include "platform/StoreClient.h"
#include "support/TestSupport.h"
#include "util/FolderAccess.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

// Drives a store client kept in a folder on disk through its public calls, and checks both its
// answers and the files it leaves. Cloud names such as "custom levels/mine.vrk" are paths relative
// to the store's cloud folder, so some tests plant files there directly, behind the store's back.
// Results of the statistics requests are held until RunCallbacks is called. Each test builds its
// own store, so the tests do not depend on each other's order; the last one holds the store that
// offers nothing to the same interface.
TEST(LocalStore, CloudFilesRoundTripAndList)
{
    const std::string dir = TestSupport::MakeScratchDir("localstore");
    auto store = CreateLocalStore(dir + "store");
    ASSERT_TRUE(store->IsAvailable());
    EXPECT_NE(store->GetUserId(), 0u);
    const std::string data = "Profile = {}";
    ASSERT_TRUE(store->FileWrite("profiles/profile.prf", data.data(), data.size()));
    ASSERT_TRUE(store->FileWrite("settings.txt", "x", 1));
    EXPECT_TRUE(store->FileExists("profiles/profile.prf"));
    EXPECT_EQ(store->GetFileSize("profiles/profile.prf"), static_cast<int64_t>(data.size()));
    std::vector<uint8_t> back;
    ASSERT_TRUE(store->FileRead("profiles/profile.prf", back));
    EXPECT_EQ(std::string(back.begin(), back.end()), data);
    // The comparison is order-sensitive, and a file in a subfolder is listed with its folder
    // prefix.
    EXPECT_EQ(store->ListFiles(),
              (std::vector<std::string>{"profiles/profile.prf", "settings.txt"}));
    EXPECT_TRUE(store->FileDelete("settings.txt"));
    EXPECT_FALSE(store->FileExists("settings.txt"));
}

// The cloud listing of one folder reads that folder alone: files by the ten thousand in another
// folder of the cloud are never walked, and as many beside the levels cost one budgeted read of
// the folder, which a quit request stops. (e2e.SaveRootAttacks tries 200,000 in the game.)
TEST(LocalStore, ListingAFolderReadsThatFolderAloneWithinItsBudget)
{
    const std::string dir = TestSupport::MakeScratchDir("localstore-wide");
    auto store = CreateLocalStore(dir + "store");
    ASSERT_TRUE(store->FileWrite("custom levels/mine.vrk", "Level = {}", 10));
    const std::string cloud = dir + "store/cloud/";
    for (const char* folder : {"junk", "custom levels"})
    {
        std::filesystem::create_directories(cloud + folder);
        // Made directly on disk, not with FileWrite. None of the names ends in .vrk, so the suffix
        // filter must drop all 20,000 beside the one real level.
        for (int i = 0; i < 20000; ++i)
            close(open((cloud + folder + "/j" + std::to_string(i)).c_str(),
                       O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    }
    // A folder with a matching suffix, two levels down: the listing of the top folder below must
    // come back empty, so it may neither descend into junk nor pick up mine.vrk from custom
    // levels.
    std::filesystem::create_directories(cloud + "junk/deeper.vrk");
    EXPECT_EQ(store->ListFolder("custom levels/", ".vrk"),
              std::vector<std::string>{"custom levels/mine.vrk"});
    EXPECT_EQ(store->ListFolder("", ".vrk"), std::vector<std::string>{});
    TestSupport::LogCapture log;
    // Answers true from the first question, so the listing stops early. Its result may then be
    // partial and is discarded; only the log line is checked.
    Util::SetListingInterrupt([] { return true; });
    (void)store->ListFolder("custom levels/", ".vrk");
    // The interrupt is set outside any store, so leaving it in place would also stop listings made
    // later in this process.
    Util::SetListingInterrupt(nullptr);
    EXPECT_TRUE(log.Contains("the listing of cloud folder custom levels/ stopped (the game is "
                             "quitting)"));
}

// A refused statistics file is kept aside under a name nothing holds yet: a link already standing
// at the first name is neither replaced nor written through.
TEST(LocalStore, ARefusedStatisticsFileIsKeptAsideBesideWhatIsThere)
{
    const std::string dir = TestSupport::MakeScratchDir("localstore-refused");
    std::filesystem::create_directories(dir + "store");
    TestSupport::WriteFileBytes(dir + "outside.txt", "keep me");
    std::filesystem::create_symlink(dir + "outside.txt", dir + "store/stats.lua.refused");
    // The table is never closed, so the file cannot be read as Lua. It has to stand there before
    // the store is created, because the refusal is expected from the creation itself.
    TestSupport::WriteFileBytes(dir + "store/stats.lua", "Stats = {");
    TestSupport::LogCapture log;
    auto store = CreateLocalStore(dir + "store");
    EXPECT_TRUE(log.Contains("stats.lua kept as stats.lua.refused1"));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "outside.txt"), "keep me");
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "store/stats.lua.refused"));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "store/stats.lua.refused1"), "Stats = {");
}

TEST(LocalStore, RefusesNamesOutsideTheCloudFolder)
{
    const std::string dir = TestSupport::MakeScratchDir("localstore-escape");
    auto store = CreateLocalStore(dir + "store");
    // In turn: climbing out, an absolute path, climbing out after a step down, no name at all, an
    // empty path component and a backslash.
    for (const char* name : {"../escape", "/etc/x", "a/../../b", "", "a//b", "bad\\name"})
    {
        EXPECT_FALSE(store->FileWrite(name, "x", 1)) << name;
        EXPECT_FALSE(store->FileExists(name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "escape"));
}

TEST(LocalStore, ResultsArriveOnlyThroughRunCallbacks)
{
    const std::string dir = TestSupport::MakeScratchDir("localstore-callbacks");
    auto store = CreateLocalStore(dir + "store");
    int received = 0;
    // The weights tell the outcomes apart: 1 + 10 = 11 only if both callbacks ran exactly once
    // with success, while any failure adds 100.
    store->RequestCurrentStats([&](bool ok) { received += ok ? 1 : 100; });
    store->StoreStats([&](bool ok) { received += ok ? 10 : 100; });
    EXPECT_EQ(received, 0);
    store->RunCallbacks();
    EXPECT_EQ(received, 11);
    // A delivered callback is dropped: a second delivery would raise the sum above 11.
    store->RunCallbacks();
    EXPECT_EQ(received, 11);
}

TEST(NoStore, AnswersNeutrally)
{
    auto store = CreateNoStore();
    EXPECT_FALSE(store->IsAvailable());
    EXPECT_EQ(store->GetUserId(), 0u);
    EXPECT_FALSE(store->FileWrite("a", "x", 1));
    // Both start as the opposite of what is expected, so a callback that never runs cannot pass
    // the checks.
    bool called = false, result = true;
    store->RequestCurrentStats([&](bool ok) { called = true, result = ok; });
    store->RunCallbacks();
    EXPECT_TRUE(called);
    EXPECT_FALSE(result);
}
