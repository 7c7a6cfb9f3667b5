// Widgets: loading, extensions, drawing order, event delivery and the two list searches.
#include "gui/Widget.h"

#include "gui/AnimExt.h"
#include "gui/GUIScreen.h"
#include "gui/ObjectExt.h"
#include "gui/ParentExt.h"
#include "gui/WidgetExtFactory.h"
#include "script/LuaTable.h"
#include "util/Log.h"

#include <cctype>

// Implements the widget tree: a widget loads its rectangle and flags from a table, and its
// extensions supply drawing, event handling and children. Ownership runs downwards through
// extensions, while m_parent points back up for screen positions and ancestry. Extensions sit in
// an ordered list, with m_byType as a second, non-owning index by type, and the two have to change
// together. Searches by name or by point descend through ParentExt and try children before the
// widget that holds them.
GUIScreen* WidgetExt::GetScreen() const
{
    return m_owner ? m_owner->GetScreen() : nullptr;
}

Widget::Widget(GUIScreen* screen) : m_screen(screen) {}

// Sets only the upward link. The widget does not count as a descendant until the parent's
// ParentExt holds it.
Widget::Widget(Widget* parent) : m_screen(parent ? parent->GetScreen() : nullptr), m_parent(parent)
{
}

Widget::~Widget()
{
    // Handles end before the extensions go, so nothing they reach finds a half-built widget.
    m_life.Kill();
    for (auto& extension : m_extensions)
    {
        // GetType must be asked before the reset. Clearing the slot first means that a GetExt call
        // made while the extension is destroyed gets null for it, while later extensions can still
        // be found.
        m_byType[extension->GetType()] = nullptr;
        extension.reset();
    }
}

bool Widget::Load(LuaTable& table)
{
    std::string name;
    if (table.GetString("name", &name))
        m_name = name;
    bool on = true;
    // The two keys only ever add flags; true or a missing key leaves the current flags alone.
    if (table.GetBool("enabled", &on) && !on)
        m_flags |= WF_Disabled;
    on = true;
    if (table.GetBool("visible", &on) && !on)
        m_flags |= WF_Hidden;
    table.GetFloat("width", &m_width);
    table.GetFloat("height", &m_height);
    float x = 0.0f, y = 0.0f;
    // A fraction of the parent's size, so the parent must know its size first: (0.5, 0.25) in a
    // 200 x 100 parent gives (100, 25). An absolute "position" read below overrides it.
    if (m_parent && table.GetFloat2("relative_position", &x, &y))
        m_position = Vector2(m_parent->GetWidth() * x, m_parent->GetHeight() * y);
    x = m_position.x, y = m_position.y;
    if (table.GetFloat2("position", &x, &y))
        m_position = Vector2(x, y);
    x = 0.0f, y = 0.0f;
    table.GetFloat2("hit_top_left", &x, &y);
    m_hitTopLeft = Vector2(x, y);
    // Without its own keys the hit rectangle covers the widget from (0, 0) to its width and
    // height.
    x = m_width, y = m_height;
    table.GetFloat2("hit_bottom_right", &x, &y);
    m_hitBottomRight = Vector2(x, y);
    // Runs after size and position are set, so that extensions can rely on them, and before the
    // check, so that a size set by an extension counts.
    LoadWidgetExtensions(*this, table);
    return ValidateWidget(this);
}

WidgetExt* Widget::AddExt(std::unique_ptr<WidgetExt> extension)
{
    if (!extension)
        return nullptr;
    // The range check guards the m_byType index; slot 0 stays empty because types start at 1.
    const int type = extension->GetType();
    if (type <= 0 || type >= kExtSlots || m_byType[type])
        return nullptr;
    // Taken before the move empties the pointer. The extension's address stays valid when the
    // vector grows.
    WidgetExt* added = extension.get();
    m_byType[type] = added;
    m_extensions.push_back(std::move(extension));
    return added;
}

// An extension attached during the loop is appended and so gets its first update in the same pass.
void Widget::Update(float dt)
{
    // By index: an update may attach an extension to its own widget.
    for (size_t i = 0; i < m_extensions.size(); ++i)
        m_extensions[i]->Update(dt);
}

void Widget::Render(const Vector2& origin)
{
    if (IsHidden())
        return;
    const Vector2 p(origin.x + m_position.x, origin.y + m_position.y);
    ParentExt* parent = nullptr;
    // Backwards, so the first extension ends up on top: text loads before sprites, animations and
    // objects and is drawn over them. The ParentExt is set aside, which puts children above the
    // rest wherever it sits in the list.
    for (size_t i = m_extensions.size(); i-- > 0;)
    {
        WidgetExt* extension = m_extensions[i].get();
        if (extension->GetType() == WET_Parent)
            parent = static_cast<ParentExt*>(extension);
        else
            extension->Render(p);
    }
    if (parent)
        parent->RenderChildren(p);
}

bool Widget::HandleEvent(const UIEvent& event)
{
    if (m_flags & (WF_Disabled | WF_Hidden | WF_Inactive))
        return false;
    bool taken = false;
    // OnEvent stands left of the || on purpose; the other way round, the first taker would keep
    // the event from the remaining extensions.
    for (size_t i = 0; i < m_extensions.size(); ++i)
        taken = m_extensions[i]->OnEvent(event) || taken;
    return taken;
}

void Widget::ReloadResources()
{
    for (size_t i = 0; i < m_extensions.size(); ++i)
        m_extensions[i]->ReloadResources();
}

void Widget::ReleaseResources()
{
    for (size_t i = 0; i < m_extensions.size(); ++i)
        m_extensions[i]->ReleaseResources();
}

void Widget::RecalcSize()
{
    // Extensions can only enlarge, so a shrunken widget needs a start from zero. If none grows it,
    // the size stays zero and only a warning follows.
    m_width = m_height = 0.0f;
    m_hitTopLeft = m_hitBottomRight = Vector2(0.0f, 0.0f);
    for (size_t i = 0; i < m_extensions.size(); ++i)
        m_extensions[i]->GrowBounds();
    if (m_width == 0.0f || m_height == 0.0f)
        Warning("Widget '%s' resized to empty dimension (%f by %f)", m_name.c_str(), m_width,
                m_height);
}

Vector2 Widget::GetScreenPosition() const
{
    // A widget at (10, 5) in a root at (100, 50) is at (110, 55).
    Vector2 p = m_position;
    for (const Widget* w = m_parent; w; w = w->m_parent)
        p = Vector2(p.x + w->m_position.x, p.y + w->m_position.y);
    return p;
}

bool Widget::HitTest(const Vector2& point) const
{
    const Vector2 s = GetScreenPosition();
    const float dx = point.x - s.x, dy = point.y - s.y;
    // Both edges count, so neighbours sharing an edge are both hit there and list order decides
    // between them.
    return m_hitTopLeft.x <= dx && dx <= m_hitBottomRight.x && m_hitTopLeft.y <= dy &&
           dy <= m_hitBottomRight.y;
}

bool Widget::IsDescendantOf(const Widget* a, const Widget* b)
{
    if (!a || !b || !b->GetExt<ParentExt>())
        return false;
    // Up the parent chain; a widget counts only while it is in its parent's children (not a
    // pending addition nor one already taken out).
    for (const Widget* x = a; x->m_parent; x = x->m_parent)
    {
        const ParentExt* holder = x->m_parent->GetExt<ParentExt>();
        if (!holder || !holder->Contains(x))
            return false;
        // Compared only after Contains has confirmed this link, so a pending child of b itself is
        // refused too.
        if (x->m_parent == b)
            return true;
    }
    return false;
}

bool ValidateWidget(const Widget* widget)
{
    if (!widget)
    {
        Warning("ValidateWidget called with NULL widget (]");
        return false;
    }
    if (widget->GetName().empty())
    {
        Warning("Widget has empty name!");
        return false;
    }
    if (widget->GetWidth() == 0.0f || widget->GetHeight() == 0.0f)
    {
        Warning("Widget '%s' has empty dimension (%f by %f)", widget->GetName().c_str(),
                widget->GetWidth(), widget->GetHeight());
        return false;
    }
    return true;
}

bool SameWidgetName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 can
    // be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

Widget* FindWidgetInList(const WidgetList& list, const std::string& name)
{
    for (const auto& widget : list)
    {
        // A nested match beats both its container and later siblings: a child "ok" in the first
        // widget is found before a second widget named "ok".
        if (const ParentExt* parent = widget->GetExt<ParentExt>())
            if (Widget* found = FindWidgetInList(parent->GetChildren(), name))
                return found;
        if (SameWidgetName(widget->GetName(), name))
            return widget.get();
    }
    return nullptr;
}

Widget* FindWidgetAt(Widget* widget, const Vector2& point)
{
    // HasFlag is true for either bit, and the whole subtree is skipped. An inactive widget is
    // still found, though HandleEvent refuses its events.
    if (!widget || widget->HasFlag(WF_Disabled | WF_Hidden))
        return nullptr;
    // Children are tried before this widget's own rectangle, so a child reaching outside its
    // parent can still be hit.
    if (const ParentExt* parent = widget->GetExt<ParentExt>())
        if (Widget* child = FindWidgetAt(parent->GetChildren(), point))
            return child;
    if (!widget->HitTest(point))
        return nullptr;
    if (const ObjectExt* object = widget->GetExt<ObjectExt>())
    {
        if (!object->IsHittable())
            return nullptr;
        if (object->UsesHitRegion())
        {
            // The object's region is tested relative to the widget, whereas the animation test
            // below gets the unshifted point.
            const Vector2 s = widget->GetScreenPosition();
            if (!object->HitTest(Vector2(point.x - s.x, point.y - s.y)))
                return nullptr;
        }
    }
    if (const AnimExt* anim = widget->GetExt<AnimExt>())
        if (!anim->HitTest(point))
            return nullptr;
    return widget;
}

Widget* FindWidgetAt(const WidgetList& list, const Vector2& point)
{
    // A widget whose tests fail yields null and the loop goes on, so the point falls through to
    // what lies below.
    for (const auto& widget : list)
        if (Widget* hit = FindWidgetAt(widget.get(), point))
            return hit;
    return nullptr;
}
