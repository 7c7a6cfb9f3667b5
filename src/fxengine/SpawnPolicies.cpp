// The emitting spawn policies: Root, Static, Parent, Telekenesis.
#include "fxengine/SpawnPolicies.h"

#include "animation/Animation.h"
#include "fxengine/FXBase.h"
#include "fxengine/FXManager.h"
#include "object/Object.h"
#include "script/LuaTable.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>

namespace FX
{
void FadeParticles(ParticleList& particles, float dt, float rate)
{
    for (ParticlePtr& particle : particles)
    {
        Colour colour = particle->GetModulate();
        // The alpha is handled as a fraction of 255: 255 with dt 0.1 and rate 2 becomes 0.8, or
        // about 204. The floor keeps the cast below from wrapping a negative value round to a
        // bright one.
        const float alpha = std::max(0.0f, colour.a / 255.0f - dt * rate) * 255.0f;
        colour.a = static_cast<uint8_t>(static_cast<int>(alpha));
        particle->SetModulate(colour);
    }
}
} // namespace FX

// ---- Root ----

void RootSpawnPolicy::Load(LuaTable& table)
{
    // Despite its key this is a time between bursts in seconds, so a larger value means fewer
    // particles.
    table.GetFloat("spawn_rate", &m_spawnPeriod);
    table.GetInt("spawn_number", &m_spawnNumber);
    // A negative number becomes 0 and a large one is capped, which bounds the work of a single
    // burst.
    m_spawnNumber = std::clamp(m_spawnNumber, 0, FX::kMaxBurstParticles);
    table.GetFloat("jitter", &m_jitter);
    table.GetBool("autoflip", &m_autoflip);
    // Throws when there is no template, so Spawn may use m_template without a check.
    m_template.Require(table);
}

void RootSpawnPolicy::Spawn(float dt, ParticleList& particles, const Vector2& emission,
                            const Vector2& facing, Object* owner)
{
    m_timer -= dt;
    // A zero period gives one burst, guarded by m_spawnedOnce. Otherwise the timer decides, and
    // since it starts at 0 the first step with a positive dt already bursts.
    const bool burst =
        (!m_spawnedOnce && m_spawnPeriod == 0.0f) || (m_timer <= 0.0f && m_spawnPeriod != 0.0f);
    if (burst)
    {
        m_spawnedOnce = true;
        // The overshoot is carried over so the average rate holds. With period 0.5 and dt 0.2 the
        // timer goes -0.2 (burst, 0.3), 0.1, -0.1 (burst, 0.4). There is at most one burst per
        // step.
        m_timer = m_spawnPeriod + m_timer;
        for (int i = 0; i < m_spawnNumber; ++i)
        {
            // Each axis is drawn separately between -1 and 1, so the particles scatter over a
            // square around the emission point, not a circle.
            const float jx = FX::Rand01() * 2.0f - 1.0f;
            const float jy = FX::Rand01() * 2.0f - 1.0f;
            ParticlePtr particle = m_template->CloneAt(
                Vector2(emission.x + m_jitter * jx, emission.y + m_jitter * jy));
            Vector2 direction = facing;
            if (owner)
            {
                if (m_autoflip && owner->GetFlipped())
                {
                    Vector2 scale = particle->GetScale();
                    // Taking the absolute value first makes x negative whatever its sign was, so a
                    // template that is already mirrored is not turned back.
                    scale.x = -std::fabs(scale.x);
                    particle->SetScale(scale);
                }
                // An owner's own facing takes precedence over the facing passed in.
                direction = owner->GetRawFacing().ToFloats();
            }
            particle->SetFacing(direction);
            particle->ResetHistory();
            particles.push_back(std::move(particle));
        }
    }
    if (m_fadeRate != 0.0f)
        FX::FadeParticles(particles, dt, m_fadeRate);
}

void RootSpawnPolicy::SetTemplateAnim(const char* path)
{
    if (m_template)
        m_template->SetAnimation(path);
}

void RootSpawnPolicy::SetFading(bool on, float fadeTime)
{
    // A rate in full alphas per second: a fade time of 2 gives 0.5.
    if (on)
        m_fadeRate = 1.0f / fadeTime;
}

// ---- Static ----

void StaticSpawnPolicy::Load(LuaTable& table)
{
    m_template.Require(table);
}

void StaticSpawnPolicy::Spawn(float dt, ParticleList& particles, const Vector2& emission,
                              const Vector2& facing, Object*)
{
    // True for one step only, because Release below leaves the template empty. The particle has to
    // be placed before that, while the policy still holds it.
    if (m_template)
    {
        m_template->SetPosition(emission);
        m_template->SetFacing(facing);
        m_template->ResetHistory();
        particles.push_back(m_template.Release());
    }
    if (m_fadeRate != 0.0f)
        FX::FadeParticles(particles, dt, m_fadeRate);
}

void StaticSpawnPolicy::SetTemplateAnim(const char* path)
{
    if (m_template)
        m_template->SetAnimation(path);
}

void StaticSpawnPolicy::SetFading(bool on, float fadeTime)
{
    // Turning the fade off stops it where it is; alpha already lost is not given back.
    m_fadeRate = on ? 1.0f / fadeTime : 0.0f;
}

void StaticSpawnPolicy::SetParticleAnimFrame(int index)
{
    // A negative index is refused before the cast, which would turn it into a huge unsigned frame
    // number.
    if (m_template && m_template->GetAnimation() && index >= 0)
        m_template->GetAnimation()->SetCurrentFrame(static_cast<uint32_t>(index));
}

void StaticSpawnPolicy::SetParticleModulate(const Colour& colour)
{
    if (m_template)
        m_template->SetModulate(colour);
}

// ---- Parent ----

ParentSpawnPolicy::~ParentSpawnPolicy()
{
    // The children are separate effects reached through these handles, so they have to be stopped
    // before the list is cleared.
    for (FXHandle& child : m_children)
        child.Stop(false);
    m_children.clear();
}

void ParentSpawnPolicy::Load(LuaTable& table)
{
    if (!table.PushTable("Children"))
        return;
    if (table.BeginIteration())
    {
        do
        {
            std::string name;
            const LuaTable::ValueType type = table.GetType();
            // Names may be strings or numbers; entries of other types, such as nested tables, are
            // skipped. A name listed twice is kept twice and spawns two children.
            if ((type == LuaTable::VT_String || type == LuaTable::VT_Number) &&
                table.GetValueString(&name))
                m_childNames.push_back(name);
        } while (table.NextIteration());
        table.EndIteration();
    }
    table.PopTable();
}

void ParentSpawnPolicy::Start(FXBase& host, FXManager& manager)
{
    // The handles are kept so that SetFading and the destructor can reach the children later. Each
    // call adds a new set, so Start belongs once to each spawn.
    for (const std::string& name : m_childNames)
        m_children.push_back(
            manager.SpawnEffect(name.c_str(), host.GetOwner(), &host.GetPosition()));
}

void ParentSpawnPolicy::SetTemplateAnim(const char*)
{
    // A Parent has no template whose picture could change, so the call is only logged.
    Warning("setting particle anim for a Parent Effect! Ignoring...");
}

void ParentSpawnPolicy::SetFading(bool on, float)
{
    // The flag is handed to Stop as it is; the fade time is not passed on.
    for (FXHandle& child : m_children)
        child.Stop(on);
}

// ---- Telekenesis ----

void TelekenesisSpawnPolicy::Load(LuaTable& table)
{
    // The template is read before the optional block, so a missing one throws even when there is
    // no block. Without the block the spawn time stays 0 and nothing is emitted.
    m_template.Require(table);
    if (!table.PushTable("Telekenesis"))
        return;
    table.GetFloat("spawn_time", &m_spawnTimeLeft);
    table.GetInt("spawn_delta", &m_spawnInterval);
    table.GetColour("modulate", &m_modulate.r, &m_modulate.g, &m_modulate.b, &m_modulate.a);
    table.GetFloat2("initial_scale", &m_initialScale.x, &m_initialScale.y);
    table.GetFloat("scaling_factor", &m_scalingFactor);
    table.PopTable();
}

void TelekenesisSpawnPolicy::Spawn(float dt, ParticleList& particles, const Vector2& emission,
                                   const Vector2&, Object*)
{
    RandomModeScope scope(false);
    // Growth comes before emission, so a new particle shows its initial scale for its first step.
    // It also comes before the time check, so particles keep growing after emission has ended.
    for (ParticlePtr& particle : particles)
    {
        const Vector2& s = particle->GetScale();
        particle->SetScale(Vector2(s.x * m_scalingFactor, s.y * m_scalingFactor));
    }
    if (!(m_spawnTimeLeft > 0.0f))
        return;
    m_spawnTimeLeft -= dt;
    // The countdown starts at 0, so the first step emits. With an interval of 3 it is set to 3 and
    // lowered to 2, 1 and 0, giving particles on steps 1, 4 and 7. Intervals of 0 and 1 both emit
    // on every step.
    if (m_countdown <= 0)
    {
        m_countdown = m_spawnInterval;
        ParticlePtr particle = m_template->CloneAt(emission);
        const float theta = FX::Rand01() * FX::kTwoPi;
        // Sine and cosine of one angle give a facing of length 1 in an evenly spread direction.
        particle->SetFacing(Vector2(std::sin(theta), std::cos(theta)));
        particle->SetScale(m_initialScale);
        particle->SetModulate(m_modulate);
        particle->ResetHistory();
        particles.push_back(std::move(particle));
    }
    m_countdown -= 1;
}

void TelekenesisSpawnPolicy::SetTemplateAnim(const char* path)
{
    if (m_template)
        m_template->SetAnimation(path);
}
