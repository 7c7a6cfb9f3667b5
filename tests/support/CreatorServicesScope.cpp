// Starting and stopping the services of a Creator for a test.
#include "support/CreatorServicesScope.h"

#include "extensions/ExtensionSetup.h"
#include "fxengine/FXManager.h"
#include "fxengine/LuaLibFX.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/ObjectManager.h"
#include "progress/GameUtil.h"
#include "script/LuaLibManager.h"

namespace TestSupport
{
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
