// The quit request: the SDL user event the main loop treats like closing the window, so a menu
// can end the game the way the window's close button does.
#pragma once

#include <cstdint>

namespace QuitRequest
{
// Registers the event type once SDL runs and answers it; uint32_t(-1) when SDL has none left.
uint32_t Register();
// The registered type; uint32_t(-1) before Register or after a failed one.
uint32_t GetEventType();
} // namespace QuitRequest
