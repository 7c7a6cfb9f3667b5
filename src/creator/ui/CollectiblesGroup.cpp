// The collectible tray.
#include "creator/ui/CollectiblesGroup.h"

#include "fxengine/FXManager.h"
#include "gui/AnimExt.h"
#include "gui/GUIScreen.h"
#include "gui/ParentExt.h"
#include "gui/Widget.h"
#include "script/LuaTable.h"
#include "util/Log.h"

#include <algorithm>
#include <cstddef>
#include <memory>

// Keeps two lists in step: the tally's items and the icons that show them, matched by index.
// AddItem inserts into both at the same place, CollectItem and Reset change the tally first and
// then redraw from it, and Clear empties both, here too on destruction. Icons are made only in
// AddItem, so Bind has to come before the items that should be seen.
CollectiblesGroup::~CollectiblesGroup()
{
    Clear();
}

void CollectiblesGroup::Bind(GUIScreen* screen, const char* widgetName)
{
    m_screen = screen;
    if (screen && widgetName)
        m_group.Bind(screen, widgetName);
}

void CollectiblesGroup::ShowIcon(size_t index)
{
    // The picture follows the item's collected state, so the tally must be up to date before this
    // runs.
    if (Widget* widget = m_icons[index].widget.Get())
        if (AnimExt* anim = widget->GetExt<AnimExt>())
            anim->SetAnimation(IconOf(GetItems()[index]).c_str());
}

void CollectiblesGroup::AddItem(uint32_t blueprintHash, const char* name)
{
    const size_t index = m_tally.Insert(blueprintHash, name);
    // Inserted before any early return, so an item without a widget still has its slot and later
    // indexes stay right.
    m_icons.insert(m_icons.begin() + static_cast<std::ptrdiff_t>(index), Icon());
    Widget* group = m_group.GetBoundWidget();
    ParentExt* row = group ? group->GetExt<ParentExt>() : nullptr;
    if (!m_screen || !row)
        return;
    LuaTable& table = m_screen->GetLuaTable();
    if (!table.PushTable(kItemTemplate))
        return;
    // Made as the row's child, so its screen position (where the collect puff starts) is the
    // row's place plus its own, as it is drawn.
    auto widget = std::make_unique<Widget>(group);
    if (widget->Load(table))
    {
        // The handle and the width are taken before the widget moves into the row, which owns it
        // from then on.
        m_icons[index].widget = widget->GetHandle();
        const float width = widget->GetWidth();
        ShowIcon(index);
        row->AddChild(std::move(widget));
        Layout(width);
    }
    else
    {
        Warning("Unable to load template for CollectibleItem");
    }
    table.PopTable();
}

void CollectiblesGroup::Layout(float width)
{
    // Centred on the group widget, one icon width apart, in list order; an item without an
    // icon keeps its slot empty.
    float x = -0.5f * width * static_cast<float>(m_icons.size() - 1);
    // Three icons 40 wide start at -0.5 * 40 * 2 = -40 and stand at -40, 0 and 40; a single icon
    // stands at 0.
    for (const Icon& icon : m_icons)
    {
        if (Widget* widget = icon.widget.Get())
            widget->SetPosition(Vector2(x, 0.0f));
        x += width;
    }
}

void CollectiblesGroup::CollectItem(uint32_t blueprintHash)
{
    const size_t index = m_tally.Collect(blueprintHash);
    if (index == CollectibleTally::kNone)
        return;
    Icon& icon = m_icons[index];
    Widget* widget = icon.widget.Get();
    // The tally has already counted the item; without an icon only the picture and the puff are
    // skipped.
    if (!widget || !widget->GetExt<AnimExt>())
        return;
    ShowIcon(index);
    // Stops a puff still running from before, as the handle is about to be overwritten.
    icon.effect.Stop(false);
    if (FXManager* effects = FXManager::GetInstance())
    {
        const Vector2 where = widget->GetScreenPosition();
        icon.effect = effects->TrySpawnEffect("World/puff", nullptr, &where);
        // A puff started while the tray is hidden stays hidden until SetVisible shows it.
        if (!m_visible)
            icon.effect.SetIsHidden(true);
    }
}

void CollectiblesGroup::Reset()
{
    m_tally.Reset();
    for (size_t i = 0; i < m_icons.size(); ++i)
    {
        ShowIcon(i);
        m_icons[i].effect.Stop(false);
    }
}

void CollectiblesGroup::Clear()
{
    Widget* group = m_group.GetBoundWidget();
    ParentExt* row = group ? group->GetExt<ParentExt>() : nullptr;
    for (Icon& icon : m_icons)
    {
        icon.effect.Stop(false);
        // The handle is weak, so an icon widget that is already gone is passed over.
        if (Widget* widget = icon.widget.Get(); widget && row)
            row->RemoveChild(widget);
    }
    m_icons.clear();
    m_tally.Clear();
}

void CollectiblesGroup::SetVisible(bool visible)
{
    m_visible = visible;
    if (Widget* group = m_group.GetBoundWidget())
    {
        if (visible)
            group->ClearFlags(WF_Hidden);
        else
            group->AddFlags(WF_Hidden);
    }
    // The puffs are spawned through the effects manager and not added to the group widget, so they
    // are hidden one by one.
    for (Icon& icon : m_icons)
        if (icon.effect.IsValid())
            icon.effect.SetIsHidden(!visible);
}

bool CollectiblesGroup::IsAnimating() const
{
    return std::any_of(m_icons.begin(), m_icons.end(),
                       [](const Icon& icon) { return icon.effect.IsValid(); });
}

std::string CollectiblesGroup::IconOf(const Item& item)
{
    return item.name + "/" + item.name + (item.collected ? "_toolbar.anim" : "_outline.anim");
}
