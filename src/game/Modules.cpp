// The two module tables and the init and finalize steps of each service.
#include "fxengine/FXManager.h"
#include "game/ModuleRegistry.h"
#include "game/Simulator.h"
#include "game/VrikGameService.h"
#include "game/World.h"
#include "graphicsengine/GraphicsEngine.h"
#include "gui/InputManager.h"
#include "object/ExtensionRegistry.h"
#include "object/ObjectManager.h"
#include "physics/PhysicsWorld.h"
#include "platform/PersistentStorage.h"
#include "platform/SaveRoot.h"
#include "platform/SoundInterpreter.h"
#include "script/AliasFile.h"
#include "util/Filepath.h"
#include "util/Log.h"
#include "util/RepoBrowser.h"
#include "util/StringPool.h"
#include "web/Metrics.h"
#include "web/WebClient.h"

#include <ctime>
#include <memory>

namespace
{
// Binds each service's start and stop steps into two tables, one for the core services and one for
// the game, which the functions at the end hand to the module registry as groups. A step reports
// success as a bool, and rows that need no work of their own use this function. The order of the
// rows matters, because later steps use what earlier ones set up, such as path aliases, the
// graphics engine or the sound interpreter. Shutdown takes the game group before the core group.
bool Succeed()
{
    return true;
}

// ---- Core modules ----

// APPDATA and CLOUD name the save root, then the entries of alias.lua, then LOG.
bool InitializeFilepathAliasesModule()
{
    // The storage service's root wins when that service exists; otherwise the free function
    // supplies one, so the aliases can be set up without it.
    const std::string root = PersistentStorage::GetInstance()
                                 ? PersistentStorage::GetInstance()->GetSaveRoot()
                                 : GetSaveRoot();
    return Filepath::InitializeAliasTable(root);
}

std::unique_ptr<FileDump> g_gameLog;
std::unique_ptr<FileDump> g_datedLog;

bool InitializeFiledumpModule()
{
    // The "LOG:" prefix is a path alias, so the alias table has to be ready by now.
    g_gameLog = std::make_unique<FileDump>("LOG:game.log", "wt");
    char name[1024];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // strftime returns 0 when the result does not fit the buffer, whose contents are then
    // unspecified. The name is not used in that case, and the module still succeeds with game.log
    // alone.
    if (std::strftime(name, sizeof name, "LOG:game_%Y_%m_%d_%H_%M_%S.log", &local) == 0)
        return true;
    g_datedLog = std::make_unique<FileDump>(name, "wt");
    return true;
}

bool FinalizeFiledumpModule()
{
    if (!g_datedLog)
        return true;
    g_datedLog.reset();
    g_gameLog.reset();
    return true;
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

// "Filepath Aliases" stands ahead of "Filedump", which opens "LOG:" paths. A null finalizer marks
// a module with nothing to undo, and the row of nulls closes the table.
const ModuleEntry kCoreModules[] = {
    {"StringPool", InitializeStringPoolModule, FinalizeStringPoolModule},
    {"Lua Object Manager", Succeed, Succeed},
    {"Lua Lib Manager", Succeed, Succeed},
    {"Filepath Aliases", InitializeFilepathAliasesModule, Filepath::DestroyAliasTable},
    {"RepoBrowser", InitializeRepoBrowserModule, FinalizeRepoBrowserModule},
    {"Filedump", InitializeFiledumpModule, FinalizeFiledumpModule},
    {"Messaging System", Succeed, Succeed},
    {"Web Client", InitializeWebClientModule, FinalizeWebClientModule},
    {"Metrics System", CreateMetricsInstance, DestroyMetricsInstance},
    {"StringPoolLoad", InitializeStringPoolLoadModule, nullptr},
    {"Lua Game Lib", Succeed, Succeed},
    {"GlobalSettings", Succeed, Succeed},
    {nullptr, nullptr, nullptr},
};

// ---- Game modules ----

bool InitializeGraphicsEngineModule()
{
    CreateGraphicsEngine(1024, 768, false, nullptr, nullptr);
    // Creation is judged by asking whether the engine exists, and the sprite manager is made only
    // once it does.
    if (!IsGraphicsEngineCreated())
        return false;
    CreateSpriteManager();
    return true;
}

bool FinalizeGraphicsEngineModule()
{
    // Reverse of the creation order, so the sprite manager goes while the engine still exists.
    DestroySpriteManager();
    DestroyGraphicsEngine();
    return true;
}

bool InitializeInputManagerModule()
{
    InputViewport viewport;
    // Without a graphics engine the viewport keeps its default values and the input manager is
    // created anyway.
    if (IGraphicsEngine* graphics = IGraphicsEngine::GetInstance())
    {
        viewport.windowWidth = graphics->GetWindowWidth();
        viewport.windowHeight = graphics->GetWindowHeight();
        // The viewport is set to the full window, so a window of 1024 by 768 gives a viewport of
        // the same size with no border.
        viewport.viewportWidth = viewport.windowWidth;
        viewport.viewportHeight = viewport.windowHeight;
        viewport.portrait = graphics->IsPortrait();
    }
    InputManager::Create(viewport);
    return true;
}

bool FinalizeInputManagerModule()
{
    InputManager::Destroy();
    return true;
}

bool InitializeObjectManagerModule()
{
    CreateObjectManager();
    // Uses the instance made on the line before and reads through the "DATA:" alias, so the core
    // modules must be up first.
    ObjectManager::GetInstance()->LoadDrawingOrder("DATA:DrawingOrder.lua");
    return true;
}

bool FinalizeObjectManagerModule()
{
    DestroyObjectManager();
    return true;
}

bool InitializeSoundInterpreterModule()
{
    // Returning here keeps the calls below from using an instance that was not created.
    if (!CreateSoundInterpreter())
        return false;
    SoundInterpreter::GetInstance()->SetSoundEnabled(true);
    SoundInterpreter::GetInstance()->SetMusicEnabled(true);
    return true;
}

bool InitializeFXEngineModule()
{
    // The effects engine is given the sound interpreter that exists at this moment, so its row has
    // to stay after "Sound Interpreter".
    InitFXEngine(SoundInterpreter::GetInstance());
    return true;
}

// "Graphics Engine" precedes "Input Manager", which copies the window size from it, and "Sound
// Interpreter" precedes "FX Engine". Keep those pairs in order when adding rows.
const ModuleEntry kGameModules[] = {
    {"Graphics Engine", InitializeGraphicsEngineModule, FinalizeGraphicsEngineModule},
    {"Input Manager", InitializeInputManagerModule, FinalizeInputManagerModule},
    {"Object Manager", InitializeObjectManagerModule, FinalizeObjectManagerModule},
    {"Object Extension Manager", CreateExtensionRegistry, DestroyExtensionRegistry},
    {"Register Extensions", Succeed, nullptr},
    {"Physics", CreatePhysicsWorld, DestroyPhysicsWorld},
    {"Sound Interpreter", InitializeSoundInterpreterModule, DestroySoundInterpreter},
    {"FX Engine", InitializeFXEngineModule, ShutdownFXEngine},
    {"World", InitWorldModule, ShutdownWorldModule},
    {"Simulator", InitSimulatorModule, ShutdownSimulatorModule},
    {"Game Service", CreateVrikGameService, DestroyVrikGameService},
    {nullptr, nullptr, nullptr},
};

ModuleGroup g_coreGroup(kCoreModules);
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
    // Game modules rest on core services such as the path aliases and the logs, so they are taken
    // down while those still exist.
    FinalizeModuleGroup(g_gameGroup);
    FinalizeModuleGroup(g_coreGroup);
}
