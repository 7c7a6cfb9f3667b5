// The full-screen backs of the hub maps and the title screen: each hub drawn as its own place
// (a forest, dunes, a cave, mountain peaks, a night of stars, a drawing board, a workbench);
// and the few pictures drawn with them (the title screen's cake, a balloon on its string).
#pragma once

#include "graphicsengine/ImageWriter.h"

#include <string>

// The names DrawScenery knows.
const char* SceneryKinds();

// Draws the scenery `kind` over a picture of w x h; false for an unknown kind.
bool DrawScenery(const std::string& kind, int w, int h, gfx::RgbaPicture& p);

// One frame of the title screen's cake (a tiered cake with icing and a cherry) `size` across,
// squashed and hopping as frame `frame` of `count` has it.
void DrawCakeFrame(int size, int frame, int count, gfx::RgbaPicture& p);

// A balloon `size` across with a shine, its knot and a curling string hanging below it, in a
// picture `size` wide and twice as tall (the balloon's centre at (size / 2, size / 2)).
void DrawBalloon(int size, int r, int g, int b, gfx::RgbaPicture& p);
