// The script library "Animation": the classes Animation, Motion and MotionModel for scripts.
#pragma once

class LuaLibManager;
struct lua_State;

namespace Anim
{
class Animation;
class Motion;
class MotionModel;

// Pushes a weak object of the animation, motion or motion model (nil for null, or when the
// library is not open in the state). The script does not own it: once the owner has deleted
// it, IsValid answers false and every other method raises "the <Class> no longer exists".
// Functions bound through the bridge that return these pointers push the same weak objects.
void PushAnimation(lua_State* L, Animation* animation);
void PushMotion(lua_State* L, Motion* motion);
void PushMotionModel(lua_State* L, MotionModel* model);
} // namespace Anim

// Creates the library and places it in slot 0 of the script-library registry (which also puts
// slot 0 on the default library list). Needs the registry; does nothing without it.
void InstallLuaLibAnimation();
// The same into the given library manager (a bench's or a test's own).
void InstallLuaLibAnimation(LuaLibManager& libraries);
