// Log formatting, handler registry and warnings.
#include "util/Log.h"

#include "support/TestSupport.h"
#include "util/CommandLine.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Capture = TestSupport::LogCapture;

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override { SetDebugOutputEnabled(false); }
    void TearDown() override { SetDebugOutputEnabled(true); }
};

TEST_F(LogTest, PrintfCutsAt1023Characters)
{
    Capture capture;
    Printf("%s", std::string(2000, 'x').c_str());
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0], std::string(1023, 'x'));
}

// A line cut at the buffer still ends its line, so the next one starts on its own.
TEST_F(LogTest, CutLinesKeepTheirNewline)
{
    Capture capture;
    Warning("%s", std::string(1500, 'w').c_str());
    Printf("%s\n", std::string(1500, 'p').c_str());
    ASSERT_EQ(capture.lines.size(), 2u);
    for (const std::string& line : capture.lines)
    {
        EXPECT_EQ(line.size(), 1023u);
        EXPECT_EQ(line.substr(line.size() - 4), "...\n");
    }
}

TEST_F(LogTest, WarningPrefixesAndEndsLine)
{
    Capture capture;
    Warning("x");
    Warning("%d%%", 50);
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_EQ(capture.lines[0], "Warning: x\n");
    EXPECT_EQ(capture.lines[1], "Warning: 50%\n");
}

TEST_F(LogTest, VerboseWarningNeedsOption)
{
    Capture capture;
    ClearCommandLine();
    VerboseWarning("hidden");
    EXPECT_TRUE(capture.lines.empty());
    char prog[] = "vrik2", opt[] = "-verbose";
    char* argv[] = {prog, opt};
    ParseCommandLine(2, argv);
    VerboseWarning("shown");
    ClearCommandLine();
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0], "Warning: shown\n");
}

std::vector<std::string> g_crashReports;
void RecordCrash(const std::string& text)
{
    g_crashReports.push_back(text);
}

TEST_F(LogTest, ReportErrorLogsAndReportsOnlyWithHook)
{
    Capture capture;
    g_crashReports.clear();
    ReportError("before metrics");
    SetCrashReportHook(&RecordCrash);
    ReportErrorf("code %d", 7);
    SetCrashReportHook(nullptr);
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_EQ(capture.lines[0], "Error:Fatal: before metrics\n");
    EXPECT_EQ(capture.lines[1], "Error:Fatal: code 7\n");
    ASSERT_EQ(g_crashReports.size(), 1u);
    EXPECT_EQ(g_crashReports[0], "Error:Crash/code 7");
}

TEST_F(LogTest, UnregisteringUnknownHandlerChangesNothing)
{
    Capture capture;
    Capture other;
    UnregisterOutputHandler(&other);
    UnregisterOutputHandler(&other);
    Printf("still here");
    EXPECT_EQ(capture.lines.size(), 1u);
    EXPECT_TRUE(other.lines.empty());
    RegisterOutputHandler(&other); // balanced by its destructor
}

TEST_F(LogTest, LogCallsFromManyThreadsAllArrive)
{
    Capture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            []
            {
                for (int i = 0; i < 250; ++i)
                    Printf("line %d\n", i);
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(capture.lines.size(), 1000u);
}
} // namespace
