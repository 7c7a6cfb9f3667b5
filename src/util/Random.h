// The deterministic random generator of the simulation and the C library generator of effects.
#pragma once

#include <cstdint>

class Fixed;

// Builds the call-site text that every random function takes: the operation name, the source
// file with its line and " :", for example "GET RANDOM INT src/x.cpp(12) :". It is a label only.
#define VRIK_RANDOM_STRINGIFY2(x) #x
#define VRIK_RANDOM_STRINGIFY(x) VRIK_RANDOM_STRINGIFY2(x)
#define VRIK_RANDOM_TAG(operation) operation " " __FILE__ "(" VRIK_RANDOM_STRINGIFY(__LINE__) ") :"

// Two generators behind one set of functions, switched by a process-wide mode byte: 0 selects
// the C library generator (visual randomness only), any other value the deterministic one.
// Process-wide state without locking: main thread only, or the simulation loses determinism.
namespace Random
{
// The deterministic generator's state at process start and at each simulation start.
inline constexpr std::uint32_t kInitialSeed = 91648253;
// The C library generator gives values in 0..kCRandMax.
inline constexpr int kCRandMax = 32767;

std::uint8_t GetMode();
void SetMode(std::uint8_t mode);

// Deterministic mode: the state becomes `seed`; C library mode: seeds the C generator.
void SetSeed(const char* tag, unsigned seed);
// Deterministic mode: the current state; C library mode: 0.
unsigned GetSeed(const char* tag);
// Advances the deterministic generator one step (whatever the mode) and returns the new state
// divided by 4294967291; in [0, 1.0000000009] (slightly above 1 for four states).
double NextDouble();
// Deterministic: trunc(NextDouble() * n) with the product rounded to 64 significant bits.
// C library: CRand() % n. n = 0 gives 0 in both modes.
int GetInt(const char* tag, int n);
// a + a draw over the b - a + 1 values from a to b, both included. Reversed bounds keep the
// same formulas over the negative count; the empty count (b = a - 1) gives a.
int GetIntRange(const char* tag, int a, int b);
// A random Fixed in [0, 1]: raw = trunc(NextDouble() * 2^32), or trunc(CRand() / 32767 * 2^32).
void GetFixedRaw(Fixed* out, const char* tag);

// The C library generator: x = x * 214013 + 2531011, result (x >> 16) & 0x7fff; starts at 1.
int CRand();
void CSeed(unsigned seed);

// trunc(r * n) with the exact product rounded to 64 significant bits (nearest, ties to even),
// the same result on every build and machine.
std::int64_t TruncExtendedProduct(double r, std::int64_t n);
} // namespace Random

// Switches the mode for the length of a block and restores the previous mode on exit; scopes
// nest.
class RandomModeScope
{
public:
    explicit RandomModeScope(bool deterministic);
    ~RandomModeScope();
    RandomModeScope(const RandomModeScope&) = delete;
    RandomModeScope& operator=(const RandomModeScope&) = delete;

private:
    std::uint8_t saved_;
};

// Random::GetInt as a function object, for shuffles of animation lists.
struct RandomIntGenerator
{
    int operator()(int n) const;
};
