// Small helpers the menu screens and dialogs share.
#pragma once

#include <string>

class Widget;

// The text of a string id in the player's language (the id itself without a string pool).
std::string ResolveText(const char* id);
// The child of `item` named `name` (through its parent extension), or null.
Widget* FindNamedChild(Widget* item, const char* name);
// Starts the front end's music.
void PlayMenuMusic();
// Degrees to radians, in floats.
inline constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
