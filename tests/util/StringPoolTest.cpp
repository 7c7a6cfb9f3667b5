// The localization file parser and reference resolution.
#include "util/StringPool.h"

#include "support/TestSupport.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Capture = TestSupport::LogCapture;

// Loads small localization files from a scratch directory into a fresh pool and checks what
// numbered references resolve to and which warnings are logged. SetUp binds the DATA alias to that
// directory, so WriteFile and a load of DATA:localize.dat reach the same file. A Capture has to
// exist before the call whose messages a test inspects. Some tests fill the pool with Set or call
// ParseLine directly and need no file.
class StringPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        dir = TestSupport::MakeScratchDir("stringpool");
        Filepath::CreateAliasTable();
        Filepath::AddAlias("DATA", dir.c_str());
    }
    void TearDown() override
    {
        Filepath::DestroyAliasTable();
        SetDebugOutputEnabled(true);
    }
    void WriteFile(const std::string& text)
    {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before Load runs.
        std::ofstream(dir + "localize.dat", std::ios::binary) << text;
    }
    std::string dir;
    StringPool pool;
};

TEST_F(StringPoolTest, LoadsEntriesCommentsAndBadLines)
{
    WriteFile("# comment\n"
              "   # indented comment\n"
              "6001 \"Tip one\"\n"
              "\t12\t  \"He said \"hi\" twice\"  trailing\n"
              "   \n"
              "0 \"zero\"\n"
              "13\"no separator\"\n"
              "14 no quotes\n"
              "15 \"unterminated\n"
              "16\n"
              "-5 \"negative\"\n"
              "6001 \"Tip one again\"\n"
              "17 \"last line without end\"");
    Capture capture;
    ASSERT_TRUE(pool.Load("DATA:localize.dat"));
    EXPECT_STREQ(pool.Resolve("$06001"), "Tip one again");
    EXPECT_TRUE(capture.Contains("Overwriting localization string \"Tip one\" at index 6001 with string "
                            "\"Tip one again\"."));
    // The text runs to the last quote on the line, so inner quotes stay and the trailing word is
    // dropped.
    EXPECT_STREQ(pool.Resolve("$12"), "He said \"hi\" twice");
    EXPECT_STREQ(pool.Resolve("$17"), "last line without end");
    for (int line : {6, 7, 8, 9, 10, 11})
        EXPECT_TRUE(
            capture.Contains("Incorrect formating of localization file DATA:localize.dat at line " +
                        std::to_string(line)))
            << line;
    EXPECT_FALSE(capture.Contains("at line 5")); // blank lines are skipped silently
    EXPECT_FALSE(capture.Contains("at line 1\n"));
    EXPECT_STREQ(pool.Resolve("$13"), StringPool::kMissingText);
    EXPECT_STREQ(pool.Resolve("$16"), StringPool::kMissingText);
}

TEST_F(StringPoolTest, ResolvesReferences)
{
    pool.Set(12, "twelve");
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // A reference needs $ as its first character, and its number ends at the first non-digit, so
    // $12abc gives 12. The last number does not fit in 32 bits.
    const Case cases[] = {{"plain", "plain"},
                          {"a$12", "a$12"},
                          {"$12", "twelve"},
                          {"$012", "twelve"},
                          {"$12abc", "twelve"},
                          {"$0", StringPool::kMissingText},
                          {"$-3", StringPool::kMissingText},
                          {"$", StringPool::kMissingText},
                          {"$abc", StringPool::kMissingText},
                          {"$99", StringPool::kMissingText},
                          {"$99999999999999", StringPool::kMissingText}};
    Capture capture;
    for (const Case& c : cases)
        EXPECT_STREQ(pool.Resolve(c.text), c.expected) << c.text;
    EXPECT_TRUE(capture.Contains("Unable to resolve localization string \"$abc\" to a valid entry."));
}

TEST_F(StringPoolTest, MissingFileLeavesEntryZero)
{
    // Entry 5 is set first to show that a failed load also drops what the pool held, leaving a
    // count of 1.
    pool.Set(5, "five");
    Capture capture;
    EXPECT_FALSE(pool.Load("DATA:nothing.dat"));
    EXPECT_TRUE(capture.Contains("Could not open localization file DATA:nothing.dat."));
    EXPECT_EQ(pool.GetCount(), 1u);
    EXPECT_STREQ(pool.Resolve("$5"), StringPool::kMissingText);
}

TEST_F(StringPoolTest, ParseLineNeverReadsPastItsLine)
{
    int32_t number = -1;
    std::string text;
    // Views that end exactly after the number or the opening quote.
    const std::string backing = "42\"xyz\"";
    // The view holds only 42, yet the next byte in memory is a quote that an overrun would pick
    // up.
    EXPECT_FALSE(StringPool::ParseLine(std::string_view(backing.data(), 2), number, text, "f", 1));
    EXPECT_FALSE(StringPool::ParseLine(std::string_view(backing.data(), 3), number, text, "f", 1));
    const std::string spaced = "42 \"";
    // One quote cannot serve as both opening and closing quote; two in a row give a valid empty
    // text.
    EXPECT_FALSE(StringPool::ParseLine(spaced, number, text, "f", 1));
    EXPECT_TRUE(StringPool::ParseLine("42 \"\"", number, text, "f", 1));
    EXPECT_EQ(number, 42);
    EXPECT_EQ(text, "");
}

TEST_F(StringPoolTest, BundledLocalizationFileLoads)
{
    Filepath::AddAlias("DATA", (std::string(VRIK_SOURCE_DIR) + "/data/").c_str());
    Capture capture;
    ASSERT_TRUE(pool.Load("DATA:localize.dat"));
    EXPECT_FALSE(capture.Contains("Warning"));
    for (int i = 6001; i <= 6010; ++i)
        EXPECT_STRNE(pool.Resolve(("$0" + std::to_string(i)).c_str()), StringPool::kMissingText)
            << i;
}
} // namespace
