// The two module tables and the init and finalize steps of each service.
#include "animation/LuaLibAnimation.h"
#include "extensions/ExtensionSetup.h"
#include "extensions/LuaLibExtensions.h"
#include "fxengine/FXManager.h"
#include "fxengine/LuaLibFX.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/Image.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "gui/InputManager.h"
#include "object/ExtensionRegistry.h"
#include "object/LuaLibObject.h"
#include "object/ObjectManager.h"
#include "platform/CrashHandler.h"
#include "platform/PersistentStorage.h"
#include "platform/SaveRoot.h"
#include "platform/StoreClient.h"
#include "progress/VrikGameService.h"
#include "script/AliasFile.h"
#include "script/GlobalSettings.h"
#include "script/LuaHost.h"
#include "script/LuaLibManager.h"
#include "script/LuaObjectManager.h"
#include "shell/EngineWorldServices.h"
#include "shell/LogFallback.h"
#include "shell/LogPruning.h"
#include "shell/ModuleRegistry.h"
#include "shell/ModuleServices.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "sound/LuaLibSound.h"
#include "sound/SoundInterpreter.h"
#include "util/Filepath.h"
#include "util/Log.h"
#include "util/MessageRouter.h"
#include "util/RepoBrowser.h"
#include "util/StringPool.h"
#include "web/HttpClient.h"
#include "web/Metrics.h"
#include "world/World.h"
#include "world/WorldServices.h"

#include <SDL2/SDL.h>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
bool Succeed()
{
    return true;
}

// The tables' references: each service as its module started it.
ModuleServices g_services;

// A module's start that made its service with its class's Create: the table keeps the
// reference, taken once as the service starts.
template <class T> bool Keep(T* ModuleServices::*field, bool created)
{
    g_services.*field = created ? T::GetInstance() : nullptr;
    return created;
}

// A module's stop: the reference goes first, then the service.
template <class T> bool Drop(T* ModuleServices::*field, bool (*destroy)())
{
    g_services.*field = nullptr;
    return destroy();
}

// The start and stop of a row whose service is made by its class's Create without arguments
// and ended by its Destroy, kept in the table's field meanwhile.
template <class T, T* ModuleServices::*field> bool StartKept()
{
    return Keep(field, T::Create());
}

template <class T, T* ModuleServices::*field> bool StopKept()
{
    return Drop(field, &T::Destroy);
}

// ---- Core modules ----

// APPDATA and CLOUD name the save root, then the entries of alias.lua, then LOG.
bool InitializeFilepathAliasesModule()
{
    const PersistentStorage* storage = PersistentStorage::GetInstance();
    const std::string root = storage ? storage->GetSaveRoot() : GetSaveRoot();
    return Filepath::InitializeAliasTable(root);
}

std::unique_ptr<FileDump> g_gameLog;
std::unique_ptr<FileDump> g_datedLog;

// Both files start with the lines logged before they existed; a fatal signal's line goes to
// game.log from now on. Each is a fresh file renamed into the log folder, which is reached inside
// the save root: a link in its place, or a log folder that is a link out of the save root, is
// never written through. Where the save folder cannot take the log (such a link, a folder
// without write permission, a full disk), this run's game.log goes to the user's private
// runtime folder, else to stderr alone; a warning says which, so the player is never sent to a
// log that is not there.
bool InitializeFiledumpModule()
{
    g_gameLog = std::make_unique<FileDump>("LOG:game.log", "wt");
    if (g_gameLog->IsOpen())
    {
        char name[1024];
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        if (std::strftime(name, sizeof name, "LOG:game_%Y_%m_%d_%H_%M_%S.log", &local) != 0)
            g_datedLog = std::make_unique<FileDump>(name, "wt");
    }
    else
    {
        const std::string folder = FindFallbackLogFolder();
        if (!folder.empty())
            g_gameLog = std::make_unique<FileDump>((folder + "game.log").c_str(), "wt");
        if (g_gameLog->IsOpen())
            Warning("The log of this run goes to %s instead (and to stderr)",
                    g_gameLog->GetPath().c_str());
        else
            Warning("The log of this run goes to stderr only: the save folder cannot take it and "
                    "there is no private runtime folder ($XDG_RUNTIME_DIR)");
    }
    SetCrashLogFile(g_gameLog->OpenForAppend());
    ReleaseEarlyLogLines();
    // The dated copies of earlier runs go but for the last few.
    if (g_datedLog && g_datedLog->IsOpen())
        PruneDatedLogs(std::filesystem::path(g_datedLog->GetPath()).parent_path().string(),
                       kDatedLogsKept);
    return true;
}

bool FinalizeFiledumpModule()
{
    SetCrashLogFile(-1);
    g_datedLog.reset();
    g_gameLog.reset();
    return true;
}

void SendScriptErrorMetric(const std::string& text)
{
    if (Metrics* metrics = g_services.metrics)
        metrics->SendRawMetrics(text);
}

bool InitializeMetricsSystemModule()
{
    if (!Keep(&ModuleServices::metrics, CreateMetricsInstance()))
        return false;
    Script::SetScriptErrorMetricHook(&SendScriptErrorMetric);
    return true;
}

bool FinalizeMetricsSystemModule()
{
    Script::SetScriptErrorMetricHook(nullptr);
    return Drop(&ModuleServices::metrics, &DestroyMetricsInstance);
}

// The script libraries take their slots in this order: Game (4), Animation (0), FX (6),
// Sound (5), Performance (3), Object (1), Extensions (2). Libraries whose subsystems are not
// built yet leave their slot empty.
bool InitializeLuaGameLibModule()
{
    LuaLibManager& libraries = *g_services.libraries;
    PlaceLuaLibGame(libraries);
    InstallLuaLibAnimation(libraries);
    InstallLuaLibFX();
    RegisterLuaLibSound(libraries);
    CreateLuaLibPerformance();
    InstallLuaLibObject(libraries);
    InstallLuaLibExtensions(libraries);
    return true;
}

bool IsCloudDisabledSetting()
{
    const GlobalSettings* settings = g_services.settings;
    return settings && settings->IsCloudDisabled();
}

bool InitializeGlobalSettingsModule()
{
    SDL_DisplayMode mode{};
    int width = 0, height = 0;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0)
    {
        width = mode.w;
        height = mode.h;
    }
    if (!Keep(&ModuleServices::settings, GlobalSettings::Create(width, height)))
        return false;
    PersistentStorage::SetCloudDisabledQuery(&IsCloudDisabledSetting);
    GlobalSettings* settings = g_services.settings;
    // Usage metrics start off; the player's choice in the settings may turn them on.
    if (Metrics* metrics = g_services.metrics)
        metrics->ApplySettings(*settings);
    if (!settings->workshop_folder.empty())
    {
        // The setting may move the workshop only within the player's own folder.
        std::string folder;
        if (ResolveUnderSaveRoot(settings->workshop_folder, &folder))
            GetStoreClient()->SetWorkshopFolder(folder);
        else
            Warning("settings.ini: workshop_folder %s is ignored: it must lie under %s",
                    settings->workshop_folder.c_str(), GetSaveRoot().c_str());
    }
    return true;
}

bool FinalizeGlobalSettingsModule()
{
    PersistentStorage::SetCloudDisabledQuery(nullptr);
    return Drop(&ModuleServices::settings, &GlobalSettings::Destroy);
}

bool InitializeWebClientModule()
{
    return CreateWebClient();
}

bool FinalizeWebClientModule()
{
    DestroyWebClient();
    return true;
}

const ModuleEntry kCoreModules[] = {
    {"StringPool", StartKept<StringPool, &ModuleServices::strings>,
     StopKept<StringPool, &ModuleServices::strings>},
    {"Lua Object Manager", StartKept<LuaObjectManager, &ModuleServices::scriptCache>,
     StopKept<LuaObjectManager, &ModuleServices::scriptCache>},
    {"Lua Lib Manager", StartKept<LuaLibManager, &ModuleServices::libraries>,
     StopKept<LuaLibManager, &ModuleServices::libraries>},
    {"Filepath Aliases", InitializeFilepathAliasesModule, Filepath::DestroyAliasTable},
    {"RepoBrowser", StartKept<RepoBrowser, &ModuleServices::repository>,
     StopKept<RepoBrowser, &ModuleServices::repository>},
    {"Filedump", InitializeFiledumpModule, FinalizeFiledumpModule},
    {"Messaging System", StartKept<MessageRouter, &ModuleServices::messages>,
     StopKept<MessageRouter, &ModuleServices::messages>},
    {"Web Client", InitializeWebClientModule, FinalizeWebClientModule},
    {"Metrics System", InitializeMetricsSystemModule, FinalizeMetricsSystemModule},
    {"StringPoolLoad", InitializeStringPoolLoadModule, nullptr},
    {"Lua Game Lib", InitializeLuaGameLibModule, Succeed},
    {"GlobalSettings", InitializeGlobalSettingsModule, FinalizeGlobalSettingsModule},
    {nullptr, nullptr, nullptr},
};

// ---- Game modules ----

DisplaySettings LoadDisplaySettings()
{
    DisplaySettings display;
    if (const GlobalSettings* settings = g_services.settings)
    {
        display.windowed = settings->windowed;
        display.screenX = settings->screen_x;
        display.screenY = settings->screen_y;
        display.screenWidth = settings->screen_width;
        display.screenHeight = settings->screen_height;
    }
    return display;
}

void SaveDisplaySettings(const DisplaySettings& display)
{
    GlobalSettings* settings = g_services.settings;
    if (!settings)
        return;
    settings->windowed = display.windowed;
    settings->screen_x = display.screenX;
    settings->screen_y = display.screenY;
    settings->screen_width = display.screenWidth;
    settings->screen_height = display.screenHeight;
    // A settings file that cannot be written is warned by Save; the window keeps its place
    // for this run.
    (void)settings->Save();
}

bool InitializeGraphicsEngineModule()
{
    // The cursor picture is optional: without it the system cursor stays.
    Image cursorImage;
    WindowImage cursor;
    const bool haveCursor = ReadCursorImage("ROOT:cursor.png", cursorImage, cursor);
    // The window icon: the hero on a disc, made by tools/gfxassets/make_window_icon.sh.
    Image iconImage;
    WindowImage icon;
    const bool haveIcon = ReadIconImage("ROOT:icon.png", iconImage, icon);

    SetDisplaySettingsStore(&LoadDisplaySettings, &SaveDisplaySettings);
    const DisplaySettings display = LoadDisplaySettings();
    CreateGraphicsEngine(display.screenWidth, display.screenHeight, false,
                         haveIcon ? &icon : nullptr, haveCursor ? &cursor : nullptr);
    if (!Keep(&ModuleServices::graphics, IsGraphicsEngineCreated()))
        return false;
    return Keep(&ModuleServices::sprites, SpriteManager::Create());
}

bool FinalizeGraphicsEngineModule()
{
    Drop(&ModuleServices::sprites, &SpriteManager::Destroy);
    g_services.graphics = nullptr;
    DestroyGraphicsEngine();
    return true;
}

bool InitializeInputManagerModule()
{
    IGraphicsEngine* graphics = g_services.graphics;
    if (!Keep(&ModuleServices::input, InputManager::Create(graphics->GetViewportRecord())))
        return false;
    // Each resize hands the input manager the new mapping to the virtual screen.
    graphics->SetViewportListener(
        [](const ViewportRecord& record)
        {
            if (InputManager* input = g_services.input)
                input->SetViewport(record);
        });
    return true;
}

bool FinalizeInputManagerModule()
{
    if (IGraphicsEngine* graphics = g_services.graphics)
        graphics->SetViewportListener(nullptr);
    return Drop(&ModuleServices::input, &InputManager::Destroy);
}

bool InitializeObjectManagerModule()
{
    if (!Keep(&ModuleServices::objects, ObjectManager::Create()))
        return false;
    // The drawing order is the game's own data (GameDataFilesTest reads it); the data reader
    // logs why one does not read.
    if (!g_services.objects->LoadDrawingOrder("DATA:DrawingOrder.lua"))
        Warning("The drawing order could not be read: objects draw and update in the order "
                "they were made");
    return true;
}

bool FinalizeObjectManagerModule()
{
    return Drop(&ModuleServices::objects, &ObjectManager::Destroy);
}

// The gameplay extensions replace the registry's placeholders with their real classes.
bool InitializeRegisterExtensions()
{
    InstallGameplayExtensions();
    return InitializeRegisterExtensionsModule();
}

// The physics world is the running level's own, made with the level (module Simulator, as the
// runners and the tests make theirs): nothing is made here. The row keeps its place, and its
// lines in the start log, which lists the modules in their order.
bool InitializePhysicsModule()
{
    return true;
}

bool FinalizePhysicsModule()
{
    return true;
}

bool InitializeSoundInterpreterModule()
{
    if (!Keep(&ModuleServices::sound, SoundInterpreter::Create()))
        return false;
    const GlobalSettings* settings = g_services.settings;
    SoundInterpreter* sound = g_services.sound;
    sound->SetSoundEnabled(settings ? settings->sound : true);
    sound->SetMusicEnabled(settings ? settings->music : true);
    // Placed sounds are heard in the game's world.
    sound->SetHeardBy(g_services.messages);
    return true;
}

bool FinalizeSoundInterpreterModule()
{
    return Drop(&ModuleServices::sound, &SoundInterpreter::Destroy);
}

bool InitializeFXEngineModule()
{
    return Keep(&ModuleServices::effects, InitFXEngine(g_services.sound));
}

bool FinalizeFXEngineModule()
{
    return Drop(&ModuleServices::effects, &FXManager::Destroy);
}

bool InitializeWorldModule()
{
    return Keep(&ModuleServices::world, InitWorldModule(CreateEngineWorldServices(g_services)));
}

bool FinalizeWorldModule()
{
    return Drop(&ModuleServices::world, &World::Destroy);
}

// The World's running level: its physics world, its Simulator and the hooks through which the
// objects and effects reach it (the running state, the terrain and the objects in play). Made
// after the World, gone before it.
bool InitializeSimulatorModule()
{
    World* world = g_services.world;
    return world && world->CreateRunningLevel();
}

bool FinalizeSimulatorModule()
{
    if (World* world = g_services.world)
        world->DestroyRunningLevel();
    return true;
}

// Achievements that objects and extensions reach (through the Object library's hook) go to the
// game service while it exists.
bool InitializeGameServiceModule()
{
    const bool created = Keep(&ModuleServices::gameService, CreateVrikGameService());
    GetObjectScriptHooks().unlockAchievement = [](const char* name)
    {
        if (VrikGameService* service = g_services.gameService; service && name)
            service->UnlockAchievements({{name, 1, 1}});
    };
    return created;
}

bool FinalizeGameServiceModule()
{
    GetObjectScriptHooks().unlockAchievement = nullptr;
    return Drop(&ModuleServices::gameService, &DestroyVrikGameService);
}

const ModuleEntry kGameModules[] = {
    {"Graphics Engine", InitializeGraphicsEngineModule, FinalizeGraphicsEngineModule},
    {"Input Manager", InitializeInputManagerModule, FinalizeInputManagerModule},
    {"Object Manager", InitializeObjectManagerModule, FinalizeObjectManagerModule},
    {"Object Extension Manager", StartKept<ExtensionRegistry, &ModuleServices::extensions>,
     StopKept<ExtensionRegistry, &ModuleServices::extensions>},
    {"Register Extensions", InitializeRegisterExtensions, nullptr},
    {"Physics", InitializePhysicsModule, FinalizePhysicsModule},
    {"Sound Interpreter", InitializeSoundInterpreterModule, FinalizeSoundInterpreterModule},
    {"FX Engine", InitializeFXEngineModule, FinalizeFXEngineModule},
    {"World", InitializeWorldModule, FinalizeWorldModule},
    {"Simulator", InitializeSimulatorModule, FinalizeSimulatorModule},
    {"Game Service", InitializeGameServiceModule, FinalizeGameServiceModule},
    {nullptr, nullptr, nullptr},
};

bool CreateImageManagersModule()
{
    TextureManager::Create();
    return Keep(&ModuleServices::sprites, SpriteManager::Create());
}

bool DestroyImageManagersModule()
{
    Drop(&ModuleServices::sprites, &SpriteManager::Destroy);
    TextureManager::Destroy();
    return true;
}

// The services a level needs to run with no window, no sound and no network: scripts, files,
// messages, images for the objects' frames and masks, and objects. The runner then makes its
// RunningLevel (its physics world and Simulator), which gives the Simulator the same hooks as
// in the game (its running state, terrain and objects in play), so a script that casts over
// the terrain plays as it does in the game. With a window (rendering a level's preview), the
// graphics engine starts after the files and brings the image managers with it.
std::vector<ModuleEntry> LevelModules(bool window)
{
    std::vector<ModuleEntry> modules = {
        {"Lua Object Manager", StartKept<LuaObjectManager, &ModuleServices::scriptCache>,
         StopKept<LuaObjectManager, &ModuleServices::scriptCache>},
        {"Lua Lib Manager", StartKept<LuaLibManager, &ModuleServices::libraries>,
         StopKept<LuaLibManager, &ModuleServices::libraries>},
        {"Filepath Aliases", InitializeFilepathAliasesModule, Filepath::DestroyAliasTable},
        {"RepoBrowser", StartKept<RepoBrowser, &ModuleServices::repository>,
         StopKept<RepoBrowser, &ModuleServices::repository>},
    };
    if (window)
        modules.push_back(
            {"Graphics Engine", InitializeGraphicsEngineModule, FinalizeGraphicsEngineModule});
    modules.push_back({"Messaging System", StartKept<MessageRouter, &ModuleServices::messages>,
                       StopKept<MessageRouter, &ModuleServices::messages>});
    modules.push_back({"Lua Game Lib", InitializeLuaGameLibModule, Succeed});
    if (!window)
        modules.push_back(
            {"Image Managers", CreateImageManagersModule, DestroyImageManagersModule});
    modules.insert(
        modules.end(),
        {
            {"Object Manager", InitializeObjectManagerModule, FinalizeObjectManagerModule},
            {"Object Extension Manager", StartKept<ExtensionRegistry, &ModuleServices::extensions>,
             StopKept<ExtensionRegistry, &ModuleServices::extensions>},
            {"Register Extensions", InitializeRegisterExtensions, nullptr},
            {"Physics", InitializePhysicsModule, FinalizePhysicsModule},
            {nullptr, nullptr, nullptr},
        });
    return modules;
}

const std::vector<ModuleEntry> kHeadlessModules = LevelModules(false);
const std::vector<ModuleEntry> kPreviewModules = LevelModules(true);

ModuleGroup g_coreGroup(kCoreModules);
ModuleGroup g_headlessGroup(kHeadlessModules.data());
ModuleGroup g_previewGroup(kPreviewModules.data());
ModuleGroup g_gameGroup(kGameModules);
} // namespace

const ModuleServices& InitializeCoreModules()
{
    InitializeModuleGroup(g_coreGroup);
    return g_services;
}

const ModuleServices& InitializeGameModules()
{
    InitializeModuleGroup(g_gameGroup);
    return g_services;
}

void FinalizeAllModules()
{
    FinalizeModuleGroup(g_gameGroup);
    FinalizeModuleGroup(g_coreGroup);
}

const ModuleServices& InitializeHeadlessModules()
{
    InitializeModuleGroup(g_headlessGroup);
    return g_services;
}

void FinalizeHeadlessModules()
{
    FinalizeModuleGroup(g_headlessGroup);
}

const ModuleServices& InitializePreviewModules()
{
    InitializeModuleGroup(g_previewGroup);
    return g_services;
}

void FinalizePreviewModules()
{
    FinalizeModuleGroup(g_previewGroup);
}
