// The file log handler: line ends, truncation at start, and a file that goes away.
#include "support/TestSupport.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <filesystem>
#include <fstream>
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

TEST(FileDump, APipeInPlaceOfTheLogIsRefusedWithoutBlocking)
{
    const TestSupport::AliasTableScope aliases;
    SetDebugOutputEnabled(false);
    const std::string dir = TestSupport::MakeScratchDir("filedump-pipe");
    std::filesystem::create_directories(dir + "log");
    ASSERT_EQ(mkfifo((dir + "log/game.log").c_str(), 0600), 0);
    Filepath::RegisterAlias("LOG", dir + "log");
    TestSupport::LogCapture capture;
    {
        FileDump dump("LOG:game.log", "wt");
        Printf("goes on\n");
    }
    EXPECT_TRUE(capture.Contains("Cannot write the log file " + dir + "log/game.log"));
    EXPECT_TRUE(capture.Contains("goes on"));
    SetDebugOutputEnabled(true);
}
} // namespace
