// One game per save root: the lock is refused to a second process, goes with a process that is
// killed outright, and leaves the save root's other files alone.
#include "platform/SaveRootLock.h"

#include "support/TestSupport.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// What SaveRootLock::Acquire answers in a child process (the exit status: the Result's value).
int AcquireInChild(const std::string& root)
{
    const pid_t child = fork();
    if (child == 0)
    {
        SaveRootLock lock;
        _exit(static_cast<int>(lock.Acquire(root)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int kHeld = static_cast<int>(SaveRootLock::Result::Held);
constexpr int kBusy = static_cast<int>(SaveRootLock::Result::Busy);

TEST(SaveRootLockTest, ASecondProcessIsToldAnotherHoldsTheSaveRoot)
{
    const std::string root = TestSupport::MakeScratchDir("save-root-lock") + "Brev/Vrik2/";
    SaveRootLock lock;
    ASSERT_EQ(lock.Acquire(root), SaveRootLock::Result::Held);
    EXPECT_TRUE(fs::is_regular_file(root + SaveRootLock::kFileName));
    EXPECT_EQ(SaveRootLock::ReadHolder(root), static_cast<long>(getpid()));
    EXPECT_EQ(AcquireInChild(root), kBusy);
    EXPECT_EQ(SaveRootLock::ReadHolder(root), static_cast<long>(getpid()))
        << "a refused copy leaves the holder's file as it is";
    lock.Release();
    EXPECT_EQ(AcquireInChild(root), kHeld);
}

// A copy killed with SIGKILL leaves its lock file behind, but not its lock.
TEST(SaveRootLockTest, AKilledCopyLeavesNoStaleLock)
{
    const std::string root = TestSupport::MakeScratchDir("save-root-stale") + "Brev/Vrik2/";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0)
    {
        close(ready[0]);
        SaveRootLock lock;
        const char held = lock.Acquire(root) == SaveRootLock::Result::Held ? 1 : 0;
        (void)!write(ready[1], &held, 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    ASSERT_EQ(held, 1);
    SaveRootLock lock;
    EXPECT_EQ(lock.Acquire(root), SaveRootLock::Result::Busy);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(fs::exists(root + SaveRootLock::kFileName));
    EXPECT_EQ(lock.Acquire(root), SaveRootLock::Result::Held);
}

// A link or a pipe in the lock file's place is never opened (it could name any file, or block):
// the game runs on without the lock.
TEST(SaveRootLockTest, ALinkOrAPipeInItsPlaceIsNotOpened)
{
    const std::string dir = TestSupport::MakeScratchDir("save-root-odd");
    const std::string root = dir + "save/";
    fs::create_directories(root);
    const std::string target = dir + "elsewhere.txt";
    fs::create_symlink(target, root + SaveRootLock::kFileName);
    SaveRootLock lock;
    EXPECT_EQ(lock.Acquire(root), SaveRootLock::Result::Unavailable);
    EXPECT_FALSE(fs::exists(target)) << "nothing made through the link";
    fs::remove(root + SaveRootLock::kFileName);
    ASSERT_EQ(mkfifo((root + SaveRootLock::kFileName).c_str(), 0600), 0);
    EXPECT_EQ(lock.Acquire(root), SaveRootLock::Result::Unavailable);
}
} // namespace
