// DragExt (type 8, "drag_ext"): moves its widget with the screen's drag events, directly or
// through an installed handler.
#pragma once

#include "gui/WidgetExt.h"

#include <memory>

class DragExt : public WidgetExtTempl<WET_Drag>
{
public:
    // What decides where a dragged widget goes.
    class DragHandler
    {
    public:
        virtual ~DragHandler() = default;
        // position: the widget's position, changed in place; (dx, dy) the motion; the cursor.
        virtual void OnDrag(Vector2* position, float dx, float dy, float cursorX,
                            float cursorY) = 0;
        virtual void OnDragStart(const Vector2* cursor, const Vector2* widgetPosition) = 0;
        virtual void OnDragEnd(Vector2* position) = 0;
    };

    explicit DragExt(Widget* owner) : WidgetExtTempl(owner) {}

    // Takes UIE_DragStart, UIE_DragUpdate, UIE_DragEnd and UIE_Drop.
    bool OnEvent(const UIEvent& event) override;
    bool Load(LuaTable&) override { return true; }

    bool IsDragging() const { return m_dragging; }
    // Replaces (and deletes) the handler.
    void SetHandler(std::unique_ptr<DragHandler> handler) { m_handler = std::move(handler); }
    DragHandler* GetHandler() const { return m_handler.get(); }

private:
    std::unique_ptr<DragHandler> m_handler;
    bool m_dragging = false;
};
