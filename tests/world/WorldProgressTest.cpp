// The profile guard: a profile that could not be read is copied aside before the first save
// replaces it, never over an earlier copy, and without a copy no save replaces it.
#include "world/WorldProgress.h"

#include "support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace
{
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class ProfileGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestSupport::MakeScratchDir("profile_guard");
        profile = folder + "profile.prf";
    }
    std::string folder;
    std::string profile;
};

TEST_F(ProfileGuardTest, AReadOrMissingProfileIsSavedAsUsual)
{
    for (auto status : {ProfileGuard::Status::NotRead, ProfileGuard::Status::Read})
    {
        ProfileGuard guard;
        guard.SetStatus(status, Filepath::Path(profile));
        EXPECT_TRUE(guard.MaySave());
        EXPECT_TRUE(guard.MaySave());
        EXPECT_EQ(guard.TakeNotice(), "");
        EXPECT_TRUE(guard.GetBackupPath().IsEmpty());
    }
}

TEST_F(ProfileGuardTest, AnUnreadableProfileIsCopiedAsideBeforeTheFirstSave)
{
    const std::string broken = std::string("VSPP\x07\0\0\0garbage", 15);
    WriteText(profile, broken);
    WriteText(profile + ".bak", "an older copy");
    ProfileGuard guard;
    guard.SetStatus(ProfileGuard::Status::Unreadable, Filepath::Path(profile));
    TestSupport::LogCapture log;
    EXPECT_TRUE(guard.MaySave());
    // The earlier backup stays; the new copy takes the next free name.
    EXPECT_EQ(ReadText(profile + ".bak"), "an older copy");
    EXPECT_EQ(ReadText(profile + ".bak2"), broken);
    EXPECT_EQ(ReadText(profile), broken);
    EXPECT_EQ(guard.GetBackupPath().GetFileName(), "profile.prf.bak2");
    EXPECT_TRUE(log.Contains("could not be read"));
    EXPECT_EQ(guard.TakeNotice(), "$01400");
    EXPECT_EQ(guard.TakeNotice(), ""); // told once
    // Later saves need no new copy.
    EXPECT_TRUE(guard.MaySave());
    EXPECT_FALSE(std::ifstream(profile + ".bak3").good());
}

TEST_F(ProfileGuardTest, WithoutACopyNoSaveReplacesTheProfile)
{
    // The file cannot be copied: it cannot be opened (here: it is gone), or every backup name
    // is taken.
    {
        ProfileGuard guard;
        guard.SetStatus(ProfileGuard::Status::Unreadable, Filepath::Path(profile));
        EXPECT_FALSE(guard.MaySave());
        EXPECT_FALSE(guard.MaySave());
        EXPECT_EQ(guard.TakeNotice(), "$01401");
    }
    WriteText(profile, "unreadable");
    WriteText(profile + ".bak", "1");
    for (int n = 2; n <= ProfileGuard::kMaxBackups; ++n)
        WriteText(profile + ".bak" + std::to_string(n), std::to_string(n));
    ProfileGuard guard;
    guard.SetStatus(ProfileGuard::Status::Unreadable, Filepath::Path(profile));
    EXPECT_FALSE(guard.MaySave());
    EXPECT_EQ(ReadText(profile), "unreadable");
    EXPECT_EQ(guard.TakeNotice(), "$01401");
}

TEST(WorldProgress, HubsAndTheLastPlayedLevel)
{
    WorldProgress progress;
    EXPECT_EQ(progress.GetCurrentHub(), "");
    progress.SetCurrentHub("Forest");
    progress.OnStoryLevelStarted(Filepath::Path("Level 3", "level3.vrk"));
    progress.SetCurrentHub(nullptr);
    EXPECT_EQ(progress.GetCurrentHub(), "");
    EXPECT_EQ(progress.GetLastPlayedHub(), "Forest");
    EXPECT_EQ(progress.GetLastPlayedLevel().name, "Level 3");
    EXPECT_EQ(progress.GetLastPlayedLevel().filename, "level3.vrk");
    // The guard lets the save through, so it counts; whether it is written depends on a save
    // root, which this test has none of.
    (void)progress.SaveProfile();
    EXPECT_EQ(progress.GetSaveCount(), 1);
}
} // namespace
