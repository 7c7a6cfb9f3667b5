// The effect manager: spawns, updates and draws particle effects.
// A stand-in until the effect manager lands: no effect is spawned, updated or drawn.
#pragma once

class SoundInterpreter;

class FXManager
{
public:
    static FXManager* GetInstance() { return s_instance; }

    // One fixed simulation step of every live effect.
    void Update(float seconds) { (void)seconds; }
    // The per-frame update of effects that run while the simulation is paused.
    void UpdateWhilePaused(float seconds) { (void)seconds; }
    void Render(int layer, float factor) { (void)layer, (void)factor; }
    void StopAllEffects() {}
    // The sound service effect sounds play through.
    SoundInterpreter* GetSoundInterpreter() const { return m_sound; }

private:
    explicit FXManager(SoundInterpreter* sound) : m_sound(sound) {}
    static FXManager* s_instance;
    friend void InitFXEngine(SoundInterpreter*);
    friend bool ShutdownFXEngine();
    SoundInterpreter* m_sound;
};

void InitFXEngine(SoundInterpreter* sound);
bool ShutdownFXEngine();
