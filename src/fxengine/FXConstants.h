// Constants of the effects: render layers, the float forms of the angles and the caps on counts.
#pragma once

#include "util/Random.h"

#include <limits>

// The six render layers of particles, in drawing order within a frame. Scripts see them as
// constants of the class "FXParticle"; effect files use them as "particle_placement".
enum FXLayer : int
{
    FXL_Background = 0,
    FXL_Midground = 1,
    FXL_Goal = 2,
    FXL_Foreground = 3,
    FXL_GUIBackground = 4,
    FXL_GUIForeground = 5,
};

namespace FX
{
// A life of this value (or 0) never counts down: the effect ends only when stopped.
inline constexpr float kEndless = std::numeric_limits<float>::max();
// 2 pi and pi / 2 as the floats every effect calculation uses (6.2831855 and 1.5707964).
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kHalfPi = 1.5707964f;
// Seconds over which FXHandle::Stop(true) fades an effect out.
inline constexpr float kStopFadeSeconds = 2.0f;
// The Bubble pattern's phase rate while the simulation does not run (1/62 s steps instead of
// 1/30 s).
inline constexpr float kBubblePausedTimeFactor = 0.6048387f;

// Caps that keep a broken or hostile effect file from building millions of particles.
inline constexpr int kMaxBurstParticles = 1024; // RootSpawnPolicy's "spawn_number"
inline constexpr int kMaxRingParticles = 1024;  // Explosion and Fountain "count"
inline constexpr int kMaxShineRays = 256;       // GoalShine "rays"
inline constexpr int kMaxParentDepth = 8;       // Parent effects inside Parent effects

// A draw of the 15-bit C library generator scaled to [0, 1]: rand() / 32767. Effects run
// inside a RandomModeScope switched to that generator; this never touches the deterministic
// one.
inline float Rand01()
{
    return static_cast<float>(Random::CRand()) / 32767.0f;
}
} // namespace FX
