// The drag extension.
#include "gui/DragExt.h"

#include "gui/Widget.h"

// Moves the owner widget as drag events arrive. An installed handler gets the position by pointer
// and may change it, and the result is written back; without a handler the widget follows the
// motion deltas.
bool DragExt::OnEvent(const UIEvent& event)
{
    switch (event.type)
    {
    case UIE_DragStart:
        if (m_handler)
        {
            const Vector2 cursor(float(event.input.x), float(event.input.y));
            const Vector2 position = m_owner->GetPosition();
            m_handler->OnDragStart(&cursor, &position);
        }
        m_dragging = true;
        return true;
    case UIE_DragUpdate:
        if (m_handler)
        {
            Vector2 position = m_owner->GetPosition();
            m_handler->OnDrag(&position, event.dx, event.dy, float(event.input.x),
                              float(event.input.y));
            m_owner->SetPosition(position);
        }
        else
            m_owner->SetPosition(m_owner->GetPosition() + Vector2(event.dx, event.dy));
        return true;
    // The screen sends UIE_DragEnd for a release over the dragged widget and UIE_Drop otherwise;
    // both finish the drag alike.
    case UIE_DragEnd:
    case UIE_Drop:
        if (m_handler)
        {
            Vector2 position = m_owner->GetPosition();
            m_handler->OnDragEnd(&position);
            m_owner->SetPosition(position);
        }
        m_dragging = false;
        return true;
    default:
        return false;
    }
}
