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
#include "shell/LogFallback.h"
#include "shell/LogPruning.h"
#include "shell/ModuleRegistry.h"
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

// ---- Core modules ----

// APPDATA and CLOUD name the save root, then the entries of alias.lua, then LOG.
bool InitializeFilepathAliasesModule()
{
    const std::string root = PersistentStorage::GetInstance()
                                 ? PersistentStorage::GetInstance()->GetSaveRoot()
                                 : GetSaveRoot();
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
    if (Metrics* metrics = Metrics::GetInstance())
        metrics->SendRawMetrics(text);
}

bool InitializeMetricsSystemModule()
{
    if (!CreateMetricsInstance())
        return false;
    Script::SetScriptErrorMetricHook(&SendScriptErrorMetric);
    return true;
}

bool FinalizeMetricsSystemModule()
{
    Script::SetScriptErrorMetricHook(nullptr);
    return DestroyMetricsInstance();
}

// The script libraries take their slots in this order: Game (4), Animation (0), FX (6),
// Sound (5), Performance (3), Object (1), Extensions (2). Libraries whose subsystems are not
// built yet leave their slot empty.
bool InitializeLuaGameLibModule()
{
    PlaceLuaLibGame();
    InstallLuaLibAnimation();
    InstallLuaLibFX();
    RegisterLuaLibSound();
    CreateLuaLibPerformance();
    InstallLuaLibObject();
    InstallLuaLibExtensions();
    return true;
}

bool IsCloudDisabledSetting()
{
    GlobalSettings* settings = GlobalSettings::GetInstance();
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
    if (!GlobalSettings::Create(width, height))
        return false;
    PersistentStorage::SetCloudDisabledQuery(&IsCloudDisabledSetting);
    GlobalSettings* settings = GlobalSettings::GetInstance();
    // Usage metrics start off; the player's choice in the settings may turn them on.
    if (Metrics* metrics = Metrics::GetInstance())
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
    return GlobalSettings::Destroy();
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
    {"StringPool", StringPool::Create, StringPool::Destroy},
    {"Lua Object Manager", LuaObjectManager::Create, LuaObjectManager::Destroy},
    {"Lua Lib Manager", LuaLibManager::Create, LuaLibManager::Destroy},
    {"Filepath Aliases", InitializeFilepathAliasesModule, Filepath::DestroyAliasTable},
    {"RepoBrowser", RepoBrowser::Create, RepoBrowser::Destroy},
    {"Filedump", InitializeFiledumpModule, FinalizeFiledumpModule},
    {"Messaging System", MessageRouter::Create, MessageRouter::Destroy},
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
    if (GlobalSettings* settings = GlobalSettings::GetInstance())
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
    GlobalSettings* settings = GlobalSettings::GetInstance();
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
    if (!IsGraphicsEngineCreated())
        return false;
    SpriteManager::Create();
    return true;
}

bool FinalizeGraphicsEngineModule()
{
    SpriteManager::Destroy();
    DestroyGraphicsEngine();
    return true;
}

bool InitializeInputManagerModule()
{
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    InputManager::Create(graphics->GetViewportRecord());
    // Each resize hands the input manager the new mapping to the virtual screen.
    graphics->SetViewportListener(
        [](const ViewportRecord& record)
        {
            if (InputManager* input = InputManager::GetInstance())
                input->SetViewport(record);
        });
    return true;
}

bool FinalizeInputManagerModule()
{
    if (IGraphicsEngine* graphics = IGraphicsEngine::GetInstance())
        graphics->SetViewportListener(nullptr);
    InputManager::Destroy();
    return true;
}

bool InitializeObjectManagerModule()
{
    ObjectManager::Create();
    // The drawing order is the game's own data (GameDataFilesTest reads it); the data reader
    // logs why one does not read.
    if (!ObjectManager::GetInstance()->LoadDrawingOrder("DATA:DrawingOrder.lua"))
        Warning("The drawing order could not be read: objects draw and update in the order "
                "they were made");
    return true;
}

bool FinalizeObjectManagerModule()
{
    ObjectManager::Destroy();
    return true;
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
    if (!SoundInterpreter::Create())
        return false;
    GlobalSettings* settings = GlobalSettings::GetInstance();
    SoundInterpreter::GetInstance()->SetSoundEnabled(settings ? settings->sound : true);
    SoundInterpreter::GetInstance()->SetMusicEnabled(settings ? settings->music : true);
    return true;
}

bool InitializeFXEngineModule()
{
    return InitFXEngine(SoundInterpreter::GetInstance());
}

// The World's running level: its physics world, its Simulator and the hooks through which the
// objects and effects reach it (the running state, the terrain and the objects in play). Made
// after the World, gone before it.
bool InitializeSimulatorModule()
{
    World* world = World::GetInstance();
    return world && world->CreateRunningLevel();
}

bool FinalizeSimulatorModule()
{
    if (World* world = World::GetInstance())
        world->DestroyRunningLevel();
    return true;
}

// Achievements that objects and extensions reach (through the Object library's hook) go to the
// game service while it exists.
bool InitializeGameServiceModule()
{
    const bool created = CreateVrikGameService();
    GetObjectScriptHooks().unlockAchievement = [](const char* name)
    {
        if (VrikGameService* service = VrikGameService::GetInstance(); service && name)
            service->UnlockAchievements({{name, 1, 1}});
    };
    return created;
}

bool FinalizeGameServiceModule()
{
    GetObjectScriptHooks().unlockAchievement = nullptr;
    return DestroyVrikGameService();
}

const ModuleEntry kGameModules[] = {
    {"Graphics Engine", InitializeGraphicsEngineModule, FinalizeGraphicsEngineModule},
    {"Input Manager", InitializeInputManagerModule, FinalizeInputManagerModule},
    {"Object Manager", InitializeObjectManagerModule, FinalizeObjectManagerModule},
    {"Object Extension Manager", ExtensionRegistry::Create, ExtensionRegistry::Destroy},
    {"Register Extensions", InitializeRegisterExtensions, nullptr},
    {"Physics", InitializePhysicsModule, FinalizePhysicsModule},
    {"Sound Interpreter", InitializeSoundInterpreterModule, SoundInterpreter::Destroy},
    {"FX Engine", InitializeFXEngineModule, FXManager::Destroy},
    {"World", InitWorldModule, World::Destroy},
    {"Simulator", InitializeSimulatorModule, FinalizeSimulatorModule},
    {"Game Service", InitializeGameServiceModule, FinalizeGameServiceModule},
    {nullptr, nullptr, nullptr},
};

bool CreateImageManagersModule()
{
    TextureManager::Create();
    SpriteManager::Create();
    return true;
}

bool DestroyImageManagersModule()
{
    SpriteManager::Destroy();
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
        {"Lua Object Manager", LuaObjectManager::Create, LuaObjectManager::Destroy},
        {"Lua Lib Manager", LuaLibManager::Create, LuaLibManager::Destroy},
        {"Filepath Aliases", InitializeFilepathAliasesModule, Filepath::DestroyAliasTable},
        {"RepoBrowser", RepoBrowser::Create, RepoBrowser::Destroy},
    };
    if (window)
        modules.push_back(
            {"Graphics Engine", InitializeGraphicsEngineModule, FinalizeGraphicsEngineModule});
    modules.push_back({"Messaging System", MessageRouter::Create, MessageRouter::Destroy});
    modules.push_back({"Lua Game Lib", InitializeLuaGameLibModule, Succeed});
    if (!window)
        modules.push_back(
            {"Image Managers", CreateImageManagersModule, DestroyImageManagersModule});
    modules.insert(
        modules.end(),
        {
            {"Object Manager", InitializeObjectManagerModule, FinalizeObjectManagerModule},
            {"Object Extension Manager", ExtensionRegistry::Create, ExtensionRegistry::Destroy},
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

void InitializeCoreModules()
{
    InitializeModuleGroup(g_coreGroup);
}

void InitializeGameModules()
{
    InitializeModuleGroup(g_gameGroup);
}

void FinalizeAllModules()
{
    FinalizeModuleGroup(g_gameGroup);
    FinalizeModuleGroup(g_coreGroup);
}

void InitializeHeadlessModules()
{
    InitializeModuleGroup(g_headlessGroup);
}

void FinalizeHeadlessModules()
{
    FinalizeModuleGroup(g_headlessGroup);
}

void InitializePreviewModules()
{
    InitializeModuleGroup(g_previewGroup);
}

void FinalizePreviewModules()
{
    FinalizeModuleGroup(g_previewGroup);
}
