// The script library "FX": spawning effects and steering them through handles.
#include "fxengine/LuaLibFX.h"

#include "fxengine/FXManager.h"
#include "object/LuaLibObjectBridge.h"
#include "script/Bind.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"

namespace
{
// Effect files and scripts spawn free effects at a fixed-point position; with effects
// switched off (no manager) the handle is empty.
FXHandle SpawnFreeEffect(const char* name, const Vector2F& position)
{
    FXManager* manager = FXManager::GetInstance();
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

void RegisterParticle(lua_State* L)
{
    Script::Class<FXParticle>(L, "FXParticle")
        .Enum({{"BACKGROUND", FXL_Background},
               {"MIDGROUND", FXL_Midground},
               {"GOAL", FXL_Goal},
               {"FOREGROUND", FXL_Foreground},
               {"GUIBACKGROUND", FXL_GUIBackground},
               {"GUIFOREGROUND", FXL_GUIForeground}});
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
        RegisterParticle(L);
    }
};

// Object:CreateEffect(name): an effect attached to the object.
void CreateObjectEffect(lua_State* L, Object* object, const char* name)
{
    FXManager* manager = FXManager::GetInstance();
    FXHandle handle = manager ? manager->SpawnEffect(name, object, nullptr) : FXHandle();
    Script::Push(L, std::move(handle));
}
} // namespace

void InstallLuaLibFX()
{
    LuaLibManager* manager = LuaLibManager::GetInstance();
    if (!manager)
        return;
    manager->SetLibrary(new LuaLibFX(), LuaLibManager::kFX);
    GetObjectScriptHooks().createEffect = &CreateObjectEffect;
}
