// The check that the started game runs its real services.
#include "shell/ServiceCheck.h"

#include "extensions/SimulationView.h"
#include "fxengine/FXManager.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ResourceAccess.h"
#include "gui/InputManager.h"
#include "object/ExtensionRegistry.h"
#include "object/ExtensionType.h"
#include "object/LuaLibObject.h"
#include "object/ObjectHooks.h"
#include "object/ObjectManager.h"
#include "object/PlaceholderExtension.h"
#include "platform/PersistentStorage.h"
#include "platform/SaveRootLock.h"
#include "platform/StoreClient.h"
#include "progress/GameUtil.h"
#include "progress/MenuProgress.h"
#include "progress/StoreWrappers.h"
#include "progress/VrikGameService.h"
#include "script/GlobalSettings.h"
#include "script/LuaLibManager.h"
#include "script/LuaObjectManager.h"
#include "shell/ModuleRegistry.h"
#include "shell/SaveRootCheck.h"
#include "simulator/Simulator.h"
#include "sound/SoundInterpreter.h"
#include "util/ExitStatus.h"
#include "util/Filepath.h"
#include "util/Log.h"
#include "util/MessageRouter.h"
#include "util/RepoBrowser.h"
#include "util/StringPool.h"
#include "web/HttpClient.h"
#include "web/Metrics.h"
#include "world/World.h"

#include <SDL2/SDL.h>
#include <cstdio>

std::vector<std::string> FindNeutralServices()
{
    std::vector<std::string> neutral;
    const auto need = [&neutral](bool real, const char* name)
    {
        if (!real)
            neutral.emplace_back(name);
    };

    // The hooks through which the Object library reaches effects, physics, the Simulator and
    // the achievements.
    const ObjectHooks& hooks = GetObjectHooks();
    need(gfx::HasLoadingScreenTick(), "loading screen tick");
    need(bool(hooks.hitTestUsesBody), "object hook hitTestUsesBody");
    const ObjectScriptHooks& script = GetObjectScriptHooks();
    need(bool(script.createEffect), "script hook createEffect");
    need(bool(script.setCollisionsEnabled), "script hook setCollisionsEnabled");
    need(bool(script.isCollisionEnabled), "script hook isCollisionEnabled");
    need(bool(script.pushCollisionReports), "script hook pushCollisionReports");
    need(bool(script.setAltCollision), "script hook setAltCollision");
    need(bool(script.terrain), "script hook terrain");
    need(bool(script.objectsInPlay), "script hook objectsInPlay");
    need(bool(script.canCollide), "script hook canCollide");
    need(bool(script.unlockAchievement), "script hook unlockAchievement");

    // The module rows' services.
    need(StringPool::GetInstance() != nullptr, "module StringPool");
    need(LuaObjectManager::GetInstance() != nullptr, "module Lua Object Manager");
    LuaLibManager* libraries = LuaLibManager::GetInstance();
    need(libraries != nullptr, "module Lua Lib Manager");
    if (libraries)
        for (unsigned slot = 0; slot < LuaLibManager::kSlotCount; ++slot)
            if (!libraries->GetLibrary(slot))
                neutral.push_back("script library slot " + std::to_string(slot));
    need(Filepath::HasAlias("DATA"), "module Filepath Aliases");
    need(RepoBrowser::GetInstance() != nullptr, "module RepoBrowser");
    need(MessageRouter::GetInstance() != nullptr, "module Messaging System");
    need(GetWebClient() != nullptr, "module Web Client");
    need(Metrics::GetInstance() != nullptr, "module Metrics System");
    need(GlobalSettings::GetInstance() != nullptr, "module GlobalSettings");
    need(IGraphicsEngine::GetInstance() != nullptr, "module Graphics Engine");
    need(InputManager::GetInstance() != nullptr, "module Input Manager");
    need(ObjectManager::GetInstance() != nullptr, "module Object Manager");
    const ExtensionRegistry* registry = ExtensionRegistry::GetInstance();
    need(registry != nullptr, "module Object Extension Manager");
    if (registry)
        for (const ExtensionClassInfo& info : ExtensionClasses)
        {
            const ObjectExtensionBase* prototype = registry->FindPrototype(info.name);
            if (!prototype || dynamic_cast<const PlaceholderExtension*>(prototype))
                neutral.push_back(std::string("extension class ") + info.name);
        }
    // The physics world is the running level's own, made with it: a level answers as the view
    // (the World's in the game, a runner's or a test's elsewhere) and steps through its world.
    need(GetSimulationView() != nullptr, "module Physics");
    const World* world = World::GetInstance();
    need(SoundInterpreter::GetInstance() != nullptr, "module Sound Interpreter");
    need(FXManager::GetInstance() != nullptr, "module FX Engine");
    need(world != nullptr, "module World");
    need(world && world->GetSimulator(), "module Simulator");
    need(VrikGameService::GetInstance() != nullptr, "module Game Service");

    // What the World's level was handed: the modules' services its objects are made from and
    // their effects, sounds and world events go to, and the keyboard its hot keys read.
    const Simulator* level = world ? world->GetSimulator() : nullptr;
    const LevelServices handed = level ? level->GetServices() : LevelServices();
    need(handed.blueprints && handed.blueprints == ObjectManager::GetInstance(),
         "level blueprints");
    need(handed.messages && handed.messages == MessageRouter::GetInstance(), "level messages");
    need(handed.effects && handed.effects == FXManager::GetInstance(), "level effects");
    need(handed.sound && handed.sound == SoundInterpreter::GetInstance(), "level sound");
    need(handed.keys != nullptr, "level keys");

    // What the World and its running level install while they live.
    need(GetSimulationView() != nullptr, "simulation view");
    need(GameUtil::GetGameState() != nullptr, "game state");
    need(GetInstalledMenuProgress() != nullptr, "menu progress");
    return neutral;
}

int RunServiceCheckCommand()
{
    // The same start and stop as the game's own, without the frame loop.
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
    {
        std::printf("Unable to initialize SDL: %s\n", SDL_GetError());
        return ExitStatus::kDisplayFailed;
    }
    SaveRootLock lock;
    TakeSaveRootOrExit(lock);
    InitializeStore();
    CreatePersistentStorage();
    InitializeCoreModules();
    InitializeGameModules();
    const std::vector<std::string> neutral = FindNeutralServices();
    for (const std::string& name : neutral)
        std::printf("neutral: %s\n", name.c_str());
    std::printf("%zu neutral services\n", neutral.size());
    std::fflush(stdout);
    if (World* world = World::GetInstance())
        world->ResetCreator();
    FinalizeAllModules();
    DeletePersistentStorage();
    ShutdownStore();
    SDL_Quit();
    return neutral.empty() ? ExitStatus::kSuccess : ExitStatus::kCommandFailed;
}
