// The simulation's shared angle constants and the largest Fixed, as exact raw values.
#pragma once

#include "math/Fixed.h"

// Each angle constant is the float nearest to the true value, times 2^32, truncated (the halves
// and quarter are Fixed::Multiply of FixedPi). Angles are in radians.
inline constexpr Fixed FixedPi = Fixed::FromRaw(0x00000003'243F6C00);        // 3.1415927410125732
inline constexpr Fixed FixedTwoPi = Fixed::FromRaw(0x00000006'487ED800);     // 6.2831854820251465
inline constexpr Fixed FixedHalfPi = Fixed::FromRaw(0x00000001'921FB600);    // 1.5707963705062866
inline constexpr Fixed FixedQuarterPi = Fixed::FromRaw(0x00000000'C90FDB00); // 0.7853981852531433
inline constexpr Fixed FixedTwoOverPi = Fixed::FromRaw(0x00000000'A2F98300); // 0.6366197466850281
inline constexpr Fixed FixedDegreesPerRadian =
    Fixed::FromRaw(0x00000039'4BB84000); // 57.295780181884766
inline constexpr Fixed FixedRadiansPerDegree =
    Fixed::FromRaw(0x00000000'0477D1A8);                                    // 0.01745329238474369
inline constexpr Fixed FixedMaxValue = Fixed::FromRaw(0x7FFFFFFF'FFFFFFFF); // just below 2^31
