// The store wrappers: the user id text and the cloud wipe asked for in the settings file.
#include "progress/StoreWrappers.h"

#include "platform/PersistentStorage.h"
#include "platform/StoreClient.h"
#include "script/GlobalSettings.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
TEST(StoreWrappers, UserIdTextWithoutUserIsZero)
{
    SetStoreClient(CreateNoStore());
    EXPECT_EQ(GetStoreUserIdString(), "0");
    SetStoreClient(nullptr);
}

class StoreWrappersWipe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        dir = TestSupport::MakeScratchDir("wipecloud");
        setenv("XDG_DATA_HOME", (dir + "xdg").c_str(), 1);
        SetStoreClient(CreateLocalStore(dir + "store"));
        store = GetStoreClient();
        ASSERT_TRUE(store->FileWrite("profiles/profile.prf", "p", 1));
        ASSERT_TRUE(store->FileWrite("custom levels/a.vrk", "l", 1));
        CreatePersistentStorage();
        root = PersistentStorage::GetInstance()->GetSaveRoot();
        Filepath::RegisterAlias("APPDATA", root);
    }
    void TearDown() override
    {
        GlobalSettings::Destroy();
        DeletePersistentStorage();
        SetStoreClient(nullptr);
        SetDebugOutputEnabled(true);
    }

    const TestSupport::EnvironmentScope saveRoot{"XDG_DATA_HOME"};
    const TestSupport::AliasTableScope aliases;
    std::string dir, root;
    IStoreClient* store = nullptr;
};

// WIPECLOUD in the settings file: the next store pass deletes every cloud file, says so, and
// clears the flag in the file, so later passes and later starts keep what is saved anew.
TEST_F(StoreWrappersWipe, TheSettingsFlagWipesTheCloudOnceAndClearsItself)
{
    std::ofstream(root + "settings.ini") << "GlobalSettings = { WIPECLOUD = true, sound = false }";
    ASSERT_TRUE(GlobalSettings::Create(1024, 768));
    EXPECT_TRUE(GlobalSettings::GetInstance()->WIPECLOUD);
    TestSupport::LogCapture log;
    RunStoreCallbacks();
    EXPECT_TRUE(store->ListFiles().empty());
    EXPECT_TRUE(log.Contains("WIPECLOUD is set in the settings: deleting every cloud file"));
    EXPECT_TRUE(log.Contains("Deleting cloud file profiles/profile.prf"));
    EXPECT_FALSE(GlobalSettings::GetInstance()->WIPECLOUD);
    const std::string saved = TestSupport::ReadFileBytes(root + "settings.ini");
    EXPECT_NE(saved.find("WIPECLOUD = false"), std::string::npos) << saved;
    EXPECT_NE(saved.find("sound = false"), std::string::npos) << "the other settings stay";

    // Later passes find nothing to wipe, and neither does the next start.
    ASSERT_TRUE(store->FileWrite("profiles/profile.prf", "p", 1));
    RunStoreCallbacks();
    GlobalSettings::Destroy();
    ASSERT_TRUE(GlobalSettings::Create(1024, 768));
    EXPECT_FALSE(GlobalSettings::GetInstance()->WIPECLOUD);
    RunStoreCallbacks();
    EXPECT_TRUE(store->FileExists("profiles/profile.prf"));
}

// Settings that cannot be saved without the flag would wipe at every start, new progress
// included: then nothing is deleted, and the log says why.
TEST_F(StoreWrappersWipe, AFlagThatCannotBeClearedWipesNothing)
{
    std::ofstream(root + "settings.ini") << "GlobalSettings = { WIPECLOUD = true }";
    ASSERT_TRUE(GlobalSettings::Create(1024, 768));
    ASSERT_TRUE(GlobalSettings::GetInstance()->WIPECLOUD);
    // The file turns into a folder: no save can replace it.
    std::filesystem::remove(root + "settings.ini");
    std::filesystem::create_directory(root + "settings.ini");
    TestSupport::LogCapture log;
    RunStoreCallbacks();
    EXPECT_TRUE(store->FileExists("profiles/profile.prf"));
    EXPECT_TRUE(store->FileExists("custom levels/a.vrk"));
    EXPECT_TRUE(log.Contains("cannot be saved without it: no cloud file is deleted"));
    RunStoreCallbacks();
    EXPECT_TRUE(store->FileExists("profiles/profile.prf")) << "one request, one answer";
    std::filesystem::remove(root + "settings.ini");
}
} // namespace
