// What the front-end screens and the win dialog need of the level manager: the hubs with their
// levels and counts, the unlockable in progress and the credits. The World installs its level
// manager here for its whole life; without a World there is no progress, and the screens show
// no hubs, no levels and no unlockable.
#pragma once

#include "progress/CustomLevelLibrary.h"

#include <string>
#include <vector>

// One level of a story hub as the level map shows it.
struct MenuHubLevel
{
    std::string name;     // the level's name (file name without extension)
    std::string fileName; // with extension
    bool unlocked = false;
    bool complete = false;
    std::vector<CustomLevelCollectible> collectibles;
    std::string title; // display title ("$<id>" or text); empty shows the name
};

// An unlockable as the win dialog counts credits into it.
struct MenuUnlockable
{
    std::string name;
    int progress = 0;
    int cost = 0;
    std::vector<std::string> items; // blueprint names of the items it gives
};

class IMenuProgress
{
public:
    virtual ~IMenuProgress() = default;
    // The hubs in puzzle-map order (story hubs and the two custom hubs alike).
    virtual const std::vector<std::string>& GetHubOrder() const = 0;
    // 0 story hub, 1 "LevelEditor", 2 "Workshop".
    virtual int GetHubType(const std::string& hub) const;
    // The hub's display title ("$<id>" or text); empty for an unknown hub.
    virtual std::string GetHubTitle(const std::string& hub) const = 0;
    virtual void GetHubCollectibleCounts(const std::string& hub, int* collected,
                                         int* total) const = 0;
    // The levels of the World's current hub.
    virtual std::vector<MenuHubLevel> GetCurrentHubMenuLevels() const = 0;
    // The unlockable at the cursor, or null; valid until the next call of ObtainUnlockable.
    virtual const MenuUnlockable* GetUnlockInProgress() const = 0;
    virtual int GetUnlockCredits() const = 0;
    // Pays up to `amount` credits into the unlockable at the cursor (moving on past a paid one).
    virtual bool ObtainUnlockable(int amount) = 0;
    [[nodiscard]] virtual bool SaveProfile() = 0;
    // Bonus levels unlocked by the last win; the win dialog announces them and clears the count.
    virtual int GetNewBonusLevelCount() const = 0;
    virtual void ClearNewBonusLevelCount() = 0;
};

// Installs the level manager's answers (borrowed; null removes them).
void SetMenuProgress(IMenuProgress* progress);
// Never null: without an installed progress, an empty one (no hubs, nothing to pay for).
IMenuProgress& GetMenuProgress();
// The installed progress; null when none is installed.
IMenuProgress* GetInstalledMenuProgress();
