// The sound service: one-shot sounds, sounds with handles, sounds placed in the world (their
// loudness falls with the distance from the hero, and each posts a sound message), looping
// shared patches counted by name, pitch modes that follow the game speed, and music tracks.
// Main thread only.
#pragma once

#include "math/Vector2.h"
#include "sound/SoundHandle.h"
#include "util/Singleton.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class MessageRouter;

namespace Sound
{
class AudioOutput;
class SoundBackend;
class SoundFileSource;
} // namespace Sound

// The sound service's interface. Owns the back end, which the constructor starts and loads.
class SoundInterface
{
public:
    virtual ~SoundInterface();

    // Once per main-loop pass.
    virtual void Update() = 0;
    virtual void StopMusic() = 0;
    virtual void PauseMusic() = 0;
    virtual void ResumeMusic() = 0;
    // Starts the track ("FEMusic", "PlayBuildMusic_forest") or, for the current one, unpauses
    // it; mode 1 (simulating) and any other mode choose the track's two layers.
    virtual void PlayMusic(const char* track, int mode) = 0;
    virtual void SetMusicMode(int mode) = 0;
    // Millibels: 0 full volume, -300 about 0.71, -1500 about 0.18.
    virtual void SetMusicVolume(int millibels) = 0;
    virtual int GetMusicVolume() = 0;
    // A one-shot at full volume; a non-zero loudness also posts a sound message at position.
    virtual void PlayPatch(const char* event, int ignored, float loudness,
                           const Vector2* position) = 0;
    // A sound quieter the farther it is from the hero; a non-zero loudness also posts a sound
    // message. Null handle when nothing was started.
    virtual SoundHandle CreateSound(const char* event, int ignored, float loudness,
                                    const Vector2* position) = 0;

    Sound::SoundBackend& GetBackend() { return *m_backend; }

protected:
    SoundInterface(std::unique_ptr<Sound::AudioOutput> output,
                   std::unique_ptr<Sound::SoundFileSource> files);
    std::unique_ptr<Sound::SoundBackend> m_backend;
};

class SoundInterpreter : public SoundInterface, public Singleton<SoundInterpreter>
{
public:
    // The back end over the output and file source (OpenAL Soft and the resource repository
    // when null, and without arguments). Tests pass a silent output and their own files.
    SoundInterpreter();
    SoundInterpreter(std::unique_ptr<Sound::AudioOutput> output,
                     std::unique_ptr<Sound::SoundFileSource> files);
    ~SoundInterpreter() override;

    void Update() override;
    void StopMusic() override;
    void PauseMusic() override;
    void ResumeMusic() override;
    void PlayMusic(const char* track, int mode) override;
    void SetMusicMode(int mode) override;
    void SetMusicVolume(int millibels) override;
    int GetMusicVolume() override;
    void PlayPatch(const char* event, int ignored, float loudness,
                   const Vector2* position) override;
    SoundHandle CreateSound(const char* event, int ignored, float loudness,
                            const Vector2* position) override;

    // Ends every sound effect (not the music).
    virtual void StopAllSounds();
    // 0 normal, 1 one octave up, 2 one octave down; restarts the live shared patches so they
    // take the new pitch at once. Sounds already playing keep theirs.
    virtual void SetPitchMode(int mode);
    // One more start of the looping event: it restarts from its beginning.
    virtual void PlaySharedPatch(const char* event);
    // One start fewer; the last stop ends the event. An unknown name does nothing.
    virtual void StopSharedPatch(const char* event);
    virtual void StopAllSharedPatches();

    bool IsSoundEnabled() const;
    bool IsMusicEnabled() const;
    // Off also ends every sound effect.
    void SetSoundEnabled(bool on);
    // Off also stops the music and forgets the track, so the next play starts it afresh.
    void SetMusicEnabled(bool on);

    // Outstanding starts of a shared patch (0 when it is not playing).
    int GetSharedPatchCount(const std::string& event) const;

    // Where a sound of non-zero loudness is heard: the world events it posts its sound
    // message to (the game's message router, which its running level hands out once a step).
    // Null (the default): no message is posted.
    void SetHeardBy(MessageRouter* messages) { m_heardBy = messages; }

private:
    struct SharedPatch
    {
        SharedPatch() = default;
        SharedPatch(const SharedPatch&) = delete;
        SharedPatch& operator=(const SharedPatch&) = delete;
        // The entry's end stops its event.
        ~SharedPatch() { handle.StopPatch(); }
        SoundHandle handle;
        int refCount = 0;
    };
    void StartSharedPatch(const std::string& event, SharedPatch& patch);

    std::map<std::string, SharedPatch> m_sharedPatches;
    MessageRouter* m_heardBy = nullptr;
};

// The loudness (0..100) of a sound at position as the hero hears it: 100 without a hero,
// else the loudness less 0.04 for every unit beyond 30 units, never below 0.
float GetSoundVolumeAtPosition(float loudness, const Vector2* position);

// The attenuation figure of a sound placed in the world: 0 for loudness 0 (full volume, not
// placed), else 4000 - heard^1.80103 truncated, never below 0 (0 loudest ... 4000 quietest).
uint32_t GetSoundAttenuationFigure(float loudness, const Vector2* position);

// Where the hero is: answers false without a current hero. The game installs its locator while
// a level runs; without one there is no hero.
using HeroLocator = bool (*)(Vector2* position);
void SetSoundHeroLocator(HeroLocator locator);
HeroLocator GetSoundHeroLocator();

// Makes an interpreter the singleton for the scope's life (tests, tools), restoring the one
// before it afterwards.
using SoundInterpreterScope = Singleton<SoundInterpreter>::Scope;
