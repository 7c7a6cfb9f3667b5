// The script library "Game" (slot 4): the World_, Creator_ and Sound_ functions, GetVersion,
// LoadFile and the classes CollisionReport and GameUtil.
#pragma once

// Creates the library and places it in its slot of the library registry. Needs the registry.
void InstallLuaLibGame();
