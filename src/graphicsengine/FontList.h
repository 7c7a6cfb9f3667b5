// Reading the font list file ("fonts/fonts.lua"): the entries of its table "fonts".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct FontListEntry
{
    std::string name;
    std::string filepath;
    std::string alias;
    float scale = 1.0f;
};

// Runs the text in the data mode (script/DataMode.h, with a 4 MB memory cap) and reads its
// global table "fonts" in order, up to the first index that holds no table. False, with a
// warning, for a file that does not run or has no such table.
[[nodiscard]] bool ReadFontList(const void* data, size_t size, std::vector<FontListEntry>& out);
