// The effect manager: spawns, updates and draws particle effects.
#pragma once

#include "fxengine/FXHandle.h"

class Object;
class SoundInterpreter;

class FXManager
{
public:
    static FXManager* GetInstance() { return s_instance; }
    virtual ~FXManager() = default;

    // Starts the named effect at the position (an offset from the owner when one is given) and
    // writes its handle to out; the handle stays empty when no effect starts (always, in this
    // stand-in).
    virtual void SpawnEffect(FXHandle& out, const char* name, Object* owner,
                             const Vector2* position)
    {
        (void)name, (void)owner, (void)position;
        out = FXHandle();
    }

    // One fixed simulation step of every live effect.
    void Update(float seconds) { (void)seconds; }
    // The per-frame update of effects that run while the simulation is paused.
    void UpdateWhilePaused(float seconds) { (void)seconds; }
    void Render(int layer, float factor) { (void)layer, (void)factor; }
    void StopAllEffects() {}
    // The sound service effect sounds play through.
    SoundInterpreter* GetSoundInterpreter() const { return m_sound; }

protected:
    explicit FXManager(SoundInterpreter* sound) : m_sound(sound) {}
    static FXManager* s_instance;

private:
    friend void InitFXEngine(SoundInterpreter*);
    friend bool ShutdownFXEngine();
    SoundInterpreter* m_sound;
};

void InitFXEngine(SoundInterpreter* sound);
bool ShutdownFXEngine();
