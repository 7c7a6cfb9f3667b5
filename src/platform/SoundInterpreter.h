// The sound service: plays sound events and music through the sound back end.
#pragma once

struct Vector2;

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
    // A one-shot sound event at full volume. A non-zero loudness also tells the level's
    // creatures (a sound message at the position); callers outside a simulation pass 0.
    virtual void PlayPatch(const char* event, int looping, float loudness, const Vector2* position)
    {
        (void)event, (void)looping, (void)loudness, (void)position;
    }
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
