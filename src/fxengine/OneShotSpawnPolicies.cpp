// The one-shot spawn policies: Explosion, Fountain, BobExplosion, Goal, GoalShine.
#include "fxengine/OneShotSpawnPolicies.h"

#include "fxengine/FXConstants.h"
#include "script/LuaTable.h"
#include "util/BrevException.h"
#include "util/Random.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// (position - emission) normalised; (0, 1) for a particle on the emission point.
Vector2 Outward(const Vector2& position, const Vector2& emission)
{
    const Vector2 d = position - emission;
    // Without this case the division below would be by zero.
    if (d.x == 0.0f && d.y == 0.0f)
        return Vector2(0.0f, 1.0f);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    return Vector2(d.x / length, d.y / length);
}

// r, g and b lose the delta's r, g and b, floored at 0; alpha stays.
void Darken(FXParticle& particle, const Colour& delta)
{
    // Each channel is compared before subtracting, because a negative result would wrap in the
    // cast: 20 less 30 would become 246 instead of 0.
    Colour c = particle.GetModulate();
    c.r = c.r > delta.r ? static_cast<uint8_t>(c.r - delta.r) : 0;
    c.g = c.g > delta.g ? static_cast<uint8_t>(c.g - delta.g) : 0;
    c.b = c.b > delta.b ? static_cast<uint8_t>(c.b - delta.b) : 0;
    particle.SetModulate(c);
}

// Places a ring of particles around the emission point: a random radius up to `range` and an
// angle jittered around its share of the circle, in quadrants of the 15-bit generator's range.
// `finish` gives each new particle its type's colour, scale, spin and speed.
template <class Finish>
void PlaceRing(float count, float range, const Vector2& emission, const RingTemplates& templates,
               ParticleList& particles, Finish finish)
{
    // Lives until the function returns, so the random draws made in Pick and finish fall within it
    // too.
    RandomModeScope scope(false);
    // The cap comes before the conversion to int, which keeps a huge count in range. A count below
    // 1 places nothing. The fraction survives in ring: 8.5 places 8 particles, each with a share
    // of 1/8.5 of the circle.
    const float ring = std::min(count, static_cast<float>(FX::kMaxRingParticles));
    const int n = ring >= 1.0f ? static_cast<int>(ring) : 0;
    for (int i = 0; i < n; ++i)
    {
        const float r = FX::Rand01() * range;
        // The jitter is at most half a share either way, so neighbours don't swap places. With a
        // ring of 4 the share is a quarter turn, and particle 1 lands between one eighth and three
        // eighths of the circle.
        float a = (static_cast<float>(i) / ring) * FX::kTwoPi +
                  (FX::Rand01() - 0.5f) * (FX::kTwoPi / ring);
        int quadrant = 1;
        // Folds the angle into its first quarter and counts the quarters removed: 2.0 radians
        // becomes about 0.43 in quadrant 2. The first particle's angle may be slightly negative;
        // it skips the loop and stays in quadrant 1.
        while (a >= FX::kHalfPi)
        {
            a -= FX::kHalfPi;
            quadrant += 1;
        }
        Vector2 d(0.0f, 0.0f);
        const float s = std::sin(a), c = std::cos(a);
        // The sine gives x and the cosine gives y; the quadrant picks the signs, so the four cases
        // between them cover the circle. For a radius of 10 and the 0.43 above, case 2 gives about
        // (-4.2, 9.1).
        switch (quadrant)
        {
        case 1:
            d = Vector2(-r * s, -r * c);
            break;
        case 2:
            d = Vector2(-r * s, r * c);
            break;
        case 3:
            d = Vector2(r * s, r * c);
            break;
        case 4:
            d = Vector2(r * s, -r * c);
            break;
        default:
            break;
        }
        const Vector2 p = emission + d;
        ParticlePtr particle = templates.Pick().CloneAt(p);
        // Must run before the move below, which leaves particle empty.
        finish(*particle, p);
        particles.push_back(std::move(particle));
    }
}

float RandomBetween(float low, float high)
{
    return FX::Rand01() * (high - low) + low;
}
} // namespace

// ---- Ring templates ----

void RingTemplates::Load(LuaTable& table)
{
    // Loading again replaces the earlier templates instead of adding to them.
    m_templates.clear();
    for (int n = 0;; ++n)
    {
        // The names tried are "Particles", "Particles1", "Particles2" and so on. The first one
        // that can't be read ends the search, so a gap in the numbering hides the tables after it.
        const std::string name =
            n == 0 ? std::string("Particles") : "Particles" + std::to_string(n);
        ParticleTemplate particle;
        if (!particle.Read(table, name.c_str()))
            break;
        m_templates.push_back(std::move(particle));
    }
    // Pick and the policies built on it rely on at least one template being there.
    if (m_templates.empty())
        throw Util::BrevException("No Particles table! Old version?");
}

// Changes the first template alone; numbered ones keep their own animation.
void RingTemplates::SetAnimation(const char* path)
{
    if (!m_templates.empty())
        m_templates.front()->SetAnimation(path);
}

// Needs a successful Load, since an empty list has no front element. A single template is returned
// without drawing a random number.
const FXParticle& RingTemplates::Pick() const
{
    if (m_templates.size() < 2)
        return *m_templates.front().Get();
    const int index = Random::GetIntRange(VRIK_RANDOM_TAG("GET RANDOM INT RANGE"), 0,
                                          static_cast<int>(m_templates.size()) - 1);
    return *m_templates[static_cast<size_t>(index)].Get();
}

// Reads the block shared by the ring types; Fountain takes its values from the "Explosion" table
// as well. Without that table the fields stay as they are and more is not called, so the type's
// own values stay too.
void RingBlock::Read(LuaTable& table, const std::function<void(LuaTable&)>& more)
{
    if (!table.PushTable("Explosion"))
        return;
    table.GetFloat("count", &count);
    table.GetFloat("range", &range);
    table.GetFloat("scale_speed", &scaleSpeed);
    table.GetFloat("min_angular_velocity", &minAngularVelocity);
    table.GetFloat("max_angular_velocity", &maxAngularVelocity);
    table.GetColour("modulate_begin", &modulateBegin.r, &modulateBegin.g, &modulateBegin.b,
                    &modulateBegin.a);
    table.GetColour("modulate_delta", &modulateDelta.r, &modulateDelta.g, &modulateDelta.b,
                    &modulateDelta.a);
    // Called while the block is still pushed, so the callback can read its own keys from the same
    // table.
    more(table);
    table.PopTable();
}

// ---- Explosion ----

void ExplosionSpawnPolicy::Load(LuaTable& table)
{
    m_templates.Load(table);
    m_ring.Read(table,
                [this](LuaTable& block)
                {
                    block.GetFloat("speed", &m_speed);
                    block.GetFloat("acceleration", &m_acceleration);
                    block.GetFloat("min_speed", &m_minSpeed);
                    block.GetFloat("scale", &m_scale);
                });
    // The ring is not built here, since the emission point is known only in Spawn.
    m_pending = true;
}

// The first call after Load places the ring; that call and each later one then push the particles
// outward, scale and darken them. The time step is ignored, so all the rates are per call.
void ExplosionSpawnPolicy::Spawn(float, ParticleList& particles, const Vector2& emission,
                                 const Vector2&, Object*)
{
    if (m_pending)
    {
        PlaceRing(m_ring.count, m_ring.range, emission, m_templates, particles,
                  [this](FXParticle& particle, const Vector2&)
                  {
                      particle.SetModulate(m_ring.modulateBegin);
                      // Varies the template's scale by a factor within 0.5 of m_scale: an m_scale
                      // of 1 gives 0.5 to 1.5.
                      const float k = m_scale + (FX::Rand01() - 0.5f);
                      const Vector2& s = particle.GetScale();
                      particle.SetScale(Vector2(s.x * k, s.y * k));
                      particle.ResetHistory();
                      particle.SetAngularVelocity(
                          RandomBetween(m_ring.minAngularVelocity, m_ring.maxAngularVelocity));
                  });
        m_pending = false;
    }
    for (ParticlePtr& particle : particles)
    {
        const Vector2 p = particle->GetPosition();
        // The direction is worked out anew from the current emission point, so moving the effect
        // bends the particles' paths.
        particle->SetPosition(p + Outward(p, emission) * m_speed);
        const Vector2& s = particle->GetScale();
        particle->SetScale(Vector2(s.x * m_ring.scaleSpeed, s.y * m_ring.scaleSpeed));
        Darken(*particle, m_ring.modulateDelta);
    }
    // The speed may drop below the minimum for one call before it is set to it. With speed 10,
    // acceleration 3 and minimum 2, the particles move by 10, 7, 4, 1, 2 and then 2 each call.
    if (m_speed > m_minSpeed)
        m_speed -= m_acceleration;
    else
        m_speed = m_minSpeed;
}

// ---- Fountain ----

void FountainSpawnPolicy::Load(LuaTable& table)
{
    m_templates.Load(table);
    m_ring.Read(table,
                [this](LuaTable& block)
                {
                    block.GetFloat("min_speed", &m_minSpeed);
                    block.GetFloat("max_speed", &m_maxSpeed);
                    block.GetFloat2("gravity", &m_gravity.x, &m_gravity.y);
                    block.GetFloat2("initial_impulse", &m_initialImpulse.x, &m_initialImpulse.y);
                    block.GetFloat("friction", &m_friction);
                    block.GetFloat("min_scale", &m_minScale);
                    block.GetFloat("max_scale", &m_maxScale);
                });
    m_pending = true;
}

// Places the ring once and afterwards steers through velocity alone, without setting positions.
// Friction and gravity scale with dt, while the scale and colour changes are per call.
void FountainSpawnPolicy::Spawn(float dt, ParticleList& particles, const Vector2& emission,
                                const Vector2&, Object*)
{
    if (m_pending)
    {
        PlaceRing(m_ring.count, m_ring.range, emission, m_templates, particles,
                  [this, &emission](FXParticle& particle, const Vector2& p)
                  {
                      particle.PickRandomFrame();
                      const Vector2 d = Outward(p, emission);
                      const float speed = RandomBetween(m_minSpeed, m_maxSpeed);
                      // The impulse is added to the outward speed: direction (0, 1) at speed 5
                      // with impulse (0, -20) starts at (0, -15).
                      particle.SetVelocity(d * speed + m_initialImpulse);
                      particle.SetModulate(m_ring.modulateBegin);
                      const float k = RandomBetween(m_minScale, m_maxScale);
                      // Replaces the template's scale, where Explosion multiplies it.
                      particle.SetScale(Vector2(k, k));
                      particle.ResetHistory();
                      particle.SetAngularVelocity(
                          RandomBetween(m_ring.minAngularVelocity, m_ring.maxAngularVelocity));
                  });
        m_pending = false;
    }
    for (ParticlePtr& particle : particles)
    {
        Vector2 v = particle->GetVelocity();
        const float length = std::sqrt(v.x * v.x + v.y * v.y);
        // Friction shortens the velocity without turning it, and stops at zero so it can't reverse
        // it. Velocity (3, 4) with friction 10 and dt 0.1 goes from length 5 to 4, giving (2.4,
        // 3.2). A particle at rest is skipped to avoid dividing by zero.
        if (length > 0.0f)
            v = Vector2(v.x / length, v.y / length) * std::max(0.0f, length - m_friction * dt);
        // Added after friction, so a particle that friction has stopped still starts to fall.
        v += m_gravity * dt;
        particle->SetVelocity(v);
        const Vector2& s = particle->GetScale();
        particle->SetScale(Vector2(s.x * m_ring.scaleSpeed, s.y * m_ring.scaleSpeed));
        Darken(*particle, m_ring.modulateDelta);
    }
}

// ---- BobExplosion ----

void BobExplosionSpawnPolicy::Load(LuaTable& table)
{
    m_template.Require(table);
    if (table.PushTable("BobExplosion"))
    {
        table.GetFloat2("offset", &m_offset.x, &m_offset.y);
        // Despite its key, this value is the particle's starting scale, not a position.
        table.GetFloat2("start_offset", &m_startScale.x, &m_startScale.y);
        table.GetFloat("min_scale_y", &m_minScaleY);
        table.GetFloat("min_scale_x", &m_minScaleX);
        table.GetFloat("scale_y_delta", &m_scaleYDelta);
        table.GetFloat("scale_x_delta", &m_scaleXDelta);
        table.PopTable();
    }
    m_pending = true;
}

void BobExplosionSpawnPolicy::Spawn(float, ParticleList& particles, const Vector2& emission,
                                    const Vector2&, Object*)
{
    if (m_pending)
    {
        // The position is set just this once; later calls change the scale and don't follow the
        // emission point.
        ParticlePtr particle = m_template->CloneAt(emission + m_offset);
        particle->SetScale(m_startScale);
        particle->ResetHistory();
        particles.push_back(std::move(particle));
        m_pending = false;
    }
    for (ParticlePtr& particle : particles)
    {
        Vector2 s = particle->GetScale();
        // Each axis changes on its own until it is at or below its minimum, so the deltas need to
        // be negative to end. From 1.0 with minimum 0.5 and delta -0.2 the scale goes 0.8, 0.6,
        // 0.4 and stays there.
        if (s.y > m_minScaleY)
            s.y += m_scaleYDelta;
        if (s.x > m_minScaleX)
            s.x += m_scaleXDelta;
        particle->SetScale(s);
    }
}

void BobExplosionSpawnPolicy::SetTemplateAnim(const char* path)
{
    if (m_template)
        m_template->SetAnimation(path);
}

// ---- Bob motion ----

float BobMotion::Advance()
{
    // Zero amplitude means no bobbing, and returning here also avoids the divisions below.
    if (amplitude == 0.0f)
        return 0.0f;
    // The step turns once current has passed the amplitude, so it overshoots a little: amplitude 4
    // and step 1.5 give 1.5, 3, 4.5 and then 3. The starting current should lie within the
    // amplitude, or the step may keep flipping.
    if (step != 0.0f && std::fabs(current) > amplitude)
        step = -step;
    current += step;
    if (current == 0.0f)
        return 0.0f;
    // Bends the even motion of current into a parabola that slows near both ends. With amplitude
    // 4, a current of 2 gives 4 - 2 * 2 / 4 = 3, and -2 gives -3.
    const float d = amplitude - std::fabs(current);
    return current > 0.0f ? amplitude - d * d / amplitude : d * d / amplitude - amplitude;
}

// ---- Goal ----

void GoalSpawnPolicy::Load(LuaTable& table)
{
    m_template.Require(table);
    if (!table.PushTable("Goal"))
        return;
    table.GetFloat("step", &m_bob.step);
    table.GetFloat("current", &m_bob.current);
    float height = 0.0f;
    // Here "float" is the full height of the travel, while the amplitude counts from the centre:
    // 10 bobs 5 either way.
    if (table.GetFloat("float", &height))
        m_bob.amplitude = height * 0.5f;
    table.GetFloat2("offset", &m_offset.x, &m_offset.y);
    table.GetColour("modulate", &m_modulate.r, &m_modulate.g, &m_modulate.b, &m_modulate.a);
    table.GetFloat2("initial_scale", &m_initialScale.x, &m_initialScale.y);
    table.PopTable();
}

void GoalSpawnPolicy::Spawn(float, ParticleList& particles, const Vector2& emission,
                            const Vector2& facing, Object*)
{
    if (m_pending)
    {
        ParticlePtr particle = m_template->CloneAt(emission + m_offset);
        particle->SetScale(m_initialScale);
        particle->SetModulate(m_modulate);
        particle->SetFacing(facing);
        particle->ResetHistory();
        particles.push_back(std::move(particle));
        m_pending = false;
    }
    // Built from the current emission point on each call, so the particle follows the effect and
    // the bob offsets don't add up. The facing, by contrast, is copied only at creation.
    Vector2 target = emission + m_offset;
    target.y += m_bob.Advance();
    for (ParticlePtr& particle : particles)
        particle->SetPosition(target);
}

void GoalSpawnPolicy::SetTemplateAnim(const char* path)
{
    if (m_template)
        m_template->SetAnimation(path);
}

// ---- GoalShine ----

void GoalShineSpawnPolicy::Load(LuaTable& table)
{
    m_template.Require(table);
    if (!table.PushTable("GoalShine"))
        return;
    table.GetFloat("step", &m_bob.step);
    table.GetFloat("current", &m_bob.current);
    // Taken as the amplitude itself, unlike in Goal: 10 bobs 10 either way.
    table.GetFloat("float", &m_bob.amplitude);
    table.GetColour("modulate", &m_modulate.r, &m_modulate.g, &m_modulate.b, &m_modulate.a);
    table.GetFloat2("initial_scale", &m_initialScale.x, &m_initialScale.y);
    table.GetFloat("rotate", &m_rotate);
    table.GetFloat("scale", &m_scaleRate);
    table.GetFloat("max_scale", &m_maxScale);
    table.GetFloat("min_scale", &m_minScale);
    table.GetBool("quadratic_scale", &m_quadraticScale);
    table.GetInt("rays", &m_rays);
    // Spawn divides the circle by the number of rays, so there must be at least one.
    m_rays = std::clamp(m_rays, 1, FX::kMaxShineRays);
    table.PopTable();
}

void GoalShineSpawnPolicy::Spawn(float, ParticleList& particles, const Vector2& emission,
                                 const Vector2&, Object*)
{
    if (m_pending)
    {
        for (int i = 0; i < m_rays; ++i)
        {
            ParticlePtr particle = m_template->CloneAt(emission);
            particle->SetScale(m_initialScale);
            // Spreads the rays evenly: four of them start at 0, 90, 180 and 270 degrees.
            particle->Rotate(static_cast<float>(i) * (FX::kTwoPi / static_cast<float>(m_rays)));
            particle->SetModulate(m_modulate);
            particle->ResetHistory();
            particles.push_back(std::move(particle));
        }
        m_pending = false;
    }
    Vector2 target = emission;
    // Advanced before the check for an empty list, so the bob keeps its pace even with no rays
    // left.
    target.y += m_bob.Advance();
    if (particles.empty())
        return;

    // One ray can stand for all, because the loop at the end gives each the same scale.
    const Vector2 s = particles.front()->GetScale();
    Vector2 scale = s;
    if (m_scaleRate != 0.0f)
    {
        // The rate turns after a limit has been passed, so the scale can go slightly beyond it.
        // The sign test keeps it from turning again on the way back.
        if ((m_scaleRate > 0.0f && s.x > m_maxScale) || (m_scaleRate < 0.0f && s.x < m_minScale))
            m_scaleRate = -m_scaleRate;
        if (m_quadraticScale)
        {
            // Adds the rate to the signed square of the distance from the farther limit, then
            // takes the signed root. With limits 1 and 3 and rate 0.5, a scale of 1 measures from
            // 3: -4 + 0.5 = -3.5, whose root gives about 1.13. The change is slowest near the
            // limits and fastest midway.
            const float l = s.x < (m_minScale + m_maxScale) * 0.5f ? m_maxScale : m_minScale;
            const float m = std::fabs(s.x - l) * (s.x - l) + m_scaleRate;
            const float g = m >= 0.0f ? std::sqrt(m) : -std::sqrt(-m);
            scale = Vector2(g + l, g + l);
        }
        else
            scale = Vector2(s.x * (m_scaleRate + 1.0f), s.y * (m_scaleRate + 1.0f));
    }
    for (ParticlePtr& particle : particles)
    {
        particle->SetScale(scale);
        particle->SetPosition(target);
        // The same turn for each ray keeps the spacing set at creation.
        particle->Rotate(m_rotate);
    }
}

void GoalShineSpawnPolicy::SetTemplateAnim(const char* path)
{
    // The template is changed, not the rays already in the particle list.
    if (m_template)
        m_template->SetAnimation(path);
}
