// Whether the video driver SDL started can show a window to a person.
#pragma once

#include <string>

struct DisplayProblem
{
    // 0 when windows will be seen; else the exit status the start ends with:
    // ExitStatus::kDisplayFailed or ExitStatus::kNoDisplay.
    int status = 0;
    // What went wrong, for the terminal.
    std::string text;
};

// After SDL_Init (SDL_INIT_VIDEO), from the driver SDL started and the environment. Nothing is
// wrong when the driver shows windows, or when the user chose the driver through
// SDL_VIDEODRIVER (SDL_VIDEODRIVER=offscreen runs the game with no window on purpose). Otherwise
// SDL fell back to a driver that draws nowhere, and a game started that way would run unseen
// until killed: with DISPLAY or WAYLAND_DISPLAY naming a display, that display could not be
// opened (kDisplayFailed); with neither, there is no display at all (kNoDisplay).
DisplayProblem FindDisplayProblem();
