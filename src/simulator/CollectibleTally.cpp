// The count of a level's collectibles.
#include "simulator/CollectibleTally.h"

#include "util/Log.h"

#include <algorithm>

// Keeps the items sorted by hash, so that items of one kind lie together, and marks them one by
// one as they are collected. An insertion moves later items up, so places returned earlier may no
// longer fit.
size_t CollectibleTally::Insert(uint32_t blueprintHash, const char* name)
{
    const auto place = std::upper_bound(m_items.begin(), m_items.end(), blueprintHash,
                                        [](uint32_t hash, const Item& item)
                                        { return hash < item.blueprintHash; });
    const auto inserted =
        m_items.insert(place, Item{false, blueprintHash, name ? std::string(name) : std::string()});
    return static_cast<size_t>(inserted - m_items.begin());
}

size_t CollectibleTally::Collect(uint32_t blueprintHash)
{
    // With two items of one hash, the first call marks the earlier, the second the later, and a
    // third finds none and warns.
    for (size_t i = 0; i < m_items.size(); ++i)
    {
        Item& item = m_items[i];
        if (item.collected || item.blueprintHash != blueprintHash)
            continue;
        item.collected = true;
        return i;
    }
    // The cast fits the %d format, so hashes of 2^31 and above print as negative numbers.
    Warning("Collected item not found (hash = %d)", static_cast<int>(blueprintHash));
    return kNone;
}

void CollectibleTally::Reset()
{
    for (Item& item : m_items)
        item.collected = false;
}

int CollectibleTally::CountCollected() const
{
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(),
                                          [](const Item& item) { return item.collected; }));
}
