// Where the level editor's radial buttons go: on rings round the selection, clear of it and of
// each other, inside the part of the screen above the toolbar.
#pragma once

#include "math/Vector2.h"

#include <cstddef>
#include <vector>

namespace RadialLayout
{
constexpr float kButtonSize = 48.0f; // px, the side of a radial button's square
constexpr float kGap = 6.0f;         // px kept free between buttons and round the selection
constexpr float kMinRadius = 72.0f;  // px, the smallest ring round a small selection

// The screen centres of `count` buttons (squares of side `size`) round the selection's box
// [selectionMin, selectionMax], each square inside [areaMin, areaMax], clear of the box and of
// the other squares by `gap`. The first ring is a circle round a small box, else the box's
// outline grown by a button and the gap (so the buttons stay near a long box's ends too);
// where the whole ring fits the buttons sit at equal steps clockwise from the top, otherwise
// along its longest arc on screen, and what does not fit goes on the next, wider ring. Buttons
// that fit nowhere (a selection larger than the area) sit at the area's nearest point to the
// ring, possibly overlapping.
std::vector<Vector2> Place(const Vector2& selectionMin, const Vector2& selectionMax, size_t count,
                           const Vector2& areaMin, const Vector2& areaMax, float size = kButtonSize,
                           float gap = kGap);
} // namespace RadialLayout
