// The items' contact sheet: one cell per item with its toolbar picture, its look in the level
// and its name, for a person to check at a glance that every item reads.
#pragma once

#include "graphicsengine/ImageWriter.h"

#include <string>
#include <vector>

struct SheetEntry
{
    std::string name;
    gfx::RgbaPicture toolbar;
    gfx::RgbaPicture level;
};

// Lays the entries out `columns` to a row over a level-like backdrop and writes their names
// with the TrueType font at `fontPath`. False with a message when the font cannot be read.
bool DrawContactSheet(const std::vector<SheetEntry>& entries, int columns,
                      const std::string& fontPath, gfx::RgbaPicture& sheet);

// Writes `text` centred on the picture in `colour` (RGB), `pixels` high, with the TrueType font
// at `fontPath`; the pixels under the letters become opaque. False with a message when the font
// cannot be read.
bool DrawLabel(gfx::RgbaPicture& picture, const std::string& fontPath, const std::string& text,
               float pixels, const uint8_t* colour);
