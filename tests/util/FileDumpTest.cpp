// The file log handler: line ends, a fresh file at start, a file that goes away, and whatever
// is put in its place or its folder's.
#include "FakeCloud.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace
{
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(FileDump, WritesEachLineOnceWithOneLineEnd)
{
    const TestSupport::AliasTableScope aliases;
    SetDebugOutputEnabled(false);
    const std::string dir = TestSupport::MakeScratchDir("filedump");
    Filepath::RegisterAlias("LOG", dir + "log");
    {
        std::ofstream old(dir + "log/game.log");
    }
    {
        std::filesystem::create_directories(dir + "log");
        std::ofstream old(dir + "log/game.log");
        old << "old run\n";
    }
    {
        FileDump dump("LOG:Game.log", "wt");
        Printf("first\n");
        Warning("x");
        Printf("no end");
    }
    Printf("after\n");
    EXPECT_EQ(ReadAll(dir + "log/game.log"), "first\nWarning: x\nno end\n");
    SetDebugOutputEnabled(true);
}

// The counts of warnings the log did not show reach the file before it closes, and a flood of
// one kind stays a few lines long.
TEST(FileDump, AFloodOfOneWarningEndsInTheFileAsItsFirstLinesAndACount)
{
    const TestSupport::AliasTableScope aliases;
    SetDebugOutputEnabled(false);
    const std::string dir = TestSupport::MakeScratchDir("filedump_flood");
    Filepath::RegisterAlias("LOG", dir + "log");
    const std::string name(900, 'n');
    {
        FileDump dump("LOG:game.log", "wt");
        for (int i = 0; i < 500000; ++i)
            Warning("Loading profile unlock not found: %s", name.c_str());
    }
    const std::string text = ReadAll(dir + "log/game.log");
    EXPECT_LT(text.size(), 32u * 1024u);
    EXPECT_NE(text.find(std::to_string(500000 - kWarningsShown) +
                        " more warnings like \"Loading profile unlock not found: %s\""),
              std::string::npos);
    SetDebugOutputEnabled(true);
}

TEST(FileDump, FolderThatCannotBeCreatedLeavesHandlerUnregistered)
{
    const TestSupport::AliasTableScope aliases;
    SetDebugOutputEnabled(false);
    const std::string dir = TestSupport::MakeScratchDir("filedump-bad");
    {
        std::ofstream blocker(dir + "blocker");
    }
    Filepath::RegisterAlias("LOG", dir + "blocker/sub");
    TestSupport::LogCapture capture;
    FileDump dump("LOG:game.log", "wt");
    Printf("nothing breaks\n");
    EXPECT_FALSE(dump.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir + "blocker/sub/game.log"));
    // A warning names the file and why, and it is no error of the program.
    EXPECT_TRUE(capture.Contains("Warning: Cannot write the log file " + dir +
                                 "blocker/sub/game.log: Not a directory"));
    EXPECT_FALSE(capture.Contains("Error"));
    SetDebugOutputEnabled(true);
}

TEST(FileDump, FileRemovedFolderDropsOutOfRegistry)
{
    const TestSupport::AliasTableScope aliases;
    SetDebugOutputEnabled(false);
    const std::string dir = TestSupport::MakeScratchDir("filedump-gone");
    Filepath::RegisterAlias("LOG", dir + "log");
    FileDump dump("LOG:game.log", "wt");
    EXPECT_TRUE(dump.IsOpen());
    std::filesystem::remove_all(dir + "log");
    TestSupport::LogCapture capture;
    Printf("lost\n"); // cannot be reopened: the handler unregisters itself
    std::filesystem::create_directories(dir + "log");
    Printf("not written\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "log/game.log"));
    EXPECT_FALSE(dump.IsOpen());
    EXPECT_TRUE(capture.Contains("Cannot write the log file " + dir + "log/game.log any more"));
    SetDebugOutputEnabled(true);
}
TEST(FileDump, StartsWithTheLinesLoggedBeforeItWhileTheyAreHeld)
{
    const TestSupport::AliasTableScope aliases;
    SetDebugOutputEnabled(false);
    const std::string dir = TestSupport::MakeScratchDir("filedump-early");
    Filepath::RegisterAlias("LOG", dir + "log");
    Printf("before holding\n");
    HoldEarlyLogLines();
    Warning("alias.lua: broken");
    Printf("no end");
    {
        FileDump first("LOG:game.log", "wt");
        FileDump second("LOG:dated.log", "wt");
        ReleaseEarlyLogLines();
        Printf("after\n");
        FileDump late("LOG:late.log", "wt");
    }
    EXPECT_EQ(ReadAll(dir + "log/game.log"), "Warning: alias.lua: broken\nno end\nafter\n");
    EXPECT_EQ(ReadAll(dir + "log/dated.log"), "Warning: alias.lua: broken\nno end\nafter\n");
    EXPECT_EQ(ReadAll(dir + "log/late.log"), "");
    SetDebugOutputEnabled(true);
}

// Whatever stands in the log's place when a run starts is replaced by a fresh file, never written
// through: a pipe (never waited on), a link to a file of the player's outside the save folder,
// a hard link to such a file. The file outside keeps every byte.
TEST(FileDump, WhateverStandsInTheLogsPlaceIsReplacedNotWrittenThrough)
{
    const TestSupport::AliasTableScope aliases;
    SetDebugOutputEnabled(false);
    struct Case
    {
        const char* name;
        std::function<void(const std::string& log, const std::string& outside)> make;
    };
    const Case cases[] = {
        {"pipe", [](const std::string& log, const std::string&)
         { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }},
        {"link", [](const std::string& log, const std::string& outside)
         { std::filesystem::create_symlink(outside, log); }},
        {"hard link", [](const std::string& log, const std::string& outside)
         { std::filesystem::create_hard_link(outside, log); }},
    };
    for (const Case& c : cases)
    {
        const std::string dir = TestSupport::MakeScratchDir("filedump-in-place");
        const std::string root = dir + "root/";
        FakeCloud cloud(root);
        std::filesystem::create_directories(root + "log");
        const std::string outside = dir + "notes.txt";
        TestSupport::WriteFileBytes(outside, "9 bytes!\n");
        c.make(root + "log/game.log", outside);
        Filepath::RegisterAlias("LOG", root + "log");
        {
            FileDump dump("LOG:game.log", "wt");
            EXPECT_TRUE(dump.IsOpen()) << c.name;
            Printf("goes on\n");
        }
        EXPECT_EQ(TestSupport::ReadFileBytes(outside), "9 bytes!\n") << c.name;
        EXPECT_TRUE(std::filesystem::is_regular_file(
            std::filesystem::symlink_status(root + "log/game.log")))
            << c.name;
        EXPECT_EQ(ReadAll(root + "log/game.log"), "goes on\n") << c.name;
    }
    SetDebugOutputEnabled(true);
}

// A log folder that is a link out of the save folder is not used at all: nothing is written
// there, the handler stays unregistered and the warning says why (the game then puts its log in
// the fallback folder, tests/shell).
TEST(FileDump, ALogFolderLinkedOutOfTheSaveFolderIsNotWritten)
{
    const TestSupport::AliasTableScope aliases;
    SetDebugOutputEnabled(false);
    const std::string dir = TestSupport::MakeScratchDir("filedump-linked-folder");
    const std::string root = dir + "root/";
    FakeCloud cloud(root);
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(dir + "elsewhere");
    TestSupport::WriteFileBytes(dir + "elsewhere/game.log", "someone else's\n");
    std::filesystem::create_directory_symlink(dir + "elsewhere", root + "log");
    Filepath::RegisterAlias("LOG", root + "log");
    TestSupport::LogCapture capture;
    {
        FileDump dump("LOG:game.log", "wt");
        FileDump dated("LOG:game_2026_01_01_00_00_00.log", "wt");
        EXPECT_FALSE(dump.IsOpen());
        EXPECT_FALSE(dated.IsOpen());
        Printf("goes on\n");
    }
    EXPECT_TRUE(capture.Contains("Cannot write the log file " + root +
                                 "log/game.log: a link on its way leads out of the save folder"));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "elsewhere/game.log"), "someone else's\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "elsewhere/game_2026_01_01_00_00_00.log"));
    SetDebugOutputEnabled(true);
}

// A link or another file put in the log's place while the game runs takes no more lines: the
// handler lets go (with a warning), and what the link points to is untouched.
TEST(FileDump, ALinkSwappedInWhileItRunsTakesNoLine)
{
    const TestSupport::AliasTableScope aliases;
    SetDebugOutputEnabled(false);
    const std::string dir = TestSupport::MakeScratchDir("filedump-swapped");
    const std::string root = dir + "root/";
    FakeCloud cloud(root);
    Filepath::RegisterAlias("LOG", root + "log");
    const std::string outside = dir + "notes.txt";
    TestSupport::WriteFileBytes(outside, "9 bytes!\n");
    TestSupport::LogCapture capture;
    FileDump dump("LOG:game.log", "wt");
    ASSERT_TRUE(dump.IsOpen());
    Printf("first\n");
    std::filesystem::rename(root + "log/game.log", root + "log/old.log");
    std::filesystem::create_symlink(outside, root + "log/game.log");
    Printf("second\n");
    EXPECT_FALSE(dump.IsOpen());
    EXPECT_TRUE(capture.Contains("Cannot write the log file " + root +
                                 "log/game.log any more: another file took its place"));
    EXPECT_EQ(TestSupport::ReadFileBytes(outside), "9 bytes!\n");
    EXPECT_EQ(ReadAll(root + "log/old.log"), "first\n");
    SetDebugOutputEnabled(true);
}
} // namespace
