// The effect tests' fixture.
#include "FXTestSupport.h"

#include "fxengine/LuaLibFX.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "script/LuaLibManager.h"
#include "util/Random.h"

#include <cctype>
#include <filesystem>
#include <fstream>

namespace FXTest
{
// Turns short pieces of Lua into effect files and runs them against newly made script, object and
// effect managers. A test writes a file with WriteEffect, starts it with Spawn or SpawnOn,
// advances it with Steps and looks at the result through the handle. SetUp saves the random state
// and the running level, which are shared beyond one test, and TearDown puts them back after
// destroying the effects.
std::string EffectText(const std::string& type, const std::string& data, const std::string& extra)
{
    // No separator is added after extra, so a non-empty one must end with a comma for the table to
    // parse.
    return "Effect = { FXType = \"" + type + "\", " + extra + " Data = { " + data + " } }\n";
}

std::string Particle(const std::string& keys)
{
    // A plain text search: the key has to be written with exactly one space before the equals sign
    // to replace the default.
    if (keys.find("fade =") != std::string::npos)
        return "{ " + keys + " }";
    return "{ fade = \"none\"" + (keys.empty() ? std::string() : ", " + keys) + " }";
}

void FXFixture::SetUp()
{
    SetDebugOutputEnabled(false);
    m_savedMode = Random::GetMode();
    {
        RandomModeScope deterministic(true);
        m_savedSeed = Random::GetSeed("");
    }
    // A fixed seed gives each test the same random sequence, whatever ran before it.
    Random::CSeed(1);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    m_dataDir = TestSupport::MakeScratchDir("fx-" + name);
    std::filesystem::create_directories(m_dataDir + "effects");
    std::filesystem::create_directories(m_dataDir + "objects");
    std::ofstream(m_dataDir + "objects/thing.lua") << "ObjectData = {}\n";
    SetDataFolder(m_dataDir);
    GuidPool::ResetAll();
    LuaLibManager::Create();
    InstallLuaLibObject();
    InstallLuaLibFX();
    ObjectManager::Create();
    m_level.simulating = false;
    m_savedLevel = GetLevelRunning();
    SetLevelRunning(&m_level);
    InitFXEngine(&m_sound);
}

void FXFixture::TearDown()
{
    // Effects go before the objects they may be attached to.
    FXManager::Destroy();
    ObjectManager::Destroy();
    // Must happen before the fixture dies, as the running level still points at its m_level
    // member.
    SetLevelRunning(m_savedLevel);
    GetObjectScriptHooks().createEffect = nullptr;
    LuaLibManager::Destroy();
    GuidPool::ResetAll();
    // The seed was read in deterministic mode, so it is written back in mode 1 before the saved
    // mode returns.
    Random::SetMode(1);
    Random::SetSeed("", m_savedSeed);
    Random::SetMode(m_savedMode);
    Random::CSeed(1);
    SetDebugOutputEnabled(true);
}

void FXFixture::WriteEffect(const std::string& name, const std::string& text)
{
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only the file name is lower-cased; Spawn passes the name on as the test wrote it.
    const std::filesystem::path file = m_dataDir + "effects/" + lower + ".lua";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

FXHandle FXFixture::Spawn(const std::string& name, Vector2 at)
{
    return Manager().SpawnEffect(name.c_str(), nullptr, &at);
}

FXHandle FXFixture::SpawnOn(const std::string& name, Object* owner)
{
    return Manager().SpawnEffect(name.c_str(), owner, nullptr);
}

Object* FXFixture::MakeObject(float x, float y)
{
    Object* object = ObjectManager::GetInstance()->CreateObject("thing");
    if (object)
        object->ForcePosition(Vector2F(Fixed(x), Fixed(y)));
    return object;
}

void FXFixture::RemoveObject(Object* object)
{
    ObjectManager::GetInstance()->RemoveObject(object);
}

void FXFixture::Steps(int n, float dt)
{
    for (int i = 0; i < n; ++i)
        Manager().Update(dt);
}

void FXFixture::PausedSteps(int n, float dt)
{
    for (int i = 0; i < n; ++i)
        Manager().UpdateWhilePaused(dt);
}

const FXParticle& FXFixture::ParticleOf(const FXHandle& handle, size_t index)
{
    return *handle.Get()->GetParticles().at(index);
}

size_t FXFixture::ParticleCount(const FXHandle& handle)
{
    // An effect that is gone and a live one without particles both give 0; IsValid tells them
    // apart.
    return handle.Get() ? handle.Get()->GetParticles().size() : 0;
}
} // namespace FXTest
