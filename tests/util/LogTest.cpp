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

// A reader that warns once per entry of a file warns a million times for a file of a million
// entries: the log keeps the first few of each kind and one line with the count of the rest.
TEST_F(LogTest, RepeatedWarningsOfOneKindAreCountedAfterTheFirstFew)
{
    Capture capture;
    for (int i = 0; i < 1000000; ++i)
        Warning("Trying to unlock level %d in hub %s", i, "Forest");
    ASSERT_EQ(capture.lines.size(), static_cast<size_t>(kWarningsShown));
    EXPECT_EQ(capture.lines[0], "Warning: Trying to unlock level 0 in hub Forest\n");
    FlushRepeatedWarnings();
    ASSERT_EQ(capture.lines.size(), static_cast<size_t>(kWarningsShown) + 1);
    EXPECT_EQ(capture.lines.back(),
              "Warning: " + std::to_string(1000000 - kWarningsShown) +
                  " more warnings like \"Trying to unlock level %d in hub %s\" were not logged\n");
    // Nothing more to tell until the kind comes back.
    FlushRepeatedWarnings();
    EXPECT_EQ(capture.lines.size(), static_cast<size_t>(kWarningsShown) + 1);
}

TEST_F(LogTest, EachKindOfWarningHasItsOwnCount)
{
    Capture capture;
    struct Kind
    {
        const char* name;
        void (*warn)(int i);
        const char* shown; // part of every line of the kind
    };
    const Kind kinds[] = {
        {"format", [](int i) { Warning("Hub %d does not exist", i); }, "does not exist"},
        {"verbose", [](int i) { Warning("Level %d has no index", i); }, "no index"},
        // A format that is all conversion is told apart by the start of its text.
        {"genericA", [](int i) { Warning("%s %d", "Profile: first reader", i); }, "first reader"},
        {"genericB", [](int i) { Warning("%s %d", "Profile: other reader", i); }, "other reader"},
    };
    for (int i = 0; i < 100; ++i)
        for (const Kind& kind : kinds)
            kind.warn(i);
    for (const Kind& kind : kinds)
        EXPECT_EQ(capture.Count(kind.shown), kWarningsShown) << kind.name;
    FlushRepeatedWarnings();
    EXPECT_EQ(capture.Count(std::to_string(100 - kWarningsShown) + " more warnings like"), 4);
    EXPECT_EQ(capture.Count("more warnings like \"Profile: first reader #\""), 1);
}

// However many kinds a file can make (through formats that take their text into their kind),
// the kinds counted apart are bounded: the rest share one count.
TEST_F(LogTest, KindsBeyondTheBoundShareOneCount)
{
    Capture capture;
    for (int i = 0; i < 100000; ++i)
    {
        // Names that differ in their letters, as names from a file would.
        std::string name = "name ";
        for (int n = i; n > 0; n /= 26)
            name += static_cast<char>('a' + n % 26);
        Warning("%s", (name + " is unknown").c_str());
    }
    EXPECT_LT(capture.lines.size(), 200u * kWarningsShown);
    FlushRepeatedWarnings();
    EXPECT_EQ(capture.Count("more warnings like \"(warnings of other kinds)\""), 1);
}

// A kind that comes back after its window logs again, after one line with what the window hid.
// The window ends when the test says, not when a clock says: a burst of warnings on a busy
// machine may take longer than any short window.
TEST_F(LogTest, AKindThatComesBackAfterItsWindowIsShownAgain)
{
    Capture capture;
    for (int i = 0; i < kWarningsShown + 3; ++i)
        Warning("Sound %d skipped", i);
    SetRepeatedWarningWindow(0);
    Warning("Sound %d skipped", 99);
    ResetRepeatedWarnings();
    ASSERT_EQ(capture.lines.size(), static_cast<size_t>(kWarningsShown) + 2);
    EXPECT_EQ(capture.lines[kWarningsShown],
              "Warning: 3 more warnings like \"Sound %d skipped\" were not logged\n");
    EXPECT_EQ(capture.lines.back(), "Warning: Sound 99 skipped\n");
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
