// The display check of a start.
#include "shell/DisplayCheck.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <cstring>

std::string FindDisplayProblem()
{
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen)
        return {};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
        return "no video driver started";
    for (const char* unseen : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(driver, unseen) == 0)
            return std::string("no display to open a window on (DISPLAY and WAYLAND_DISPLAY name "
                               "none that could be opened; SDL fell back to its \"") +
                   driver + "\" driver, which shows nothing)";
    return {};
}
