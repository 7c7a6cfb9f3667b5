// Global settings: defaults, partial files, wrong types and the save/load round trip.
#include "script/GlobalSettings.h"

#include "support/TestSupport.h"
#include "util/Log.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Each test gets a fresh path in a scratch directory, and no settings file exists there until the
// test or the GlobalSettings constructor writes one. Debug output is a global switch, so SetUp
// turns it off and TearDown must turn it on again for the tests that follow.
class GlobalSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        dir = TestSupport::MakeScratchDir("settings");
        path = dir + "/settings.ini";
    }
    void TearDown() override { SetDebugOutputEnabled(true); }
    // Opening the stream truncates the file, so a second call replaces the first text. The
    // temporary stream dies at the end of the statement, which flushes and closes the file before
    // a constructor reads it.
    void WriteFile(const std::string& text) { std::ofstream(path) << text; }
    std::string dir;
    std::string path;
};

TEST_F(GlobalSettingsTest, MissingFileIsWrittenWithTheDefaults)
{
    // The first two arguments choose the default size: 2560 by 1600 gives 2048 by 1536, while 1920
    // by 1080 below gives 1024 by 768.
    GlobalSettings settings(2560, 1600, path);
    EXPECT_EQ(settings.screen_width, 2048);
    EXPECT_EQ(settings.screen_height, 1536);
    EXPECT_EQ(settings.screen_x, GlobalSettings::kUnsetPosition);
    EXPECT_TRUE(settings.windowed && settings.music && settings.sound && settings.lighting);
    EXPECT_FALSE(settings.DISABLECLOUD || settings.WIPECLOUD || settings.CheckedDirectX);
    const std::string text = TestSupport::ReadFileBytes(path);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("GlobalSettings = \n{\n", 0), 0u) << text;
    EXPECT_NE(text.find("\tscreen_width = 2048.000000,\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tscreen_height = 1536.000000,\n"), std::string::npos);
    EXPECT_NE(text.find("\tscreen_x = -2147483648.000000,\n"), std::string::npos);
    EXPECT_NE(text.find("\tLastProfile = \n\t{\n"), std::string::npos);
    GlobalSettings small(1920, 1080, dir + "/small.ini");
    EXPECT_EQ(small.screen_width, 1024);
    EXPECT_EQ(small.screen_height, 768);
}

TEST_F(GlobalSettingsTest, APipeInPlaceOfTheFileIsRefusedWithoutBlocking)
{
    // Opening a pipe for reading normally waits until someone opens it for writing, and nobody
    // does here. A plain blocking open in the constructor would hang the test.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    GlobalSettings settings(0, 0, path);
    EXPECT_EQ(settings.screen_width, 1024);
    EXPECT_TRUE(settings.windowed);
    // The next save puts a settings file in its place.
    settings.sound = false;
    ASSERT_TRUE(settings.Save());
    // The word struct is needed because the function stat has the same name and hides the type.
    struct stat st
    {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The default for sound is true, so false can come only from the file just saved.
    EXPECT_FALSE(GlobalSettings(0, 0, path).sound);
}

TEST_F(GlobalSettingsTest, PartialFileKeepsDefaultsForTheRest)
{
    WriteFile("GlobalSettings = { sound = false }");
    GlobalSettings settings(0, 0, path);
    EXPECT_FALSE(settings.sound);
    EXPECT_TRUE(settings.music);
    EXPECT_EQ(settings.screen_width, 1024);
}

TEST_F(GlobalSettingsTest, WrongTypes)
{
    // The value 600.9 loses its fraction and becomes 600. LastProfile is a number where a table
    // belongs, so the profile names inside it stay empty.
    WriteFile("GlobalSettings = { screen_width = '800', windowed = 0, music = 'no', "
              "screen_height = 600.9, LastProfile = 5 }");
    GlobalSettings settings(0, 0, path);
    EXPECT_EQ(settings.screen_width, 800) << "a numeric string reads as a number";
    EXPECT_EQ(settings.screen_height, 600) << "truncated";
    EXPECT_TRUE(settings.windowed) << "a number is not a boolean";
    EXPECT_TRUE(settings.music);
    EXPECT_EQ(settings.lastProfileFileName, "");
}

TEST_F(GlobalSettingsTest, BrokenOrHostileFilesKeepTheDefaults)
{
    // These are an unfinished table, an endless loop, a number in place of the table and a call
    // that fails. In the last one the error comes before the assignment, so sound must still be
    // true.
    for (const char* text : {"GlobalSettings = {", "while true do end", "GlobalSettings = 5",
                             "os.execute('true') GlobalSettings = { sound = false }"})
    {
        WriteFile(text);
        GlobalSettings settings(0, 0, path);
        EXPECT_TRUE(settings.sound) << text;
        EXPECT_EQ(settings.screen_width, 1024) << text;
    }
}

TEST_F(GlobalSettingsTest, SaveAndLoadRoundTrip)
{
    {
        GlobalSettings settings(0, 0, path);
        // The name holds what would end a Lua string early: the closing brackets of a long string,
        // double quotes and a line break. It survives only if saving and loading agree on how to
        // escape them.
        settings.lastProfileDisplayName = "Player ]] \"one\"\n";
        settings.lastProfileFileName = "p1.prf";
        settings.screen_x = 100;
        settings.screen_y = -20;
        settings.screen_width = 1280;
        settings.windowed = false;
        settings.DISABLECLOUD = true;
        settings.leveleditor_help_shown = true;
        EXPECT_TRUE(settings.Save());
    }
    // The first object is already gone here, so these values can have come only through the file.
    GlobalSettings loaded(0, 0, path);
    EXPECT_EQ(loaded.lastProfileDisplayName, "Player ]] \"one\"\n");
    EXPECT_EQ(loaded.lastProfileFileName, "p1.prf");
    EXPECT_EQ(loaded.screen_x, 100);
    EXPECT_EQ(loaded.screen_y, -20);
    EXPECT_EQ(loaded.screen_width, 1280);
    EXPECT_FALSE(loaded.windowed);
    EXPECT_TRUE(loaded.IsCloudDisabled());
    EXPECT_TRUE(loaded.leveleditor_help_shown);
}

// The README shows the file's form with an example a player may copy: it reads as it says, and
// what it leaves out keeps its default.
TEST_F(GlobalSettingsTest, TheReadmesExampleReadsAsItSays)
{
    std::istringstream readme(TestSupport::ReadFileBytes(TestSupport::SourcePath("README.md")));
    std::string example, line;
    // The loop stops at the wanted heading or at the end of the README. The stream tests false
    // only in the second case, which is what the assertion after it checks.
    while (std::getline(readme, line) && line != "    GlobalSettings =")
        continue;
    ASSERT_TRUE(readme) << "the README shows no settings.ini";
    example = line + "\n";
    // The example runs for as long as lines are indented by four spaces, so an empty line ends it
    // too.
    while (std::getline(readme, line) && line.rfind("    ", 0) == 0)
        example += line + "\n";
    WriteFile(example);
    TestSupport::LogCapture log;
    GlobalSettings settings(0, 0, path);
    EXPECT_EQ(log.Count("Warning"), 0);
    EXPECT_EQ(settings.screen_width, 1280);
    EXPECT_EQ(settings.screen_height, 960);
    EXPECT_TRUE(settings.windowed);
    EXPECT_FALSE(settings.music);
    EXPECT_TRUE(settings.sound);
    EXPECT_FALSE(settings.metrics);
    EXPECT_EQ(settings.workshop_folder, "shared");
    EXPECT_EQ(settings.screen_x, GlobalSettings::kUnsetPosition);
}

TEST_F(GlobalSettingsTest, FailedSaveLeavesTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    GlobalSettings settings(0, 0, path);
    const std::string before = TestSupport::ReadFileBytes(path);
    ASSERT_FALSE(before.empty());
    // Without write permission on the directory no entry can be created, renamed or removed in it,
    // though the existing file could still be opened for writing. The expected failure therefore
    // depends on Save needing a new entry rather than overwriting in place.
    chmod(dir.c_str(), 0500);
    settings.sound = false;
    EXPECT_FALSE(settings.Save());
    chmod(dir.c_str(), 0700);
    EXPECT_EQ(TestSupport::ReadFileBytes(path), before);
}
} // namespace
