// The physics subsystem's constants, each with its unit and exact raw meaning.
#pragma once

#include "math/Fixed.h"

namespace physics
{
// Exactly one half (raw 0x80000000): halving steps, separation steps and friction factors.
inline constexpr Fixed Half = Fixed::FromRaw(0x80000000LL);
// 0.25: end of the contact bisection and the resting settle distance with a running cooldown.
inline constexpr Fixed Quarter = Fixed::FromRaw(0x40000000LL);
// Speed clamp of a particle: world units per second.
inline constexpr int MaxSpeed = 6000;
// Distance between a body's facing and position particles, world units.
inline constexpr Fixed BodySpacing = Fixed(10);
// Rest test: squared distances in world units^2 (quiet move, moved contact).
inline constexpr Fixed RestQuietDistanceSqr = Fixed(1.5);
inline constexpr Fixed RestContactMovedSqr = Fixed(10.0);
// Quiet checks after which a body falls asleep, and the wake cooldown in synchronisations.
inline constexpr int RestChecks = 10;
inline constexpr int WakeCooldownSteps = 10;
// Collision response: spin per unit speed (0.01f, raw 42949672), the glancing-contact limit
// (0.15f), the glancing spin reduction (0.33333f), the settle speed (0.8f, compared with a
// squared speed) and the settle distance without cooldown (0.4f, squared distance).
inline constexpr Fixed SpinFactor = Fixed(0.01f);
inline constexpr Fixed GlancingLimit = Fixed(0.15f);
inline constexpr Fixed GlancingReduction = Fixed(0.33333f);
inline constexpr Fixed SettleSpeedSqr = Fixed(0.8f);
inline constexpr Fixed SettleDistanceSqr = Fixed(0.4f);
// Halvings of the contact bisection.
inline constexpr int MaxBisections = 10;
// Probe distance that means no edge was found: 1000 units in 16.16.
inline constexpr int NoEdgeDistance16 = 65536000;
// Upper bound of the probes of one surface-tangent fan.
inline constexpr int MaxFanProbes = 50;
// Level terrain: cells and placement in world units.
inline constexpr int TerrainWidth = 1124;
inline constexpr int TerrainHeight = 1018;
inline constexpr int TerrainX = -50;
inline constexpr int TerrainY = -200;
// Script-given coordinates, radii and step counts are saturated to this many world units so
// that no walk can run for billions of steps; the game world spans about 2000 units.
inline constexpr int SaturationUnits = 1 << 20;
// Largest radius a circle walk takes, in whole units (about 46000 steps).
inline constexpr int MaxWalkRadius = 1 << 16;
} // namespace physics
