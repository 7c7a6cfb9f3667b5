// The radial extension: ring layout and pop animation.
#include "gui/RadialExt.h"

#include "gui/AnimExt.h"
#include "gui/ButtonExt.h"
#include "gui/LuaRead.h"
#include "gui/ObjectExt.h"
#include "gui/ParentExt.h"
#include "math/Fixed.h"
#include "object/Object.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>

// Places the visible items evenly on a circle and drives their scale through a two-stage pop. Load
// collects weak handles to named children, and Layout sets the positions and starts both timers.
// Update then runs the grow timer down, followed by the settle timer, and writes one common scale
// to every visible item until both reach zero.
bool RadialExt::Load(LuaTable& table)
{
    table.GetFloat("radius", &m_radius);
    const ParentExt* parent = m_owner->GetExt<ParentExt>();
    if (!parent)
    {
        Warning("RadialExt '%s' must have a parentext to work properly.",
                m_owner->GetName().c_str());
        return false;
    }
    gui::ForEachArrayString(table, "items",
                            [&](const std::string& name)
                            {
                                if (Widget* w = FindWidgetInList(parent->GetChildren(), name))
                                    m_items.push_back(w->GetHandle());
                            });
    Layout();
    return true;
}

// Hidden items take no slot, so the others close the gap. Four visible items at radius 100 land at
// about (100,0), (0,100), (-100,0) and (0,-100). With none visible n is 0, but the second loop
// then skips every item before dividing.
void RadialExt::Layout()
{
    m_growTimer = m_growTime;
    m_settleTimer = m_settleTime;
    int n = 0;
    for (const auto& item : m_items)
        if (const Widget* w = item.Get(); w && !w->IsHidden())
            ++n;
    int a = 0;
    for (const auto& item : m_items)
    {
        Widget* w = item.Get();
        if (!w || w->IsHidden())
            continue;
        const float angle = 6.28318530717958647692f * float(a) / float(n);
        w->SetPosition(Vector2(m_radius * std::cos(angle), m_radius * std::sin(angle)));
        ++a;
    }
}

void RadialExt::SetItemVisible(Widget* widget, bool visible)
{
    // The null test matters because the handle of a deleted item also yields null and would match
    // a null argument.
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [widget](const auto& h) { return widget && h.Get() == widget; });
    if (it == m_items.end())
        return;
    if (visible)
        widget->ClearFlags(WF_Hidden);
    else
        widget->AddFlags(WF_Hidden);
    Layout();
}

// Positions stay as the last layout left them, so call Layout afterwards to space the ring for the
// new set.
void RadialExt::SetAllItemsVisible(bool visible)
{
    for (const auto& item : m_items)
        if (Widget* w = item.Get())
        {
            if (visible)
                w->ClearFlags(WF_Hidden);
            else
                w->AddFlags(WF_Hidden);
        }
}

void RadialExt::Update(float dt)
{
    // Exact comparison works because std::max stops both timers at exactly 0.
    if (m_growTimer == 0.0f && m_settleTimer == 0.0f)
        return;
    // The rest scale comes from the first item's button; a ring with no item, or whose first
    // item has no button, settles at scale 1.
    float base = 1.0f;
    const Widget* first = m_items.empty() ? nullptr : m_items.front().Get();
    if (const ButtonExt* button = first ? first->GetExt<ButtonExt>() : nullptr)
        base = button->GetRestScale();
    float c;
    if (m_growTimer > 0.0f)
    {
        // The scale climbs from 0 to the peak: 0.05 s into the 0.2 s growth q is 0.75 and c is 1.2
        // - 0.9 = 0.3.
        m_growTimer = std::max(0.0f, m_growTimer - dt);
        const float q = m_growTimer / m_growTime;
        c = m_peakScale - q * m_peakScale;
    }
    else if (m_settleTimer > 0.0f)
    {
        // Falls from the peak to the rest scale: halfway, with base 1, c is 0.5 * 0.2 + 1 = 1.1.
        // The last step has q = 0 and so ends exactly on base.
        m_settleTimer = std::max(0.0f, m_settleTimer - dt);
        const float q = m_settleTimer / m_settleTime;
        c = q * (m_peakScale - base) + base;
    }
    else
        c = base;
    // A step with dt 0 right after a layout gives c = 0; the scale is kept just above zero.
    if (!(c > 0.0f))
        c = 0.001f;
    for (const auto& item : m_items)
    {
        Widget* w = item.Get();
        if (!w || w->IsHidden())
            continue;
        if (const ObjectExt* object = w->GetExt<ObjectExt>())
            if (Object* shown = object->GetObject())
                shown->SetScale(Vector2F(Fixed(c), Fixed(c)));
        if (AnimExt* anim = w->GetExt<AnimExt>())
            anim->SetScale(Vector2(c, c));
    }
}
