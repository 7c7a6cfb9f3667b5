// The collectible tray.
#include "creator/CollectiblesGroup.h"

#include "fxengine/FXManager.h"
#include "util/Log.h"

#include <algorithm>

// Keeps one entry per collectible, sorted by blueprint hash, so duplicates sit side by side.
// Collecting marks an entry and stores its puff's handle there, through which later calls hide or
// stop it. Reset keeps the entries for another run; Clear drops them.
void CollectiblesGroup::AddItem(uint32_t blueprintHash, const char* name)
{
    Item item;
    item.blueprintHash = blueprintHash;
    item.name = name ? name : "";
    m_items.push_back(std::move(item));
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const Item& a, const Item& b)
                     { return a.blueprintHash < b.blueprintHash; });
}

void CollectiblesGroup::CollectItem(uint32_t blueprintHash, const Vector2& where)
{
    for (Item& item : m_items)
    {
        // Skipping collected entries lets duplicates fill one by one: with two items of hash 7,
        // the second call marks the second and a third call ends in the warning.
        if (item.collected || item.blueprintHash != blueprintHash)
            continue;
        item.collected = true;
        item.effect.Stop(false);
        if (FXManager* effects = FXManager::GetInstance())
        {
            item.effect = effects->TrySpawnEffect("World/puff", nullptr, &where);
            // SetVisible reaches only effects that already exist, so a puff spawned under a hidden
            // tray must be hidden here.
            if (!m_visible)
                item.effect.SetIsHidden(true);
        }
        return;
    }
    // The cast prints large hashes as negative: 0xFFFFFFFF shows as -1.
    Warning("Collected item not found (hash = %d)", static_cast<int>(blueprintHash));
}

void CollectiblesGroup::Reset()
{
    for (Item& item : m_items)
    {
        item.collected = false;
        item.effect.Stop(false);
    }
}

void CollectiblesGroup::Clear()
{
    for (Item& item : m_items)
        item.effect.Stop(false);
    m_items.clear();
}

void CollectiblesGroup::SetVisible(bool visible)
{
    m_visible = visible;
    for (Item& item : m_items)
        if (item.effect.IsValid())
            item.effect.SetIsHidden(!visible);
}

bool CollectiblesGroup::IsAnimating() const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const Item& item) { return item.effect.IsValid(); });
}

int CollectiblesGroup::CountCollected() const
{
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(),
                                          [](const Item& item) { return item.collected; }));
}

std::string CollectiblesGroup::IconOf(const Item& item)
{
    // For "gem" this gives "gem/gem_outline.anim" until it is collected.
    return item.name + "/" + item.name + (item.collected ? "_toolbar.anim" : "_outline.anim");
}
