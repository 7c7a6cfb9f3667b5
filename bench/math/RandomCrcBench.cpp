// Speed of the random generators and of CRC-32 over 1 MiB, each against a slow reference and a
// plain operation as the mark to beat.
#include "util/Crc.h"
#include "util/Random.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace
{
// The random cases time batches of 1024 draws, and those that use Random pick its mode with a
// RandomModeScope before timing starts. The reference and plain generators keep their state in
// locals instead. The CRC cases all read one shared 1 MiB buffer, built on first use, and report
// bytes per second rather than items.
constexpr int kBatch = 1024;

// The generator's step written the slow way: 64-bit products and an explicit modulo 2^32.
struct ReferenceGenerator
{
    std::uint64_t state = Random::kInitialSeed;
    double Next()
    {
        // The constants fit together as 2 * 1588635695 + 1117695901 = 4294967291, the divisor used
        // below. With the state under 2^32 both products stay under 2^63, so nothing is lost
        // before the modulo.
        const std::uint64_t hi = state / 2;
        const std::uint64_t lo = state % 2;
        const std::uint64_t a = (lo * 1588635695ull) % 4294967296ull;
        const std::uint64_t b = (hi * 1117695901ull) % 4294967296ull;
        // Adding 2^32 first keeps the difference positive. From state 5, hi is 2 and lo is 1, so a
        // = 1588635695, b = 2235391802 and the new state is 3648211189.
        state = (a + 4294967296ull - b) % 4294967296ull;
        return static_cast<double>(state) / 4294967291.0;
    }
};

void BM_Random_NextDouble(benchmark::State& s)
{
    // The scope needs a name: a temporary would end with this statement, before the first draw.
    RandomModeScope deterministic(true);
    for (auto _ : s)
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(Random::NextDouble());
    s.SetItemsProcessed(s.iterations() * kBatch);
}

void BM_Random_GetInt(benchmark::State& s)
{
    RandomModeScope deterministic(true);
    for (auto _ : s)
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(Random::GetInt("", 1000));
    s.SetItemsProcessed(s.iterations() * kBatch);
}

void BM_Random_CLibraryGetInt(benchmark::State& s)
{
    // The call is the same as in BM_Random_GetInt and only this flag differs, so the gap between
    // the two is the cost of the mode.
    RandomModeScope visual(false);
    for (auto _ : s)
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(Random::GetInt("", 1000));
    s.SetItemsProcessed(s.iterations() * kBatch);
}

void BM_Random_Reference(benchmark::State& s)
{
    ReferenceGenerator g;
    for (auto _ : s)
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(g.Next());
    s.SetItemsProcessed(s.iterations() * kBatch);
}

// A plain 64-bit congruential step with a double result.
void BM_Random_PlainInt64(benchmark::State& s)
{
    std::uint64_t x = 1;
    for (auto _ : s)
        for (int i = 0; i < kBatch; ++i)
        {
            x = x * 6364136223846793005ull + 1;
            // The high half is used because the low bits of a generator modulo 2^64 repeat
            // quickly; the lowest one merely alternates.
            benchmark::DoNotOptimize(static_cast<double>(x >> 32) / 4294967291.0);
        }
    s.SetItemsProcessed(s.iterations() * kBatch);
}

const std::vector<unsigned char>& MiB()
{
    static const std::vector<unsigned char> data = []
    {
        std::vector<unsigned char> bytes(1 << 20);
        std::uint32_t x = 1;
        for (auto& b : bytes)
        {
            x = x * 1664525u + 1013904223u;
            // Takes the top byte for the same reason. The first x is 1015568748, which gives byte
            // 60.
            b = static_cast<unsigned char>(x >> 24);
        }
        return bytes;
    }();
    return data;
}

void BM_Crc_1MiB(benchmark::State& s)
{
    const auto& data = MiB();
    for (auto _ : s)
    {
        // A new object for each pass, so no checksum state carries over from the pass before.
        Util::Crc crc;
        crc.Process(data.data(), data.data() + data.size());
        benchmark::DoNotOptimize(crc.GetChecksum());
    }
    s.SetBytesProcessed(s.iterations() * static_cast<std::int64_t>(data.size()));
}

// One bit at a time: the definition of the reflected CRC-32.
void BM_Crc_1MiB_ReferenceBitwise(benchmark::State& s)
{
    const auto& data = MiB();
    for (auto _ : s)
    {
        std::uint32_t reg = 0xFFFFFFFFu;
        for (const unsigned char byte : data)
        {
            reg ^= byte;
            // The mask 0 - (reg & 1) is all ones when the bit shifted out is 1 and zero otherwise,
            // so the polynomial is applied without a branch: reg 1 becomes 0xEDB88320, reg 2
            // becomes 1.
            for (int k = 0; k < 8; ++k)
                reg = (reg >> 1) ^ (0xEDB88320u & (0u - (reg & 1u)));
        }
        benchmark::DoNotOptimize(~reg);
    }
    s.SetBytesProcessed(s.iterations() * static_cast<std::int64_t>(data.size()));
}

// Summing the bytes in 64-bit words: roughly the cost of reading the buffer.
void BM_Crc_1MiB_PlainInt64Sum(benchmark::State& s)
{
    const auto& data = MiB();
    for (auto _ : s)
    {
        std::uint64_t sum = 0;
        // The buffer length is a multiple of 8, so the 131072 words cover it with no tail left
        // over.
        for (std::size_t i = 0; i + 8 <= data.size(); i += 8)
        {
            std::uint64_t word;
            // Copying avoids the alignment and aliasing rules that reading through a cast pointer
            // would break.
            __builtin_memcpy(&word, data.data() + i, 8);
            sum += word;
        }
        benchmark::DoNotOptimize(sum);
    }
    s.SetBytesProcessed(s.iterations() * static_cast<std::int64_t>(data.size()));
}
} // namespace

BENCHMARK(BM_Random_NextDouble);
BENCHMARK(BM_Random_GetInt);
BENCHMARK(BM_Random_CLibraryGetInt);
BENCHMARK(BM_Random_Reference);
BENCHMARK(BM_Random_PlainInt64);
BENCHMARK(BM_Crc_1MiB);
BENCHMARK(BM_Crc_1MiB_ReferenceBitwise);
BENCHMARK(BM_Crc_1MiB_PlainInt64Sum);
BENCHMARK_MAIN();
