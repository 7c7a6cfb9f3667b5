// The store wrappers: the user id text and the cloud wipe asked for in the settings file.
#include "progress/StoreWrappers.h"

#include "platform/PersistentStorage.h"
#include "platform/StoreClient.h"
#include "script/GlobalSettings.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <cstdlib>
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

TEST(StoreWrappers, FirstPassWipesCloudClearsFlagAndSaves)
{
    const TestSupport::EnvironmentScope saveRoot("XDG_DATA_HOME");
    const TestSupport::AliasTableScope aliases;
    SetDebugOutputEnabled(false);
    const std::string dir = TestSupport::MakeScratchDir("wipecloud");
    setenv("XDG_DATA_HOME", (dir + "xdg").c_str(), 1);
    SetStoreClient(CreateLocalStore(dir + "store"));
    IStoreClient* store = GetStoreClient();
    ASSERT_TRUE(store->FileWrite("profiles/profile.prf", "p", 1));
    ASSERT_TRUE(store->FileWrite("custom levels/a.vrk", "l", 1));

    CreatePersistentStorage();
    const std::string root = PersistentStorage::GetInstance()->GetSaveRoot();
    Filepath::RegisterAlias("APPDATA", root);
    // The settings file, which others may write, cannot ask for the wipe.
    std::ofstream(root + "settings.ini") << "GlobalSettings = { WIPECLOUD = true }";
    ASSERT_TRUE(GlobalSettings::Create(1024, 768));
    EXPECT_FALSE(GlobalSettings::GetInstance()->WIPECLOUD);
    RunStoreCallbacks();
    EXPECT_TRUE(store->FileExists("profiles/profile.prf"));
    EXPECT_TRUE(store->FileExists("custom levels/a.vrk"));

    // The game sets the flag from its environment (VRIK_WIPECLOUD).
    GlobalSettings::GetInstance()->WIPECLOUD = true;
    RunStoreCallbacks();
    EXPECT_TRUE(store->ListFiles().empty());
    EXPECT_FALSE(GlobalSettings::GetInstance()->WIPECLOUD);
    EXPECT_EQ(TestSupport::ReadFileBytes(root + "settings.ini").find("WIPECLOUD = true"),
              std::string::npos);

    // Later passes find nothing to wipe: new cloud files stay.
    ASSERT_TRUE(store->FileWrite("profiles/profile.prf", "p", 1));
    RunStoreCallbacks();
    EXPECT_TRUE(store->FileExists("profiles/profile.prf"));

    GlobalSettings::Destroy();
    DeletePersistentStorage();
    SetStoreClient(nullptr);
    SetDebugOutputEnabled(true);
}
} // namespace
