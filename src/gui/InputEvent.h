// One input event as the input manager records it, and its Lua form for the input recorder.
#pragma once

#include <cstdint>

class LuaTable;

enum InputEventType : int
{
    IET_None = 0,
    IET_KeyDown = 1,    // button: the InputKey index
    IET_Text = 3,       // text: the typed UTF-16 text
    IET_Motion = 4,     // dx, dy: the last window motion of the frame
    IET_ButtonDown = 5, // button: 1 left, 2 right
    IET_ButtonUp = 6,
    IET_Wheel = 7, // dz: the vertical wheel amount, never 0
    // Other mouse buttons; recorded inputs may hold them, the input manager makes none.
    IET_OtherButtonDown = 8,
    IET_OtherButtonUp = 9,
};

// A plain record, copied by value. x and y are the cursor in virtual units when the event was
// made, truncated toward zero.
struct InputEvent
{
    static constexpr int kTextLength = 32; // UTF-16 units, the terminating zero included

    int32_t type = IET_None;
    int32_t x = 0, y = 0;
    int32_t dx = 0, dy = 0;
    int32_t dz = 0;
    int32_t button = 0;
    uint8_t keychar = 0;
    int32_t modifiers = 0;
    char16_t text[kTextLength] = {};
    float directionX = 0.0f, directionY = 0.0f;

    InputEvent() = default;
    explicit InputEvent(int eventType) : type(eventType) {}

    void Clear() { *this = InputEvent(); }
    bool IsButtonDown() const { return type == IET_ButtonDown || type == IET_OtherButtonDown; }
    bool IsButtonUp() const { return type == IET_ButtonUp || type == IET_OtherButtonUp; }

    // Writes the fields that are not zero into the current table, in the order "type", "x",
    // "y", "dx", "dy", "dz", "button", "modifiers", "direction.x", "direction.y", "keychar".
    // The text is not written.
    void WriteToLua(LuaTable& table) const;

    // The all-zero record: the input of every interface event that has none of its own.
    static const InputEvent& Empty();
};
