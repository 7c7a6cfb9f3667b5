// The picture a window shows, read back from the X server: what the game's presents put there,
// which the engine's own buffers need not hold.
#pragma once

#include "graphicsengine/ImageWriter.h"

struct SDL_Window;

namespace Play
{
// The window's pixels as the screen shows them (RGBA, top row first); false where the window
// is not an X11 one or cannot be read.
bool ReadPresentedPicture(SDL_Window* window, gfx::RgbaPicture& out);
} // namespace Play
