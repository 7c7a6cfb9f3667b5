// The engine's key indices (0 to 100) and their SDL scancodes.
#pragma once

#include "platform/InputKeys.h"

// Bits of InputEvent::modifiers in a key-down record: the keys held when the key went down.
enum InputModifier : int
{
    IEM_Control = 1,
    IEM_Shift = 2,
};

// The first index whose scancode is `scancode`; 0 for scancode 0 and every scancode the table
// lacks (Tab, for instance).
int GetInputKey(int scancode);
// The SDL scancode of an index (0 for the gaps and out-of-range indices).
int GetInputKeyScancode(int key);
