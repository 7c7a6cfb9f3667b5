// The installed level-manager view, and the empty view answered without one.
#include "progress/MenuProgress.h"

#include "progress/GameUtil.h"

namespace
{
// No World, no progress: no hubs, no levels, nothing to pay for, and nothing saved.
class NoProgress : public IMenuProgress
{
public:
    const std::vector<std::string>& GetHubOrder() const override { return m_none; }
    std::string GetHubTitle(const std::string&) const override { return std::string(); }
    void GetHubCollectibleCounts(const std::string&, int* collected, int* total) const override
    {
        *collected = 0;
        *total = 0;
    }
    std::vector<MenuHubLevel> GetCurrentHubMenuLevels() const override { return {}; }
    const MenuUnlockable* GetUnlockInProgress() const override { return nullptr; }
    int GetUnlockCredits() const override { return 0; }
    bool ObtainUnlockable(int) override { return false; }
    bool SaveProfile() override { return false; }
    int GetNewBonusLevelCount() const override { return 0; }
    void ClearNewBonusLevelCount() override {}

private:
    std::vector<std::string> m_none;
};

NoProgress g_none;
IMenuProgress* g_progress = nullptr;
} // namespace

int IMenuProgress::GetHubType(const std::string& hub) const
{
    return GameUtil::GetHubType(hub);
}

void SetMenuProgress(IMenuProgress* progress)
{
    g_progress = progress;
}

IMenuProgress& GetMenuProgress()
{
    return g_progress ? *g_progress : g_none;
}

IMenuProgress* GetInstalledMenuProgress()
{
    return g_progress;
}
