// How long a load waits for memory on this host, by the size of the data it is taken from: a
// chain of cache lines in random order (each line holds the address of the next), walked one
// dependent load after another, over 256 KB to 256 MB. The time per load steps up where the data
// outgrows each cache level, so a run beside `simulator_bench` shows which level a step's objects
// come from at each count. Shared hosts lend their last level to their neighbours as well: the
// size where the time climbs towards memory's moves from hour to hour.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace
{
struct alignas(64) Line
{
    const Line* next;
    char unused[64 - sizeof(const Line*)];
};
static_assert(sizeof(Line) == 64);

// Links the lines into one cycle through every line, in an order that defeats the hardware's
// stride prefetchers.
void LinkAtRandom(std::vector<Line>& lines)
{
    std::vector<size_t> order(lines.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::shuffle(order.begin(), order.end(), std::mt19937_64(0x5eed));
    for (size_t i = 0; i < order.size(); ++i)
        lines[order[i]].next = &lines[order[(i + 1) % order.size()]];
}

void BM_DependentLoad(benchmark::State& state)
{
    const size_t bytes = size_t(state.range(0)) << 10;
    std::vector<Line> lines(bytes / sizeof(Line));
    LinkAtRandom(lines);
    const Line* at = &lines.front();
    // Once round the cycle first, so the timed loads find the data where it settles.
    for (size_t i = 0; i < lines.size(); ++i)
        at = at->next;
    constexpr int64_t kLoadsPerIteration = 1 << 16;
    for (auto _ : state)
    {
        for (int64_t i = 0; i < kLoadsPerIteration; ++i)
            at = at->next;
        benchmark::DoNotOptimize(at);
    }
    state.counters["ns_per_load"] =
        benchmark::Counter(double(state.iterations() * kLoadsPerIteration),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DependentLoad)
    ->RangeMultiplier(2)
    ->Range(256, 256 << 10)
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
