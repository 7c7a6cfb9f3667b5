// What a level reports of its collectibles: the items its file holds and the items collected
// while it runs. The headless runners count them (`CollectibleTally`); the Creator's tray shows
// them as well.
#pragma once

#include <cstdint>

class LevelCollectibles
{
public:
    // A collectible object of the level, as the level is read (its blueprint's hash and name).
    virtual void AddItem(uint32_t blueprintHash, const char* name) = 0;
    // A collectible of that blueprint collected during a run (a script ends its collect).
    virtual void CollectItem(uint32_t blueprintHash) = 0;

protected:
    ~LevelCollectibles() = default;
};
