// Shared fixture of the effect tests: a scratch effects folder, the script libraries, the
// object manager, a recording sound service and the effect manager.
#pragma once

#include "fxengine/FXManager.h"
#include "fxengine/FXParticle.h"
#include "object/LevelRunning.h"
#include "sound/AudioOutput.h"
#include "sound/SoundEventSystem.h"
#include "sound/SoundInterpreter.h"
#include "support/AliasFixture.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class Object;

namespace FXTest
{
using LogCapture = TestSupport::LogCapture;

// Records every PlayPatch.
class RecordingSound : public SoundInterpreter
{
public:
    RecordingSound()
        : SoundInterpreter(std::make_unique<Sound::SilentAudioOutput>(),
                           Sound::CreateRepoFileSource())
    {
    }
    struct Call
    {
        std::string event;
        float loudness;
        Vector2 position;
    };
    void PlayPatch(const char* event, int, float loudness, const Vector2* position) override
    {
        calls.push_back({event ? event : "", loudness, position ? *position : Vector2()});
    }
    std::vector<Call> calls;
};

// `Effect = { FXType = "<type>", Data = { <data> } }` plus any extra text in the Effect table.
std::string EffectText(const std::string& type, const std::string& data,
                       const std::string& extra = "");
// A particle table with the given keys (fade "none" unless given).
std::string Particle(const std::string& keys = "");

class FXFixture : public TestSupport::AliasFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes DATA:Effects/<name>.lua (lower-cased on disk).
    void WriteEffect(const std::string& name, const std::string& text);
    FXHandle Spawn(const std::string& name, Vector2 at = Vector2());
    FXHandle SpawnOn(const std::string& name, Object* owner);
    // A new object of the plain blueprint "thing" at the position, facing (1, 0).
    Object* MakeObject(float x = 0.0f, float y = 0.0f);
    void RemoveObject(Object* object);
    // n simulation steps of 1/30 s (or dt).
    void Steps(int n, float dt = 1.0f / 30.0f);
    void PausedSteps(int n, float dt = 1.0f / 62.0f);
    void SetSimulating(bool on) { m_level.simulating = on; }
    FXManager& Manager() { return *FXManager::GetInstance(); }
    static const FXParticle& ParticleOf(const FXHandle& handle, size_t index = 0);
    static size_t ParticleCount(const FXHandle& handle);

    RecordingSound m_sound;
    std::string m_dataDir;

private:
    // The level the effects see, running as the test sets it.
    struct Level : ILevelRunning
    {
        bool IsSimulating() const override { return simulating; }
        bool simulating = false;
    };
    Level m_level;
    const ILevelRunning* m_savedLevel = nullptr;
    uint8_t m_savedMode = 0;
    unsigned m_savedSeed = 0;
};
} // namespace FXTest
