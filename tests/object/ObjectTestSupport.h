// Shared fixture of the object tests: a scratch data folder, the managers and the registry.
#pragma once

#include "object/ObjectExtension.h"
#include "support/TestSupport.h"
#include "util/Log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ObjectTest
{
using LogCapture = TestSupport::LogCapture;

// Calls of every RecordingExtension, in order: "<what>:<type>".
std::vector<std::string>& CallLog();

// An extension that records its calls; its type id and update need are chosen per test. It
// reads the integer parameters "a" and "b" so configuration layers can be observed.
class RecordingExtension : public ObjectExtensionBase
{
public:
    RecordingExtension(Object* owner, int type, bool doesNotNeedUpdate)
        : ObjectExtensionBase(owner), m_type(type), m_doesNotNeedUpdate(doesNotNeedUpdate)
    {
    }
    RecordingExtension(const RecordingExtension&) = default;
    int GetType() const override { return m_type; }
    void LoadParams(LuaTable& table) override;
    std::unique_ptr<ObjectExtensionBase> Clone(Object* owner) const override;
    void Update(Fixed) override;
    void UpdateInactive(Fixed) override;
    bool DoesNotNeedUpdate() const override { return m_doesNotNeedUpdate; }
    void Save(LuaTable& table) override;
    void Load(LuaTable& table) override;
    void Reset() override;
    void SaveStartState() override;

    int a = 1;
    int b = 2;
    int startA = 0;

private:
    int m_type;
    bool m_doesNotNeedUpdate;
};

// Sets up a scratch DATA folder, the script libraries, the object manager and the extension
// registry (nineteen placeholders), and tears everything down again.
class ObjectFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes DATA:Objects/<name>.lua (the folder is lower-case on disk).
    void WriteBlueprint(const std::string& name, const std::string& text);
    void WriteExtensionDefaults(const std::string& name, const std::string& text);
    // Registers a RecordingExtension prototype under the name (reading its default file).
    void RegisterRecording(const std::string& name, int type, bool doesNotNeedUpdate);

    // DATA: and the generator (objects draw from it) are put back after each test.
    TestSupport::AliasTableScope m_aliases;
    TestSupport::RandomStateScope m_random;
    std::string m_dataDir;
};
} // namespace ObjectTest
