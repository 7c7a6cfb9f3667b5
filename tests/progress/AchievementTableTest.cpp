// The achievement table against the code: every achievement the code reports is in the table,
// every one in the table is reported somewhere, each has its texts, and the progress ones are
// reached by playing the shipped puzzle map through.
#include "script/LuaTable.h"
#include "support/LevelManagerFixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace
{
using GameTest::Key;
using GameTest::Treat;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Names reported to the game service anywhere in the code: report literals {"Name", 1, 1},
// the one-name hooks and the win's list.
std::map<std::string, std::string> ReportedInCode()
{
    static const std::regex kReport(R"re(\{\s*"([A-Za-z0-9]+)"\s*,\s*1\s*,\s*1\s*\})re");
    static const std::regex kHook(
        R"re((?:UnlockAchievement|unlockAchievement|achievements\.push_back)\(\s*"([A-Za-z0-9]+)"\s*\))re");
    std::map<std::string, std::string> found; // name -> a file reporting it
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(TestSupport::SourcePath("src")))
    {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        const std::string text = ReadText(entry.path().string());
        for (const std::regex* pattern : {&kReport, &kHook})
            for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it)
                found.emplace((*it)[1].str(), entry.path().filename().string());
    }
    return found;
}

struct TableEntry
{
    std::string name;
    std::string storeId;
    std::string title;
    std::string description;
};

std::vector<TableEntry> ReadTable(int* count)
{
    std::vector<TableEntry> entries;
    LuaTable table;
    const std::string text = ReadText(TestSupport::SourcePath("data/data_common/achievements.lua"));
    if (!table.LoadDataBuffer(text.data(), text.size(), "achievements.lua"))
        return entries;
    table.GetInt("count", count);
    if (!table.PushTable("achievements"))
        return entries;
    for (int i = 1; table.PushTable(i); ++i)
    {
        TableEntry entry;
        table.GetRawString("name", &entry.name);
        table.GetRawString("steam_id", &entry.storeId);
        table.GetRawString("title", &entry.title);
        table.GetRawString("description", &entry.description);
        entries.push_back(entry);
        table.PopTable();
    }
    table.PopTable();
    return entries;
}

std::set<std::string> LocalizedIds()
{
    std::set<std::string> ids;
    std::istringstream lines(ReadText(TestSupport::SourcePath("data/localize.dat")));
    std::string line;
    static const std::regex kLine(R"re(^\s*([0-9]+)\s+".*"\s*$)re");
    std::smatch match;
    while (std::getline(lines, line))
        if (std::regex_match(line, match, kLine))
            ids.insert("$" + match[1].str());
    return ids;
}

TEST(AchievementTableTest, TheTableAndTheCodeNameTheSameAchievements)
{
    int count = 0;
    const std::vector<TableEntry> entries = ReadTable(&count);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(count, static_cast<int>(entries.size())) << "count matches the list";

    const std::map<std::string, std::string> reported = ReportedInCode();
    // The level manager's checks are spelled in one file; make sure the scan sees them.
    ASSERT_EQ(reported.count("GetAllTreats"), 1u);

    std::set<std::string> inTable;
    const std::set<std::string> localized = LocalizedIds();
    for (const TableEntry& entry : entries)
    {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(inTable.insert(entry.name).second) << "listed once";
        EXPECT_FALSE(entry.storeId.empty());
        EXPECT_EQ(reported.count(entry.name), 1u) << "no code reports it";
        EXPECT_EQ(localized.count(entry.title), 1u) << "title " << entry.title;
        EXPECT_EQ(localized.count(entry.description), 1u) << "description " << entry.description;
    }
    for (const auto& [name, file] : reported)
        EXPECT_EQ(inTable.count(name), 1u)
            << name << " reported in " << file << " is not in achievements.lua";
}

// Playing the shipped puzzle map through with every treat, paying for every unlockable, reaches
// every achievement the level manager checks that the game's treat count allows.
class ShippedProgressAchievementTest : public GameTest::LevelManagerFixture
{
};

TEST_F(ShippedProgressAchievementTest, EveryProgressAchievementIsReachable)
{
    WriteData(ReadText(TestSupport::SourcePath("data/loose/data/levels/puzzlemap.lua")),
              ReadText(TestSupport::SourcePath("data/loose/data/unlockables.lua")));
    LevelManager& lm = Make();
    std::set<std::string> reached;
    lm.SetAchievementSink(
        [&](const std::vector<LevelManager::AchievementReport>& list)
        {
            for (const auto& report : list)
                reached.insert(report.name);
        });
    int storyLevels = 0;
    // Story hubs in order, then the bonus hub once its levels are open.
    std::vector<std::string> hubs;
    for (const std::string& hub : lm.GetHubOrder())
        if (LevelManager::GetHubType(hub.c_str()) == HT_Story && hub != LevelManager::kBonusHub)
            hubs.push_back(hub);
    ASSERT_GE(hubs.size(), 3u);
    hubs.push_back(LevelManager::kBonusHub);
    for (const std::string& hub : hubs)
    {
        lm.SetCurrentHub(hub.c_str());
        const std::vector<HubLevel> levels = lm.GetHub(hub.c_str()).levels;
        for (const HubLevel& level : levels)
        {
            ASSERT_TRUE(lm.GetHub(hub.c_str()).levels[&level - levels.data()].unlocked)
                << level.key.name << " is open when its turn comes";
            lm.CompleteLevel(level.key, {Treat(true), Treat(true), Treat(true)}, 30);
            ++storyLevels;
            for (int pay = 0; pay < 100 && lm.GetUnlockCredits() > 0 && lm.GetUnlockInProgress();
                 ++pay)
                if (!lm.ObtainUnlockable(lm.GetUnlockCredits()))
                    break;
        }
    }
    EXPECT_TRUE(lm.SaveProfile());
    // The game holds enough levels for the hundred treats.
    EXPECT_GE(3 * storyLevels, 100);
    const std::vector<std::string> expected = {"UnlockFirstItem",
                                               "UnlockBonusLevel",
                                               "CompleteLevelInEveryWorld",
                                               "CompleteAllLevelsInWorld",
                                               "CompleteAllLevels",
                                               "Get50Treats",
                                               "Get100Treats",
                                               "GetAllTreats"};
    for (const std::string& name : expected)
        EXPECT_EQ(reached.count(name), 1u) << name << " is never reached";
}
} // namespace
