// Where the effects an object's script makes through the "FX" library go: the current running
// level's effects while a level is current, the process's effect manager only while none is
// (the scripts of screens with no level alive). The level stands above this library, so it
// installs its answer while it is current and gives the previous one back at its end.
#pragma once

class FXManager;

// A running level's answer: the effect manager its owner handed it.
struct LevelEffects
{
    // Null: the level shows no effects, and its scripts' effects are none.
    FXManager* effects = nullptr;
};

// Installed by the current running level (it outlives its install); null while no level is
// current.
void SetLevelEffects(const LevelEffects* level);
const LevelEffects* GetLevelEffects();
