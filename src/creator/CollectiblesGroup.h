// The level's collectible tray: one item per collectible of the level, sorted by blueprint
// hash, with its icon state and its running collect effect.
#pragma once

#include "fxengine/FXHandle.h"
#include "math/Vector2.h"

#include <cstdint>
#include <string>
#include <vector>

class CollectiblesGroup
{
public:
    struct Item
    {
        bool collected = false;
        uint32_t blueprintHash = 0;
        std::string name;
        FXHandle effect;
    };

    CollectiblesGroup() = default;
    virtual ~CollectiblesGroup() = default;
    CollectiblesGroup(const CollectiblesGroup&) = delete;
    CollectiblesGroup& operator=(const CollectiblesGroup&) = delete;

    // One more collectible of the level; the list stays sorted by hash (unsigned, ascending).
    void AddItem(uint32_t blueprintHash, const char* name);
    // The first uncollected item of that hash is collected and its "World/puff" starts at
    // `where`; none: the warning "Collected item not found (hash = %d)".
    void CollectItem(uint32_t blueprintHash, const Vector2& where = Vector2());
    // End of a play: nothing collected, every effect stopped at once.
    void Reset();
    // Level reset: no items.
    void Clear();
    // Shows or hides the tray and its running effects.
    void SetVisible(bool visible);
    bool IsVisible() const { return m_visible; }
    // True while a collect effect runs.
    bool IsAnimating() const;

    const std::vector<Item>& GetItems() const { return m_items; }
    int CountCollected() const;
    // The icon animation of an item: "<n>/<n>_toolbar.anim" collected, else "_outline".
    static std::string IconOf(const Item& item);

private:
    std::vector<Item> m_items;
    bool m_visible = true;
};
