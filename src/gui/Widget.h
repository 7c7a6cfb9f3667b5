// Widget: a named rectangle of a screen with flags, a parent and an ordered list of widget
// extensions, which give it everything it shows and does.
#pragma once

#include "gui/WidgetExt.h"
#include "math/Vector2.h"
#include "util/WeakHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GUIScreen;
class LuaTable;
class Widget;

enum WidgetFlag : uint32_t
{
    WF_Disabled = 1, // not hit, ignores events
    WF_Hidden = 2,   // not drawn (nor its children), not hit, ignores events
    WF_Inactive = 4, // ignores events (children of an opening or closing dialog)
};

// Owned widgets in order; the first element is the topmost (drawn last, hit first).
using WidgetList = std::vector<std::unique_ptr<Widget>>;

// Widgets are owned by their screen (roots) or by their parent's ParentExt (children); code
// that keeps a widget across frames keeps a WeakHandle (GetHandle) or its name (ProxyWidget).
// Main thread only.
class Widget
{
public:
    // A root-to-be of the screen.
    explicit Widget(GUIScreen* screen);
    // A child: the parent's screen, and the parent whose ParentExt will hold it.
    explicit Widget(Widget* parent);
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // Reads the widget table (a missing key keeps the current value) and builds its
    // extensions; answers ValidateWidget (this).
    [[nodiscard]] bool Load(LuaTable& table);

    // Appends an extension unless one of the same type is already attached; a refused one is
    // destroyed. The attached extension, or null.
    WidgetExt* AddExt(std::unique_ptr<WidgetExt> extension);
    template <class T> T* AddExt(std::unique_ptr<T> extension)
    {
        return static_cast<T*>(AddExt(std::unique_ptr<WidgetExt>(std::move(extension))));
    }
    // The extension of that type, or null.
    WidgetExt* GetExt(int type) const
    {
        return type > 0 && type < kExtSlots ? m_byType[type] : nullptr;
    }
    template <class T> T* GetExt() const { return static_cast<T*>(GetExt(T::TypeId)); }
    const std::vector<std::unique_ptr<WidgetExt>>& GetExtensions() const { return m_extensions; }

    // Each extension in list order.
    void Update(float dt);
    // Draws the extensions from the last to the first at origin + position, then the children
    // on top; nothing while hidden.
    void Render(const Vector2& origin);
    // Offers the event to every extension in list order (all of them, even after one took it);
    // true when any took it. False at once while disabled, hidden or inactive.
    bool HandleEvent(const UIEvent& event);
    void ReloadResources();
    void ReleaseResources();
    // Size and hit rectangle from zero, grown by each extension in turn.
    void RecalcSize();

    // The sum of the positions of the widget and all its parents.
    Vector2 GetScreenPosition() const;
    // The point lies inside the hit rectangle (edges included).
    bool HitTest(const Vector2& point) const;
    // a lies inside b's ParentExt children, at any depth (b itself does not count).
    static bool IsDescendantOf(const Widget* a, const Widget* b);

    GUIScreen* GetScreen() const { return m_screen; }
    Widget* GetParent() const { return m_parent; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }

    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    void AddFlags(uint32_t flags) { m_flags |= flags; }
    void ClearFlags(uint32_t flags) { m_flags &= ~flags; }
    bool HasFlag(uint32_t flags) const { return (m_flags & flags) != 0; }
    bool IsHidden() const { return HasFlag(WF_Hidden); }
    bool IsDisabled() const { return HasFlag(WF_Disabled); }

    const Vector2& GetPosition() const { return m_position; }
    void SetPosition(const Vector2& position) { m_position = position; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    void SetWidth(float width) { m_width = width; }
    void SetHeight(float height) { m_height = height; }
    void SetSize(float width, float height) { m_width = width, m_height = height; }
    const Vector2& GetHitTopLeft() const { return m_hitTopLeft; }
    const Vector2& GetHitBottomRight() const { return m_hitBottomRight; }
    void SetHitRect(const Vector2& topLeft, const Vector2& bottomRight)
    {
        m_hitTopLeft = topLeft;
        m_hitBottomRight = bottomRight;
    }

    Util::WeakHandle<Widget> GetHandle() { return Util::WeakHandle<Widget>(this, m_life); }

private:
    static constexpr int kExtSlots = 15; // types 1 .. 14

    GUIScreen* m_screen;
    std::string m_name;
    uint32_t m_flags = 0;
    Vector2 m_position{0.0f, 0.0f};
    float m_width = 0.0f;
    float m_height = 0.0f;
    Vector2 m_hitTopLeft{0.0f, 0.0f};
    Vector2 m_hitBottomRight{0.0f, 0.0f};
    Widget* m_parent = nullptr;
    std::vector<std::unique_ptr<WidgetExt>> m_extensions;
    WidgetExt* m_byType[kExtSlots] = {};
    Util::LifeToken m_life;
};

// Logs and refuses a null widget, an empty name or a zero width or height.
bool ValidateWidget(const Widget* widget);
// Depth first: each widget's ParentExt children (recursively) before the widget itself; the
// first whose name equals name ignoring case, else null.
Widget* FindWidgetInList(const WidgetList& list, const std::string& name);
// The widget that takes input at a point: the first in list order that is neither disabled
// nor hidden, children before their parent, whose hit rectangle, object and animation tests
// pass; else null.
Widget* FindWidgetAt(const WidgetList& list, const Vector2& point);
// The same search over one widget (a top modal).
Widget* FindWidgetAt(Widget* widget, const Vector2& point);
// Names compare ignoring ASCII case.
bool SameWidgetName(const std::string& a, const std::string& b);
