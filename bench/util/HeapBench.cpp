// Tracking heap speed: allocate/free pairs and a fragmenting churn, beside the system allocator.
#include "util/Heap.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
// Room for the largest churn: 40000 live blocks of at most 1015 bytes come to about 40.6 million
// bytes, against 67.1 million here. The rest is left for bookkeeping and fragmentation.
constexpr size_t kArenaSize = 64u << 20;

struct BenchHeap
{
    BenchHeap() : arena(std::malloc(kArenaSize)), heap(0, arena, kArenaSize) {}
    ~BenchHeap() { std::free(arena); }
    // Must stay declared before heap: members are initialised in declaration order, and heap's
    // constructor takes this pointer.
    void* arena;
    Heap heap;
};

void BM_HeapAllocateFree(benchmark::State& state)
{
    BenchHeap h;
    const size_t size = state.range(0);
    for (auto _ : state)
    {
        // The block goes back before the next request, so at most one is live and each iteration
        // asks the same of the heap.
        void* p = h.heap.AllocateBlock(size, 16);
        benchmark::DoNotOptimize(p);
        h.heap.FreeBlock(p);
    }
}
BENCHMARK(BM_HeapAllocateFree)->Arg(16)->Arg(256)->Arg(4096);

void BM_SystemAllocateFree(benchmark::State& state)
{
    const size_t size = state.range(0);
    for (auto _ : state)
    {
        void* p = std::malloc(size);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
}
BENCHMARK(BM_SystemAllocateFree)->Arg(16)->Arg(256)->Arg(4096);

// Random sizes with state.range(0) blocks kept live: the free list grows with fragmentation,
// which a plain first-fit walk would pay for on every allocation.
template <bool UseHeap> void Churn(benchmark::State& state)
{
    BenchHeap h;
    // A fixed seed gives both variants the same sequence of slots and sizes.
    std::mt19937 random(1);
    // Slots start null, so either free call is handed null the first time a slot is drawn.
    std::vector<void*> live(state.range(0), nullptr);
    for (auto _ : state)
    {
        size_t i = random() % live.size();
        // 16 to 1015 bytes.
        size_t size = 16 + random() % 1000;
        if (UseHeap)
        {
            h.heap.FreeBlock(live[i]);
            live[i] = h.heap.AllocateBlock(size, 16);
        }
        else
        {
            std::free(live[i]);
            live[i] = std::malloc(size);
        }
        benchmark::DoNotOptimize(live[i]);
    }
    for (void* p : live)
        UseHeap ? h.heap.FreeBlock(p) : std::free(p);
}

void BM_HeapChurn(benchmark::State& state)
{
    Churn<true>(state);
}
void BM_SystemChurn(benchmark::State& state)
{
    Churn<false>(state);
}
BENCHMARK(BM_HeapChurn)->Arg(100)->Arg(10000)->Arg(40000);
BENCHMARK(BM_SystemChurn)->Arg(100)->Arg(10000)->Arg(40000);
} // namespace
BENCHMARK_MAIN();
