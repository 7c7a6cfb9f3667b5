// One game per save root: the lock is refused to a second process, goes with a process that is
// killed outright, holds whatever is put in the lock file's place, and names its holder rightly.
#include "platform/SaveRootLock.h"

#include "support/TestSupport.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// Whatever is in the lock file's place, the save root is held by one copy alone: a link (to a
// file outside, or to nothing), an empty folder, a pipe or a socket is replaced by a plain lock
// file, and nothing is made or changed through it; a folder with files in it stays as it is
// while the folder's own lock holds the save root. A second copy is refused in every case.
TEST(SaveRootLockTest, WhateverIsInTheLockFilesPlaceOneCopyHoldsTheSaveRoot)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string& lockFile, const std::string& outside)> make;
        bool replaced;
    };
    const Case cases[] = {
        {"link to a file outside",
         [](const std::string& lock, const std::string& outside)
         {
             TestSupport::WriteFileBytes(outside, "the player's own file\n");
             fs::create_symlink(outside, lock);
         },
         true},
        {"dangling link",
         [](const std::string& lock, const std::string& outside)
         { fs::create_symlink(outside, lock); },
         true},
        {"empty folder",
         [](const std::string& lock, const std::string&) { fs::create_directory(lock); }, true},
        {"folder with a file",
         [](const std::string& lock, const std::string&)
         {
             fs::create_directory(lock);
             TestSupport::WriteFileBytes(lock + "/kept", "kept\n");
         },
         false},
        {"pipe",
         [](const std::string& lock, const std::string&)
         { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); },
         true},
        {"socket",
         [](const std::string& lock, const std::string&)
         {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(lock.size(), sizeof address.sun_path);
             std::strcpy(address.sun_path, lock.c_str());
             ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             close(fd);
         },
         true},
        // (root opens it all the same, with nothing to say)
        {"file no one may open",
         [](const std::string& lock, const std::string&)
         {
             TestSupport::WriteFileBytes(lock, "4194000\n");
             ASSERT_EQ(chmod(lock.c_str(), 0), 0);
         },
         true},
    };
    for (const Case& c : cases)
    {
        // A short path: a socket's name has room for about a hundred characters.
        const std::string dir = TestSupport::MakeScratchDir("lock-odd");
        const std::string root = dir + "s/";
        const std::string lockFile = root + SaveRootLock::kFileName;
        const std::string outside = dir + "outside.txt";
        fs::create_directories(root);
        c.make(lockFile, outside);
        const std::string outsideBefore =
            fs::exists(outside) ? TestSupport::ReadFileBytes(outside) : "(none)";
        SaveRootLock lock;
        ASSERT_EQ(lock.Acquire(root), SaveRootLock::Result::Held) << c.name;
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(lockFile)), c.replaced) << c.name;
        if (geteuid() != 0 || std::strcmp(c.name, "file no one may open") != 0)
            EXPECT_NE(lock.GetReason(), "") << c.name << ": the log says what was in the way";
        EXPECT_EQ(fs::exists(outside) ? TestSupport::ReadFileBytes(outside) : "(none)",
                  outsideBefore)
            << c.name << ": nothing made or changed through the lock file";
        EXPECT_EQ(AcquireInChild(root), kBusy) << c.name << ": never two copies";
        EXPECT_EQ(SaveRootLock::ReadHolder(root), static_cast<long>(getpid())) << c.name;
        if (!c.replaced)
        {
            EXPECT_EQ(TestSupport::ReadFileBytes(lockFile + "/kept"), "kept\n") << c.name;
        }
        lock.Release();
    }
}

// Something put in the lock file's place while a copy runs cannot let a second one in: the
// save root folder's own lock still holds.
TEST(SaveRootLockTest, ALockFileSwappedWhileACopyRunsLetsNoSecondIn)
{
    const std::string dir = TestSupport::MakeScratchDir("lock-swapped");
    const std::string root = dir + "s/";
    SaveRootLock lock;
    ASSERT_EQ(lock.Acquire(root), SaveRootLock::Result::Held);
    fs::rename(root + SaveRootLock::kFileName, dir + "moved.lock");
    fs::create_symlink(dir + "nowhere", root + SaveRootLock::kFileName);
    EXPECT_EQ(AcquireInChild(root), kBusy);
    fs::remove(root + SaveRootLock::kFileName);
    EXPECT_EQ(AcquireInChild(root), kBusy);
    EXPECT_FALSE(fs::exists(dir + "nowhere"));
}

// The refused copy names the running one as the system's lock table does: a number left in
// the lock file by an earlier run (one that could not write it, as on a read-only save root)
// is never named.
TEST(SaveRootLockTest, TheHolderNamedIsTheProcessHoldingTheLock)
{
    const std::string root = TestSupport::MakeScratchDir("lock-holder") + "s/";
    SaveRootLock lock;
    ASSERT_EQ(lock.Acquire(root), SaveRootLock::Result::Held);
    TestSupport::WriteFileBytes(root + SaveRootLock::kFileName, "4194000\n");
    EXPECT_EQ(SaveRootLock::ReadHolder(root), static_cast<long>(getpid()));
    lock.Release();
    EXPECT_EQ(SaveRootLock::ReadHolder(root), 0) << "no holder once it is let go";
}
} // namespace
