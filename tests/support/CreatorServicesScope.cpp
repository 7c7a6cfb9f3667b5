// Starting and stopping the services of a Creator for a test.
#include "support/CreatorServicesScope.h"

#include "extensions/ExtensionSetup.h"
#include "fxengine/FXManager.h"
#include "fxengine/LuaLibFX.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "progress/GameUtil.h"
#include "script/LuaLibManager.h"

namespace TestSupport
{
std::string ObjectEntry(int index, const char* blueprint, int x, bool hintable)
{
    return "[" + std::to_string(index) + "] = { blueprint = '" + blueprint +
           "', Object = { posx = " + std::to_string(x) +
           ", posy = 100, id = " + std::to_string(index) +
           ", Extensions = { LevelEditor = { hintable = " + (hintable ? "true" : "false") +
           " } } } },";
}

std::vector<std::string> ObjectNames(const std::vector<Object*>& objects)
{
    std::vector<std::string> names;
    for (Object* object : objects)
        names.push_back(object->GetName());
    return names;
}

CreatorServicesScope::CreatorServicesScope(GameUtil::IGameState* game)
    : CreatorServicesScope(game, Options())
{
}

CreatorServicesScope::CreatorServicesScope(GameUtil::IGameState* game, Options options)
    : m_options(options)
{
    GuidPool::ResetAll();
    LuaLibManager::Create();
    InstallLuaLibObject();
    ObjectManager::Create();
    ExtensionRegistry::Create();
    InstallGameplayExtensions();
    InitializeRegisterExtensionsModule();
    if (m_options.simulator)
    {
        m_level.emplace();
        GameUtil::SetGameState(game);
    }
}

CreatorServicesScope::~CreatorServicesScope()
{
    if (m_options.simulator)
    {
        GameUtil::SetGameState(nullptr);
        m_level.reset();
    }
    ExtensionRegistry::Destroy();
    UninstallGameplayExtensions();
    ObjectManager::Destroy();
    LuaLibManager::Destroy();
    GuidPool::ResetAll();
}

EffectsScope::EffectsScope()
{
    InstallLuaLibFX();
    ok = InitFXEngine(nullptr);
}

EffectsScope::~EffectsScope()
{
    FXManager::Destroy();
}
} // namespace TestSupport
