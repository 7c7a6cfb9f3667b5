// The processor-specific paths of the mask code: each is picked once, when the program loads,
// and has a portable path that gives the same bits.
#pragma once

namespace processorpaths
{
// Whether the processor has the instructions (and the build can use them).
bool HasPopCount();
bool HasAvx512();
// AVX-512 with its per-lane population count.
bool HasAvx512PopCount();

// The paths in use: the processor's, unless a test forces the portable ones.
bool UsePopCount();
bool UseAvx512();
bool UseAvx512PopCount();

// Test hook: with true, every path is the portable one. Returns the previous setting. Not for
// use while other threads run mask code.
bool ForcePortable(bool portable);
} // namespace processorpaths
