// The parent extension: children, their queues, broadcasts and bounds.
#include "gui/ParentExt.h"

#include "gui/GUIScreen.h"
#include "gui/LuaRead.h"
#include "gui/WidgetListSearch.h"
#include "script/LuaTable.h"
#include "util/Log.h"

#include <algorithm>

// Keeps a widget's children in three lists: the live children, the new widgets waiting to join
// them, and plain pointers to children waiting to leave. Requests to add or remove touch only the
// two queues, and Update drains both before it walks the live list. Load is the exception and
// fills the live list directly. A widget taken out goes to the screen's DisposeWidget, or is
// destroyed on the spot when there is no screen. ApplyPendingRemovals shrinks the live list at
// once, so it must not be called from inside a child's event handler or update.
ParentExt::~ParentExt()
{
    // The children go with the extension, whatever was queued for them.
    m_pendingRemovals.clear();
    m_pendingAdditions.clear();
    m_children.clear();
}

bool ParentExt::OnEvent(const UIEvent& event)
{
    switch (event.type)
    {
    case UIE_GainFocus:
    case UIE_RegainFocus:
    case UIE_ModalOpened:
    case UIE_ModalClosed:
    case UIE_Reset:
        // By index: a child's handler may queue additions or removals, never change the list.
        for (size_t i = 0; i < m_children.size(); ++i)
            m_children[i]->HandleEvent(event);
        return true;
    default:
        return false;
    }
}

bool ParentExt::Load(LuaTable& table)
{
    gui::ForEachArrayTable(table, "children",
                           [&](LuaTable& t)
                           {
                               // Children join the live list here without the queue, so RadialExt,
                               // RadioExt and ScrollBarExt can find them through GetChildren() in
                               // their own Load, before any update has run. A child whose Load
                               // fails is destroyed when the lambda returns.
                               auto child = std::make_unique<Widget>(m_owner);
                               if (child->Load(t))
                                   m_children.push_back(std::move(child));
                           });
    return true;
}

void ParentExt::ReloadResources()
{
    for (auto& child : m_children)
        child->ReloadResources();
    // Waiting children are visited too, because they join the live list later without another
    // reload.
    for (auto& child : m_pendingAdditions)
        child->ReloadResources();
}

void ParentExt::ReleaseResources()
{
    for (auto& child : m_children)
        child->ReleaseResources();
    for (auto& child : m_pendingAdditions)
        child->ReleaseResources();
}

void ParentExt::Update(float dt)
{
    ApplyPendingRemovals();
    for (auto& child : m_pendingAdditions)
        m_children.push_back(std::move(child));
    // The loop leaves only null pointers behind; without the clear the next update would append
    // them as children.
    m_pendingAdditions.clear();
    // By index: a child's update may queue changes but never changes the list itself.
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->Update(dt);
}

void ParentExt::GrowBounds()
{
    // Child rectangles are relative to the child's position, hence the added p. With an owner
    // rectangle from (0,0) to (100,50), a child at (90,10) whose own rectangle ends at (40,20)
    // moves the right edge to 130. Width and height are only ever raised.
    Vector2 tl = m_owner->GetHitTopLeft();
    Vector2 br = m_owner->GetHitBottomRight();
    for (auto& child : m_children)
    {
        if (child->IsHidden())
            continue;
        child->RecalcSize();
        const Vector2& p = child->GetPosition();
        tl.x = std::min(tl.x, p.x + child->GetHitTopLeft().x);
        tl.y = std::min(tl.y, p.y + child->GetHitTopLeft().y);
        br.x = std::max(br.x, p.x + child->GetHitBottomRight().x);
        br.y = std::max(br.y, p.y + child->GetHitBottomRight().y);
    }
    m_owner->SetHitRect(tl, br);
    m_owner->SetWidth(std::max(m_owner->GetWidth(), br.x - tl.x));
    m_owner->SetHeight(std::max(m_owner->GetHeight(), br.y - tl.y));
}

void ParentExt::RenderChildren(const Vector2& position)
{
    // The test compares before it decrements, so the unsigned index visits 2, 1, 0 for three
    // children and an empty list draws nothing.
    for (size_t i = m_children.size(); i-- > 0;)
        m_children[i]->Render(position);
}

void ParentExt::AddChild(std::unique_ptr<Widget> child)
{
    if (child)
        m_pendingAdditions.push_back(std::move(child));
}

void ParentExt::AddChild(Widget* child)
{
    // The child never left m_children, so dropping its queue entry is enough to keep it.
    auto it = FindWidgetIn(m_pendingRemovals, child);
    if (it != m_pendingRemovals.end())
        m_pendingRemovals.erase(it);
}

void ParentExt::RemoveChild(Widget* child)
{
    if (!child)
        return;
    // The additions must be searched first: a waiting widget is not in m_children yet, and the
    // Contains check below would reject it.
    auto pending = FindWidgetIn(m_pendingAdditions, child);
    if (pending != m_pendingAdditions.end())
    {
        std::unique_ptr<Widget> w = std::move(*pending);
        m_pendingAdditions.erase(pending);
        if (GUIScreen* screen = GetScreen())
            screen->DisposeWidget(std::move(w));
        return;
    }
    if (!Contains(child))
    {
        Warning("ParentExt removing widget that is not a child: %s", child->GetName().c_str());
        return;
    }
    if (IsPendingRemoval(child))
    {
        Warning("ParentExt removing child that was already removed: %s", child->GetName().c_str());
        return;
    }
    m_pendingRemovals.push_back(child);
}

void ParentExt::ApplyPendingRemovals()
{
    std::vector<Widget*> removals;
    // The queue is emptied before the loop, so a removal requested while a widget is disposed of
    // lands in a fresh list and waits for the next call.
    removals.swap(m_pendingRemovals);
    GUIScreen* screen = GetScreen();
    for (Widget* w : removals)
    {
        auto it = FindWidgetIn(m_children, w);
        if (it == m_children.end())
            continue;
        std::unique_ptr<Widget> removed = std::move(*it);
        m_children.erase(it);
        if (screen)
            screen->DisposeWidget(std::move(removed));
    }
}

bool ParentExt::Contains(const Widget* widget) const
{
    return FindWidgetIn(m_children, widget) != m_children.end();
}

bool ParentExt::ContainsDescendant(const Widget* widget) const
{
    for (const auto& child : m_children)
    {
        if (child.get() == widget)
            return true;
        if (const ParentExt* inner = child->GetExt<ParentExt>())
            if (inner->ContainsDescendant(widget))
                return true;
    }
    return false;
}

bool ParentExt::IsPendingAddition(const Widget* widget) const
{
    return FindWidgetIn(m_pendingAdditions, widget) != m_pendingAdditions.end();
}

bool ParentExt::IsPendingRemoval(const Widget* widget) const
{
    return FindWidgetIn(m_pendingRemovals, widget) != m_pendingRemovals.end();
}
