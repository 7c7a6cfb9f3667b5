// Interface events: the codes the screen dispatches, the event record and its listeners.
#pragma once

#include "gui/InputEvent.h"

class Widget;

// Codes 1 and 4 are reserved: nothing sends or handles them.
enum UIEventCode : int
{
    UIE_KeyPress = 2,     // key down; the input carries the InputKey
    UIE_Text = 3,         // typed text
    UIE_Release = 5,      // mouse button up without a drag
    UIE_Press = 6,        // mouse button down
    UIE_DoubleClick = 7,  // a second press within 0.2 s (instead of UIE_Press)
    UIE_CursorEnter = 8,  // to the new hover widget; empty input
    UIE_CursorMotion = 9, // cursor moved, no drag
    UIE_CursorLeave = 10, // to the old hover widget; empty input
    UIE_DragStart = 11,   // to the pressed widget
    UIE_DragUpdate = 12,  // to the pressed widget
    UIE_DragEnd = 13,     // drag released over the pressed widget
    UIE_Drop = 14,        // drag released anywhere else (to the pressed widget)
    UIE_Flick = 15,       // a flick gesture completed (to the flicked button's parents)
    UIE_GainFocus = 16,   // took the capture; empty input
    UIE_LoseFocus = 17,   // lost the capture; empty input
    UIE_RegainFocus = 18, // the capture came back to it; empty input
    UIE_ModalOpened = 19, // a modal widget started opening
    UIE_ModalClosed = 20, // a modal widget finished closing
    UIE_WheelUp = 21,
    UIE_WheelDown = 22,
    UIE_Reset = 23, // reset transient widget state; empty input
};

// One interface event. The target is the widget the event is addressed to (may be null); it
// is valid only while the event is being dispatched.
struct UIEvent
{
    int type = 1;
    Widget* target = nullptr;
    InputEvent input;
    float dx = 0.0f, dy = 0.0f;

    UIEvent(const InputEvent& in, Widget* to)
        : target(to), input(in), dx(float(in.dx)), dy(float(in.dy))
    {
    }
    UIEvent(int code, const InputEvent& in, Widget* to) : UIEvent(in, to) { type = code; }
};

// Everything that receives interface events: widget extensions and edit filters.
class UIEventListener
{
public:
    virtual ~UIEventListener() = default;
    // True when the event was taken (sunk).
    virtual bool OnEvent(const UIEvent& event) = 0;
};
