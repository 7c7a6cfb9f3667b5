// Whether the video driver SDL started can show a window to a person.
#pragma once

#include <string>

// After SDL_Init (SDL_INIT_VIDEO): empty when windows will be seen, or when the user chose the
// driver through SDL_VIDEODRIVER (SDL_VIDEODRIVER=offscreen runs the game with no window on
// purpose). Otherwise why not: with no display SDL falls back to drivers that draw nowhere, and a
// game started from a terminal without one would run unseen until killed.
std::string FindDisplayProblem();
