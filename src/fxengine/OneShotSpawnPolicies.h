// The one-shot spawn policies: all their particles appear at the first step and the policy
// drives them afterwards. Explosion (an outward ring that slows), Fountain (a ring thrown with
// friction and gravity), BobExplosion (one particle that grows or shrinks), Goal (one particle
// bobbing) and GoalShine (a fan of turning, bobbing, pulsing rays).
#pragma once

#include "fxengine/ParticleTemplate.h"
#include "math/Colour.h"
#include "math/Vector2.h"

#include <functional>
#include <vector>

class FXBase;
class FXManager;
class LuaTable;
class Object;

// Motions are per step (not scaled by dt) unless a rate says "per second". The policies
// follow the contract in SpawnPolicies.h; fading does nothing for any of them.

// The ring of Explosion and Fountain: templates "Particles", "Particles1", ...
class RingTemplates
{
public:
    // Reads the list; throws "No Particles table! Old version?" when there is none.
    void Load(LuaTable& table);
    void SetAnimation(const char* path);
    size_t Count() const { return m_templates.size(); }
    // The template of the next ring particle: the only one, or a random pick among several.
    const FXParticle& Pick() const;

private:
    std::vector<ParticleTemplate> m_templates;
};

// The "Explosion" block of Explosion and Fountain: the ring's size and how its particles spin,
// shrink and darken.
struct RingBlock
{
    float count = 30.0f;
    float range = 15.0f;
    float scaleSpeed = 0.99f;
    float minAngularVelocity = 3.0f;
    float maxAngularVelocity = 3.0f;
    Colour modulateBegin{255, 255, 0, 255};
    Colour modulateDelta{5, 10, 0, 255};
    // Reads the fields from the current table's "Explosion" and, while it is current, lets
    // `more` read the policy's own; nothing is read without the block.
    void Read(LuaTable& table, const std::function<void(LuaTable&)>& more);
};

class ExplosionSpawnPolicy
{
public:
    void Load(LuaTable& table);
    void Start(FXBase&, FXManager&) {}
    void Spawn(float dt, ParticleList& particles, const Vector2& emission, const Vector2& facing,
               Object* owner);
    void SetTemplateAnim(const char* path) { m_templates.SetAnimation(path); }
    void SetFading(bool, float) {}

    float GetSpeed() const { return m_speed; }

private:
    bool m_pending = true;
    RingBlock m_ring;
    float m_speed = 2.0f;
    float m_acceleration = 0.5f;
    float m_minSpeed = 0.3f;
    float m_scale = 0.35f;
    RingTemplates m_templates;
};

class FountainSpawnPolicy
{
public:
    void Load(LuaTable& table);
    void Start(FXBase&, FXManager&) {}
    void Spawn(float dt, ParticleList& particles, const Vector2& emission, const Vector2& facing,
               Object* owner);
    void SetTemplateAnim(const char* path) { m_templates.SetAnimation(path); }
    void SetFading(bool, float) {}

private:
    bool m_pending = true;
    RingBlock m_ring;
    float m_minSpeed = 2.0f;
    float m_maxSpeed = 2.0f;
    Vector2 m_gravity{0.0f, 0.0f};
    Vector2 m_initialImpulse{0.0f, 0.0f};
    float m_friction = 50.0f;
    float m_minScale = 0.35f;
    float m_maxScale = 0.35f;
    RingTemplates m_templates;
};

class BobExplosionSpawnPolicy
{
public:
    void Load(LuaTable& table);
    void Start(FXBase&, FXManager&) {}
    void Spawn(float dt, ParticleList& particles, const Vector2& emission, const Vector2& facing,
               Object* owner);
    void SetTemplateAnim(const char* path);
    void SetFading(bool, float) {}

private:
    bool m_pending = true;
    Vector2 m_offset{0.0f, 0.0f};
    Vector2 m_startScale{1.0f, 1.0f};
    float m_minScaleY = 0.0f;
    float m_minScaleX = 0.0f;
    float m_scaleYDelta = 0.0f;
    float m_scaleXDelta = 0.0f;
    ParticleTemplate m_template;
};

// The bob of Goal and GoalShine: a phase that runs between -amplitude and +amplitude and a
// height curve through 0 that reaches +-amplitude at the ends.
struct BobMotion
{
    float step = 0.0f;
    float current = 0.0f;
    float amplitude = 0.0f;
    // Advances the phase one step and returns the height.
    float Advance();
};

class GoalSpawnPolicy
{
public:
    void Load(LuaTable& table);
    void Start(FXBase&, FXManager&) {}
    void Spawn(float dt, ParticleList& particles, const Vector2& emission, const Vector2& facing,
               Object* owner);
    void SetTemplateAnim(const char* path);
    void SetFading(bool, float) {}

private:
    BobMotion m_bob;
    Vector2 m_offset{0.0f, 0.0f};
    Colour m_modulate{255, 255, 255, 255};
    Vector2 m_initialScale{1.0f, 1.0f};
    bool m_pending = true;
    ParticleTemplate m_template;
};

class GoalShineSpawnPolicy
{
public:
    void Load(LuaTable& table);
    void Start(FXBase&, FXManager&) {}
    void Spawn(float dt, ParticleList& particles, const Vector2& emission, const Vector2& facing,
               Object* owner);
    void SetTemplateAnim(const char* path);
    void SetFading(bool, float) {}

    int GetRays() const { return m_rays; }

private:
    BobMotion m_bob;
    Colour m_modulate{255, 255, 255, 255};
    Vector2 m_initialScale{1.0f, 1.0f};
    bool m_pending = true;
    float m_rotate = 0.0f;
    float m_scaleRate = 1.0f;
    float m_maxScale = 1.0f;
    float m_minScale = 0.0f;
    bool m_quadraticScale = false;
    int m_rays = 1;
    ParticleTemplate m_template;
};
