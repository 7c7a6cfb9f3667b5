// The shared part of every effect: owner, life, position and the first half of a step.
#include "fxengine/FXBase.h"

#include "fxengine/FXManager.h"
#include "fxengine/FXParticle.h"
#include "fxengine/FXSpriteBatch.h"
#include "math/Matrix3.h"
#include "object/LevelRunning.h"
#include "object/Object.h"
#include "script/LuaTable.h"
#include "sound/SoundInterpreter.h"

#include <algorithm>
#include <cmath>

FXBase::FXBase(int typeId) : m_typeId(typeId) {}

// Members missing from this list take their defaults from the header: alive, spawning, not hidden,
// not flipped, no owner, no connection, no particles and a token of its own. A new field that is
// loaded from the effect file must be added here, or instances will not receive it.
FXBase::FXBase(const FXBase& prototype)
    : m_playsWhilePaused(prototype.m_playsWhilePaused), m_typeId(prototype.m_typeId),
      m_position(prototype.m_position), m_facing(prototype.m_facing), m_offset(prototype.m_offset),
      m_fadeTime(prototype.m_fadeTime), m_lifeLeft(prototype.m_lifeLeft),
      m_spawnLifeLeft(prototype.m_spawnLifeLeft), m_sound(prototype.m_sound),
      m_volume(prototype.m_volume)
{
}

FXBase::~FXBase()
{
    // The owner may outlive the effect, so its signal must drop the callback registered in Attach.
    DisconnectOwner();
}

void FXBase::Attach(Object* owner)
{
    // This stays true after the owner is gone, which lets BeginStep tell a lost owner from an
    // effect that never had one.
    m_attached = true;
    m_owner = owner->GetHandle();
    m_position = owner->GetPosition().ToFloats();
    // The signal fires from the owner's destructor; the effect may be gone by then.
    m_ownerConnection = owner->ConnectDestroyedSignal(
        [effect = GetHandle()]
        {
            if (FXBase* live = effect.Get())
                live->Kill();
        });
}

void FXBase::DisconnectOwner()
{
    // A connection of 0 means none, so repeated calls do nothing.
    if (m_ownerConnection == 0)
        return;
    if (Object* owner = m_owner.Get())
        owner->DisconnectDestroyedSignal(m_ownerConnection);
    m_ownerConnection = 0;
}

void FXBase::LoadLife(LuaTable& table)
{
    // One key sets both values: a life of 3 also gives a fade time of 3. Without the key both keep
    // their previous values.
    if (table.GetFloat("life", &m_lifeLeft))
        m_fadeTime = m_lifeLeft;
}

void FXBase::LoadCommon(LuaTable& table)
{
    table.GetFloat("spawn_life", &m_spawnLifeLeft);
    table.GetFloat2("offset", &m_offset.x, &m_offset.y);
    char sound[255] = {};
    if (table.GetStringBuffer("sound", sound, sizeof(sound)))
    {
        m_sound = sound;
        m_volume = 0.0f;
        table.GetFloat("volume", &m_volume);
    }
    m_facing = Vector2(1.0f, 0.0f);
}

void FXBase::Start(FXManager& manager)
{
    if (!m_sound.empty())
        if (SoundInterpreter* sound = manager.GetSoundInterpreter())
        {
            // A loud sound also tells the creatures of the level (a message the simulation
            // dispatches once per step). Outside a simulation nobody dispatches, so the sound
            // only plays.
            sound->PlayPatch(m_sound.c_str(), 0, IsLevelRunning() ? m_volume : 0.0f, &m_position);
        }
    StartPolicies(manager);
}

void FXBase::Render(int layer, float factor)
{
    FXSpriteBatch batch;
    RenderInto(layer, factor, batch);
    batch.Flush();
}

void FXBase::SetPosition(const Vector2& position)
{
    if (m_particles.size() == 1)
    {
        // The shift is taken before m_position is overwritten: moving from (10, 5) to (13, 5)
        // gives (3, 0). With no particle or several, only the stored position changes.
        const Vector2 delta = position - m_position;
        if (m_playsWhilePaused)
            m_particles.front()->Displace(delta);
        else
            m_particles.front()->AddImpulse(delta);
    }
    m_position = position;
}

void FXBase::SetFacing(const Vector2& facing)
{
    for (ParticlePtr& particle : m_particles)
        particle->SetFacing(facing);
    m_facing = facing;
}

void FXBase::Stop()
{
    // Stopping never lengthens a life that would end sooner anyway.
    const bool countingDown = m_lifeLeft != 0.0f && m_lifeLeft != FX::kEndless;
    // With 0.5 s left the fade takes 0.5 s; with 10 s left, or an endless life, it takes 2 s.
    FadeOut(countingDown && m_lifeLeft < FX::kStopFadeSeconds ? m_lifeLeft : FX::kStopFadeSeconds);
}

void FXBase::FadeOut(float seconds)
{
    // A life of 0 would never count down: a fade over no time ends the effect instead.
    if (!(seconds > 0.0f))
    {
        // The negated test above also sends NaN here.
        Kill();
        return;
    }
    // The fade time must be set before SetFading, because BasicFX reads it there to pass it to the
    // spawn policy. Setting the life as well makes an endless effect count down.
    m_fadeTime = seconds;
    m_lifeLeft = seconds;
    SetFading(true);
}

void FXBase::Kill()
{
    SetFading(false);
    m_alive = false;
}

void FXBase::SetModulate(const Colour& colour)
{
    for (ParticlePtr& particle : m_particles)
        particle->SetModulate(colour);
}

void FXBase::SetLayer(int layer)
{
    for (ParticlePtr& particle : m_particles)
        particle->SetLayer(layer);
}

void FXBase::KillIfOnLayer(int layer)
{
    // An effect without particles matches no layer and lives on.
    const bool onLayer =
        std::any_of(m_particles.begin(), m_particles.end(),
                    [layer](const ParticlePtr& particle) { return particle->GetLayer() == layer; });
    if (!onLayer)
        return;
    // Kill alone would leave the owner's signal connected until the destructor runs.
    DisconnectOwner();
    Kill();
}

bool FXBase::BeginStep(float dt, Vector2& emission, Vector2& facing, Object*& owner)
{
    owner = m_owner.Get();
    // Hiding the owner ends an attached effect for good; it does not resume when the owner is
    // visible again.
    if (m_attached && (!owner || !owner->GetVisibility()))
    {
        m_alive = false;
        return false;
    }
    // The spawn life counts down only alongside a finite life. With life 3, spawn_life 1 and steps
    // of 0.5, spawning stops after the second step and the particles get the remaining 2 s. An
    // endless spawn life is so large that subtracting dt does not bring it near 0.
    if (m_lifeLeft != 0.0f && m_lifeLeft != FX::kEndless)
    {
        m_lifeLeft -= dt;
        m_spawnLifeLeft -= dt;
        if (m_lifeLeft <= 0.0f)
        {
            m_alive = false;
            return false;
        }
        if (m_spawnLifeLeft <= 0.0f)
            m_spawning = false;
    }

    for (ParticlePtr& particle : m_particles)
        particle->Update(dt);
    // Particles that became invalid in the update above are removed before the policies see the
    // list; the others keep their order.
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                                     [](const ParticlePtr& particle)
                                     { return !particle->IsValid(); }),
                      m_particles.end());

    if (!owner)
    {
        // A free effect adds its offset as it stands, neither mirrored nor rotated.
        emission = m_position + m_offset;
        facing = m_facing;
        return true;
    }
    // The owner's position is read anew at each step and used directly; m_position is not updated
    // from it.
    const Vector2 p = owner->GetPosition().ToFloats();
    const Vector2 r = owner->GetRawFacing().ToFloats();
    // A facing a rounding step longer than 1 must not make the angle NaN.
    const float angle = std::acos(std::clamp(r.x, -1.0f, 1.0f));
    // acos yields only 0 to pi, so the sign comes from y: a facing of (0, 1) gives -pi/2 and (0,
    // -1) gives +pi/2.
    const float t = r.y <= 0.0f ? angle : -angle;
    const Matrix3 m = Matrix3::CreateRotation(t);
    // Mirroring happens before the rotation, so it acts along the owner's own x axis.
    const float ox = owner->GetFlipped() ? -m_offset.x : m_offset.x;
    const float oy = m_offset.y;
    emission =
        Vector2(p.x + ox * m.m[0][0] + oy * m.m[1][0], p.y + ox * m.m[0][1] + oy * m.m[1][1]);
    facing = r;
    return true;
}
