// The sound service: plays sound events and music through the sound back end.
#pragma once

#include <cstdint>

struct Vector2;

// A handle to a playing sound event, copied freely; the quiet service hands out empty ones.
class SoundHandle
{
public:
    SoundHandle() = default;
    explicit SoundHandle(uint64_t id) : m_id(id) {}
    // Stops the event as authored (fading, not cut off); an empty handle does nothing.
    void StopPatch() const;
    uint64_t GetId() const { return m_id; }
    bool IsEmpty() const { return m_id == 0; }

private:
    uint64_t m_id = 0;
};

class SoundInterpreter
{
public:
    virtual ~SoundInterpreter() = default;
    static SoundInterpreter* GetInstance() { return s_instance; }

    // Advances the back end once per frame.
    virtual void Update() {}
    virtual void SetSoundEnabled(bool on) { m_sound = on; }
    virtual void SetMusicEnabled(bool on) { m_music = on; }
    virtual void SetMusicVolume(int millibels) { m_musicVolume = millibels; }
    // 0 normal, 1 one octave up, 2 one octave down.
    virtual void SetPitchMode(int mode) { m_pitchMode = mode; }
    // While music is enabled and a track plays: pauses / resumes it.
    virtual void PauseMusic() {}
    virtual void ResumeMusic() {}
    // A one-shot sound event; the int is passed on and ignored by the back end; a loudness
    // other than 0 also tells listeners a sound happened at the position.
    virtual void PlayPatch(const char* /*event*/, int /*ignored*/, float /*loudness*/,
                           const Vector2* /*position*/)
    {
    }
    // The same with a handle through which the caller can stop it later.
    virtual SoundHandle CreateSound(const char* /*event*/, int /*ignored*/, float /*loudness*/,
                                    const Vector2* /*position*/)
    {
        return SoundHandle();
    }
    // Stops the event behind a handle (SoundHandle::StopPatch).
    virtual void StopSound(uint64_t /*id*/) {}
    bool IsSoundEnabled() const { return m_sound; }
    bool IsMusicEnabled() const { return m_music; }

protected:
    static SoundInterpreter* s_instance;
    friend bool CreateSoundInterpreter();
    friend bool DestroySoundInterpreter();
    bool m_sound = true;
    bool m_music = true;
    int m_musicVolume = 0;
    int m_pitchMode = 0;
};

bool CreateSoundInterpreter();
bool DestroySoundInterpreter();
