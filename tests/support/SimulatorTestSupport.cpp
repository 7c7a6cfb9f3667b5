// The Simulator tests' fixture.
#include "support/SimulatorTestSupport.h"

#include "animation/LuaLibAnimation.h"
#include "extensions/ExtensionSetup.h"
#include "extensions/LuaLibExtensions.h"
#include "extensions/PhysicsExtension.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/TextureManager.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "script/LuaLibManager.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorScriptHost.h"
#include "util/Log.h"
#include "util/MessageRouter.h"
#include "util/Random.h"

#include <SDL2/SDL.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace SimulatorTest
{
// Builds the singletons a Simulator works with, puts one level over them, and takes it all down
// again after the test. SetUp goes from the data folder through the script libraries, image
// managers and object manager to the level, and TearDown ends the level first, then its services.
// ScriptHostFixture wraps both steps to add two more script libraries and a host. Add and Spawn
// place objects from blueprints, which a test can write itself through WriteBlueprint. The window
// functions and the recorder work apart from the fixtures.
void SimulatorFixture::SetUp()
{
    SetDebugOutputEnabled(false);
    {
        // The seed is read in deterministic mode, and TearDown writes it back in the same mode, so
        // a test that draws random numbers doesn't shift the sequence for the next one.
        RandomModeScope deterministic(true);
        m_savedSeed = Random::GetSeed("GET RANDOM SEED simulator test :");
    }
    m_dataDir = UseGameDataCopy("sim");
    GuidPool::ResetAll();
    LuaLibManager::Create();
    InstallLuaLibAnimation();
    InstallLuaLibObject();
    TextureManager::Create();
    SpriteManager::Create();
    ObjectManager::Create();
    EXPECT_TRUE(ObjectManager::GetInstance()->LoadDrawingOrder("DATA:DrawingOrder.lua"));
    ExtensionRegistry::Create();
    InstallGameplayExtensions();
    InitializeRegisterExtensionsModule();
    MessageRouter::Create();
    // The level comes last because LevelScope's constructor picks up the object manager and
    // message router that exist at that moment; one created later would not be lent to it.
    m_level.emplace();
    m_simulator = &m_level->GetSimulator();
}

void SimulatorFixture::TearDown()
{
    // The pointer is still null when SetUp stopped before making the level.
    if (m_simulator)
        m_simulator->Clear();
    // The level must end before the router and the object manager are destroyed: LevelScope's
    // destructor aborts the whole run if a service it borrowed is no longer the current one.
    m_level.reset();
    m_simulator = nullptr;
    MessageRouter::Destroy();
    ExtensionRegistry::Destroy();
    UninstallGameplayExtensions();
    ObjectManager::Destroy();
    SpriteManager::Destroy();
    TextureManager::Destroy();
    LuaLibManager::Destroy();
    GuidPool::ResetAll();
    RandomModeScope deterministic(true);
    Random::SetSeed("SET RANDOM SEED simulator test :", m_savedSeed);
    SetDebugOutputEnabled(true);
}

void SimulatorFixture::WriteBlueprint(const std::string& name, const std::string& text)
{
    WriteData("objects/" + name + ".lua", text);
}

void SimulatorFixture::WriteData(const std::string& name, const std::string& text)
{
    // The two strings are simply joined, so the folder must already end in a separator.
    // WriteBlueprint("crate", ...) arrives here as "objects/crate.lua".
    const std::filesystem::path path = m_dataDir + name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

Object* SimulatorFixture::Add(const char* blueprint, const Vector2F& position)
{
    Object* object = Spawn(blueprint, position);
    // An editing update of zero length merges the new object without letting time pass. During a
    // simulation it is skipped, and the object joins as with Spawn.
    if (object && !m_simulator->IsSimulating())
        m_simulator->UpdateEditing(0.0f);
    return object;
}

Object* SimulatorFixture::Spawn(const char* blueprint, const Vector2F& position)
{
    Object* object = ObjectManager::GetInstance()->CreateObject(blueprint);
    if (!object)
        return nullptr;
    object->ForcePosition(position);
    // The collision shape is updated only after the move, so that it matches the new position
    // before the object reaches the Simulator.
    if (auto* physics = object->GetExtension<PhysicsExtension>())
        physics->UpdateCollisionShape();
    m_simulator->AddObject(object);
    return object;
}

// Defined here, where SimulatorScriptHost is a complete type, because the header only declares it
// and the unique_ptr member needs the full type to delete it.
ScriptHostFixture::ScriptHostFixture() = default;
ScriptHostFixture::~ScriptHostFixture() = default;

void ScriptHostFixture::SetUp()
{
    SimulatorFixture::SetUp();
    InstallLuaLibGame();
    InstallLuaLibExtensions();
    m_host = std::make_unique<SimulatorScriptHost>(m_simulator, Tray());
    m_simulator->SetScriptHost(m_host.get());
}

void ScriptHostFixture::TearDown()
{
    // The Simulator holds a plain pointer to the host, so it is taken away before the host is
    // freed.
    m_simulator->SetScriptHost(nullptr);
    m_host.reset();
    SimulatorFixture::TearDown();
}

std::string FirstLevelPath()
{
    return TestSupport::SourcePath("data/loose/data/levels/first_steps.vrk");
}

std::string GoldenReplayPath()
{
    return TestSupport::SourcePath("tests/simulator/data/first_steps_replay.lua");
}

std::string PinnedGoldenHash()
{
    std::ifstream in(TestSupport::SourcePath("tests/simulator/data/first_steps_replay.hash"));
    // Reading stops at whitespace, so a newline at the end of the file is left out; a file that
    // can't be opened gives an empty string.
    std::string hash;
    in >> hash;
    return hash;
}

void OpenTestWindow(int width, int height)
{
    SetDisplaySettingsStore([] { return DisplaySettings(); }, [](const DisplaySettings&) {});
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    CreateGraphicsEngine(width, height, false, nullptr, nullptr);
}

void CloseTestWindow()
{
    SpriteManager::Destroy();
    DestroyGraphicsEngine();
    TextureManager::Create();
    SpriteManager::Create();
    SetDisplaySettingsStore(nullptr, nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
AchievementRecorder::AchievementRecorder() : m_previous(GetObjectScriptHooks().unlockAchievement)
{
    // The hook keeps a pointer to this recorder and doesn't call the previous one. Nested
    // recorders must therefore end in reverse order, and only the innermost collects names.
    GetObjectScriptHooks().unlockAchievement = [this](const char* name)
    { unlocked.push_back(name); };
}

AchievementRecorder::~AchievementRecorder()
{
    GetObjectScriptHooks().unlockAchievement = m_previous;
}
} // namespace SimulatorTest
