// The installed level-manager view and its stand-in.
#include "game/ui/MenuProgress.h"

#include "game/GameUtil.h"

namespace
{
// One story hub without levels, and no unlockables: enough for the front end to be walked
// before the level manager joins.
class StandInProgress : public IMenuProgress
{
public:
    std::vector<std::string> GetHubOrder() const override
    {
        // These names are the keys GetHubTitle compares against; a hub added here without a case
        // there gets an empty title.
        return {"Hub1", "Hub2", "Hub3", "LevelEditor", "Workshop"};
    }
    std::string GetHubTitle(const std::string& hub) const override
    {
        if (hub == "Hub1")
            return "$1650";
        if (hub == "Hub2")
            return "$1675";
        if (hub == "Hub3")
            return "$1676";
        if (hub == "LevelEditor")
            return "$1651";
        if (hub == "Workshop")
            return "$1652";
        return std::string();
    }
    void GetHubCollectibleCounts(const std::string&, int* collected, int* total) const override
    {
        *collected = 0;
        *total = 0;
    }
    std::vector<MenuHubLevel> GetCurrentHubLevels() const override { return {}; }
    const MenuUnlockable* GetUnlockInProgress() const override { return nullptr; }
    int GetUnlockCredits() const override { return 0; }
    bool ObtainUnlockable(int) override { return false; }
    // Reports success although nothing is written.
    bool SaveProfile() override { return true; }
    int GetNewBonusLevelCount() const override { return 0; }
    void ClearNewBonusLevelCount() override {}
};

StandInProgress g_standIn;
// Null means nothing is installed and g_standIn answers.
IMenuProgress* g_progress = nullptr;
} // namespace

// A default shared by implementations, which derives the type from the hub's name alone.
int IMenuProgress::GetHubType(const std::string& hub) const
{
    return GameUtil::GetHubType(hub);
}

// Stores the bare pointer without taking ownership: whoever installs a view must install null or
// another one before destroying it.
void SetMenuProgress(IMenuProgress* progress)
{
    g_progress = progress;
}

IMenuProgress& GetMenuProgress()
{
    // Chosen anew on each call, so a reference kept from an earlier call does not follow a later
    // SetMenuProgress.
    return g_progress ? *g_progress : g_standIn;
}
