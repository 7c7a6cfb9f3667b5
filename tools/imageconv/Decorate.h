// Details painted into an item's picture so it reads as what it is (a cart's wheels, a whale's
// eye, a treat's face). Only pixels that are already wholly opaque change colour, and no alpha
// changes at all: the picture keeps its exact shape, and so does the body made from it.
#pragma once

#include "graphicsengine/ImageWriter.h"

#include <string>

// The names Decorate knows.
const char* DecorationKinds();

// Paints the decoration `kind` into the picture; false for an unknown kind.
bool Decorate(const std::string& kind, gfx::RgbaPicture& p);
