// Tracking heaps: splitting, merging, reallocation, exhaustion, threads and a random workout.
#include "util/Heap.h"

#include "util/Log.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Each block is a header of H bytes followed by its user data, so expected offsets and sizes are
// written in terms of H. The tail sizes tested below (80 stays with the block, 96 is split off)
// and the 16-byte alignment of user data fit H = 80; the worked numbers in this file use that
// value.
constexpr size_t H = Heap::kHeaderSize;

// Owns the raw memory a heap is laid over. A test declares it before its heap, so the heap is
// destroyed first and its memory is still there at that point. The start is aligned to 16 bytes,
// which lets a heap use the whole size when that is a multiple of 16.
struct Arena
{
    explicit Arena(size_t size)
        : bytes(static_cast<unsigned char*>(std::aligned_alloc(16, size))), size(size)
    {
    }
    ~Arena() { std::free(bytes); }
    unsigned char* bytes;
    size_t size;
};

// Fails the test with the audit's own description of the damage, but lets it run on, so later
// expectations still report.
void ExpectSound(const Heap& heap)
{
    std::string problem;
    EXPECT_TRUE(heap.Audit(&problem)) << problem;
}

unsigned char* At(const Arena& arena, size_t offset)
{
    return arena.bytes + offset;
}

// Silences debug output for tests that provoke refusals on purpose. The switch is global, so it is
// turned on again after each test.
class QuietLog : public ::testing::Test
{
protected:
    void SetUp() override { SetDebugOutputEnabled(false); }
    void TearDown() override { SetDebugOutputEnabled(true); }
};

using HeapTest = QuietLog;
} // namespace

// With an aligned arena nothing is trimmed: the first header lies at the very start of the arena
// and its size counts the header too, so blockSize is 4096, not 4096 - H.
TEST_F(HeapTest, FreshHeapIsOneFreeBlock)
{
    Arena arena(4096);
    Heap heap(3, arena.bytes, arena.size);
    HeapStatistics stats = heap.GetStatistics();
    EXPECT_EQ(stats.blocks, 1u);
    EXPECT_EQ(stats.peakBlocks, 1u);
    EXPECT_EQ(stats.heapNumber, 3u);
    ASSERT_EQ(heap.GetFirstBlock(), reinterpret_cast<HeapBlockHeader*>(arena.bytes));
    EXPECT_EQ(heap.GetFreeListHead(), heap.GetFirstBlock());
    EXPECT_EQ(heap.GetFirstBlock()->blockSize, 4096u);
    EXPECT_EQ(heap.GetFirstBlock()->firstGuard, HeapBlockHeader::kFirstGuard);
    ExpectSound(heap);
}

TEST_F(HeapTest, UnalignedArenaIsTrimmedToSixteenBytes)
{
    Arena arena(4096);
    // The 4000 bytes run from offset 3 to 4003. The start moves up to 16, which leaves 3987 bytes,
    // and rounding down to a multiple of 16 gives 3984.
    Heap heap(0, arena.bytes + 3, 4000);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(heap.GetFirstBlock()), arena.bytes + 16);
    EXPECT_EQ(heap.GetFirstBlock()->blockSize, 3984u);
    void* p = heap.AllocateBlock(1, 16);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    ExpectSound(heap);
}

TEST_F(HeapTest, SmallAllocationSplitsOffAFreeTail)
{
    Arena arena(4096);
    Heap heap(0, arena.bytes, arena.size);
    // Ten bytes are rounded up to 16, so the block takes H + 16 = 96 bytes and the free tail
    // starts at offset 96. requestedSize keeps the 10 that were asked for.
    void* p = heap.AllocateBlock(10, 4);
    ASSERT_EQ(p, At(arena, H));
    HeapBlockHeader* block = HeapBlockHeader::FromUserPointer(p);
    EXPECT_EQ(block, heap.GetFirstBlock());
    EXPECT_EQ(block->requestedSize, 10u);
    EXPECT_EQ(block->inUse, 1u);
    EXPECT_EQ(block->blockSize, H + 16);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(heap.GetFreeListHead()), At(arena, H + 16));
    EXPECT_EQ(heap.GetStatistics().blocks, 2u);
    EXPECT_EQ(HeapBlockHeader::FromUserPointer(nullptr), nullptr);
    ExpectSound(heap);
}

TEST_F(HeapTest, BlockWithTooSmallATailIsHandedOutWhole)
{
    // A tail shorter than a header and one granule stays with the block.
    for (size_t tail : {0u, 16u, 64u, 80u})
    {
        Arena arena(512);
        Heap heap(0, arena.bytes, arena.size);
        // Chosen so that exactly `tail` bytes are left over. For tail 80 the request is 512 - 80 -
        // 80 = 352 bytes; the remaining 80 could hold a header but no data, so blockSize stays 512
        // and nothing is free afterwards.
        size_t size = 512 - H - tail;
        void* p = heap.AllocateBlock(size, 16);
        ASSERT_NE(p, nullptr) << tail;
        EXPECT_EQ(HeapBlockHeader::FromUserPointer(p)->blockSize, 512u) << tail;
        EXPECT_EQ(heap.GetFreeListHead(), nullptr);
        // Even an empty request needs a header of its own, and there is no free block left to hold
        // one.
        EXPECT_EQ(heap.AllocateBlock(0, 1), nullptr);
        ExpectSound(heap);
    }
    Arena arena(512);
    Heap heap(0, arena.bytes, arena.size);
    // The first tail large enough to split: 96 bytes is a header plus one granule of 16.
    void* p = heap.AllocateBlock(512 - H - 96, 16);
    EXPECT_EQ(HeapBlockHeader::FromUserPointer(p)->blockSize, 512u - 96u);
    EXPECT_EQ(heap.GetStatistics().blocks, 2u);
}

// An empty request still takes a block made of a header alone, so the second pointer lies exactly
// H bytes after the first. The distinct addresses let each one be freed separately.
TEST_F(HeapTest, ZeroByteRequestsGetDistinctPointers)
{
    Arena arena(1024);
    Heap heap(0, arena.bytes, arena.size);
    void* a = heap.AllocateBlock(0, 1);
    void* b = heap.AllocateBlock(0, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(static_cast<unsigned char*>(b) - static_cast<unsigned char*>(a), ptrdiff_t(H));
    ExpectSound(heap);
}

// Alignments that are zero, not a power of two, or above 16 are refused. Smaller ones are accepted
// and still give a pointer aligned to 16.
TEST_F(HeapTest, UnsupportedAlignmentGivesNull)
{
    Arena arena(1024);
    Heap heap(0, arena.bytes, arena.size);
    for (size_t alignment : {0u, 3u, 32u, 64u})
        EXPECT_EQ(heap.AllocateBlock(8, alignment), nullptr) << alignment;
    for (size_t alignment : {1u, 2u, 4u, 8u, 16u})
    {
        void* p = heap.AllocateBlock(8, alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    }
    ExpectSound(heap);
}

// Frees the middle one of three blocks (a, b, c, then the rest of the arena held by d) with
// the neighbours in each state, and checks the merge and the free list's order.
TEST_F(HeapTest, FreeMergesWithFreeNeighbours)
{
    struct Case
    {
        bool freeA, freeC;
        size_t blocksDrop;
    };
    for (Case c :
         {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.freeA << c.freeC);
        Arena arena(2048);
        Heap heap(0, arena.bytes, arena.size);
        void* a = heap.AllocateBlock(32, 4);
        void* b = heap.AllocateBlock(48, 4);
        void* cc = heap.AllocateBlock(16, 4);
        // Takes what is left. The blocks are 112, 128 and 96 bytes, and d gets 1632 + 80 = 1712,
        // which makes 2048 in total. With no free tail, merges can come from a and cc alone.
        void* d = heap.AllocateBlock(2048 - 4 * H - 96, 4);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(heap.GetFreeListHead(), nullptr);
        if (c.freeA)
            heap.FreeBlock(a);
        if (c.freeC)
            heap.FreeBlock(cc);
        uint64_t before = heap.GetStatistics().blocks;
        heap.FreeBlock(b);
        EXPECT_EQ(before - heap.GetStatistics().blocks, c.blocksDrop);
        ExpectSound(heap);
        // The survivor of the merge starts at the lowest free neighbour and spans them all.
        HeapBlockHeader* survivor = HeapBlockHeader::FromUserPointer(c.freeA ? a : b);
        size_t expected = (H + 48) + (c.freeA ? H + 32 : 0) + (c.freeC ? H + 16 : 0);
        EXPECT_EQ(survivor->blockSize, expected);
        EXPECT_EQ(survivor->inUse, 0u);
        if (c.freeC)
        {
            // The absorbed header is wiped.
            std::vector<unsigned char> zero(H, 0);
            // The pointer still addresses arena memory, now in the middle of the merged block, so
            // the old header can be read there.
            EXPECT_EQ(std::memcmp(static_cast<unsigned char*>(cc) - H, zero.data(), H), 0);
        }
        // With both neighbours free, cc was freed last and headed the list. It leaves the list in
        // the merge and the survivor has to come to the front.
        EXPECT_EQ(heap.GetFreeListHead(), survivor);
        // Frees what is still live, so the merges must bring the arena back to one block of its
        // full size, whichever case ran.
        heap.FreeBlock(d);
        if (!c.freeA)
            heap.FreeBlock(a);
        if (!c.freeC)
            heap.FreeBlock(cc);
        EXPECT_EQ(heap.GetStatistics().blocks, 1u);
        EXPECT_EQ(heap.GetFirstBlock()->blockSize, 2048u);
        ExpectSound(heap);
    }
}

// A freed block without free neighbours goes to the front of the free list and the search starts
// there, so blocks come back last freed, first used. Both are exactly the size needed and are
// reused without splitting. guard2 also keeps b apart from the free tail.
TEST_F(HeapTest, RecentlyFreedBlockIsFoundFirst)
{
    Arena arena(4096);
    Heap heap(0, arena.bytes, arena.size);
    void* a = heap.AllocateBlock(64, 4);
    // Live blocks between a and b keep the freed blocks from merging.
    const void* guard1 = heap.AllocateBlock(16, 4);
    void* b = heap.AllocateBlock(64, 4);
    const void* guard2 = heap.AllocateBlock(16, 4);
    ASSERT_NE(guard1, nullptr);
    ASSERT_NE(guard2, nullptr);
    heap.FreeBlock(a);
    heap.FreeBlock(b);
    EXPECT_EQ(heap.AllocateBlock(64, 4), b);
    EXPECT_EQ(heap.AllocateBlock(64, 4), a);
    ExpectSound(heap);
}

// Fills the arena with blocks of 0 to 199 bytes until a request is refused, then frees them in
// shuffled order. Whatever order the merges happen in, no gap may remain between free blocks, and
// the counters must balance.
TEST_F(HeapTest, FreeingEverythingInAnyOrderLeavesOneBlock)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round)
    {
        Arena arena(8192);
        Heap heap(1, arena.bytes, arena.size);
        std::vector<void*> live;
        while (void* p = heap.AllocateBlock(random() % 200, 4))
            live.push_back(p);
        std::shuffle(live.begin(), live.end(), random);
        for (void* p : live)
            heap.FreeBlock(p);
        HeapStatistics stats = heap.GetStatistics();
        EXPECT_EQ(stats.blocks, 1u);
        EXPECT_EQ(stats.liveAllocations, 0u);
        EXPECT_EQ(stats.liveBytes, 0u);
        EXPECT_EQ(stats.allocations, stats.frees);
        EXPECT_EQ(stats.bytesAllocated, stats.bytesFreed);
        EXPECT_EQ(heap.GetFirstBlock()->blockSize, 8192u);
        ExpectSound(heap);
    }
}

// Byte counters follow the requested sizes, not the rounded ones: 100 and 50 give 150, though the
// blocks hold 112 and 64 bytes of data.
TEST_F(HeapTest, StatisticsFollowAllocations)
{
    Arena arena(4096);
    Heap heap(0, arena.bytes, arena.size);
    void* a = heap.AllocateBlock(100, 4);
    void* b = heap.AllocateBlock(50, 4);
    heap.FreeBlock(a);
    HeapStatistics stats = heap.GetStatistics();
    EXPECT_EQ(stats.bytesAllocated, 150u);
    EXPECT_EQ(stats.bytesFreed, 100u);
    EXPECT_EQ(stats.allocations, 2u);
    EXPECT_EQ(stats.frees, 1u);
    EXPECT_EQ(stats.peakLiveBytes, 150u);
    EXPECT_EQ(stats.peakLiveAllocations, 2u);
    EXPECT_EQ(stats.liveBytes, 50u);
    EXPECT_EQ(stats.liveAllocations, 1u);
    EXPECT_EQ(stats.peakBlocks, 3u);
    // These are the freed a, the live b and the free tail. Freeing b joins them into one block,
    // while the peak stays at 3.
    EXPECT_EQ(stats.blocks, 3u);
    heap.FreeBlock(b);
    EXPECT_EQ(heap.GetStatistics().blocks, 1u);
    EXPECT_EQ(heap.GetStatistics().peakBlocks, 3u);
}

TEST_F(HeapTest, ExhaustionGivesNullAndRecovers)
{
    Arena arena(4096);
    Heap heap(0, arena.bytes, arena.size);
    // The arena has 4096 bytes including headers, so a request of that size cannot fit.
    EXPECT_EQ(heap.AllocateBlock(4096, 4), nullptr);
    // Sizes close to SIZE_MAX must be refused before rounding: adding 15 to SIZE_MAX wraps round
    // to 14, which would look like a tiny request.
    EXPECT_EQ(heap.AllocateBlock(SIZE_MAX, 4), nullptr);
    EXPECT_EQ(heap.AllocateBlock(SIZE_MAX - 8, 16), nullptr);
    std::vector<void*> live;
    while (void* p = heap.AllocateBlock(100, 4))
        live.push_back(p);
    // Each block takes 80 + 112 = 192 bytes, so 21 fit. The last one also keeps the 64 bytes left
    // over, too few for a block of their own.
    EXPECT_EQ(live.size(), 4096u / (H + 112));
    ExpectSound(heap);
    // Frees one block between two live ones, so exactly one hole exists. The next request of the
    // same size must fill it and the one after must fail.
    heap.FreeBlock(live[1]);
    EXPECT_EQ(heap.AllocateBlock(100, 4), live[1]);
    EXPECT_EQ(heap.AllocateBlock(100, 4), nullptr);
    // Refused requests are not counted: 21 blocks from the loop and one reused hole.
    EXPECT_EQ(heap.GetStatistics().allocations, live.size() + 1);
}

// A refused free must change neither the arena nor the counters. After the four bad calls there is
// still one counted free, and b can be freed normally.
TEST_F(HeapTest, BadFreesAreRefusedAndLeaveTheArenaSound)
{
    Arena arena(4096);
    Heap heap(0, arena.bytes, arena.size);
    void* a = heap.AllocateBlock(40, 4);
    void* b = heap.AllocateBlock(40, 4);
    heap.FreeBlock(a);
    heap.FreeBlock(a);                          // twice
    heap.FreeBlock(static_cast<char*>(b) + 16); // inside a block
    heap.FreeBlock(arena.bytes);                // a header
    heap.FreeBlock(arena.bytes + 8192);         // outside
    EXPECT_EQ(heap.GetStatistics().frees, 1u);
    ExpectSound(heap);
    heap.FreeBlock(b);
    EXPECT_EQ(heap.GetStatistics().blocks, 1u);
}

// Damages one thing at a time and repairs it before the next step, so each failed audit has a
// single cause. The final audit shows that the repairs were complete.
TEST_F(HeapTest, AuditFindsDamage)
{
    Arena arena(4096);
    Heap heap(0, arena.bytes, arena.size);
    void* a = heap.AllocateBlock(40, 4);
    heap.AllocateBlock(40, 4);
    std::string problem;
    HeapBlockHeader* header = HeapBlockHeader::FromUserPointer(a);
    header->secondGuard = 0;
    EXPECT_FALSE(heap.Audit(&problem));
    EXPECT_NE(problem.find("damaged header"), std::string::npos);
    header->secondGuard = HeapBlockHeader::kSecondGuard;
    // The block now claims to end 16 bytes inside its neighbour, so its size no longer agrees with
    // where the next header lies.
    header->blockSize += 16;
    EXPECT_FALSE(heap.Audit(&problem));
    header->blockSize -= 16;
    // Makes the free list a loop. The audit has to notice this and return, not follow the link for
    // ever.
    heap.GetFreeListHead()->nextFree = heap.GetFreeListHead();
    EXPECT_FALSE(heap.Audit(&problem));
    heap.GetFreeListHead()->nextFree = nullptr;
    EXPECT_TRUE(heap.Audit(&problem)) << problem;
}

// A long random workout on a small arena, audited after every operation; the contents of every
// live block are checked so that no operation writes over another block.
TEST_F(HeapTest, RandomOperationsKeepEveryInvariant)
{
    constexpr int kOperations = 100000;
    Arena arena(24 * 1024);
    // Create returns the number of bytes it can use. Equality shows nothing was trimmed, which the
    // final check for a single block builds on.
    ASSERT_EQ(Heap::Create(2, arena.bytes, arena.size), arena.size);
    Heap& heap = *Heap::Get(2);
    struct Live
    {
        unsigned char* p;
        size_t size;
        unsigned char fill;
    };
    std::vector<Live> live;
    // The seed is fixed and std::mt19937 is defined by the standard, so the same operations come
    // up in each run and a failing operation number can be found again.
    std::mt19937 random(12345);
    auto check = [](const Live& l)
    {
        for (size_t i = 0; i < l.size; ++i)
            if (l.p[i] != l.fill)
                return false;
        return true;
    };
    int failures = 0, reallocations = 0;
    for (int op = 0; op < kOperations; ++op)
    {
        unsigned kind = random() % 3;
        // One request in four may reach 1999 bytes and the others stay below 120. The mix breaks
        // up the small arena and makes some requests fail.
        size_t size = random() % 4 == 0 ? random() % 2000 : random() % 120;
        unsigned char fill = static_cast<unsigned char>(random());
        if (kind == 0 || live.empty())
        {
            auto* p =
                static_cast<unsigned char*>(Heap::Allocate(size, 1u << (random() % 5), 2, "test"));
            if (p == nullptr)
            {
                ++failures;
            }
            else
            {
                std::memset(p, fill, size);
                live.push_back({p, size, fill});
            }
        }
        else if (kind == 1)
        {
            size_t i = random() % live.size();
            ASSERT_TRUE(check(live[i])) << "operation " << op;
            Heap::Free(live[i].p);
            // Moves the last entry into the gap, which avoids shifting the rest; the order of the
            // list does not matter.
            live[i] = live.back();
            live.pop_back();
        }
        else
        {
            size_t i = random() % live.size();
            Live& l = live[i];
            auto* p = static_cast<unsigned char*>(Heap::Reallocate(l.p, size, 4, 2, "test"));
            // Size 0 frees the block and returns null, so it has to be told apart from a failed
            // reallocation, which also returns null but leaves the old block live.
            if (size == 0)
            {
                live[i] = live.back();
                live.pop_back();
            }
            else if (p == nullptr)
            {
                ASSERT_TRUE(check(l)) << "failed reallocation changed the block, op " << op;
            }
            else
            {
                ++reallocations;
                // Growing or shrinking must preserve the bytes both sizes have in common. Going
                // from 100 to 40 bytes compares 40, and from 40 to 100 also 40.
                size_t kept = std::min(size, l.size);
                for (size_t k = 0; k < kept; ++k)
                    ASSERT_EQ(p[k], l.fill) << "operation " << op;
                std::memset(p, fill, size);
                l = {p, size, fill};
            }
        }
        std::string problem;
        ASSERT_TRUE(heap.Audit(&problem)) << "operation " << op << ": " << problem;
    }
    EXPECT_GT(failures, 0); // the arena did fill up at times
    EXPECT_GT(reallocations, 1000);
    // Frees the rest through the table, after which the merges must leave one block.
    for (const Live& l : live)
    {
        ASSERT_TRUE(check(l));
        Heap::Free(l.p);
    }
    EXPECT_EQ(heap.GetStatistics().blocks, 1u);
    Heap::Remove(2);
}

// Both threads use one heap without any locking of their own, so the heap must guard itself. Each
// thread fills its blocks with its own mark and checks it before freeing; memory handed to both
// would show the wrong mark.
TEST_F(HeapTest, TwoThreadsShareOneHeap)
{
    Arena arena(256 * 1024);
    Heap heap(0, arena.bytes, arena.size);
    auto work = [&heap](unsigned seed, unsigned char mark, bool* ok)
    {
        std::mt19937 random(seed);
        std::vector<std::pair<unsigned char*, size_t>> live;
        for (int op = 0; op < 30000; ++op)
        {
            // Caps each thread at 50 live blocks. Even at 299 bytes each, rounded to 304 plus a
            // header, both threads together need 100 * 384 = 38400 bytes of the 262144.
            if (live.size() < 50 && random() % 2 == 0)
            {
                size_t size = random() % 300;
                auto* p = static_cast<unsigned char*>(heap.AllocateBlock(size, 16));
                if (p != nullptr)
                {
                    std::memset(p, mark, size);
                    live.emplace_back(p, size);
                }
            }
            else if (!live.empty())
            {
                size_t i = random() % live.size();
                for (size_t k = 0; k < live[i].second; ++k)
                    if (live[i].first[k] != mark)
                        *ok = false;
                heap.FreeBlock(live[i].first);
                live[i] = live.back();
                live.pop_back();
            }
        }
        for (auto& l : live)
            heap.FreeBlock(l.first);
    };
    // One flag per thread, read after the joins, so the test itself has no data race.
    bool ok1 = true, ok2 = true;
    std::thread t1(work, 1, 0xA1, &ok1);
    std::thread t2(work, 2, 0xB2, &ok2);
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
    ExpectSound(heap);
    HeapStatistics stats = heap.GetStatistics();
    EXPECT_EQ(stats.blocks, 1u);
    EXPECT_EQ(stats.allocations, stats.frees);
    EXPECT_EQ(stats.liveAllocations, 0u);
}

// The table finds the owning heap from the pointer alone, since Free takes no heap number. Create
// gives 0 for a number that is taken or out of range, and arena3 stays unused by both refusals.
TEST_F(HeapTest, TableRoutesFreesAndReallocations)
{
    Arena arena2(4096), arena3(4096);
    ASSERT_GT(Heap::Create(2, arena2.bytes, arena2.size), 0u);
    EXPECT_EQ(Heap::Create(2, arena3.bytes, arena3.size), 0u); // taken
    EXPECT_EQ(Heap::Create(4, arena3.bytes, arena3.size), 0u); // out of range
    EXPECT_EQ(Heap::Allocate(8, 4, 4, "test"), nullptr);

    // Reallocate(null) allocates; growing copies only the old requested size.
    auto* p = static_cast<unsigned char*>(Heap::Reallocate(nullptr, 16, 4, 2, "test"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Heap::Owner(p), Heap::Get(2));
    std::memset(p, 0x5A, 16);
    // Sits directly behind p, so p cannot simply grow where it is. Its different bytes would show
    // up if the data were taken from the wrong place.
    void* filler = Heap::Allocate(64, 4, 2, "test");
    std::memset(filler, 0xEE, 64);
    auto* q = static_cast<unsigned char*>(Heap::Reallocate(p, 200, 4, 2, "test"));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(q[i], 0x5A);
    EXPECT_EQ(HeapBlockHeader::FromUserPointer(q)->requestedSize, 200u);
    // A reallocation that cannot be served leaves the block alone.
    EXPECT_EQ(Heap::Reallocate(q, 100000, 4, 2, "test"), nullptr);
    EXPECT_EQ(HeapBlockHeader::FromUserPointer(q)->inUse, 1u);
    EXPECT_EQ(q[0], 0x5A);
    // Size 0 frees.
    EXPECT_EQ(Heap::Reallocate(q, 0, 4, 2, "test"), nullptr);
    Heap::Free(filler);
    Heap::Free(nullptr);
    int onStack = 0;
    Heap::Free(&onStack); // lies in no heap: refused
    EXPECT_EQ(Heap::Get(2)->GetStatistics().blocks, 1u);
    ExpectSound(*Heap::Get(2));
    Heap::Remove(2);
    EXPECT_EQ(Heap::Get(2), nullptr);
}

// Three requests must leave the heap: one larger than the arena, one with an alignment the heap
// does not support, and one for a heap that was not created. Owner gives null for memory from the
// system.
TEST_F(HeapTest, FallbackServesWhatTheHeapCannot)
{
    Arena arena(1024);
    ASSERT_GT(Heap::Create(2, arena.bytes, arena.size), 0u);
    void* fromHeap = Heap::AllocateWithFallback(64, 16, 2, "test");
    EXPECT_EQ(Heap::Owner(fromHeap), Heap::Get(2));
    void* fromSystem = Heap::AllocateWithFallback(4096, 16, 2, "test");
    ASSERT_NE(fromSystem, nullptr);
    EXPECT_EQ(Heap::Owner(fromSystem), nullptr);
    std::memset(fromSystem, 1, 4096);
    void* overAligned = Heap::AllocateWithFallback(64, 64, 2, "test");
    ASSERT_NE(overAligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(overAligned) % 64, 0u);
    void* noHeap = Heap::AllocateWithFallback(64, 16, 3, "test");
    EXPECT_NE(noHeap, nullptr);
    // ReleaseAnywhere is told nothing about where the memory came from, so it must tell heap and
    // system pointers apart by itself. Null is allowed.
    Heap::ReleaseAnywhere(fromHeap);
    Heap::ReleaseAnywhere(fromSystem);
    Heap::ReleaseAnywhere(overAligned);
    Heap::ReleaseAnywhere(noHeap);
    Heap::ReleaseAnywhere(nullptr);
    EXPECT_EQ(Heap::Get(2)->GetStatistics().blocks, 1u);
    Heap::Remove(2);
}

namespace
{
// Inherits its operator new and delete from the base, which names heap 2 in its template argument.
// Plain new and delete expressions therefore use that heap.
struct ScriptSideObject : Util::NewAllocator<ScriptSideObject, 2>
{
    int value = 42;
};
} // namespace

TEST_F(HeapTest, NewAllocatorUsesItsHeap)
{
    Arena arena(1024);
    ASSERT_GT(Heap::Create(2, arena.bytes, arena.size), 0u);
    auto* object = new ScriptSideObject;
    EXPECT_EQ(Heap::Owner(object), Heap::Get(2));
    EXPECT_EQ(object->value, 42);
    delete object;
    EXPECT_EQ(Heap::Get(2)->GetStatistics().liveAllocations, 0u);
    // With the heap gone the same new expression falls back to the system, and delete must follow
    // it there.
    Heap::Remove(2);
    auto* elsewhere = new ScriptSideObject; // no heap 2: the system allocator
    EXPECT_EQ(Heap::Owner(elsewhere), nullptr);
    delete elsewhere;
}

namespace
{
// What one step left behind: the pointer handed out and a fingerprint of the whole arena (every
// block's place, size, request and state, and the free list in order) with the statistics.
struct StepOutcome
{
    void* result;
    // Needed because a null result alone is ambiguous: frees and reallocations to size 0 leave it
    // null too.
    bool refused; // an allocation or reallocation found no room
    uint64_t arenaPrint;
    uint64_t freeListPrint;
    HeapStatistics stats;
};

// Folds one value into a running print. The multiplication after each xor makes the order count,
// so the same free blocks listed in another order give another print. Overflow simply wraps.
uint64_t Mix(uint64_t print, uint64_t value)
{
    return (print ^ value) * 0x100000001b3ull;
}

// A plain model of the first-fit policy over offsets: blocks in address order, the free list
// as an ordered list, each free walking the list from its head. Slow, and independent of the
// heap's own code.
class FirstFitModel
{
public:
    // Starts like a fresh heap: one free block at offset 0 spanning the arena.
    explicit FirstFitModel(uint64_t arenaSize)
    {
        m_blocks[0] = {arenaSize, 0, false};
        m_free.push_back(0);
    }

    // The offset of the user data, or -1 when nothing fits.
    int64_t Allocate(uint64_t size)
    {
        for (auto it = m_free.begin(); it != m_free.end(); ++it)
        {
            Block& b = m_blocks[*it];
            // The unrounded size is enough here. Block sizes and H are multiples of 16, so if the
            // request fits, its rounded size fits too, and the subtraction below cannot wrap.
            if (b.size < size + H)
                continue;
            uint64_t offset = *it;
            uint64_t used = H + (size + 15) / 16 * 16;
            // Splits on the same limit as the heap. On a fresh block of 4096, a request of 10 uses
            // 96 and leaves 4000, so a tail appears at offset 96 and the result is 80. Adding to a
            // std::map leaves the reference b valid.
            if (b.size - used >= H + 16)
            {
                m_blocks[offset + used] = {b.size - used, 0, false};
                b.size = used;
                *it = offset + used; // the tail takes the block's place in the list
            }
            else
            {
                m_free.erase(it);
            }
            b.inUse = true;
            b.requested = size;
            return int64_t(offset + H);
        }
        return -1;
    }

    // Expects the offset of a live block, as Allocate returned it. Where the merged block ends up
    // in the free list depends on which neighbours are free, and this order decides what later
    // searches find.
    void Free(uint64_t userOffset)
    {
        auto it = m_blocks.find(userOffset - H);
        it->second.inUse = false;
        it->second.requested = 0;
        // end() stands for no neighbour, since the first block has nothing before it.
        auto prev = it == m_blocks.begin() ? m_blocks.end() : std::prev(it);
        auto next = std::next(it);
        bool prevFree = prev != m_blocks.end() && !prev->second.inUse;
        bool nextFree = next != m_blocks.end() && !next->second.inUse;
        if (prevFree && nextFree)
        {
            // The following block leaves the list, the preceding one swallows both and moves to
            // the front unless it is already there. With blocks of 112, 128 and 96 at offsets 0,
            // 112 and 240 and a list of 240, 0, the result is 336 bytes at 0 and a list of just 0.
            m_free.remove(next->first);
            prev->second.size += it->second.size + next->second.size;
            m_blocks.erase(next);
            m_blocks.erase(it);
            if (m_free.front() != prev->first)
            {
                m_free.remove(prev->first);
                m_free.push_front(prev->first);
            }
        }
        else if (prevFree)
        {
            // The preceding block grows where it is and keeps its place in the list.
            prev->second.size += it->second.size;
            m_blocks.erase(it);
        }
        else if (nextFree)
        {
            // The freed block takes over its neighbour's place in the list and does not go to the
            // front.
            std::replace(m_free.begin(), m_free.end(), next->first, it->first);
            it->second.size += next->second.size;
            m_blocks.erase(next);
        }
        else
        {
            m_free.push_front(it->first);
        }
    }

    // Describes the first difference from the heap, or gives an empty text.
    std::string Compare(const Heap& heap) const
    {
        // The first block lies at offset 0, so heap addresses become the model's offsets by
        // subtracting its address.
        auto base = reinterpret_cast<uintptr_t>(heap.GetFirstBlock());
        auto expected = m_blocks.begin();
        for (HeapBlockHeader* b = heap.GetFirstBlock(); b != nullptr; b = b->next, ++expected)
        {
            uint64_t offset = reinterpret_cast<uintptr_t>(b) - base;
            // The end test comes first, so a heap with more blocks than the model is reported
            // without reading past the map.
            if (expected == m_blocks.end() || expected->first != offset ||
                expected->second.size != b->blockSize ||
                expected->second.requested != b->requestedSize ||
                expected->second.inUse != (b->inUse != 0))
                return "block at offset " + std::to_string(offset) + " differs";
        }
        if (expected != m_blocks.end())
            return "block list too short";
        // Compares position by position, so a free list with the right blocks in the wrong order
        // is also a difference.
        auto listed = m_free.begin();
        for (HeapBlockHeader* f = heap.GetFreeListHead(); f != nullptr; f = f->nextFree, ++listed)
            if (listed == m_free.end() || *listed != reinterpret_cast<uintptr_t>(f) - base)
                return "free list differs";
        return listed == m_free.end() ? std::string() : "free list too short";
    }

private:
    struct Block
    {
        uint64_t size;
        uint64_t requested;
        bool inUse;
    };
    // Ordered by offset, so the entries on either side are the neighbours in the arena.
    std::map<uint64_t, Block> m_blocks; // by offset
    // Offsets of the free blocks in the order the search visits them.
    std::list<uint64_t> m_free;
};

// Runs a long fragmenting sequence of allocations, frees and reallocations on heap 2 over
// `arena`, finding blocks through the index or by walking the free list; with a model, checks
// the whole arena against it after every step.
std::vector<StepOutcome> RunFirstFitSequence(Arena& arena, bool linear, int steps,
                                             FirstFitModel* model = nullptr)
{
    std::vector<StepOutcome> outcomes;
    // A taken slot or a trimmed arena gives an empty result, which the caller's size check turns
    // into a failure.
    if (Heap::Create(2, arena.bytes, arena.size) != arena.size)
        return outcomes;
    Heap& heap = *Heap::Get(2);
    heap.SetLinearSearch(linear);
    std::mt19937 random(2024);
    std::vector<std::pair<void*, size_t>> live;
    auto offsetOf = [&heap](const void* p)
    {
        return uint64_t(reinterpret_cast<uintptr_t>(p) -
                        reinterpret_cast<uintptr_t>(heap.GetFirstBlock()));
    };
    // Aims two picks in ten at the edge of what a free block can hold, where a search by size
    // class could most easily choose differently from the walk. A free block of 144 bytes gives
    // 64, which fits exactly, or 65, which no longer does.
    auto pickSize = [&]() -> size_t
    {
        unsigned kind = random() % 10;
        if (kind < 2 && heap.GetFreeListHead() != nullptr)
        {
            // Exactly what some free block can hold, or one byte more.
            HeapBlockHeader* f = heap.GetFreeListHead();
            // Goes up to 15 links down the free list, so blocks behind the head are targeted as
            // well.
            for (unsigned k = random() % 16; k > 0 && f->nextFree != nullptr; --k)
                f = f->nextFree;
            return f->blockSize - Heap::kHeaderSize + (kind == 1 ? 1 : 0);
        }
        if (kind < 7)
            return random() % 130;
        return kind < 9 ? random() % 1000 : random() % 20000;
    };
    for (int step = 0; step < steps; ++step)
    {
        void* result = nullptr;
        bool refused = false;
        unsigned kind = random() % 10;
        // Lean towards allocating while few blocks live, towards freeing when many do.
        bool allocate = live.empty() || random() % 1500 >= live.size();
        if (kind < 2 && !live.empty())
        {
            size_t i = random() % live.size();
            size_t size = random() % 8 == 0 ? 0 : pickSize();
            void* old = live[i].first;
            result = Heap::Reallocate(old, size, 1u << (random() % 5), 2, "test");
            if (model != nullptr)
            {
                // The model allocates the new block before it frees the old one, as the heap does.
                // The old block's space is therefore not available to the new one, and a failed
                // request leaves the old block live.
                int64_t expected = size == 0 ? -1 : model->Allocate(size);
                if (size == 0 || expected >= 0)
                    model->Free(offsetOf(old));
                EXPECT_EQ(expected, result == nullptr ? -1 : int64_t(offsetOf(result)))
                    << "step " << step;
            }
            if (size == 0)
            {
                live[i] = live.back();
                live.pop_back();
            }
            else if (result != nullptr)
            {
                live[i] = {result, size};
            }
            // Size 0 also returns null, but as a successful free.
            refused = size != 0 && result == nullptr;
        }
        else if (allocate)
        {
            size_t size = pickSize();
            result = Heap::Allocate(size, 1u << (random() % 5), 2, "test");
            if (model != nullptr)
            {
                EXPECT_EQ(model->Allocate(size), result == nullptr ? -1 : int64_t(offsetOf(result)))
                    << "step " << step;
            }
            if (result != nullptr)
            {
                // Overwrites the full requested size. If it reached into a neighbouring header,
                // the audit at the end of this step would find the damage.
                std::memset(result, 0xC3, size);
                live.emplace_back(result, size);
            }
            refused = result == nullptr;
        }
        else
        {
            size_t i = random() % live.size();
            Heap::Free(live[i].first);
            // The freed pointer is used here just as a number to work out the offset; its memory
            // is not read.
            if (model != nullptr)
                model->Free(offsetOf(live[i].first));
            live[i] = live.back();
            live.pop_back();
        }
        // Recorded after the step is done. Both prints start from the same value, and arenaPrint
        // takes blocks in address order while freeListPrint follows the search order.
        StepOutcome outcome{result, refused, 0xcbf29ce484222325ull, 0xcbf29ce484222325ull,
                            heap.GetStatistics()};
        for (HeapBlockHeader* b = heap.GetFirstBlock(); b != nullptr; b = b->next)
            for (uint64_t value : {uint64_t(reinterpret_cast<uintptr_t>(b)), b->blockSize,
                                   b->requestedSize, uint64_t(b->inUse)})
                outcome.arenaPrint = Mix(outcome.arenaPrint, value);
        for (HeapBlockHeader* f = heap.GetFreeListHead(); f != nullptr; f = f->nextFree)
            outcome.freeListPrint = Mix(outcome.freeListPrint, reinterpret_cast<uintptr_t>(f));
        std::string problem;
        EXPECT_TRUE(heap.Audit(&problem)) << "step " << step << ": " << problem;
        // The model is consulted after a clean audit, because its comparison follows the same
        // links that an audit failure would call into question.
        if (problem.empty() && model != nullptr)
            problem = model->Compare(heap);
        EXPECT_EQ(problem, "") << "step " << step;
        // Stops at the first failure, since later steps would build on a state that is already
        // wrong. The short result then fails the caller's size check.
        if (!problem.empty() || ::testing::Test::HasFailure())
            break;
        outcomes.push_back(outcome);
    }
    // Gives the slot back, so the next run can create its heap on the same number and arena.
    Heap::Remove(2);
    return outcomes;
}
} // namespace

// The index must choose exactly the block the plain first-fit walk of the free list chooses, and
// the arena must stay as a plain model of the policy has it.
TEST_F(HeapTest, IndexedSearchChoosesWhatTheFreeListWalkChooses)
{
    constexpr int kSteps = 40000;
    Arena arena(512 * 1024);
    FirstFitModel model(arena.size);
    // Both runs use one arena and one seed, so their results can be compared as plain addresses.
    // Sizes are picked by looking at the heap's own free list, which means the runs stay in step
    // just as long as both searches choose alike. The model checks the indexed run; the walked run
    // is then tied to it step by step.
    std::vector<StepOutcome> indexed = RunFirstFitSequence(arena, false, kSteps, &model);
    std::vector<StepOutcome> walked = RunFirstFitSequence(arena, true, kSteps);
    ASSERT_EQ(indexed.size(), size_t(kSteps));
    ASSERT_EQ(walked.size(), size_t(kSteps));
    uint64_t failures = 0, maxFreeBlocks = 0;
    for (int step = 0; step < kSteps; ++step)
    {
        const StepOutcome& a = indexed[step];
        const StepOutcome& b = walked[step];
        ASSERT_EQ(a.result, b.result) << "step " << step;
        ASSERT_EQ(a.arenaPrint, b.arenaPrint) << "step " << step;
        ASSERT_EQ(a.freeListPrint, b.freeListPrint) << "step " << step;
        // Names the members one by one, so a failure points at a single counter and not at the
        // whole structure.
        for (auto field : {&HeapStatistics::bytesAllocated, &HeapStatistics::bytesFreed,
                           &HeapStatistics::allocations, &HeapStatistics::frees,
                           &HeapStatistics::peakLiveBytes, &HeapStatistics::peakLiveAllocations,
                           &HeapStatistics::peakBlocks, &HeapStatistics::liveBytes,
                           &HeapStatistics::liveAllocations, &HeapStatistics::blocks})
            ASSERT_EQ(a.stats.*field, b.stats.*field) << "step " << step;
        ASSERT_EQ(a.refused, b.refused) << "step " << step;
        failures += a.refused;
        // A block is either a live allocation or free, so the difference is the number of free
        // blocks.
        maxFreeBlocks = std::max(maxFreeBlocks, a.stats.blocks - a.stats.liveAllocations);
    }
    // The sequence did fragment the arena and did run it out of room at times.
    EXPECT_GT(maxFreeBlocks, 200u);
    EXPECT_GT(failures, 0u);
}
