// The round icon buttons of the editor's radial menu, drawn as RGBA pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The icons known: rotate copy flip lock unlock hint hint_off emotion properties forward backward.
bool IsButtonIcon(const std::string& name);
// Draws the icon `name` into size x size RGBA pixels (row by row, top first).
void DrawButtonIcon(const std::string& name, int size, std::vector<uint8_t>& rgba);
