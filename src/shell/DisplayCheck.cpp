// The display check of a start.
#include "shell/DisplayCheck.h"

#include "util/ExitStatus.h"

#include <SDL2/SDL.h>
#include <cstdlib>
#include <cstring>

namespace
{
// "NAME=value" for each of the variables that is set and not empty, joined with " and ".
std::string NamedDisplays()
{
    std::string named;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        // With both set this gives, for example, "DISPLAY=:0 and WAYLAND_DISPLAY=wayland-0".
        named += (named.empty() ? "" : " and ") + std::string(name) + "=" + value;
    }
    return named;
}
} // namespace

DisplayProblem FindDisplayProblem()
{
    // An empty SDL_VIDEODRIVER counts as no choice, so the checks below still run.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen)
        return {};
    // SDL returns null here when its video part is not initialised.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr)
        return {ExitStatus::kDisplayFailed, "no video driver started"};
    // A driver not in this list is taken to show windows and falls through to the empty result,
    // status 0.
    for (const char* unseen : {"offscreen", "dummy", "evdev"})
    {
        if (std::strcmp(driver, unseen) != 0)
            continue;
        const std::string fallback =
            std::string("SDL fell back to its \"") + driver + "\" driver, which shows nothing";
        if (const std::string named = NamedDisplays(); !named.empty())
            return {ExitStatus::kDisplayFailed,
                    "the display " + named + " could not be opened (" + fallback + ")"};
        // Reached when both variables are unset or empty, since NamedDisplays skips empty ones
        // too.
        return {ExitStatus::kNoDisplay, "no display to open a window on (neither DISPLAY nor "
                                        "WAYLAND_DISPLAY is set; " +
                                            fallback + ")"};
    }
    return {};
}
