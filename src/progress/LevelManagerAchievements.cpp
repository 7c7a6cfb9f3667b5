// Level manager: the achievement checks that follow every profile save.
#include "progress/LevelManager.h"
#include "progress/VrikGameService.h"

#include <algorithm>

std::vector<LevelManager::AchievementReport> LevelManager::ComputeAchievements() const
{
    std::vector<AchievementReport> reports;
    for (const auto& [hash, unlockable] : m_unlockables)
        if (unlockable.IsOwned())
            reports.push_back({"UnlockFirstItem", 1, 1});
    if (m_bonusLevelsUnlocked > 0)
        reports.push_back({"UnlockBonusLevel", 1, 1});

    int levels = 0;
    int complete = 0;
    int treats = 0;
    int storyTreats = 0; // at most three per level, outside the bonus hub
    int maxTreats = 0;
    bool anyUntouched = false;
    bool anyComplete = false;
    for (const std::string& name : m_hubOrder)
    {
        if (GetHubType(name.c_str()) != HT_Story)
            continue;
        const Hub& hub = m_hubs.at(name);
        const bool bonus = name == kBonusHub;
        const int l = static_cast<int>(hub.levels.size());
        int c = 0;
        for (const HubLevel& level : hub.levels)
        {
            c += level.complete ? 1 : 0;
            int counted = 0;
            for (const CollectibleRecord& record : level.collectibles)
            {
                if (!record.collected)
                    continue;
                ++treats;
                if (!bonus && counted < 3)
                {
                    ++counted;
                    ++storyTreats;
                }
            }
        }
        levels += l;
        complete += c;
        maxTreats += bonus ? 0 : 3 * l;
        if (c == l)
            anyComplete = true;
        else if (c == 0)
            anyUntouched = true;
    }
    // Without story levels (no puzzle map) there is nothing to have completed or collected.
    if (levels == 0)
        return reports;
    if (!anyUntouched)
        reports.push_back({"CompleteLevelInEveryWorld", 1, 1});
    if (anyComplete)
        reports.push_back({"CompleteAllLevelsInWorld", 1, 1});
    if (complete == levels)
        reports.push_back({"CompleteAllLevels", 1, 1});
    if (treats >= 50)
        reports.push_back({"Get50Treats", 1, 1});
    if (treats >= 100)
        reports.push_back({"Get100Treats", 1, 1});
    // Every treat of the story levels, three to a level; treats of bonus levels neither stand
    // in for a missing one nor push the count past the total.
    if (storyTreats == maxTreats)
        reports.push_back({"GetAllTreats", 1, 1});
    return reports;
}

void LevelManager::CheckAchievements()
{
    const std::vector<AchievementReport> reports = ComputeAchievements();
    if (reports.empty())
        return;
    if (m_achievementSink)
    {
        m_achievementSink(reports);
        return;
    }
    VrikGameService* service = VrikGameService::GetInstance();
    if (!service)
        return;
    std::vector<VrikGameService::Report> list;
    list.reserve(reports.size());
    for (const AchievementReport& report : reports)
        list.push_back({report.name, report.progress, report.max});
    service->UnlockAchievements(list);
}
