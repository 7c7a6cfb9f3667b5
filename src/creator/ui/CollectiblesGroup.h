// The level's collectible tray: one item per collectible of the level, sorted by blueprint
// hash, each with its icon in the creator screen's row and its running collect effect.
#pragma once

#include "fxengine/FXHandle.h"
#include "gui/ProxyWidget.h"
#include "math/Vector2.h"
#include "util/WeakHandle.h"

#include <cstdint>
#include <string>
#include <vector>

class GUIScreen;
class Widget;

class CollectiblesGroup
{
public:
    // The screen table every icon is made from.
    static constexpr const char* kItemTemplate = "CollectibleItem";

    struct Item
    {
        bool collected = false;
        uint32_t blueprintHash = 0;
        std::string name;
        // The icon in the row; empty without the row or when the template failed.
        Util::WeakHandle<Widget> widget;
        FXHandle effect;
    };

    CollectiblesGroup() = default;
    virtual ~CollectiblesGroup();
    CollectiblesGroup(const CollectiblesGroup&) = delete;
    CollectiblesGroup& operator=(const CollectiblesGroup&) = delete;

    // Shows the tray in the screen's widget `widgetName` (the creator passes
    // "CollectiblesGroup"): each item an icon made from the screen's "CollectibleItem" table.
    // Unbound (headless) the tray keeps its items alone.
    void Bind(GUIScreen* screen, const char* widgetName);
    bool IsBound() const { return m_group.IsBound(); }

    // One more collectible of the level; the list stays sorted by hash (unsigned, ascending)
    // and the row is laid out again, centred on the group widget.
    void AddItem(uint32_t blueprintHash, const char* name);
    // The first uncollected item of that hash is collected: its icon fills and "World/puff"
    // starts at the icon. None: the warning "Collected item not found (hash = %d)".
    void CollectItem(uint32_t blueprintHash);
    // End of a play: nothing collected, every icon its outline, every effect stopped at once.
    void Reset();
    // Level reset: no items, no icons.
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
    void ShowIcon(const Item& item);
    void Layout(float width);

    std::vector<Item> m_items;
    bool m_visible = true;
    GUIScreen* m_screen = nullptr;
    ProxyWidget m_group;
};
