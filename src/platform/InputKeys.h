// The engine's key indices (0 to 100), as the input manager reports keys and scripts and
// clickable objects name them.
#pragma once

// Indices scripts and clickable objects use; the gaps (1-3, 85-100) are never reported.
enum InputKey : int
{
    KEY_Null = 0,
    KEY_Left = 4,
    KEY_Right = 5,
    KEY_Up = 6,
    KEY_Down = 7,
    KEY_Return = 8,
    KEY_Escape = 9,
    KEY_LShift = 10,
    KEY_RShift = 11,
    KEY_LControl = 12,
    KEY_RControl = 13,
    KEY_LAlt = 14,
    KEY_RAlt = 15,
    KEY_Num0 = 16, // KEY_Num1 .. KEY_Num9 follow (17 .. 25)
    KEY_0 = 26,    // KEY_1 .. KEY_9 follow (27 .. 35)
    KEY_A = 36,    // KEY_B .. KEY_Z follow (37 .. 61)
    KEY_Minus = 62,
    KEY_Equals = 63,
    KEY_Backspace = 64,
    KEY_Delete = 65,
    KEY_Insert = 66,
    KEY_Space = 67,
    KEY_Pause = 68,
    KEY_Comma = 69,
    KEY_Period = 70,
    KEY_NumPlus = 71,
    KEY_NumMinus = 72,
    KEY_F1 = 73, // KEY_F2 .. KEY_F12 follow (74 .. 84)
    KEY_Count = 101,
};
