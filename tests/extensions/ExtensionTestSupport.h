// Shared fixture of the extension tests: the game's data, the managers, the real extension
// classes, and recording stand-ins of the sound and effect services.
#pragma once

#include "fxengine/FXManager.h"
#include "platform/SoundInterpreter.h"
#include "support/TestSupport.h"
#include "util/Log.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class Object;

namespace ExtensionTest
{
using LogCapture = TestSupport::LogCapture;

// Records every sound event played fire-and-forget.
class RecordingSound : public SoundInterpreter
{
public:
    RecordingSound() { s_instance = this; }
    ~RecordingSound() override { s_instance = nullptr; }
    void PlayPatch(const char* event, int, float volume, const float position[2]) override
    {
        events.push_back(event);
        volumes.push_back(volume);
        positions.push_back({position[0], position[1]});
    }
    std::vector<std::string> events;
    std::vector<float> volumes;
    std::vector<std::pair<float, float>> positions;
};

// Records every effect spawned.
class RecordingEffects : public FXManager
{
public:
    RecordingEffects() : FXManager(nullptr) { s_instance = this; }
    ~RecordingEffects() override { s_instance = nullptr; }
    void SpawnEffect(FXHandle& out, const char* name, Object* owner,
                     const Vector2* position) override
    {
        names.push_back(name);
        positions.push_back(position ? *position : Vector2{0.0f, 0.0f});
        (void)owner;
        out = FXHandle();
    }
    std::vector<std::string> names;
    std::vector<Vector2> positions;
};

// DATA: is a scratch copy of the game's common pack and loose data (as the game lays them
// out), plus whatever a test writes; the script libraries, the object manager, the texture
// and sprite managers and the registry with this library's real extension classes exist for
// the test; the sound and effect services are the recording stand-ins.
class ExtensionFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Textures and sprites without a window; a test that draws makes a window instead.
    virtual void StartRendering();
    virtual void StopRendering();
    // Writes DATA:Objects/<name>.lua.
    void WriteBlueprint(const std::string& name, const std::string& text);
    // Writes DATA:Extensions/<name>.lua and registers the classes again so it is read.
    void WriteExtensionDefaults(const std::string& name, const std::string& text);
    // Creates an object outside any scene; removed at the end of the test.
    Object* Create(const char* blueprint);
    // Writes DATA:<name> as a white PNG, opaque where solid(x, y) holds.
    void WritePicture(const std::string& name, int width, int height,
                      const std::function<bool(int, int)>& solid);
    // Writes DATA:<name> as an "ANIM" frame list of the pictures, each with its origin.
    struct Frame
    {
        std::string picture;
        int originX;
        int originY;
    };
    void WriteFrameList(const std::string& name, const std::vector<Frame>& frames);

    std::string m_dataDir;
    std::unique_ptr<RecordingSound> m_sound;
    std::unique_ptr<RecordingEffects> m_effects;
    std::vector<Object*> m_created;
};
} // namespace ExtensionTest
