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
