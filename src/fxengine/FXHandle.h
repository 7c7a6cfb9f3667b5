// A weak handle to a running effect, and the spawn policies callers may adjust through it.
#pragma once

#include "graphicsengine/RenderMath.h"
#include "math/Colour.h"

// The spawn policy of an effect; callers test for the kinds they adjust.
class SpawnPolicy
{
public:
    virtual ~SpawnPolicy() = default;
};

// Spawns copies of one template particle.
class StaticSpawnPolicy : public SpawnPolicy
{
public:
    // Tints the template particle.
    void SetParticleModulate(const Colour& colour) { m_modulate = colour; }
    const Colour& GetParticleModulate() const { return m_modulate; }

private:
    Colour m_modulate{255, 255, 255, 255};
};

// Every operation does nothing once the effect has ended. In this stand-in no effect ever
// runs, so a handle is always empty.
class FXHandle
{
public:
    bool IsValid() const { return false; }
    void Stop(bool fade) { (void)fade; }
    void SetFacing(const Vector2& facing) { (void)facing; }
    void SetFlipped(bool flipped) { (void)flipped; }
    // The effect's spawn policy, or null.
    SpawnPolicy* GetSpawnPolicy() const { return nullptr; }
};
