// The script library "Sound": handles that scripts get from Sound_CreateSound. A handle is a
// value that names its event weakly, so a script may keep it past the sound's end: StopPatch
// then does nothing.
#include "sound/LuaLibSound.h"

#include "script/Bind.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "sound/SoundHandle.h"

namespace
{
class LuaLibSound : public LuaLib<LuaLibSound>
{
public:
    void Register(LuaTable& table) override
    {
        Script::Class<SoundHandle>(table.GetState(), "SoundHandle")
            .Def<&SoundHandle::StopPatch>("StopPatch");
    }
};
} // namespace

void RegisterLuaLibSound(LuaLibManager& libraries)
{
    libraries.SetLibrary(std::make_unique<LuaLibSound>(), LuaLibManager::kSound);
}

void RegisterLuaLibSound()
{
    if (LuaLibManager* manager = LuaLibManager::GetInstance())
        RegisterLuaLibSound(*manager);
}
