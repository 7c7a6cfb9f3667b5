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
#include "shell/ModuleServices.h"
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

std::vector<std::string> FindNeutralServices(const ModuleServices& modules)
{
    std::vector<std::string> neutral;
    const auto need = [&neutral](bool real, const char* name)
    {
        if (!real)
            neutral.emplace_back(name);
    };

    // The hooks through which the Object library reaches effects, the Simulator and the
    // achievements, and what the registry's extension classes answer the objects.
    need(gfx::HasLoadingScreenTick(), "loading screen tick");
    const ObjectScriptHooks& script = GetObjectScriptHooks();
    need(bool(script.createEffect), "script hook createEffect");
    need(bool(script.terrain), "script hook terrain");
    need(bool(script.objectsInPlay), "script hook objectsInPlay");
    need(bool(script.unlockAchievement), "script hook unlockAchievement");
    const ObjectHooks classes = modules.extensions ? modules.extensions->GetHooks() : ObjectHooks();
    need(bool(classes.hitTestUsesBody), "object hook hitTestUsesBody");
    need(bool(classes.setCollisionsEnabled), "object hook setCollisionsEnabled");
    need(bool(classes.isCollisionEnabled), "object hook isCollisionEnabled");
    need(bool(classes.pushCollisionReports), "object hook pushCollisionReports");
    need(bool(classes.setAltCollision), "object hook setAltCollision");
    need(bool(classes.canCollide), "object hook canCollide");

    // The module rows' services.
    need(modules.strings != nullptr, "module StringPool");
    need(modules.scriptCache != nullptr, "module Lua Object Manager");
    const LuaLibManager* libraries = modules.libraries;
    need(libraries != nullptr, "module Lua Lib Manager");
    if (libraries)
        for (unsigned slot = 0; slot < LuaLibManager::kSlotCount; ++slot)
            if (!libraries->GetLibrary(slot))
                neutral.push_back("script library slot " + std::to_string(slot));
    need(Filepath::HasAlias("DATA"), "module Filepath Aliases");
    need(modules.repository != nullptr, "module RepoBrowser");
    need(modules.messages != nullptr, "module Messaging System");
    need(GetWebClient() != nullptr, "module Web Client");
    need(modules.metrics != nullptr, "module Metrics System");
    need(modules.settings != nullptr, "module GlobalSettings");
    need(modules.graphics != nullptr, "module Graphics Engine");
    need(modules.input != nullptr, "module Input Manager");
    need(modules.objects != nullptr, "module Object Manager");
    const ExtensionRegistry* registry = modules.extensions;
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
    const World* world = modules.world;
    need(modules.sound != nullptr, "module Sound Interpreter");
    need(modules.effects != nullptr, "module FX Engine");
    need(world != nullptr, "module World");
    need(world && world->GetSimulator(), "module Simulator");
    need(modules.gameService != nullptr, "module Game Service");

    // What the World's level was handed: the modules' services its objects are made from and
    // their effects, sounds and world events go to, and the keyboard its hot keys read.
    const Simulator* level = world ? world->GetSimulator() : nullptr;
    const LevelServices handed = level ? level->GetServices() : LevelServices();
    need(handed.blueprints && handed.blueprints == modules.objects, "level blueprints");
    need(handed.messages && handed.messages == modules.messages, "level messages");
    need(handed.effects && handed.effects == modules.effects, "level effects");
    need(handed.sound && handed.sound == modules.sound, "level sound");
    need(handed.keys != nullptr, "level keys");
    need(handed.owner != nullptr, "level owner");
    need(handed.script != nullptr, "level script host");
    need(handed.camera && handed.camera == modules.graphics, "level camera");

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
    const ModuleServices& modules = InitializeGameModules();
    const std::vector<std::string> neutral = FindNeutralServices(modules);
    for (const std::string& name : neutral)
        std::printf("neutral: %s\n", name.c_str());
    std::printf("%zu neutral services\n", neutral.size());
    std::fflush(stdout);
    if (World* world = modules.world)
        world->ResetCreator();
    FinalizeAllModules();
    DeletePersistentStorage();
    ShutdownStore();
    SDL_Quit();
    return neutral.empty() ? ExitStatus::kSuccess : ExitStatus::kCommandFailed;
}
