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
#include <memory>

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

void CollectiblesGroup::ShowIcon(const Item& item)
{
    if (Widget* widget = item.widget.Get())
        if (AnimExt* anim = widget->GetExt<AnimExt>())
            anim->SetAnimation(IconOf(item).c_str());
}

void CollectiblesGroup::AddItem(uint32_t blueprintHash, const char* name)
{
    Item item;
    item.blueprintHash = blueprintHash;
    item.name = name ? name : "";
    Widget* group = m_group.GetBoundWidget();
    ParentExt* row = group ? group->GetExt<ParentExt>() : nullptr;
    float width = 0.0f;
    if (m_screen && row)
    {
        LuaTable& table = m_screen->GetLuaTable();
        if (table.PushTable(kItemTemplate))
        {
            // Made as the row's child, so its screen position (where the collect puff starts)
            // is the row's place plus its own, as it is drawn.
            auto widget = std::make_unique<Widget>(group);
            if (widget->Load(table))
            {
                item.widget = widget->GetHandle();
                width = widget->GetWidth();
                ShowIcon(item);
                row->AddChild(std::move(widget));
            }
            else
            {
                Warning("Unable to load template for CollectibleItem");
            }
            table.PopTable();
        }
    }
    const bool shown = item.widget.Get() != nullptr;
    m_items.push_back(std::move(item));
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const Item& a, const Item& b)
                     { return a.blueprintHash < b.blueprintHash; });
    if (shown)
        Layout(width);
}

void CollectiblesGroup::Layout(float width)
{
    // Centred on the group widget, one icon width apart, in list order; an item without an
    // icon keeps its slot empty.
    float x = -0.5f * width * static_cast<float>(m_items.size() - 1);
    for (const Item& item : m_items)
    {
        if (Widget* widget = item.widget.Get())
            widget->SetPosition(Vector2(x, 0.0f));
        x += width;
    }
}

void CollectiblesGroup::CollectItem(uint32_t blueprintHash)
{
    for (Item& item : m_items)
    {
        if (item.collected || item.blueprintHash != blueprintHash)
            continue;
        item.collected = true;
        Widget* widget = item.widget.Get();
        if (!widget || !widget->GetExt<AnimExt>())
            return;
        ShowIcon(item);
        item.effect.Stop(false);
        if (FXManager* effects = FXManager::GetInstance())
        {
            const Vector2 where = widget->GetScreenPosition();
            item.effect = effects->TrySpawnEffect("World/puff", nullptr, &where);
            if (!m_visible)
                item.effect.SetIsHidden(true);
        }
        return;
    }
    Warning("Collected item not found (hash = %d)", static_cast<int>(blueprintHash));
}

void CollectiblesGroup::Reset()
{
    for (Item& item : m_items)
    {
        item.collected = false;
        ShowIcon(item);
        item.effect.Stop(false);
    }
}

void CollectiblesGroup::Clear()
{
    Widget* group = m_group.GetBoundWidget();
    ParentExt* row = group ? group->GetExt<ParentExt>() : nullptr;
    for (Item& item : m_items)
    {
        item.effect.Stop(false);
        if (Widget* widget = item.widget.Get(); widget && row)
            row->RemoveChild(widget);
    }
    m_items.clear();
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
    return item.name + "/" + item.name + (item.collected ? "_toolbar.anim" : "_outline.anim");
}
