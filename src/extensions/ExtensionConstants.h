// Constants of the gameplay extensions, each with its unit and exact raw meaning.
#pragma once

#include "math/Fixed.h"

namespace extconst
{
// Physics extension: collision reports kept for scripts.
inline constexpr int KeptReportCount = 10;
// Walking: probes of every surface-tangent fan the walker takes.
inline constexpr int WalkerTangentProbes = 15;
// Walking: the ground probe reaches 1.5 walking offsets from the position (exactly 1.5).
inline constexpr Fixed ProbeReach = Fixed::FromRaw(0x1'80000000LL);
// Walking: degrees to radians, the Fixed of the single-precision 0.0174532924.
inline const Fixed RadiansPerDegree = Fixed(0.0174532924f);
// Walking: world units a blocked walker steps back before it stands.
inline constexpr int StepBack = 30;
// Walking: tries of the walking step, each one unit further ahead.
inline constexpr int WalkStepTries = 10;
// Walking: |cos| above 1 - this counts as parallel (the Fixed of 2147483.75 / 2^32, 0.0005).
inline constexpr Fixed ParallelEpsilon = Fixed::FromRaw(2147483);
// Walking: smoothing factors of the corner samples, the Fixed of the floats 0.05 and 0.95.
inline const Fixed SmoothNew = Fixed(0.05f);
inline const Fixed SmoothOld = Fixed(0.95f);
// Walking: samples of the corner following and how many to drop at a steep one.
inline constexpr int CornerSamples = 10;
inline constexpr int CornerDropSamples = 3;
// Walking: slide steps per unit of speed when following a corner, and the speed beyond which
// more steps could not matter (the world is about 2000 units across).
inline constexpr int CornerSlidesPerSpeed = 5;
inline constexpr int CornerSpeedCap = 2048;
// Walking: radius of the landing test against other objects, world units.
inline constexpr Fixed LandingClearance = Fixed(3);
// How far to either side a walker that came to rest in the air looks for ground to land on,
// in units.
inline constexpr int RestLandingReach = 24;
// Below half its height, how far an upright body looks for the ground it stands on, in units.
inline constexpr Fixed UprightReach = Fixed(8);
// The cosine of the largest angle an upright body may rock from its ground's slope: 10 degrees
// (0.98480775 as 32-bit fraction).
inline constexpr Fixed UprightSlack = Fixed::FromRaw(0x00000000'FC1C5C64LL);
// Rolling: probes of the single-point ground fan, the slope of the facing, in radians
// (0.4000000059604645, the float 0.4), and the thresholds of the roll step.
inline constexpr int RollTangentProbes = 40;
inline const Fixed RollFacingLimit = Fixed(0.4f);
inline constexpr Fixed RollBackSlip = Fixed::FromRaw(-0x80000000LL); // -0.5
inline const Fixed RollSideSpeedFactor = Fixed(0.1);
inline constexpr Fixed RollPinSpeed = Fixed::FromRaw(0x80000000LL);    // 0.5
inline constexpr Fixed RollPinDistance = Fixed::FromRaw(0x80000000LL); // 0.5
inline constexpr int RollCounterStart = 2;
// Flying: the size of each correcting push, world units per second squared.
inline constexpr Fixed FlightPush = Fixed(600);
} // namespace extconst
