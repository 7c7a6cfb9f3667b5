// A running effect: its position, owner, life and particles. The policies that make and move
// the particles come from BasicFX (BasicFX.h).
#pragma once

#include "fxengine/FXConstants.h"
#include "fxengine/FXParticlePool.h"
#include "math/Colour.h"
#include "math/Vector2.h"
#include "object/ObjectHandle.h"
#include "util/WeakHandle.h"

#include <memory>
#include <string>
#include <typeinfo>

class FXManager;
class FXSpriteBatch;
class LuaTable;
class Object;

// An effect is owned by the effect manager's live list from its spawn until a walk erases it
// (after its alive flag was cleared); everyone else keeps an FXHandle. It follows an owner
// object (attached) or stands at its own position (free). Main thread only.
//
// Lifecycle of a type: the manager clones the registry's prototype of the FXType and loads
// the effect file into that clone once (Load); every spawn copies the loaded prototype
// (Instantiate) and starts the copy (Start: its sound, a Parent's children).
class FXBase
{
public:
    // Type ids of the thirteen FXTypes.
    enum TypeId : int
    {
        kStatic = 0,
        kSpark = 1,
        kSpiral = 2,
        kParent = 3,
        kExplosion = 4,
        kFountain = 5,
        kFollow = 6,
        kTelekenesis = 7,
        kScreenShake = 8,
        kGoal = 9,
        kGoalShine = 10,
        kBobExplosion = 11,
        kBubble = 12,
    };

    virtual ~FXBase();
    FXBase& operator=(const FXBase&) = delete;

    // ---- Per type (BasicFX) ----
    // Draws every particle on the layer; factor is the interpolation fraction (0..1). The
    // manager's walk passes one batch for all effects (RenderInto); Render makes its own.
    void Render(int layer, float factor);
    virtual void RenderInto(int layer, float factor, FXSpriteBatch& batch) = 0;
    // The simulation-rate step (effects that do not play while paused) and the
    // interface-rate step (effects that do).
    virtual void Update(float dt) = 0;
    virtual void UpdateWhilePaused(float dt) = 0;
    // The particle picture of the template(s) and every live particle.
    virtual void SetParticleAnim(const char* path) = 0;
    // Starts (on) or cancels the policy's fading; a Parent passes it to its children.
    virtual void SetFading(bool on) = 0;
    // Reads the "Data" table (the current table of `table`). Throws Util::BrevException when
    // a required particle table is missing.
    virtual void Load(LuaTable& table) = 0;
    // A fresh, unloaded effect of the same type at the position.
    virtual std::unique_ptr<FXBase> Clone(const Vector2& position) const = 0;
    // A copy of this loaded prototype, attached to `owner` when it is not null, else free at
    // the position. The copy starts unstepped: no particles, default policy state.
    virtual std::unique_ptr<FXBase> Instantiate(Object* owner, const Vector2& position) const = 0;
    // The spawn's side effects: the start sound, then the policies' (a Parent spawns its
    // children through the manager; that may throw).
    void Start(FXManager& manager);
    // The address of the policy part when its class is `type`, else null (FXHandle checks
    // the class before any caller touches a policy).
    virtual void* GetSpawnPolicy(const std::type_info& type) = 0;
    virtual void* GetPatternPolicy(const std::type_info& type) = 0;

    // ---- Shared ----
    const Vector2& GetPosition() const { return m_position; }
    // With exactly one particle the particle is carried along (at once for effects that play
    // while paused, at its next step otherwise).
    void SetPosition(const Vector2& position);
    void SetOffset(const Vector2& offset) { m_offset = offset; }
    const Vector2& GetOffset() const { return m_offset; }
    // Turns every particle (normalised there); the emission facing keeps the value as given.
    void SetFacing(const Vector2& facing);
    const Vector2& GetFacing() const { return m_facing; }
    // Fades out over 2 s, or over the life left when less remains.
    void Stop();
    // Fades out over the given seconds; 0 or less ends the effect at once.
    void FadeOut(float seconds);
    // Ends the effect now (it is erased at the next walk).
    void Kill();
    bool GetFlipped() const { return m_flipped; }
    void SetFlipped(bool flipped) { m_flipped = flipped; }
    // The owner while it exists; null for free effects and once the owner is gone.
    Object* GetOwner() const { return m_owner.Get(); }
    bool IsAttached() const { return m_attached; }
    // Every live particle (templates keep theirs).
    void SetModulate(const Colour& colour);
    void SetLayer(int layer);
    // Ends the effect when any particle is on the layer.
    void KillIfOnLayer(int layer);
    float GetFadeTime() const { return m_fadeTime; }
    float GetLifeLeft() const { return m_lifeLeft; }
    bool IsAlive() const { return m_alive; }
    bool IsHidden() const { return m_hidden; }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    bool GetPlaysWhilePaused() const { return m_playsWhilePaused; }
    void SetPlaysWhilePaused(bool on) { m_playsWhilePaused = on; }
    bool IsSpawning() const { return m_spawning; }
    int GetTypeId() const { return m_typeId; }
    const ParticleList& GetParticles() const { return m_particles; }
    ParticleList& GetParticles() { return m_particles; }
    Util::WeakHandle<FXBase> GetHandle() { return Util::WeakHandle<FXBase>(this, m_token); }

protected:
    explicit FXBase(int typeId);
    // Copies the loaded configuration of a prototype; the runtime state starts afresh.
    FXBase(const FXBase& prototype);

    // Attaches to the owner: its position, its destroyed signal (which kills this effect).
    void Attach(Object* owner);
    // The common keys of "Data" before (life) and after (spawn_life, offset, sound) the
    // policies' keys.
    void LoadLife(LuaTable& table);
    void LoadCommon(LuaTable& table);
    // Steps 1 to 4 of a step: the owner's visibility, the life countdown, the particles'
    // own steps (dead ones removed) and the emission point and facing. False when the effect
    // ended; `owner` is the live owner or null.
    bool BeginStep(float dt, Vector2& emission, Vector2& facing, Object*& owner);
    virtual void StartPolicies(FXManager& manager) = 0;

    ParticleList m_particles;

private:
    void DisconnectOwner();

    bool m_hidden = false;
    bool m_alive = true;
    bool m_playsWhilePaused = false;
    int m_typeId;
    bool m_attached = false;
    int m_ownerConnection = 0;
    ObjectHandle m_owner;
    Vector2 m_position{0.0f, 0.0f};
    Vector2 m_facing{1.0f, 0.0f};
    Vector2 m_offset{0.0f, 0.0f};
    bool m_flipped = false;
    bool m_spawning = true;
    float m_fadeTime = FX::kEndless;
    float m_lifeLeft = FX::kEndless;
    float m_spawnLifeLeft = FX::kEndless;
    std::string m_sound;
    float m_volume = 0.0f;
    Util::LifeToken m_token;
};
