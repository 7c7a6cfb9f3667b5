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
// One frame of the title screen's cake hop (frame 0 .. cakerope::kFrames - 1): a picture of
// kCakeFrameWidth x kCakeFrameHeight whose centre is the cake's place on the screen (its
// origin too), the cake's top drawn where the rope's end is at that frame.
constexpr int kCakeFrameWidth = 160, kCakeFrameHeight = 256;
constexpr float kCakeOriginX = 80.0f, kCakeOriginY = 128.0f, kCakeSize = 64.0f;
void DrawCakeFrame(int frame, gfx::RgbaPicture& p);

// A balloon `size` across with a shine, its knot and a curling string hanging below it, in a
// picture `size` wide and twice as tall (the balloon's centre at (size / 2, size / 2)).
void DrawBalloon(int size, int r, int g, int b, gfx::RgbaPicture& p);
