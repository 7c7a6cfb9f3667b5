// The sound service: plays sound events and music through the sound back end.
// A stand-in until the sound interpreter lands: it keeps the switches and plays nothing.
#pragma once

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
