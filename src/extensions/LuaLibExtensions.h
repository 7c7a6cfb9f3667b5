// The script library "Extensions" (slot 2): the extension classes scripts reach through the
// Object library's extension getters, with their methods and class-scope constants.
#pragma once

class LuaLibManager;
class Object;
struct lua_State;

// Creates the library and places it in slot 2 of the script-library registry (installed last
// of the seven, so it registers after the others in every new state). Needs the registry;
// does nothing without it.
void InstallLuaLibExtensions();
// The same into the given library manager (a bench's or a test's own).
void InstallLuaLibExtensions(LuaLibManager& libraries);

// Marks the object's physics collision reports read and pushes a generic-for iterator over a
// copy of the kept ones (as "CollisionReport" values); an empty iterator without the extension.
// The object script hook of GetCollisionReports.
void PushCollisionReports(lua_State* L, Object* object);
