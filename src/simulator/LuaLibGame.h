// The script library "Game" (slot 4): the World_, Creator_ and Sound_ functions, GetVersion,
// LoadFile and the classes CollisionReport and GameUtil.
#pragma once

class LuaLibManager;

// Creates the library and places it in its slot of the library registry (the module table,
// which places the Sound library itself, later). Needs the registry.
void PlaceLuaLibGame();
// The same into the given library manager (a bench's or a test's own).
void PlaceLuaLibGame(LuaLibManager& libraries);
// PlaceLuaLibGame, and the Sound library where none is placed yet: Sound_CreateSound hands out
// SoundHandles, whose class that library binds. For hosts that install only this library.
void InstallLuaLibGame();
