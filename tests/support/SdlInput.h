// Input as SDL hands it to the game: each function feeds one event (or a key's press and
// release) to the input manager, which queues it for the next frame as the frame loop does. The
// fixtures pump the queue to their screens after each.
#pragma once

#include "gui/InputManager.h"

#include <SDL2/SDL.h>
#include <cmath>
#include <cstdint>

namespace TestSupport
{
// The mouse moved to (x, y), in window pixels.
inline void SdlMove(InputManager& input, float x, float y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = int(std::lround(x));
    e.motion.y = int(std::lround(y));
    input.HandleSDLEvent(&e);
}

// A mouse button went down or up: 1 the left, 2 the right.
inline void SdlButton(InputManager& input, int button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = uint8_t(button == 2 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT);
    input.HandleSDLEvent(&e);
}

// A key pressed and released.
inline void SdlKey(InputManager& input, SDL_Scancode scancode)
{
    for (uint32_t type : {uint32_t(SDL_KEYDOWN), uint32_t(SDL_KEYUP)})
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        input.HandleSDLEvent(&e);
    }
}

// Text typed (UTF-8).
inline void SdlText(InputManager& input, const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    input.HandleSDLEvent(&e);
}

// The wheel turned by `amount` notches (up positive).
inline void SdlWheel(InputManager& input, int amount)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = amount;
    input.HandleSDLEvent(&e);
}
} // namespace TestSupport
