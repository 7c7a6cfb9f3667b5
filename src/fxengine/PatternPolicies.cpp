// The pattern policies: Spark, Spiral, Bubble, Follow and ScreenShake.
#include "fxengine/PatternPolicies.h"

#include "fxengine/FXConstants.h"
#include "fxengine/FXParticle.h"
#include "graphicsengine/GraphicsEngine.h"
#include "object/Object.h"
#include "script/LuaTable.h"

#include <algorithm>
#include <cmath>

// ---- Spark ----

void SparkPatternPolicy::Load(LuaTable& table)
{
    table.GetFloat("speed", &m_speed);
    table.GetFloat("scale_change", &m_scaleChange);
}

void SparkPatternPolicy::Update(float dt, ParticleList& particles, const Vector2&, const Vector2&,
                                Object*)
{
    // With both settings at zero there is nothing to do, so the particles are not walked.
    if (m_speed == 0.0f && m_scaleChange == 0.0f)
        return;
    for (ParticlePtr& particle : particles)
    {
        if (m_speed != 0.0f)
        {
            // A particle that is off its previous position repeats that displacement and coasts;
            // m_speed sets only the length of the kick given to one at rest.
            const Vector2 d = particle->GetPosition() - particle->GetPrevPosition();
            if (d.x * d.x + d.y * d.y != 0.0f)
                particle->Displace(d);
            else
            {
                const float x = FX::Rand01() * 2.0f - 1.0f;
                const float y = FX::Rand01() * 2.0f - 1.0f;
                const float length = std::sqrt(x * x + y * y);
                particle->Displace(Vector2(x / length, y / length) * m_speed);
                // The facing is the kick direction turned by a quarter: (x, y) becomes (-y, x).
                particle->SetFacing(Vector2(-y, x));
            }
        }
        if (m_scaleChange != 0.0f)
        {
            // A positive change moves each axis away from zero, so mirrored particles grow too:
            // scale (-1, 1) with change 0.5 and dt 0.1 becomes (-1.05, 1.05).
            const float c = m_scaleChange * dt;
            const Vector2& s = particle->GetScale();
            particle->SetScale(Vector2(s.x + c * (s.x > 0.0f ? 1.0f : -1.0f),
                                       s.y + c * (s.y > 0.0f ? 1.0f : -1.0f)));
        }
    }
}

// ---- Spiral ----

void SpiralPatternPolicy::Load(LuaTable& table)
{
    table.GetFloat("shrinking_coeff", &m_shrink);
    table.GetFloat("angle_inc", &m_angleIncrement);
}

void SpiralPatternPolicy::Update(float, ParticleList& particles, const Vector2&, const Vector2&,
                                 Object*)
{
    for (ParticlePtr& particle : particles)
    {
        const Vector2& s = particle->GetScale();
        // Shrinking needs both axes above zero and stops once either is not; a particle mirrored
        // by a negative scale never shrinks. The rotation goes on regardless.
        if (s.x > 0.0f && s.y > 0.0f)
            particle->SetScale(Vector2(s.x - m_shrink, s.y - m_shrink));
        particle->Rotate(m_angleIncrement);
    }
}

// ---- Bubble ----

void BubblePatternPolicy::Load(LuaTable& table)
{
    if (!table.PushTable("Bubble"))
        return;
    table.GetFloat2("initial_scale", &m_initialScale.x, &m_initialScale.y);
    table.GetFloat("step", &m_step);
    float stretch = 0.0f;
    // The key gives the full range of the wobble; m_stretch holds half of it, because the phase
    // swings to both sides of zero.
    if (table.GetFloat("stretch", &stretch))
        m_stretch = stretch * 0.5f;
    table.GetFloat("lag", &m_lag);
    // The square is kept in step with the distance here, so Update can compare without a square
    // root. Without the key both stay 0 and the particles sit exactly on the emission point.
    if (table.GetFloat("max_lag_distance", &m_maxLagDistance))
        m_maxLagDistanceSquared = m_maxLagDistance * m_maxLagDistance;
    table.PopTable();
}

void BubblePatternPolicy::Update(float, ParticleList& particles, const Vector2& emission,
                                 const Vector2&, Object*)
{
    float sx = 1.0f, sy = 1.0f;
    if (m_stretch != 0.0f)
    {
        // The phase starts at a random point of the swing, so that effects started together do not
        // wobble in unison. It is drawn on the first step, not in Load, so each copy of a
        // prototype draws its own.
        if (m_first)
        {
            RandomModeScope scope(false);
            m_current = FX::Rand01() * m_stretch;
            m_first = false;
        }
        if (m_step != 0.0f)
        {
            // The direction turns once the phase has passed an end, and the addition below brings
            // it back. With stretch 1 and step 0.3, a phase of 0.9 goes to 1.2, then the step
            // flips and it returns to 0.9.
            if (std::fabs(m_current) > m_stretch)
                m_step = -m_step;
            m_current += m_timeFactor * m_step;
        }
        if (m_current != 0.0f)
        {
            // The change eases out towards the ends of the swing, and the y axis gets the opposite
            // of x, so the bubble flattens one way as it widens the other. With stretch 0.2 and
            // phase 0.1, d is 0.1, sx is 0.05 - 0.2 = -0.15 and sy is 0.15; phase -0.1 swaps the
            // signs.
            const float d = m_stretch - std::fabs(m_current);
            sx = m_current > 0.0f ? d * d / m_stretch - m_stretch : m_stretch - d * d / m_stretch;
            sy = -sx;
        }
    }
    for (ParticlePtr& particle : particles)
    {
        const Vector2 p = particle->GetPosition();
        // The lag is the share of the gap that remains after this step. With m_lag 0.5, emission
        // at x = 10 and the particle at 6, the lag is 2 and the particle lands at 8.
        Vector2 lag = (emission - p) * m_lag;
        const float squared = lag.x * lag.x + lag.y * lag.y;
        if (squared > m_maxLagDistanceSquared)
        {
            // A lag that is too long keeps its direction and is cut to the maximum distance, so a
            // fast emission point cannot leave its particles further behind than that.
            const float length = std::sqrt(squared);
            lag = Vector2(lag.x / length, lag.y / length) * m_maxLagDistance;
        }
        particle->SetPosition(emission - lag);
        // The scale is rebuilt from the initial scale every step, so the wobble does not
        // accumulate and earlier scale changes are overwritten.
        particle->SetScale(Vector2(m_initialScale.x + sx, m_initialScale.y + sy));
    }
}

// ---- Follow ----

namespace
{
// The angle of a facing as objects measure theirs: arccos of x, negated when y >= 0.
float AngleOf(const Vector2& facing)
{
    const float length = std::sqrt(facing.x * facing.x + facing.y * facing.y);
    if (!(length > 0.0f))
        return 0.0f;
    // The clamp keeps a rounding error in the division from pushing the value outside the range of
    // acos, which would give NaN.
    const float angle = std::acos(std::clamp(facing.x / length, -1.0f, 1.0f));
    return facing.y >= 0.0f ? -angle : angle;
}
} // namespace

void FollowPatternPolicy::Update(float, ParticleList& particles, const Vector2& emission,
                                 const Vector2& facing, Object* owner)
{
    const float angle = owner ? owner->GetFacingAngle().ToFloat() : AngleOf(facing);
    const Vector2 turnedFacing = owner ? owner->GetRawFacing().ToFloats() : facing;
    // The first step only records the starting point and angle, so no particle jumps by the
    // distance from (0, 0).
    if (m_first)
    {
        m_lastPoint = emission;
        m_lastAngle = angle;
        m_first = false;
    }
    const Vector2 delta = emission - m_lastPoint;
    for (ParticlePtr& particle : particles)
    {
        const Vector2 before = particle->GetPosition();
        if (delta.x != 0.0f || delta.y != 0.0f)
            particle->Displace(delta);
        if (angle != m_lastAngle)
        {
            // A facing that crosses from -pi to pi makes this differ by a full turn, which sine
            // and cosine ignore.
            const float m = angle - m_lastAngle;
            // The offset is taken after the carry, so it is measured from the new emission point.
            // Both parts must be read before the next Displace changes the position.
            const float a = particle->GetPosition().x - emission.x;
            const float c = particle->GetPosition().y - emission.y;
            particle->Displace(Vector2(-a, -c));
            // The particle now stands on the emission point and gets its turned offset back. A
            // turn of pi/2 takes offset (1, 0) to (0, -1), which matches AngleOf, where a negative
            // y gives a positive angle.
            particle->Displace(
                Vector2(a * std::cos(m) + c * std::sin(m), -a * std::sin(m) + c * std::cos(m)));
            particle->SetFacing(turnedFacing);
        }
        // Position minus previous position is then exactly what this policy moved the particle in
        // this step.
        particle->SetPrevPosition(before);
    }
    // Updated after the loop, because every particle needs the same old angle and point.
    m_lastAngle = angle;
    m_lastPoint = emission;
}

// ---- ScreenShake ----

ScreenShakePatternPolicy::~ScreenShakePatternPolicy()
{
    // An index above 0 means this copy has played at least one step. Prototypes and effects that
    // never stepped leave the camera alone, so they cannot cancel another effect's shake.
    if (m_index > 0)
        if (IGraphicsEngine* graphics = IGraphicsEngine::GetInstance())
            graphics->SetCameraOffset(Vector2(0.0f, 0.0f));
}

void ScreenShakePatternPolicy::Load(LuaTable& table)
{
    if (!table.PushTable("ScreenShake"))
        return;
    if (table.BeginIteration())
    {
        do
        {
            // In a do-while loop, continue jumps to the condition, so NextIteration still runs and
            // the entry is merely skipped.
            if (table.GetType() != LuaTable::VT_Table)
                continue;
            Vector2 offset(0.0f, 0.0f);
            table.GetFloat2("offset", &offset.x, &offset.y);
            m_offsets.push_back(offset);
        } while (table.NextIteration());
        table.EndIteration();
    }
    table.PopTable();
}

void ScreenShakePatternPolicy::Update(float, ParticleList&, const Vector2&, const Vector2&, Object*)
{
    if (m_index >= 0 && m_index < static_cast<int>(m_offsets.size()))
        if (IGraphicsEngine* graphics = IGraphicsEngine::GetInstance())
            graphics->SetCameraOffset(m_offsets[static_cast<size_t>(m_index)]);
    // The index stops at the size of the list. Three offsets play on steps 1 to 3, and the last
    // one then holds until the destructor resets the camera. It advances even without a graphics
    // engine.
    if (m_index < static_cast<int>(m_offsets.size()))
        m_index += 1;
}
