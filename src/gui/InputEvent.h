// One input event as the input manager records it.
#pragma once

#include <cstdint>

enum InputEventType
{
    IET_None = 0,
    IET_KeyDown = 1,
    IET_KeyUp = 2,
    IET_Text = 3,
    IET_Motion = 4,
    IET_ButtonDown = 5,
    IET_ButtonUp = 6,
    IET_Wheel = 7,
    IET_OtherButtonDown = 8,
    IET_OtherButtonUp = 9,
};

struct InputEvent
{
    int type = IET_None;
    int x = 0, y = 0;
    int dx = 0, dy = 0, dz = 0;
    int button = 0; // 1 left, 2 right
    char keychar = 0;
    int modifiers = 0;
    char16_t text[32] = {};
    float directionX = 0.0f, directionY = 0.0f;

    void Clear() { *this = InputEvent(); }
    bool IsButtonDown() const { return type == IET_ButtonDown || type == IET_OtherButtonDown; }
    bool IsButtonUp() const { return type == IET_ButtonUp || type == IET_OtherButtonUp; }
};
