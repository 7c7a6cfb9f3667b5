// The script library "Extensions" (slot 2): the extension classes scripts reach through the
// Object library's extension getters, with their methods and class-scope constants.
#pragma once

// Creates the library and places it in slot 2 of the script-library registry (installed last
// of the seven, so it registers after the others in every new state). Needs the registry;
// does nothing without it.
void InstallLuaLibExtensions();
