// Tracking heaps: numbered arenas of headed blocks with first-fit free lists and statistics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>

// Running statistics of one heap, in the order the diagnostic heap-statistics record carries
// them. Ticks are counts of Heap::ReadTicks (Heap::GetTicksPerSecond per second).
struct HeapStatistics
{
    uint8_t heapNumber = 0;
    uint64_t allocationTicks = 0; // spent inside AllocateBlock, successful or not
    uint64_t freeTicks = 0;       // spent inside FreeBlock
    uint64_t bytesAllocated = 0;  // requested sizes of every allocation ever
    uint64_t bytesFreed = 0;      // requested sizes of every block ever freed
    uint64_t allocations = 0;
    uint64_t frees = 0;
    uint64_t peakLiveBytes = 0;
    uint64_t peakLiveAllocations = 0;
    uint64_t peakBlocks = 0;
    uint64_t liveBytes = 0;       // requested sizes of the blocks now in use
    uint64_t liveAllocations = 0; // blocks now in use
    uint64_t blocks = 0;          // headers now in the arena, free or in use
};

// The 80 bytes in front of every block. Blocks and headers lie at multiples of 16 from the
// 16-aligned arena start, so user data is 16-aligned. The back pointer is the last word, just
// before the user data, so a user pointer finds its header in one read.
struct HeapBlockHeader
{
    static constexpr uint32_t kFirstGuard = 0x12341234;
    static constexpr uint32_t kSecondGuard = 0x43214321;

    uint32_t firstGuard;
    uint8_t inUse;
    uint8_t heapNumber;
    uint8_t prevIsFree; // 1 when the physical neighbour before is a free block
    uint8_t reserved;
    HeapBlockHeader* prev;     // physical neighbour before, null for the first block
    HeapBlockHeader* next;     // physical neighbour after, null for the last block
    HeapBlockHeader* prevFree; // free-list links, null when not linked or at an end
    HeapBlockHeader* nextFree;
    uint64_t blockSize;     // bytes from this header to the next header or the arena end
    uint64_t requestedSize; // what the caller asked for; 0 while free
    uint32_t secondGuard;
    uint32_t freeSlot; // a free block's entry in the heap's free-block index; 0 otherwise
    uint64_t reserved3;
    HeapBlockHeader* self; // back pointer: the address of this header

    unsigned char* UserPointer() { return reinterpret_cast<unsigned char*>(this) + sizeof *this; }
    unsigned char* End() { return reinterpret_cast<unsigned char*>(this) + blockSize; }
    // The header recorded in front of a user pointer; null for null. Reads p's back pointer
    // only, so p must come from a heap.
    static HeapBlockHeader* FromUserPointer(const void* p);
};
static_assert(sizeof(HeapBlockHeader) == 80);

class Heap
{
public:
    static constexpr unsigned kMaxHeaps = 4;
    static constexpr size_t kHeaderSize = sizeof(HeapBlockHeader);
    static constexpr size_t kGranule = 16; // block and data granularity, the largest alignment

    // Manages [arena, arena + size): the start is rounded up and the size down to 16 bytes.
    // The arena stays the caller's; the heap writes only inside it. An arena too small for one
    // header and one granule gives a heap that serves nothing.
    Heap(unsigned heapNumber, void* arena, size_t size);
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;
    ~Heap();

    // Resets the arena to one free block and clears the statistics (blocks = peak blocks = 1).
    void Init();

    // First fit over the free list: the first block in list order that is large enough, found
    // through an index of the free blocks in O(log free blocks). Alignment is 1, 2, 4, 8 or 16;
    // anything else, or no block large enough, gives null. A request of 0 bytes gives a pointer at
    // which nothing may be written. Thread-safe.
    void* AllocateBlock(size_t size, size_t alignment);
    // p must be null (ignored) or a live block of this heap. Merges with free neighbours at once.
    // Thread-safe.
    void FreeBlock(void* p);

    HeapStatistics GetStatistics() const;
    unsigned GetHeapNumber() const { return m_heapNumber; }
    bool Contains(const void* p) const { return p >= m_arenaStart && p < m_arenaEnd; }
    HeapBlockHeader* GetFirstBlock() const { return m_arenaStart; }
    HeapBlockHeader* GetFreeListHead() const { return m_freeHead; }
    // For tests: find blocks by walking the free list instead of asking the index. The block
    // chosen is the same either way; the index is kept up to date in both modes.
    void SetLinearSearch(bool on) { m_linearSearch = on; }

    // Checks every invariant of the arena: blocks tile it through their links, headers are
    // whole, no two free blocks touch, every free block is listed once, the index holds the free
    // blocks in list order with their sizes, and the counts agree.
    // False with a description in *problem when one fails. O(blocks); holds the lock, but
    // allocates nothing while it does, so it may audit the heap that serves operator new.
    bool Audit(std::string* problem = nullptr) const;

    // --- The process-wide heap table (numbers 0 .. kMaxHeaps-1), written at start-up only.

    // Constructs heap `heapNumber` over the arena with the system allocator and enters it in
    // the table; returns the usable arena size (0 when the number is taken or out of range).
    static size_t Create(unsigned heapNumber, void* arena, size_t size);
    // Takes a heap out of the table and destroys it; for tests and tools, with no thread
    // using it. The arena stays the caller's.
    static void Remove(unsigned heapNumber);
    static Heap* Get(unsigned heapNumber);
    // The table heap whose arena holds p, or null.
    static Heap* Owner(const void* p);

    // Memory from heap `heapNumber`; null when the heap does not exist, the alignment is not
    // supported or it is full. The tag names the caller and is not stored.
    static void* Allocate(size_t size, size_t alignment, unsigned heapNumber, const char* tag);
    // Null is ignored. The block goes back to the heap whose arena holds it, whatever heap the
    // caller has in mind; a pointer that is not a live block of a table heap is refused with a
    // warning rather than corrupting an arena.
    static void Free(void* p);
    // Size 0 frees p and gives null. Otherwise a new block from `heapNumber` receives
    // min(old requested size, size) bytes of p and p is freed; when the new block cannot be
    // had the result is null and p stays allocated and unchanged.
    static void* Reallocate(void* p, size_t size, size_t alignment, unsigned heapNumber,
                            const char* tag);

    // The global allocation functions and NewAllocator use these: heap memory when the heap
    // can give it, otherwise the system allocator with a warning. Null only when both fail.
    static void* AllocateWithFallback(size_t size, size_t alignment, unsigned heapNumber,
                                      const char* tag) noexcept;
    // Frees memory from AllocateWithFallback: heap blocks to their heap, the rest to free().
    static void ReleaseAnywhere(void* p) noexcept;

    // The tick count of the statistics: the processor's time-stamp counter where there is one
    // (a clock read would cost more than an allocation), else nanoseconds.
    static uint64_t ReadTicks();
    // Ticks per second, measured once against the monotonic clock on first use (about 2 ms).
    static uint64_t GetTicksPerSecond();

private:
    static bool SplitBlock(HeapBlockHeader* block, size_t size, size_t alignment, uint64_t* blocks,
                           uint64_t* peakBlocks);
    void UnlinkFree(HeapBlockHeader* block);
    void PushFreeFront(HeapBlockHeader* block);
    static void MergeNext(HeapBlockHeader* block);
    static void WriteHeader(HeapBlockHeader* block, uint64_t blockSize, unsigned heapNumber);
    bool IsLiveBlock(const void* p) const;

    // The free-block index: a treap whose in-order sequence is the free list, each node holding
    // its block's size and the largest size in its subtree. Nodes live in a pool obtained from
    // the system allocator (never from operator new, which this heap may serve), addressed by
    // 32-bit slots; slot 0 is an empty sentinel. Should the pool fail to grow, the index is
    // dropped and allocation walks the free list until the next Init.
    struct IndexNode;
    void ResetIndex();
    uint32_t NewIndexNode(HeapBlockHeader* block);
    void ReleaseIndexNode(uint32_t slot);
    void IndexRecompute(uint32_t slot);
    void IndexFixUpward(uint32_t slot);
    void IndexRotateUp(uint32_t slot);
    void IndexInsertFront(uint32_t slot);
    void IndexDetach(uint32_t slot);
    void IndexResize(uint32_t slot, uint64_t size);
    HeapBlockHeader* IndexFindFirst(size_t size) const;
    bool AuditIndex(char* text, size_t textSize) const; // with the lock held

    bool AuditArena(char* text, size_t textSize) const; // with the lock held

    HeapStatistics m_stats;
    mutable std::mutex m_mutex;
    unsigned m_heapNumber;
    HeapBlockHeader* m_arenaStart = nullptr;
    unsigned char* m_arenaEnd = nullptr;
    HeapBlockHeader* m_freeHead = nullptr;
    IndexNode* m_nodes = nullptr;
    uint32_t m_nodeCapacity = 0;
    uint32_t m_nodesUsed = 0;  // high-water mark of the pool, slot 0 included
    uint32_t m_spareNodes = 0; // released slots, chained through their left links
    uint32_t m_root = 0;
    uint32_t m_priorityState = 0x9e3779b9u;
    bool m_indexUsable = false;
    bool m_linearSearch = false;
};

// Heap sizes at start-up: heap 0 serves operator new, heap 1 the scripting side, heap 3 is
// created but unused; heap 2 does not exist.
constexpr size_t kHeapSizes[Heap::kMaxHeaps] = {314572800, 104857600, 0, 26214400};

// Creates the heaps of kHeapSizes once, with arenas from the system allocator; later calls
// return at once. Called by the program entry and by every global allocation, so static
// initialisers find the heaps too. A heap whose arena cannot be had stays missing, and its
// allocations go to the system allocator.
void InitHeaps();
// Flushes the standard streams, frees the heap arenas and ends the process with `code` at
// once: no static destructor runs and no object in an arena is destroyed.
[[noreturn]] void FreeHeapsAndExit(int code = 0);

namespace Util
{
// Base of classes whose instances live in heap N (with the system allocator as fallback).
template <class T, unsigned N> class NewAllocator
{
public:
    static void* operator new(size_t size)
    {
        void* p = Heap::AllocateWithFallback(size, Heap::kGranule, N, "NewAllocator");
        if (p == nullptr)
            throw std::bad_alloc();
        return p;
    }
    static void operator delete(void* p) noexcept { Heap::ReleaseAnywhere(p); }
};
} // namespace Util
