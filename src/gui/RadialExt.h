// RadialExt (type 9, "radial_ext"): lays some of the widget's children out on a circle around
// it and makes them pop open (grow past their size, then settle) after every new layout.
#pragma once

#include "gui/WidgetExt.h"
#include "util/WeakHandle.h"

#include <vector>

class RadialExt : public WidgetExtTempl<WET_Radial>
{
public:
    explicit RadialExt(Widget* owner) : WidgetExtTempl(owner) {}

    // "radius"; "items": names of children (at any depth) in ring order. False without a
    // ParentExt (the ring then stays empty and idle).
    bool Load(LuaTable& table) override;
    void Update(float dt) override;

    // The visible items at equal angles from +x towards +y; restarts the pop.
    void Layout();
    // Shows or hides one item and lays the ring out again; nothing for a widget that is not
    // an item.
    void SetItemVisible(Widget* widget, bool visible);
    // Shows or hides every item, without a layout or a pop.
    void SetAllItemsVisible(bool visible);

    size_t GetItemCount() const { return m_items.size(); }
    Widget* GetItem(size_t i) const { return i < m_items.size() ? m_items[i].Get() : nullptr; }
    bool IsAnimating() const { return m_growTimer != 0.0f || m_settleTimer != 0.0f; }

    static constexpr float kGrowTime = 0.2f;
    static constexpr float kSettleTime = 0.15f;
    static constexpr float kPeakScale = 1.2f;

private:
    std::vector<Util::WeakHandle<Widget>> m_items; // children of the ParentExt, not owned
    float m_radius = 0.0f;
    float m_growTime = kGrowTime;
    float m_growTimer = 0.0f;
    float m_settleTime = kSettleTime;
    float m_settleTimer = 0.0f;
    float m_peakScale = kPeakScale;
};
