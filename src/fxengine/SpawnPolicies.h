// The spawn policies that emit from one template or spawn nothing themselves: Root (timed
// bursts), Static (one particle), Parent (child effects), Telekenesis (a turning stream) and
// Empty.
#pragma once

#include "fxengine/FXHandle.h"
#include "fxengine/ParticleTemplate.h"
#include "math/Colour.h"
#include "math/Vector2.h"

#include <list>
#include <string>
#include <vector>

class FXBase;
class FXManager;
class LuaTable;
class Object;

// Every spawn policy is a plain class held by value inside its effect (BasicFX) with:
//   void Load(LuaTable&)                        its keys of the "Data" table (current)
//   void Start(FXBase& host, FXManager&)        side effects of a spawn (Parent: children)
//   void Spawn(float dt, ParticleList&, const Vector2& emission, const Vector2& facing,
//              Object* owner)                   one step while the effect spawns
//   void SetTemplateAnim(const char* path)      the template's picture
//   void SetFading(bool on, float fadeTime)     fade out (or stop fading)
// Copies are made only of loaded prototypes that never stepped: a copy has the configuration
// and fresh runtime state.

// Timed bursts of "spawn_number" particles every "spawn_rate" seconds (one burst when 0).
class RootSpawnPolicy
{
public:
    void Load(LuaTable& table);
    void Start(FXBase&, FXManager&) {}
    void Spawn(float dt, ParticleList& particles, const Vector2& emission, const Vector2& facing,
               Object* owner);
    void SetTemplateAnim(const char* path);
    void SetFading(bool on, float fadeTime);

    int GetSpawnNumber() const { return m_spawnNumber; }

private:
    int m_spawnNumber = 0;
    bool m_spawnedOnce = false;
    float m_spawnPeriod = 0.0f;
    float m_timer = 0.0f;
    float m_jitter = 0.0f;
    float m_fadeRate = 0.0f;
    bool m_autoflip = true;
    ParticleTemplate m_template;
};

// One particle: the template itself, placed at the first step.
class StaticSpawnPolicy
{
public:
    void Load(LuaTable& table);
    void Start(FXBase&, FXManager&) {}
    void Spawn(float dt, ParticleList& particles, const Vector2& emission, const Vector2& facing,
               Object* owner);
    void SetTemplateAnim(const char* path);
    void SetFading(bool on, float fadeTime);

    // Before the first step only (while the policy still holds its particle): the frame of
    // its animation and its colour. Afterwards nothing.
    void SetParticleAnimFrame(int index);
    void SetParticleModulate(const Colour& colour);

private:
    float m_fadeRate = 0.0f;
    ParticleTemplate m_template;
};

// Child effects named in "Children", spawned with the parent (at its owner or position) and
// stopped with it. A Parent has no particles of its own.
class ParentSpawnPolicy
{
public:
    ParentSpawnPolicy() = default;
    ParentSpawnPolicy(const ParentSpawnPolicy& other) : m_childNames(other.m_childNames) {}
    ParentSpawnPolicy& operator=(const ParentSpawnPolicy&) = delete;
    // Ends every child still running.
    ~ParentSpawnPolicy();

    void Load(LuaTable& table);
    void Start(FXBase& host, FXManager& manager);
    void Spawn(float, ParticleList&, const Vector2&, const Vector2&, Object*) {}
    void SetTemplateAnim(const char* path);
    void SetFading(bool on, float fadeTime);

    const std::vector<std::string>& GetChildNames() const { return m_childNames; }
    const std::list<FXHandle>& GetChildren() const { return m_children; }

private:
    std::vector<std::string> m_childNames;
    std::list<FXHandle> m_children;
};

// While "spawn_time" lasts, a particle every "spawn_delta" steps in a random direction; every
// particle grows by "scaling_factor" per step.
class TelekenesisSpawnPolicy
{
public:
    void Load(LuaTable& table);
    void Start(FXBase&, FXManager&) {}
    void Spawn(float dt, ParticleList& particles, const Vector2& emission, const Vector2& facing,
               Object* owner);
    void SetTemplateAnim(const char* path);
    void SetFading(bool, float) {}

private:
    float m_spawnTimeLeft = 0.0f;
    int m_spawnInterval = 0;
    Colour m_modulate{255, 255, 255, 255};
    Vector2 m_initialScale{1.0f, 1.0f};
    float m_scalingFactor = 1.0f;
    int m_countdown = 0;
    ParticleTemplate m_template;
};

// Spawns nothing (the ScreenShake type).
class EmptySpawnPolicy
{
public:
    void Load(LuaTable&) {}
    void Start(FXBase&, FXManager&) {}
    void Spawn(float, ParticleList&, const Vector2&, const Vector2&, Object*) {}
    void SetTemplateAnim(const char*) {}
    void SetFading(bool, float) {}
};

namespace FX
{
// Every particle's alpha loses dt x rate (of 255), floored at 0.
void FadeParticles(ParticleList& particles, float dt, float rate);
} // namespace FX
