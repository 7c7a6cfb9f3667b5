// WidgetExt: the base of the fourteen widget extensions, and the template that fixes the
// numeric type of each.
#pragma once

#include "gui/UIEvent.h"
#include "math/Vector2.h"

class GUIScreen;
class LuaTable;
class Widget;

// Extension types; each is loaded from the widget table's sub-table named in WidgetExtFactory.
enum WidgetExtType : int
{
    WET_Button = 1,
    WET_Anim = 2,
    WET_Text = 3,
    WET_Parent = 4,
    WET_Modal = 5,
    WET_ListBox = 6,
    WET_ScrollBar = 7,
    WET_Drag = 8,
    WET_Radial = 9,
    WET_Object = 10,
    WET_Sound = 11,
    WET_Radio = 12,
    WET_Tooltip = 13,
    WET_Sprite = 14,
};

// Owned by its widget, which it never outlives.
class WidgetExt : public UIEventListener
{
public:
    explicit WidgetExt(Widget* owner) : m_owner(owner) {}
    ~WidgetExt() override = default;

    // True when the event was taken. The default takes nothing.
    bool OnEvent(const UIEvent&) override { return false; }
    virtual int GetType() const = 0;
    // Reads the extension's sub-table; false leaves the extension attached with its defaults.
    [[nodiscard]] virtual bool Load(LuaTable& table) = 0;
    virtual void ReloadResources() {}
    virtual void ReleaseResources() {}
    // Draws at the widget's screen position.
    virtual void Render(const Vector2&) {}
    virtual void Update(float) {}
    // Enlarges the owner's size and hit rectangle (Widget::RecalcSize).
    virtual void GrowBounds() {}

    Widget* GetOwner() const { return m_owner; }
    GUIScreen* GetScreen() const;

protected:
    Widget* m_owner;
};

template <int N> class WidgetExtTempl : public WidgetExt
{
public:
    static constexpr int TypeId = N;
    using WidgetExt::WidgetExt;
    int GetType() const override { return N; }
};
