// The dated logs: only the last runs' copies stay, and nothing else in the folder is touched.
#include "shell/LogPruning.h"

#include "support/TestSupport.h"
#include "util/FakeCloud.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{
namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LogPruning, DatedNamesOnly)
{
    struct Case
    {
        const char* name;
        bool dated;
    };
    const Case cases[] = {
        {"game_2026_12_16_00_21_05.log", true},   {"game.log", false},
        {"game_2026_12_16_00_21_05.txt", false},  {"game_2026_12_16_00_21.log", false},
        {"game_2026_12_16_00_21_5x.log", false},  {"Game_2026_12_16_00_21_05.log", false},
        {"game_2026_12_16_00_21_05.log~", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDatedLogName(c.name), c.dated) << c.name;
}

TEST(LogPruning, KeepsTheNewestAndLeavesOtherFiles)
{
    const std::string folder = TestSupport::MakeScratchDir("log-pruning");
    std::vector<std::string> dated;
    for (int day = 1; day <= 14; ++day)
    {
        char name[64];
        std::snprintf(name, sizeof name, "game_2026_%02d_%02d_10_00_00.log", 1 + day % 3, day);
        dated.push_back(name);
    }
    for (const std::string& name : dated)
        std::ofstream(folder + name) << "x\n";
    for (const char* other : {"game.log", "notes.txt", "game_old.log"})
        std::ofstream(folder + other) << "kept\n";
    fs::create_directory(folder + "game_2020_01_01_00_00_00.log"); // a folder of that name stays

    std::sort(dated.begin(), dated.end());
    const std::vector<std::string> deleted = PruneDatedLogs(folder, 10);
    EXPECT_EQ(deleted, std::vector<std::string>(dated.begin(), dated.begin() + 4));
    std::vector<std::string> expected(dated.begin() + 4, dated.end());
    for (const char* other :
         {"game.log", "notes.txt", "game_old.log", "game_2020_01_01_00_00_00.log"})
        expected.push_back(other);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(folder), expected);

    // Fewer than the limit: nothing goes. A missing folder is no error.
    EXPECT_TRUE(PruneDatedLogs(folder, 10).empty());
    EXPECT_TRUE(PruneDatedLogs(folder + "missing/", 10).empty());
}

// A log folder that is a link out of the save folder is never pruned: thirty dated logs of
// someone else's there all stay. In the save root's own log folder, a dated name that is a
// link stays as well, and what it points to.
TEST(LogPruning, NothingIsPrunedThroughALink)
{
    const std::string dir = TestSupport::MakeScratchDir("log-pruning-links");
    const std::string root = dir + "root/";
    FakeCloud cloud(root);
    fs::create_directories(root);
    fs::create_directories(dir + "elsewhere");
    for (int day = 1; day <= 30; ++day)
    {
        char name[64];
        std::snprintf(name, sizeof name, "game_2026_01_%02d_10_00_00.log", day);
        std::ofstream(dir + "elsewhere/" + name) << "theirs\n";
    }
    fs::create_directory_symlink(dir + "elsewhere", root + "log");
    EXPECT_TRUE(PruneDatedLogs(root + "log/", 10).empty());
    EXPECT_EQ(Names(dir + "elsewhere").size(), 30u);

    fs::remove(root + "log");
    fs::create_directories(root + "log");
    for (int day = 1; day <= 12; ++day)
    {
        char name[64];
        std::snprintf(name, sizeof name, "game_2026_02_%02d_10_00_00.log", day);
        std::ofstream(root + "log/" + name) << "ours\n";
    }
    fs::create_symlink(dir + "elsewhere/game_2026_01_01_10_00_00.log",
                       root + "log/game_2020_01_01_00_00_00.log");
    EXPECT_EQ(PruneDatedLogs(root + "log/", 10).size(), 2u);
    EXPECT_TRUE(fs::is_symlink(root + "log/game_2020_01_01_00_00_00.log"));
    EXPECT_EQ(Names(dir + "elsewhere").size(), 30u);
}
} // namespace
