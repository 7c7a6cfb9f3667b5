// The count of a level's collectibles: one item per collectible of the level, sorted by
// blueprint hash, each collected at most once a run.
#pragma once

#include "simulator/LevelCollectibles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CollectibleTally final : public LevelCollectibles
{
public:
    struct Item
    {
        bool collected = false;
        uint32_t blueprintHash = 0;
        std::string name;
    };
    // Collect's answer when no item was collected.
    static constexpr size_t kNone = static_cast<size_t>(-1);

    void AddItem(uint32_t blueprintHash, const char* name) override { Insert(blueprintHash, name); }
    void CollectItem(uint32_t blueprintHash) override { Collect(blueprintHash); }

    // One more item (null name: ""), after the items of a lower or equal hash (unsigned,
    // ascending); returns its place in the list.
    size_t Insert(uint32_t blueprintHash, const char* name);
    // The first uncollected item of that hash is collected; returns its place. None: kNone and
    // the warning "Collected item not found (hash = %d)".
    size_t Collect(uint32_t blueprintHash);
    // The end of a run: nothing collected.
    void Reset();
    // The level's end: no items.
    void Clear() { m_items.clear(); }

    const std::vector<Item>& GetItems() const { return m_items; }
    int CountCollected() const;

private:
    std::vector<Item> m_items;
};
