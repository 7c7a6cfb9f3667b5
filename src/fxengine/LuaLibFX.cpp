// The script library "FX": spawning effects and steering them through handles.
#include "fxengine/LuaLibFX.h"

#include "fxengine/FXManager.h"
#include "fxengine/LevelEffects.h"
#include "object/LuaLibObjectBridge.h"
#include "script/Bind.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"

namespace
{
// The effect manager a script's effect goes to now: the current level's (null when the level
// was handed none), else, with no level current, the process's (null while effects are off).
FXManager* ScriptEffects()
{
    const LevelEffects* level = GetLevelEffects();
    return level ? level->effects : FXManager::GetInstance();
}

// Effect files and scripts spawn free effects at a fixed-point position; with no effect
// manager to go to the handle is empty.
FXHandle SpawnFreeEffect(const char* name, const Vector2F& position)
{
    FXManager* manager = ScriptEffects();
    if (!manager)
        return FXHandle();
    const Vector2 at = position.ToFloats();
    return manager->SpawnEffect(name, nullptr, &at);
}

void RegisterHandle(lua_State* L)
{
    Script::Class<FXHandle>(L, "FXHandle")
        .Def<&FXHandle::IsValid>("IsValid")
        .Def<&FXHandle::SetFlipped>("SetFlipped")
        .Def<&FXHandle::GetFlipped>("GetFlipped")
        .Def<&FXHandle::Stop>("Stop")
        .Def<&FXHandle::SetIsHidden>("SetIsHidden")
        .Def<&FXHandle::FadeOut>("FadeOut")
        .Def<&FXHandle::SetFacing>("SetFacing")
        .Def<&FXHandle::SetParticleAnim>("SetParticleAnim")
        .Def<&FXHandle::SetModulate>("SetModulate")
        .Def<&FXHandle::SetPosition>("SetPosition")
        .Def<&FXHandle::GetPosition>("GetPosition")
        .Def<&FXHandle::SetOffset>("SetOffset");
}

// ---- Particles: weak objects (a particle dies with its step or its effect) whose vectors
// cross as the Object library's fixed-point "Vector2" ----

Vector2F ToFixed(const Vector2& v)
{
    return Vector2F(Fixed(v.x), Fixed(v.y));
}

// Answers false, without an error, once the particle is gone.
bool ParticleIsValid(Util::WeakHandle<FXParticle> particle)
{
    const FXParticle* p = particle.Get();
    return p && p->IsValid();
}
Vector2F ParticleGetFacing(FXParticle& p)
{
    return ToFixed(p.GetFacing());
}
void ParticleSetFacing(FXParticle& p, const Vector2F& facing)
{
    p.SetFacing(facing.ToFloats());
}
void ParticleDisplace(FXParticle& p, const Vector2F& delta)
{
    p.Displace(delta.ToFloats());
}
Vector2F ParticleGetPosition(FXParticle& p)
{
    return ToFixed(p.GetPosition());
}
Vector2F ParticleGetPrevPosition(FXParticle& p)
{
    return ToFixed(p.GetPrevPosition());
}
void ParticleSetPosition(FXParticle& p, const Vector2F& position)
{
    p.SetPosition(position.ToFloats());
}
Vector2F ParticleGetScale(FXParticle& p)
{
    return ToFixed(p.GetScale());
}
void ParticleSetScale(FXParticle& p, const Vector2F& scale)
{
    p.SetScale(scale.ToFloats());
}
Vector2F ParticleGetVelocity(FXParticle& p)
{
    return ToFixed(p.GetVelocity());
}
void ParticleSetVelocity(FXParticle& p, const Vector2F& velocity)
{
    p.SetVelocity(velocity.ToFloats());
}

void RegisterParticles(lua_State* L)
{
    Script::Class<FXParticleList>(L, "FXParticles")
        .Range<&FXParticleList::GetParticles>("GetParticles");
    Script::Class<FXParticle>(L, "FXParticle")
        .Enum({{"BACKGROUND", FXL_Background},
               {"MIDGROUND", FXL_Midground},
               {"GOAL", FXL_Goal},
               {"FOREGROUND", FXL_Foreground},
               {"GUIBACKGROUND", FXL_GUIBackground},
               {"GUIFOREGROUND", FXL_GUIForeground}})
        .Def<&ParticleIsValid>("IsValid")
        .Def<&FXParticle::SetModulate>("SetModulate")
        .Def<&FXParticle::GetModulate>("GetModulate")
        .Def<&ParticleGetFacing>("GetFacing")
        .Def<&ParticleSetFacing>("SetFacing")
        .Def<&ParticleDisplace>("Displace")
        .Def<&ParticleGetPosition>("GetPosition")
        .Def<&ParticleGetPrevPosition>("GetPrevPosition")
        .Def<&ParticleSetPosition>("SetPosition")
        .Def<&ParticleGetScale>("GetScale")
        .Def<&ParticleSetScale>("SetScale")
        .Def<&ParticleGetVelocity>("GetVelocity")
        .Def<&ParticleSetVelocity>("SetVelocity")
        .Def<&FXParticle::Rotate>("Rotate");
}

class LuaLibFX : public LuaLib<LuaLibFX>
{
public:
    void Register(LuaTable& table) override
    {
        lua_State* L = table.GetState();
        if (!L)
            return;
        Script::Module(L)
            .Def<&SpawnFreeEffect>("FX_SpawnEffect")
            .Def<&SpawnFreeEffect>("World_CreateEffect");
        RegisterHandle(L);
        RegisterParticles(L);
    }
};

// Object:CreateEffect(name): an effect attached to the object.
void CreateObjectEffect(lua_State* L, Object* object, const char* name)
{
    FXManager* manager = ScriptEffects();
    FXHandle handle = manager ? manager->SpawnEffect(name, object, nullptr) : FXHandle();
    Script::Push(L, std::move(handle));
}
} // namespace

std::vector<Util::WeakHandle<FXParticle>> FXParticleList::GetParticles() const
{
    std::vector<Util::WeakHandle<FXParticle>> particles;
    if (FXBase* effect = m_effect.Get())
        for (const ParticlePtr& particle : effect->GetParticles())
            particles.push_back(particle->GetHandle());
    return particles;
}

void InstallLuaLibFX()
{
    LuaLibManager* manager = LuaLibManager::GetInstance();
    if (!manager)
        return;
    manager->SetLibrary(std::make_unique<LuaLibFX>(), LuaLibManager::kFX);
    GetObjectScriptHooks().createEffect = &CreateObjectEffect;
}
