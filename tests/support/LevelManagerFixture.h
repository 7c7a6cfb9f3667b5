// A player with a puzzle map and unlockables of its own, for the level-manager tests.
#pragma once

#include "progress/LevelManager.h"
#include "support/GameTestPlayer.h"
#include "support/TestSupport.h"
#include "util/CloudStorage.h"
#include "util/HashString.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace GameTest
{
// Three story hubs (Forest opens Desert and Bonus, Desert opens Cave), the bonus hub and the
// two custom hubs.
inline const char* const kPuzzleMap = R"(
PuzzlePieces = {
    { name = "Forest", title = "Forest title", unlock_hubs = { "Desert", "Bonus" },
      puzzles = { { name = "f1" }, { name = "f2" }, { name = "f3" } } },
    { name = "Desert", title = "Desert", unlock_hubs = { "Cave" },
      puzzles = { { name = "d1" }, { name = "d2", filename = "Other.vrk" }, { name = "d3" },
                  { name = "d4" } } },
    { name = "Cave", puzzles = { { name = "c1" } } },
    { name = "Bonus", puzzles = { { name = "b1" }, { name = "b2" }, { name = "b3" } } },
    { name = "LevelEditor", puzzles = {} },
    { name = "Workshop", puzzles = {} },
})";

// A (cost 3) and B (cost 2) share the fan; Free costs nothing and is owned from the start.
inline std::string UnlockablesText(int bonusLevelCost)
{
    return "BonusLevelCost = " + std::to_string(bonusLevelCost) + R"(
Unlockables = {
    { name = "A", cost = 3, items = { "fan" } },
    { name = "B", cost = 2, items = { "balloon", "fan" } },
    { name = "Free", items = { "rope" } },
})";
}

inline FileListEntry Key(const std::string& name)
{
    return {name, name + ".vrk"};
}

inline CollectibleRecord Treat(bool collected, const std::string& blueprint = "treat")
{
    return {collected, HashString(blueprint), blueprint};
}

class LevelManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        root = TestSupport::MakeScratchDir(
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "/";
        player = std::make_unique<TestPlayer>(root + "player/", root + "workshop/");
        dataDir = root + "data/";
        std::filesystem::create_directories(dataDir + "levels");
        Filepath::AddAlias("DATA", dataDir.c_str());
        WriteData(kPuzzleMap, UnlockablesText(10));
    }
    void TearDown() override
    {
        manager.reset();
        player.reset();
        SetDebugOutputEnabled(true);
    }

    void WriteData(const std::string& puzzleMap, const std::string& unlockables)
    {
        std::ofstream(dataDir + "levels/puzzlemap.lua") << puzzleMap;
        std::ofstream(dataDir + "unlockables.lua") << unlockables;
    }
    // A new level manager over the data and the saved profile; its reports are recorded.
    LevelManager& Make()
    {
        manager.reset();
        manager = std::make_unique<LevelManager>();
        manager->SetAchievementSink(
            [this](const std::vector<LevelManager::AchievementReport>& list)
            {
                ++reportCalls;
                reports.clear();
                for (const auto& report : list)
                    reports.emplace_back(report.name);
            });
        return *manager;
    }
    HubLevel& Level(const char* hub, int index)
    {
        return manager->GetHub(hub).levels[static_cast<size_t>(index)];
    }
    // The profile file's bytes, wherever the cloud keeps it; empty when there is none.
    std::vector<uint8_t> ReadProfile() const
    {
        std::vector<uint8_t> bytes;
        const Filepath::Path path = ProfilePath();
        // A profile that is not there reads as no bytes.
        if (path.IsCloud())
            (void)Util::GetCloudStorage()->CloudRead(path.GetPath(), bytes);
        else
            bytes = ReadFileBytes(path.ToSystemPath());
        return bytes;
    }
    bool HasProfile() const
    {
        const Filepath::Path path = ProfilePath();
        return path.IsCloud() ? Util::GetCloudStorage()->CloudExists(path.GetPath())
                              : std::filesystem::exists(path.ToSystemPath());
    }
    bool WriteProfile(const std::vector<uint8_t>& bytes) const
    {
        const Filepath::Path path = ProfilePath();
        if (path.IsCloud())
            return Util::GetCloudStorage()->CloudWrite(path.GetPath(), bytes.data(), bytes.size());
        std::filesystem::create_directories(
            std::filesystem::path(path.ToSystemPath()).parent_path());
        return WriteFileBytes(path.ToSystemPath(), bytes);
    }
    static Filepath::Path ProfilePath()
    {
        return Filepath::Path(LevelManager::kProfileFolder).Append("profile.prf");
    }
    int Reported(const std::string& name) const
    {
        return static_cast<int>(std::count(reports.begin(), reports.end(), name));
    }

    std::string root;
    std::string dataDir;
    std::unique_ptr<TestPlayer> player;
    std::unique_ptr<LevelManager> manager;
    std::vector<std::string> reports; // names of the last achievement check
    int reportCalls = 0;
};
} // namespace GameTest
