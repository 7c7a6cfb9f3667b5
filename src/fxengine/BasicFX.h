// BasicFX<Spawn, Pattern>: the effect family, every FXBase operation written once over a spawn
// policy (how particles appear) and a pattern policy (how they move afterwards).
#pragma once

#include "fxengine/FXBase.h"
#include "fxengine/FXParticle.h"
#include "object/Object.h"
#include "script/LuaTable.h"

#include <memory>
#include <type_traits>
#include <typeinfo>

// Derived names a subclass that replaces some operations (the Bubble type); clones are made
// of the most derived class.
template <class Spawn, class Pattern, class Derived = void> class BasicFX : public FXBase
{
    using Self = std::conditional_t<std::is_void_v<Derived>, BasicFX, Derived>;

public:
    explicit BasicFX(int typeId) : FXBase(typeId) {}
    // Both policies are copied with whatever Load put into them, so an instance needs no second
    // read of the effect file. The particle list is left out by the base copy and starts empty.
    BasicFX(const BasicFX& prototype)
        : FXBase(prototype), m_spawn(prototype.m_spawn), m_pattern(prototype.m_pattern)
    {
    }

    void RenderInto(int layer, float factor, FXSpriteBatch& batch) override
    {
        for (ParticlePtr& particle : m_particles)
            particle->Render(layer, GetFlipped(), factor, &batch);
    }
    void Update(float dt) override
    {
        // An effect takes its step either here or in UpdateWhilePaused, depending on this flag, so
        // calling both in one frame does not step it twice.
        if (!GetPlaysWhilePaused())
            UpdateSpawn(dt);
        // This runs for both kinds of effect, including those whose step was skipped above.
        for (ParticlePtr& particle : m_particles)
            particle->StoreRenderPrevious();
    }
    void UpdateWhilePaused(float dt) override
    {
        if (GetPlaysWhilePaused())
            UpdateSpawn(dt);
    }
    void SetParticleAnim(const char* path) override
    {
        // The template is changed as well as the live particles, so particles spawned later also
        // show the new picture.
        m_spawn.SetTemplateAnim(path);
        for (ParticlePtr& particle : m_particles)
            particle->SetAnimation(path);
    }
    void SetFading(bool on) override { m_spawn.SetFading(on, GetFadeTime()); }
    void Load(LuaTable& table) override
    {
        LoadLife(table);
        m_spawn.Load(table);
        m_pattern.Load(table);
        LoadCommon(table);
    }
    std::unique_ptr<FXBase> Clone(const Vector2& position) const override
    {
        // Only the type id and the position carry over. Self must be constructible from an int
        // here and copyable in Instantiate, which also binds any Derived class.
        std::unique_ptr<Self> effect = std::make_unique<Self>(GetTypeId());
        effect->SetPosition(position);
        return effect;
    }
    std::unique_ptr<FXBase> Instantiate(Object* owner, const Vector2& position) const override
    {
        // The cast holds only if a subclass names itself as Derived; the copy then keeps the
        // subclass's overrides.
        std::unique_ptr<Self> effect = std::make_unique<Self>(static_cast<const Self&>(*this));
        if (owner)
            effect->Attach(owner);
        else
            effect->SetPosition(position);
        return effect;
    }
    void* GetSpawnPolicy(const std::type_info& type) override
    {
        // The match is exact: asking for a base class of Spawn gives null. The caller has to cast
        // the pointer back to the same type it asked for.
        return type == typeid(Spawn) ? &m_spawn : nullptr;
    }
    void* GetPatternPolicy(const std::type_info& type) override
    {
        return type == typeid(Pattern) ? &m_pattern : nullptr;
    }

    Spawn& GetSpawn() { return m_spawn; }
    Pattern& GetPattern() { return m_pattern; }

    // One step: owner, life, the particles' own steps, then the policies.
    void UpdateSpawn(float dt)
    {
        Vector2 emission, facing;
        Object* owner = nullptr;
        // On false the effect has just ended, so neither policy runs and the output values must
        // not be used.
        if (!BeginStep(dt, emission, facing, owner))
            return;
        // Spawning comes before the pattern, so new particles are already in the list the pattern
        // receives in this step. Once spawning has ended, the pattern still moves the remaining
        // ones.
        if (IsSpawning())
            m_spawn.Spawn(dt, m_particles, emission, facing, owner);
        m_pattern.Update(dt, m_particles, emission, facing, owner);
    }

protected:
    void StartPolicies(FXManager& manager) override { m_spawn.Start(*this, manager); }

    Spawn m_spawn;
    Pattern m_pattern;
};
