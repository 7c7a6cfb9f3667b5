// The script library "Animation": the classes Animation, Motion and MotionModel for scripts.
#pragma once

struct lua_State;

namespace Anim
{
class Animation;
class Motion;
class MotionModel;

// Pushes a script handle of the object, or nil for null. A handle does not own its object: once
// the owner has deleted it, the handle's IsValid answers false and every other method raises a
// script error instead of reaching freed memory.
void PushAnimation(lua_State* L, Animation* animation);
void PushMotion(lua_State* L, Motion* motion);
void PushMotionModel(lua_State* L, MotionModel* model);
} // namespace Anim

// Creates the library and places it in slot 0 of the script-library registry (which also puts
// slot 0 on the default library list). Needs the registry; does nothing without it.
void InstallLuaLibAnimation();
