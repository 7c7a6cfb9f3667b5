// The sound service over the silent output, recording what it is asked: the toolkit's and the
// screens' fixtures hand it to their screens. Its project (the Lua text of "sound/events.lua")
// names the events a test plays, each a short tone.
#pragma once

#include "sound/AudioOutput.h"
#include "sound/SoundInterpreter.h"
#include "sound/SoundTestSupport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport
{
// The one event the game's screens play.
inline constexpr const char* kClickProject = R"(
Project = { name = "vrik2", events = {
    { path = "vrik2/GUI/click", files = { "tone.wav" } },
} }
)";

class RecordingSound : public SoundInterpreter
{
public:
    explicit RecordingSound(const char* project = kClickProject, double toneSeconds = 0.05)
        : SoundInterpreter(
              std::make_unique<Sound::SilentAudioOutput>(),
              std::make_unique<SoundTest::MemoryFiles>(std::map<std::string, std::vector<uint8_t>>{
                  {"DATA:sound/events.lua", SoundTest::Text(project)},
                  {"DATA:sound/audio.lua", SoundTest::Text("donotpitchshift = {}")},
                  {"DATA:sound/tone.wav", SoundTest::MakeToneWav(toneSeconds)},
              }))
    {
    }
    void PlayPatch(const char* event, int ignored, float loudness, const Vector2* position) override
    {
        played.emplace_back(event);
        SoundInterpreter::PlayPatch(event, ignored, loudness, position);
    }
    SoundHandle CreateSound(const char* event, int ignored, float loudness,
                            const Vector2* position) override
    {
        started.emplace_back(event);
        handles.push_back(SoundInterpreter::CreateSound(event, ignored, loudness, position));
        return handles.back();
    }
    // Music is recorded, never played.
    void PlayMusic(const char* track, int) override { music.emplace_back(track); }
    void PauseMusic() override { ++pauses; }
    void ResumeMusic() override { ++resumes; }
    void SetMusicVolume(int millibels) override { volume = millibels; }
    int GetMusicVolume() override { return volume; }

    std::vector<std::string> played;
    std::vector<std::string> started;
    std::vector<SoundHandle> handles;
    std::vector<std::string> music;
    int pauses = 0;
    int resumes = 0;
    int volume = 0;
};
} // namespace TestSupport
