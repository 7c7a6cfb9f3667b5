// Shared fixture of the extension tests: the game's data, the managers, the real extension
// classes, the effect manager and a recording sound service.
#pragma once

#include "fxengine/FXManager.h"
#include "sound/SoundInterpreter.h"
#include "support/AliasFixture.h"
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

// Records every sound event played fire-and-forget; otherwise a quiet sound service.
class RecordingSound : public SoundInterpreter
{
public:
    RecordingSound();
    void PlayPatch(const char* event, int ignored, float loudness,
                   const Vector2* position) override;
    std::vector<std::string> events;
    std::vector<float> loudness;
    std::vector<Vector2> positions;
};

// What the extensions asked of the effect, sound and achievement services, in order.
struct RequestLog
{
    std::vector<std::string> effects;
    std::vector<std::string> sounds;
    std::vector<std::string> achievements;
    static int Count(const std::vector<std::string>& names, const std::string& name)
    {
        int n = 0;
        for (const std::string& entry : names)
            n += entry == name;
        return n;
    }
};

// DATA: is a scratch copy of the game's common pack and loose data (as the game lays them
// out), plus whatever a test writes; the script libraries, the object manager, the texture
// and sprite managers and the registry with this library's real extension classes exist for
// the test; the effect manager runs the game's effect files, the sound service records.
class ExtensionFixture : public TestSupport::AliasFixture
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
    // The sound service (installed for the test) and the effect manager playing through it.
    RecordingSound* m_sound = nullptr;
    std::unique_ptr<SoundInterpreterScope> m_soundScope;
    std::vector<Object*> m_created;
    // Every request of the extensions to the services during the test.
    RequestLog m_requests;
};
} // namespace ExtensionTest
