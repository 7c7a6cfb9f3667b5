// The script library "Sound" (slot 5): the class "SoundHandle" with its method "StopPatch".
#pragma once

class LuaLibManager;

// Creates the library and places it in slot 5 of the script-library registry; nothing without
// the registry.
void RegisterLuaLibSound();
// The same into the given library manager (a bench's or a test's own).
void RegisterLuaLibSound(LuaLibManager& libraries);
