// The key table: one SDL scancode (USB HID usage) per engine key index.
#include "gui/InputKey.h"

namespace
{
// clang-format off
const int kScancodes[KEY_Count] = {
    0, 0, 0, 0,
    80, 79, 82, 81,             // Left, Right, Up, Down
    40, 41,                     // Return, Escape
    225, 229, 224, 228,         // left / right Shift, left / right Ctrl
    226, 230,                   // left / right Alt
    98, 89, 90, 91, 92, 93, 94, 95, 96, 97, // keypad 0, 1 .. 9
    39, 30, 31, 32, 33, 34, 35, 36, 37, 38, // 0, 1 .. 9
    4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, // A .. M
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, // N .. Z
    45, 46,                     // Minus, Equals
    42, 76, 73, 44, 72,         // Backspace, Delete, Insert, Space, Pause
    54, 55,                     // Comma, Period
    87, 86,                     // keypad plus, keypad minus
    58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, // F1 .. F12
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on
} // namespace

int GetInputKey(int scancode)
{
    for (int i = 0; i < KEY_Count; ++i)
        if (kScancodes[i] == scancode)
            return i;
    return KEY_Null;
}

int GetInputKeyScancode(int key)
{
    return key >= 0 && key < KEY_Count ? kScancodes[key] : 0;
}
