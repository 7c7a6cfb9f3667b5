// The script library "Sound" (slot 5): the class "SoundHandle" with its method "StopPatch".
#pragma once

// Creates the library and places it in slot 5 of the script-library registry; nothing without
// the registry.
void RegisterLuaLibSound();
