// The object tests' fixture: scratch data, script libraries, managers and a recording extension.
#include "ObjectTestSupport.h"

#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/ObjectManager.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <filesystem>
#include <fstream>

namespace ObjectTest
{
// Gives each object test a fresh set of managers and an extension that notes the calls made on it.
// SetUp points DATA at a scratch folder named after the test, clears the GUID pool and the call
// log, then creates the managers; TearDown destroys them in reverse order. The log is one function
// static shared by the recording extensions, so calls on several of them stand in one sequence.
std::vector<std::string>& CallLog()
{
    static std::vector<std::string> log;
    return log;
}

void RecordingExtension::LoadParams(LuaTable& table)
{
    table.GetInt("a", &a);
    table.GetInt("b", &b);
}

std::unique_ptr<ObjectExtensionBase> RecordingExtension::Clone(Object* owner) const
{
    auto copy = std::make_unique<RecordingExtension>(*this);
    // The copy takes over the type, the flag and the values, but also the source's owner, which
    // must be replaced.
    copy->SetOwner(owner);
    return copy;
}

void RecordingExtension::Update(Fixed)
{
    CallLog().push_back("Update:" + std::to_string(m_type));
}

void RecordingExtension::UpdateInactive(Fixed)
{
    CallLog().push_back("UpdateInactive:" + std::to_string(m_type));
}

void RecordingExtension::Save(LuaTable& table)
{
    // The type is part of the key so that extensions of different types can share a table: type 3
    // uses "ext3".
    const std::string key = "ext" + std::to_string(m_type);
    table.SetInt(key.c_str(), &a);
}

void RecordingExtension::Load(LuaTable& table)
{
    const std::string key = "ext" + std::to_string(m_type);
    table.GetInt(key.c_str(), &a);
}

void RecordingExtension::Reset()
{
    // Before any SaveStartState this gives 0, not the initial 1. Only a is restored; b keeps its
    // value.
    a = startA;
    CallLog().push_back("Reset:" + std::to_string(m_type));
}

void RecordingExtension::SaveStartState()
{
    startA = a;
    CallLog().push_back("SaveStartState:" + std::to_string(m_type));
}

void ObjectFixture::SetUp()
{
    SetDebugOutputEnabled(false);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    m_dataDir = TestSupport::MakeScratchDir("object-" + name);
    std::filesystem::create_directories(m_dataDir + "objects");
    std::filesystem::create_directories(m_dataDir + "extensions");
    Filepath::RegisterAlias("DATA", m_dataDir);
    GuidPool::ResetAll();
    CallLog().clear();
    LuaLibManager::Create();
    InstallLuaLibObject();
    ObjectManager::Create();
    ExtensionRegistry::Create();
    InitializeRegisterExtensionsModule();
}

void ObjectFixture::TearDown()
{
    ExtensionRegistry::Destroy();
    ObjectManager::Destroy();
    LuaLibManager::Destroy();
    GuidPool::ResetAll();
    SetDebugOutputEnabled(true);
}

void ObjectFixture::WriteBlueprint(const std::string& name, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // test loads it.
    std::ofstream(m_dataDir + "objects/" + name + ".lua") << text;
}

void ObjectFixture::WriteExtensionDefaults(const std::string& name, const std::string& text)
{
    std::string lower = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::ofstream(m_dataDir + "extensions/" + lower + ".lua") << text;
}

void ObjectFixture::RegisterRecording(const std::string& name, int type, bool doesNotNeedUpdate)
{
    ExtensionRegistry::GetInstance()->Register(
        name, std::make_unique<RecordingExtension>(nullptr, type, doesNotNeedUpdate));
}
} // namespace ObjectTest
