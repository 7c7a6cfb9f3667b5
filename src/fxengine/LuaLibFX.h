// The script library "FX" (slot 6): FX_SpawnEffect, World_CreateEffect and the classes
// FXHandle, FXParticles and FXParticle with the render-layer constants.
#pragma once

#include "fxengine/FXBase.h"
#include "fxengine/FXParticle.h"
#include "util/WeakHandle.h"

#include <vector>

// The script class "FXParticles": the particles of one effect, walked with
// `for particle in list:GetParticles() do`. Each is a weak "FXParticle" (a script error once
// the particle has died, but for IsValid).
class FXParticleList
{
public:
    explicit FXParticleList(FXBase* effect = nullptr)
        : m_effect(effect ? effect->GetHandle() : Util::WeakHandle<FXBase>())
    {
    }
    // The effect's particles now, in spawn order; none once the effect is gone.
    std::vector<Util::WeakHandle<FXParticle>> GetParticles() const;

private:
    Util::WeakHandle<FXBase> m_effect;
};

// Creates the library, places it in slot 6 of the script-library registry and lets the
// Object library's "CreateEffect" start effects. Needs the registry; does nothing without it.
// The library's effects go to the current running level's effects (LevelEffects.h), or to the
// process's effect manager while no level is current.
void InstallLuaLibFX();
