// The deterministic generator (Schrage's step without its correction) and the 15-bit C generator.
#include "util/Random.h"

#include "math/Fixed.h"

namespace
{
// Keeps two independent generator states and a mode byte that picks which one the drawing
// functions advance. The deterministic path goes from NextDouble through TruncExtendedProduct,
// which scales the draw with integer arithmetic instead of floating point. The other path takes
// the remainder of CRand. Changing the mode leaves both states as they are, so each sequence
// resumes where it stopped.
constexpr std::uint32_t kMultiplier = 1588635695u;
constexpr std::uint32_t kQuotient = 2u;
constexpr std::uint32_t kRemainder = 1117695901u;
// Equals kQuotient * kMultiplier + kRemainder: 2 * 1588635695 + 1117695901 = 4294967291.
constexpr double kModulus = 4294967291.0;

std::uint32_t g_state = Random::kInitialSeed;
std::uint32_t g_cState = 1;
std::uint8_t g_mode = 0;

// b - a + 1 in 64 bits: the int difference could overflow.
std::int64_t SpanOf(int a, int b)
{
    return static_cast<std::int64_t>(b) - a + 1;
}

// Keeps the low 32 bits, so 2147483648 becomes -2147483648.
int ToIntWrapping(std::int64_t v)
{
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}
} // namespace

namespace Random
{
std::uint8_t GetMode()
{
    return g_mode;
}

void SetMode(std::uint8_t mode)
{
    g_mode = mode;
}

int CRand()
{
    // From state 1 the new state is 2745024, and its bits from 16 up give 41.
    g_cState = g_cState * 214013u + 2531011u;
    return static_cast<int>((g_cState >> 16) & 0x7fffu);
}

void CSeed(unsigned seed)
{
    g_cState = seed;
}

void SetSeed(const char*, unsigned seed)
{
    // Only the generator of the current mode is seeded; the other keeps its state.
    if (g_mode)
        g_state = seed;
    else
        CSeed(seed);
}

unsigned GetSeed(const char*)
{
    return g_mode ? g_state : 0u;
}

double NextDouble()
{
    // The difference wraps instead of taking the modulus's correction: the stored state is then
    // 5 more than the true congruential value. Callers' sequences depend on exactly this.
    const std::uint32_t hi = g_state / kQuotient;
    // From state 1, hi is 0 and lo is 1, so the new state is 1588635695 and the result about
    // 0.36988. State 0 stays 0.
    const std::uint32_t lo = g_state % kQuotient;
    g_state = lo * kMultiplier - hi * kRemainder;
    return static_cast<double>(g_state) / kModulus;
}

std::int64_t TruncExtendedProduct(double r, std::int64_t n)
{
    // Zero must leave here, because counting the leading zeros of a zero product is undefined.
    // NaN, unequal to itself, also gives 0.
    if (r == 0.0 || n == 0 || !(r == r))
        return 0;
    std::uint64_t bits;
    static_assert(sizeof(bits) == sizeof(r));
    __builtin_memcpy(&bits, &r, sizeof(bits));
    const bool rNegative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    int exponent;
    if (biased == 0)
        exponent = -1074;
    else
    {
        // Normal numbers have an implied top bit; subnormal ones do not. The value is mantissa *
        // 2^exponent: 0.5 is 2^52 * 2^-53.
        mantissa |= std::uint64_t(1) << 52;
        exponent = biased - 1075;
    }
    const bool nNegative = n < 0;
    // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude no int64
    // holds.
    const std::uint64_t magnitude =
        nNegative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * magnitude;

    // Round the exact product to 64 significant bits, to nearest with ties to even.
    const std::uint64_t highWord = static_cast<std::uint64_t>(product >> 64);
    const int width = highWord ? 128 - __builtin_clzll(highWord)
                               : 64 - __builtin_clzll(static_cast<std::uint64_t>(product));
    if (width > 64)
    {
        const int shift = width - 64;
        const unsigned __int128 one = 1;
        const unsigned __int128 rest = product & ((one << shift) - 1);
        const unsigned __int128 half = one << (shift - 1);
        unsigned __int128 kept = product >> shift;
        // A carry to 2^64 is harmless: the product has at most 117 bits, so it still fits.
        if (rest > half || (rest == half && (kept & 1)))
            ++kept;
        product = kept << shift;
    }

    // Scale by 2^exponent and truncate toward zero.
    unsigned __int128 whole;
    // Shifts of 128 or more are undefined, hence the limits. For r = 0.5 and n = 7, 7 * 2^52
    // shifted right by 53 gives 3.
    if (exponent >= 0)
        whole = exponent >= 64 ? 0 : product << exponent; // out of range for the caller anyway
    else
        whole = -exponent >= 128 ? 0 : product >> -exponent;
    const std::int64_t result = static_cast<std::int64_t>(static_cast<std::uint64_t>(whole));
    return rNegative != nNegative
               ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(result))
               : result;
}

int GetInt(const char*, int n)
{
    if (g_mode)
        return ToIntWrapping(TruncExtendedProduct(NextDouble(), n));
    // Drawn before n is tested, so n = 0 advances the sequence too.
    const int value = CRand();
    return n == 0 ? 0 : value % n;
}

int GetIntRange(const char*, int a, int b)
{
    const std::int64_t span = SpanOf(a, b);
    if (g_mode)
        return ToIntWrapping(a + TruncExtendedProduct(NextDouble(), span));
    const int value = CRand();
    // With a = 3 and b = 7 the span is 5, so a draw of 41 gives 3 + 1 = 4.
    return span == 0 ? a : ToIntWrapping(a + value % span);
}

void GetFixedRaw(Fixed* out, const char*)
{
    if (g_mode)
    {
        *out = Fixed::FromRaw(static_cast<Fixed::Raw>(NextDouble() * 4294967296.0));
        return;
    }
    // Dividing by the largest draw makes 1 itself reachable; a draw of 41 gives raw 5374116.
    const double unit = static_cast<double>(CRand()) / 32767.0;
    *out = Fixed::FromRaw(static_cast<Fixed::Raw>(unit * 4294967296.0));
}
} // namespace Random

// Saves the mode byte itself, so a value other than 0 or 1 is restored exactly.
RandomModeScope::RandomModeScope(bool deterministic) : saved_(Random::GetMode())
{
    Random::SetMode(deterministic ? 1 : 0);
}

RandomModeScope::~RandomModeScope()
{
    Random::SetMode(saved_);
}

// The mode at the time of the call decides which sequence a shuffle advances.
int RandomIntGenerator::operator()(int n) const
{
    return Random::GetInt(VRIK_RANDOM_TAG("GET RANDOM INT GENERATOR"), n);
}
