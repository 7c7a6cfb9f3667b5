// The level's collectible tray: the level's tally of collectibles shown as a row of icons in the
// creator screen, each with its running collect effect.
#pragma once

#include "fxengine/FXHandle.h"
#include "gui/ProxyWidget.h"
#include "simulator/CollectibleTally.h"
#include "util/WeakHandle.h"

#include <cstdint>
#include <string>
#include <vector>

class GUIScreen;
class Widget;

class CollectiblesGroup : public LevelCollectibles
{
public:
    // The screen table every icon is made from.
    static constexpr const char* kItemTemplate = "CollectibleItem";

    using Item = CollectibleTally::Item;
    // What the tray shows of an item, at the item's place in GetItems().
    struct Icon
    {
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
    // Unbound the tray keeps its items alone.
    void Bind(GUIScreen* screen, const char* widgetName);
    bool IsBound() const { return m_group.IsBound(); }

    // One more collectible of the level (the tally's order) and the row laid out again, centred
    // on the group widget.
    void AddItem(uint32_t blueprintHash, const char* name) override;
    // The tally's collect; the collected item's icon fills and "World/puff" starts at the icon.
    void CollectItem(uint32_t blueprintHash) override;
    // End of a play: nothing collected, every icon its outline, every effect stopped at once.
    void Reset();
    // Level reset: no items, no icons.
    void Clear();
    // Shows or hides the tray and its running effects.
    void SetVisible(bool visible);
    bool IsVisible() const { return m_visible; }
    // True while a collect effect runs.
    bool IsAnimating() const;

    const std::vector<Item>& GetItems() const { return m_tally.GetItems(); }
    const std::vector<Icon>& GetIcons() const { return m_icons; }
    int CountCollected() const { return m_tally.CountCollected(); }
    // The icon animation of an item: "<n>/<n>_toolbar.anim" collected, else "_outline".
    static std::string IconOf(const Item& item);

private:
    void ShowIcon(size_t index);
    void Layout(float width);

    CollectibleTally m_tally;
    std::vector<Icon> m_icons;
    bool m_visible = true;
    GUIScreen* m_screen = nullptr;
    ProxyWidget m_group;
};
