// The sound back end: the only code that talks to the sound event system. It loads the event
// project and the no-pitch list, starts sound events with a volume and a pitch, plays one music
// track at a time with its two-way mode parameter, and keeps the sound and music switches.
#pragma once

#include "sound/SoundEventSystem.h"

#include <memory>
#include <set>
#include <string>

namespace Sound
{
// Files of the game's sound data.
constexpr const char* kEventProjectPath = "DATA:sound/events.lua";
constexpr const char* kNoPitchListPath = "DATA:sound/audio.lua";
// Music tracks are events of this group, named by their last component.
constexpr const char* kMusicPrefix = "vrik2/Music/";

// The linear volume of a level in millibels: 10^(millibels / 2000).
float MillibelsToLinear(int millibels);
// The linear volume of an attenuation figure (0 loudest ... 4000 quietest): 10^(-figure / 2000),
// 1.0 down to 0.01.
float FigureToLinear(uint32_t figure);

class SoundBackend
{
public:
    SoundBackend() = default;
    ~SoundBackend();
    SoundBackend(const SoundBackend&) = delete;
    SoundBackend& operator=(const SoundBackend&) = delete;

    // Starts the event system over the output (OpenAL Soft when null, falling back to the
    // silent output without a device) and the file source (the resource repository when null).
    void Init(std::unique_ptr<AudioOutput> output = nullptr,
              std::unique_ptr<SoundFileSource> files = nullptr);
    // Loads the event project and the no-pitch groups and events of the no-pitch list.
    void LoadProject(const std::string& projectPath = kEventProjectPath,
                     const std::string& noPitchPath = kNoPitchListPath);
    // Ends every event and drops the project's buffers; the switches stay.
    void Release();

    // Starts a sound event, then sets the volume of the attenuation figure, then the pitch offset
    // unless its group or path is on the no-pitch list. Null when sound is off or the event is
    // missing.
    Util::WeakHandle<SoundEvent> PlaySound(const char* event, int ignored, uint32_t figure);
    // Ends every event of the category "sound".
    void StopAllSounds();
    // mode 1: one octave up; mode 2: one octave down; any other: none.
    void SetPitchMode(int mode);
    float GetPitchOctaves() const { return m_pitchOctaves; }

    // Starts the track ("FEMusic" plays "vrik2/Music/FEMusic") or, when it is the current one,
    // unpauses it; the parameter is 0 for mode 1 and 1 for any other mode. Nothing with music off.
    void PlayMusic(const char* track, int mode);
    // Stops the music (along its fade-out) and forgets the track.
    void StopMusic();
    void PauseMusic();
    void ResumeMusic();
    // Sets the current music event's parameter: 0 for mode 1, 1 for any other mode.
    void SetMusicMode(int mode);
    // With music on: remembers the volume and applies it to the current track. A track started
    // later plays at its own volume until the next call.
    void SetMusicVolume(int millibels);
    int GetMusicVolume() const { return m_musicVolume; }
    const std::string& GetMusicName() const { return m_musicName; }
    SoundEvent* GetMusicEvent() const { return m_music.Get(); }

    void Update();

    bool IsSoundEnabled() const { return m_soundEnabled; }
    bool IsMusicEnabled() const { return m_musicEnabled; }
    void SetSoundEnabled(bool on) { m_soundEnabled = on; }
    void SetMusicEnabled(bool on) { m_musicEnabled = on; }

    // Whether the event always plays at its recorded pitch (groups and events compare without
    // regard to case).
    bool IsNoPitch(const std::string& event) const;
    SoundEventSystem* GetEventSystem() const { return m_eventSystem.get(); }

private:
    void StartMusicEvent(const char* track, float parameter);

    bool m_soundEnabled = true;
    bool m_musicEnabled = true;
    std::unique_ptr<SoundEventSystem> m_eventSystem;
    float m_pitchOctaves = 0.0f;
    int m_musicVolume = 0;
    Util::WeakHandle<SoundEvent> m_music;
    std::string m_musicName;
    std::set<std::string> m_noPitchGroups; // lower case
    std::set<std::string> m_noPitchEvents; // lower case
};
} // namespace Sound
