// The pattern policies: how live particles move after their own step and the spawn policy.
// Spark (jitter or coast), Spiral (spin and shrink), Bubble (wobble and trail), Follow (carried
// and turned with the owner), ScreenShake (camera offsets, one per step) and Empty.
#pragma once

#include "fxengine/FXParticlePool.h"
#include "math/Vector2.h"

#include <vector>

class LuaTable;
class Object;

// Every pattern policy is a plain class held by value inside its effect with:
//   void Load(LuaTable&)       its keys of the "Data" table (current)
//   void Update(float dt, ParticleList&, const Vector2& emission, const Vector2& facing,
//               Object* owner) every step, spawning or not
// Rates are per step unless named per second.

class SparkPatternPolicy
{
public:
    void Load(LuaTable& table);
    void Update(float dt, ParticleList& particles, const Vector2& emission, const Vector2& facing,
                Object* owner);

private:
    float m_speed = 0.0f;       // units per step
    float m_scaleChange = 0.0f; // per second
};

class SpiralPatternPolicy
{
public:
    void Load(LuaTable& table);
    void Update(float dt, ParticleList& particles, const Vector2& emission, const Vector2& facing,
                Object* owner);
    // Turns the other way (the eater's side decides).
    void ReverseDirection() { m_angleIncrement = -m_angleIncrement; }
    float GetAngleIncrement() const { return m_angleIncrement; }

private:
    float m_angleIncrement = 0.0f; // radians per step
    float m_shrink = 0.0f;         // scale units per step
};

class BubblePatternPolicy
{
public:
    void Load(LuaTable& table);
    void Update(float dt, ParticleList& particles, const Vector2& emission, const Vector2& facing,
                Object* owner);
    // 1.0 on simulation steps, less on the interface's shorter steps.
    void SetTimeFactor(float factor) { m_timeFactor = factor; }

private:
    bool m_first = true;
    Vector2 m_initialScale{1.0f, 1.0f};
    float m_timeFactor = 1.0f;
    float m_step = 0.0f;
    float m_current = 0.0f;
    float m_stretch = 0.0f;
    float m_lag = 0.0f;
    float m_maxLagDistance = 0.0f;
    float m_maxLagDistanceSquared = 0.0f;
};

// Carries the particles with the emission point and turns them about it with the owner's
// facing angle; a free effect turns with its own facing instead.
class FollowPatternPolicy
{
public:
    void Load(LuaTable&) {}
    void Update(float dt, ParticleList& particles, const Vector2& emission, const Vector2& facing,
                Object* owner);

private:
    Vector2 m_lastPoint{0.0f, 0.0f};
    float m_lastAngle = 0.0f;
    bool m_first = true;
};

// Plays a list of camera offsets, one per step. Puts the camera back at (0, 0) when the effect
// ends, however it ends.
class ScreenShakePatternPolicy
{
public:
    ScreenShakePatternPolicy() = default;
    ScreenShakePatternPolicy(const ScreenShakePatternPolicy& other) : m_offsets(other.m_offsets) {}
    ScreenShakePatternPolicy& operator=(const ScreenShakePatternPolicy&) = delete;
    ~ScreenShakePatternPolicy();

    void Load(LuaTable& table);
    void Update(float dt, ParticleList& particles, const Vector2& emission, const Vector2& facing,
                Object* owner);
    const std::vector<Vector2>& GetOffsets() const { return m_offsets; }

private:
    int m_index = 0;
    std::vector<Vector2> m_offsets;
};

class EmptyPatternPolicy
{
public:
    void Load(LuaTable&) {}
    void Update(float, ParticleList&, const Vector2&, const Vector2&, Object*) {}
};
