// The script library "FX" (slot 6): FX_SpawnEffect, World_CreateEffect and the classes
// FXHandle, FXParticles and FXParticle with the render-layer constants.
#pragma once

// Creates the library, places it in slot 6 of the script-library registry and lets the
// Object library's "CreateEffect" start effects. Needs the registry; does nothing without it.
void InstallLuaLibFX();
