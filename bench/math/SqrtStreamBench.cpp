// The square root on the calls of a physics episode: single roots and pairs of the mix the
// collision response asks for, replayed in order and checked against the Newton loop first.
// VRIK_SQRT_STREAM may name a recorded stream (records of three little-endian int64: a, b,
// kind 1 for sqrt(a) or 2 for sqrt_pair(a, b)); without it a stream of the same mix is made.
#include "ReferenceArithmetic.h"
#include "SweepInputs.h"
#include "math/FixedMath.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using Raw = Fixed::Raw;

struct Call
{
    Raw a = 0, b = 0;
    bool pair = false;
};

// Per mille of the non-integral inputs whose value lies in [2^e, 2^(e+1)), e from -14 to 6:
// most near 1.0 and near 64 (squared speeds, arms and motions of bodies a few units apart).
constexpr int kLowestExponent = -14;
const std::vector<int> kExponentWeights = {1,  1,  1,   2,  2,  3,  5,  8,  12, 19, 31,
                                           48, 73, 150, 64, 72, 50, 36, 52, 88, 281};
// Per mille of the whole numbers in [2^e, 2^(e+1)), e from 0 to 11 (squared cell counts).
const std::vector<int> kWholeWeights = {2, 1, 2, 6, 19, 72, 169, 82, 190, 403, 51, 4};

// An index in [lo, hi) drawn by the weights.
int Pick(sweep::Inputs& in, const std::vector<int>& weights, int lo, int hi)
{
    int total = 0;
    for (int i = lo; i < hi; ++i)
        total += weights[i];
    int r = static_cast<int>(in.Next() % static_cast<std::uint64_t>(total));
    for (int i = lo; i < hi; ++i)
        if ((r -= weights[i]) < 0)
            return i;
    return hi - 1;
}

// A non-integral input up to 1.0 (below) or above it.
Raw Fraction(sweep::Inputs& in, bool below)
{
    const int split = -kLowestExponent;
    const int e = Pick(in, kExponentWeights, below ? 0 : split,
                       below ? split : static_cast<int>(kExponentWeights.size())) +
                  kLowestExponent;
    const Raw low = Raw(1) << (32 + e);
    return low + static_cast<Raw>(in.Next() % static_cast<std::uint64_t>(low));
}

Raw Whole(sweep::Inputs& in)
{
    const int e = Pick(in, kWholeWeights, 0, static_cast<int>(kWholeWeights.size()));
    return ((Raw(1) << e) + static_cast<Raw>(in.Next() % (std::uint64_t(1) << e))) << 32;
}

// About half the calls are pairs (three in five of two values above 1.0, a third of two below,
// the rest mixed); the single roots are above 1.0, whole numbers and below 1.0 about 4 : 3 : 2.
std::vector<Call> MakeStream(int count)
{
    sweep::Inputs in(34);
    std::vector<Call> calls;
    for (int i = 0; i < count; ++i)
    {
        const unsigned r = static_cast<unsigned>(in.Next() % 100);
        Call c;
        c.pair = r < 52;
        if (c.pair)
        {
            // Both above 1.0, both below, or one of each.
            const bool belowA = r >= 31 && (r < 48 || (r & 1)),
                       belowB = r >= 31 && (r < 48 || !(r & 1));
            c.a = Fraction(in, belowA);
            c.b = Fraction(in, belowB);
        }
        else
            c.a = r < 73 ? Fraction(in, false) : r < 90 ? Whole(in) : Fraction(in, true);
        calls.push_back(c);
    }
    return calls;
}

std::vector<Call> ReadStream(const char* path)
{
    std::vector<Call> calls;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return calls;
    std::int64_t record[3];
    while (std::fread(record, sizeof record, 1, file) == 1)
        calls.push_back({record[0], record[1], record[2] == 2});
    std::fclose(file);
    return calls;
}

const std::vector<Call>& Stream()
{
    static const std::vector<Call> calls = []
    {
        const char* path = std::getenv("VRIK_SQRT_STREAM");
        std::vector<Call> read = path ? ReadStream(path) : std::vector<Call>();
        if (path && read.empty())
            std::fprintf(stderr, "cannot read %s; using a made stream\n", path);
        return read.empty() ? MakeStream(1 << 16) : read;
    }();
    return calls;
}

// How many roots the stream asks for.
std::int64_t RootCount()
{
    std::int64_t roots = 0;
    for (const Call& c : Stream())
        roots += c.pair ? 2 : 1;
    return roots;
}

// Every root of the stream against the loop; a mismatch names the first input.
bool Matches(benchmark::State& state)
{
    for (const Call& c : Stream())
    {
        Fixed rootA = fixed_math::sqrt(Fixed::FromRaw(c.a)), rootB;
        if (c.pair)
            fixed_math::sqrt_pair(Fixed::FromRaw(c.a), Fixed::FromRaw(c.b), rootA, rootB);
        if (rootA.GetRaw() != reference::FixedSqrt(c.a) ||
            (c.pair && rootB.GetRaw() != reference::FixedSqrt(c.b)))
        {
            state.SkipWithError("a root differs from the Newton loop");
            std::fprintf(stderr, "mismatch at %lld, %lld\n", static_cast<long long>(c.a),
                         static_cast<long long>(c.b));
            return false;
        }
    }
    return true;
}

void BM_Sqrt_Stream(benchmark::State& state)
{
    if (!Matches(state))
        return;
    const std::vector<Call>& calls = Stream();
    for (auto _ : state)
    {
        for (const Call& c : calls)
        {
            Fixed rootA, rootB;
            if (c.pair)
                fixed_math::sqrt_pair(Fixed::FromRaw(c.a), Fixed::FromRaw(c.b), rootA, rootB);
            else
                rootA = fixed_math::sqrt(Fixed::FromRaw(c.a));
            benchmark::DoNotOptimize(rootA);
            benchmark::DoNotOptimize(rootB);
        }
    }
    state.SetItemsProcessed(state.iterations() * RootCount());
}

// The same calls, each waiting for the root before it (as the collision response does): the
// latency of a root rather than the rate of independent ones.
void BM_Sqrt_StreamChained(benchmark::State& state)
{
    if (!Matches(state))
        return;
    const std::vector<Call>& calls = Stream();
    Raw carry = 0; // always 0, but known only once the root before is
    for (auto _ : state)
    {
        for (const Call& c : calls)
        {
            Fixed rootA, rootB;
            if (c.pair)
                fixed_math::sqrt_pair(Fixed::FromRaw(c.a + carry), Fixed::FromRaw(c.b + carry),
                                      rootA, rootB);
            else
                rootA = fixed_math::sqrt(Fixed::FromRaw(c.a + carry));
            carry = (rootA.GetRaw() | rootB.GetRaw()) >> 63;
        }
        benchmark::DoNotOptimize(carry);
    }
    state.SetItemsProcessed(state.iterations() * RootCount());
}

// The same calls through the loop, for scale.
void BM_Sqrt_StreamReference(benchmark::State& state)
{
    const std::vector<Call>& calls = Stream();
    for (auto _ : state)
    {
        for (const Call& c : calls)
        {
            benchmark::DoNotOptimize(reference::FixedSqrt(c.a));
            if (c.pair)
                benchmark::DoNotOptimize(reference::FixedSqrt(c.b));
        }
    }
    state.SetItemsProcessed(state.iterations() * RootCount());
}
} // namespace

BENCHMARK(BM_Sqrt_Stream);
BENCHMARK(BM_Sqrt_StreamChained);
BENCHMARK(BM_Sqrt_StreamReference);
BENCHMARK_MAIN();
