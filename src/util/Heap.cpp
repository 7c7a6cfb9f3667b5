// Tracking heaps: block splitting and merging, the heap table and the system fallback.
#include "util/Heap.h"

#include "util/Log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace
{
// Serves allocations from fixed arenas, one per heap number, and hands what they cannot serve to
// the system allocator. Each arena is a chain of adjacent blocks with a header in front of the
// data. Free blocks also form a list, searched first-fit, and a tree over the same sequence finds
// that first fit without walking it. Allocating splits a free block, freeing merges it with its
// free neighbours, and list, tree, flags and statistics must change together under the heap's
// mutex. Pointers are matched to a heap by address, so InitHeaps has to fill this table before any
// arena is used.
Heap* g_heaps[Heap::kMaxHeaps] = {};
// The memory InitHeaps got from malloc, kept here because a Heap does not own its arena and
// FreeHeapsAndExit has to give it back.
void* g_arenas[Heap::kMaxHeaps] = {};
// True until one InitHeaps call claims the work.
std::atomic<bool> g_heapsWanted{true};

// Smallest block that can be split off: a header and one granule of data.
constexpr uint64_t kMinTail = Heap::kHeaderSize + Heap::kGranule;

// The granule must be a power of two, since the mask clears the low bits. With a granule of 16, 33
// becomes 48 and 32 stays 32.
uintptr_t RoundUp(uintptr_t value, uintptr_t granule)
{
    return (value + granule - 1) & ~(granule - 1);
}

// Accepts powers of two up to the granule. 12 fails because 12 & 11 is 8, and zero is refused
// outright, so callers with no alignment to ask for pass 1.
bool IsSupportedAlignment(size_t alignment)
{
    return alignment != 0 && alignment <= Heap::kGranule && (alignment & (alignment - 1)) == 0;
}

// Warnings about the fallback go through the log, which itself allocates: a nested fallback on
// the same thread stays silent. Only the 1st, 2nd, 4th, 8th... fallback is logged.
thread_local bool t_warning = false;
// Shared by all heaps, so the number in a warning is the total and not that of the heap it names.
std::atomic<uint64_t> g_fallbacks{0};

void WarnFallback(unsigned heapNumber, size_t size)
{
    // Counted before the test below, so fallbacks that stay silent still show up in the next
    // number printed.
    uint64_t n = g_fallbacks.fetch_add(1, std::memory_order_relaxed) + 1;
    if ((n & (n - 1)) != 0 || t_warning)
        return;
    t_warning = true;
    Warning("Heap %u cannot give %zu bytes; using the system allocator (%llu times so far)",
            heapNumber, size, static_cast<unsigned long long>(n));
    t_warning = false;
}

// Both branches give memory that std::free can release, which ReleaseAnywhere relies on for
// pointers no heap owns.
void* SystemAllocate(size_t size, size_t alignment)
{
    // malloc(0) may return null, which a caller could not tell from running out of memory.
    if (size == 0)
        size = 1;
    // posix_memalign wants a power of two that is a multiple of the pointer size; any power of two
    // above this limit is one.
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    void* p = nullptr;
    if (posix_memalign(&p, alignment, size) != 0)
        return nullptr;
    return p;
}
} // namespace

// Finds the header through the pointer stored just before the data, so `self` has to stay the
// header's last field. Nothing is checked here: FreeBlock asks IsLiveBlock first.
HeapBlockHeader* HeapBlockHeader::FromUserPointer(const void* p)
{
    if (p == nullptr)
        return nullptr;
    HeapBlockHeader* header;
    std::memcpy(&header, static_cast<const unsigned char*>(p) - sizeof header, sizeof header);
    return header;
}

// Trims the arena inwards to whole granules: with a granule of 16, 0x100 bytes at 0x1008 become
// 0x1010 to 0x1100, 240 bytes. An arena that is null, wraps around the address space or cannot
// hold a header and one granule leaves the heap without blocks, and each allocation from it then
// fails.
Heap::Heap(unsigned heapNumber, void* arena, size_t size) : m_heapNumber(heapNumber)
{
    uintptr_t begin = reinterpret_cast<uintptr_t>(arena);
    uintptr_t end = begin + size;
    if (arena == nullptr || end < begin)
        return;
    uintptr_t alignedBegin = RoundUp(begin, kGranule);
    uintptr_t alignedEnd = end & ~(uintptr_t(kGranule) - 1);
    if (alignedEnd <= alignedBegin || alignedEnd - alignedBegin < kMinTail)
        return;
    m_arenaStart = reinterpret_cast<HeapBlockHeader*>(alignedBegin);
    m_arenaEnd = reinterpret_cast<unsigned char*>(alignedEnd);
    Init();
}

// Clears the whole header first, so links, flags, requested size and index slot start at zero.
// Callers that put the block into a chain or list must set the links afterwards.
void Heap::WriteHeader(HeapBlockHeader* block, uint64_t blockSize, unsigned heapNumber)
{
    std::memset(block, 0, sizeof *block);
    block->firstGuard = HeapBlockHeader::kFirstGuard;
    block->secondGuard = HeapBlockHeader::kSecondGuard;
    block->heapNumber = static_cast<uint8_t>(heapNumber);
    block->blockSize = blockSize;
    block->self = block;
}

Heap::~Heap()
{
    // Only the index pool belongs to the heap; the arena stays with whoever passed it in.
    std::free(m_nodes);
}

// Puts the heap back to one free block that spans the arena. Blocks handed out earlier are
// forgotten and the statistics start again.
void Heap::Init()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stats = HeapStatistics();
    m_stats.heapNumber = static_cast<uint8_t>(m_heapNumber);
    m_freeHead = nullptr;
    if (m_arenaStart == nullptr)
        return;
    m_stats.blocks = m_stats.peakBlocks = 1;
    WriteHeader(m_arenaStart, m_arenaEnd - reinterpret_cast<unsigned char*>(m_arenaStart),
                m_heapNumber);
    m_freeHead = m_arenaStart;
    ResetIndex();
    // Without a node pool the heap still works: AllocateBlock then walks the free list.
    if (m_indexUsable)
    {
        if (uint32_t slot = NewIndexNode(m_arenaStart))
            IndexInsertFront(slot);
    }
}

// Fits the request into a free block and cuts off the unused end as a new free block. False leaves
// the block untouched. On success the block is still on the free list and not yet marked in use;
// AllocateBlock does both.
bool Heap::SplitBlock(HeapBlockHeader* block, size_t size, size_t alignment, uint64_t* blocks,
                      uint64_t* peakBlocks)
{
    // Headers sit on 16-byte boundaries, so the data right after one meets every supported
    // alignment: no gap in front of the data is ever needed.
    (void)alignment;
    // The block size includes the header. Sizes are whole granules, so a request that passes this
    // test still fits after it is rounded up below.
    uint64_t room = block->blockSize - kHeaderSize;
    if (size > room)
        return false;
    uint64_t used = kHeaderSize + RoundUp(size, kGranule);
    // A remainder too small for a header and one granule stays in the block as slack, because it
    // could never be handed out by itself.
    if (block->blockSize - used >= kMinTail)
    {
        auto* tail =
            reinterpret_cast<HeapBlockHeader*>(reinterpret_cast<unsigned char*>(block) + used);
        WriteHeader(tail, block->blockSize - used, block->heapNumber);
        tail->prev = block;
        tail->next = block->next;
        if (block->next != nullptr)
            block->next->prev = tail;
        block->next = tail;
        // The tail goes directly behind the block in the free list. Once the block is unlinked,
        // the tail stands exactly where the block stood, which lets the index reuse the block's
        // node.
        tail->prevFree = block;
        tail->nextFree = block->nextFree;
        if (block->nextFree != nullptr)
            block->nextFree->prevFree = tail;
        block->nextFree = tail;
        block->blockSize = used;
        *peakBlocks = std::max(*peakBlocks, ++*blocks);
    }
    block->self = block;
    return true;
}

// Changes only the list; the block's index node has to be detached or reassigned separately. The
// cleared links keep a block in use from pointing at list members.
void Heap::UnlinkFree(HeapBlockHeader* block)
{
    if (block->prevFree != nullptr)
        block->prevFree->nextFree = block->nextFree;
    else
        m_freeHead = block->nextFree;
    if (block->nextFree != nullptr)
        block->nextFree->prevFree = block->prevFree;
    block->prevFree = block->nextFree = nullptr;
}

// The front is where the search begins, so a block freed without free neighbours is the first one
// considered by the next allocation.
void Heap::PushFreeFront(HeapBlockHeader* block)
{
    block->prevFree = nullptr;
    block->nextFree = m_freeHead;
    if (m_freeHead != nullptr)
        m_freeHead->prevFree = block;
    m_freeHead = block;
}

// Needs a next block. It changes only the address chain: the free list, the index, the block count
// and the next neighbour's prevIsFree flag are left to FreeBlock.
void Heap::MergeNext(HeapBlockHeader* block)
{
    HeapBlockHeader* absorbed = block->next;
    block->blockSize += absorbed->blockSize;
    block->next = absorbed->next;
    if (absorbed->next != nullptr)
        absorbed->next->prev = block;
    // With guards and self pointer gone, a stale pointer to the absorbed block no longer passes
    // IsLiveBlock.
    std::memset(absorbed, 0, sizeof *absorbed);
}

// --- The free-block index.

struct Heap::IndexNode
{
    // Null in the sentinel and in released nodes.
    HeapBlockHeader* block;
    uint64_t size; // the block's size, copied here to keep searches inside the pool
    uint64_t max;  // the largest size in this node's subtree; 0 for the sentinel
    // Slot numbers rather than pointers, so they survive a move of the pool by realloc. 0 means
    // none; in a released node, `left` links to the next spare one.
    uint32_t left, right, parent;
    uint32_t priority; // treap order: a parent's priority is never below its children's
};

// Empties the tree but keeps a pool that already exists, so a repeated Init does not allocate
// again.
void Heap::ResetIndex()
{
    // Slot 0 is the sentinel, so real nodes start at 1 and 0 is free to mean "no node".
    m_nodesUsed = 1;
    m_spareNodes = 0;
    m_root = 0;
    // Must not be zero: the xorshift in NewIndexNode would then give zero for ever.
    m_priorityState = 0x9e3779b9u;
    if (m_nodes == nullptr)
    {
        constexpr uint32_t kInitialNodes = 64;
        m_nodes = static_cast<IndexNode*>(std::malloc(kInitialNodes * sizeof(IndexNode)));
        m_nodeCapacity = m_nodes != nullptr ? kInitialNodes : 0;
    }
    m_indexUsable = m_nodes != nullptr;
    // Its size and maximum of 0 let searches and recomputations read a missing child without a
    // test.
    if (m_indexUsable)
        m_nodes[0] = IndexNode{nullptr, 0, 0, 0, 0, 0, 0};
}

// Zero when the pool cannot grow; the index is then dropped.
uint32_t Heap::NewIndexNode(HeapBlockHeader* block)
{
    uint32_t slot = m_spareNodes;
    if (slot != 0)
    {
        m_spareNodes = m_nodes[slot].left;
    }
    else
    {
        // The pool doubles, 64 nodes to 128 and so on, while slot numbers fit 32 bits. realloc may
        // move it, so no reference to a node may be held across this call.
        if (m_nodesUsed == m_nodeCapacity)
        {
            uint64_t capacity = uint64_t(m_nodeCapacity) * 2;
            void* grown = capacity <= UINT32_MAX
                              ? std::realloc(m_nodes, capacity * sizeof(IndexNode))
                              : nullptr;
            if (grown == nullptr)
            {
                // The old pool stays allocated until the destructor, but the index is no longer
                // read or updated. Allocation goes on with the linear walk until Init builds the
                // index again.
                m_indexUsable = false;
                return 0;
            }
            m_nodes = static_cast<IndexNode*>(grown);
            m_nodeCapacity = static_cast<uint32_t>(capacity);
        }
        slot = m_nodesUsed++;
    }
    // xorshift: any spread of priorities keeps the treap balanced on average.
    m_priorityState ^= m_priorityState << 13;
    m_priorityState ^= m_priorityState >> 17;
    m_priorityState ^= m_priorityState << 5;
    m_nodes[slot] = IndexNode{block, block->blockSize, block->blockSize, 0, 0, 0, m_priorityState};
    // The block and its node point at each other, so FreeBlock reaches a neighbour's node without
    // searching the tree.
    block->freeSlot = slot;
    return slot;
}

// The node must be detached first: `left` is overwritten with the spare chain, which would cut off
// a subtree still hanging there.
void Heap::ReleaseIndexNode(uint32_t slot)
{
    m_nodes[slot].block = nullptr;
    m_nodes[slot].left = m_spareNodes;
    m_spareNodes = slot;
}

// Right only if both children's maxima are already right, so changes have to be worked from the
// bottom up.
void Heap::IndexRecompute(uint32_t slot)
{
    IndexNode& n = m_nodes[slot];
    n.max = std::max(n.size, std::max(m_nodes[n.left].max, m_nodes[n.right].max));
}

// Recomputes the maxima from `slot` to the root, stopping where one no longer changes: the
// maxima above depend on this subtree only through it.
void Heap::IndexFixUpward(uint32_t slot)
{
    while (slot != 0)
    {
        uint64_t before = m_nodes[slot].max;
        IndexRecompute(slot);
        if (m_nodes[slot].max == before)
            return;
        slot = m_nodes[slot].parent;
    }
}

// Rotates `slot` above its parent, keeping the in-order sequence.
void Heap::IndexRotateUp(uint32_t slot)
{
    IndexNode& x = m_nodes[slot];
    uint32_t p = x.parent;
    IndexNode& parent = m_nodes[p];
    uint32_t g = parent.parent;
    // The subtree between the two nodes changes sides. With `slot` as left child the order is
    // x.left, x, x.right, parent, parent.right, both before and after the rotation.
    if (parent.left == slot)
    {
        parent.left = x.right;
        if (x.right != 0)
            m_nodes[x.right].parent = p;
        x.right = p;
    }
    else
    {
        parent.right = x.left;
        if (x.left != 0)
            m_nodes[x.left].parent = p;
        x.left = p;
    }
    parent.parent = slot;
    x.parent = g;
    if (g == 0)
        m_root = slot;
    else if (m_nodes[g].left == p)
        m_nodes[g].left = slot;
    else
        m_nodes[g].right = slot;
    // The old parent is now a child of `slot`, so its maximum has to be computed first.
    IndexRecompute(p);
    IndexRecompute(slot);
}

// Makes a detached node the first of the sequence.
void Heap::IndexInsertFront(uint32_t slot)
{
    IndexNode& x = m_nodes[slot];
    x.left = x.right = x.parent = 0;
    x.max = x.size;
    if (m_root == 0)
    {
        m_root = slot;
        return;
    }
    // Goes down to the leftmost node and raises the maxima on the way, since the new node ends up
    // below each node passed.
    uint32_t y = m_root;
    for (;;)
    {
        m_nodes[y].max = std::max(m_nodes[y].max, x.size);
        if (m_nodes[y].left == 0)
            break;
        y = m_nodes[y].left;
    }
    m_nodes[y].left = slot;
    x.parent = y;
    // Restores the treap order. The new node never gains a left child by rising, so it stays first
    // in the sequence.
    while (x.parent != 0 && m_nodes[x.parent].priority < x.priority)
        IndexRotateUp(slot);
}

// Takes a node out of the tree; the slot stays allocated.
void Heap::IndexDetach(uint32_t slot)
{
    // Sinks the node until it has at most one child. Raising the child with the higher priority
    // keeps the treap order among the remaining nodes.
    for (;;)
    {
        const IndexNode& x = m_nodes[slot];
        if (x.left == 0 || x.right == 0)
            break;
        IndexRotateUp(m_nodes[x.left].priority > m_nodes[x.right].priority ? x.left : x.right);
    }
    IndexNode& x = m_nodes[slot];
    uint32_t child = x.left != 0 ? x.left : x.right;
    uint32_t p = x.parent;
    if (child != 0)
        m_nodes[child].parent = p;
    if (p == 0)
        m_root = child;
    else if (m_nodes[p].left == slot)
        m_nodes[p].left = child;
    else
        m_nodes[p].right = child;
    x.left = x.right = x.parent = 0;
    // Only the former ancestors can still count the removed size. Nothing happens when the node
    // was the root.
    IndexFixUpward(p);
}

// Changes a size without moving the node, for blocks that keep their place in the free list. If a
// node shrinks from 400 to 96 above a child of 200, its maximum drops to 200 and the ancestors are
// checked next.
void Heap::IndexResize(uint32_t slot, uint64_t size)
{
    const uint64_t before = m_nodes[slot].size;
    m_nodes[slot].size = size;
    if (size < before)
    {
        IndexFixUpward(slot);
        return;
    }
    // Growing only raises maxima, and stops at the first one already that large.
    for (; slot != 0 && m_nodes[slot].max < size; slot = m_nodes[slot].parent)
        m_nodes[slot].max = size;
}

// The first block in list order whose size admits `size` bytes of data (the same test as
// SplitBlock's), or null.
HeapBlockHeader* Heap::IndexFindFirst(size_t size) const
{
    // Adding the header below would otherwise wrap and turn a huge request into a tiny one.
    if (size > UINT64_MAX - kHeaderSize)
        return nullptr;
    const uint64_t need = size + kHeaderSize;
    uint32_t slot = m_root;
    // Covers the empty tree too: the root is then the sentinel, whose maximum is 0.
    if (m_nodes[slot].max < need)
        return nullptr;
    for (;;)
    {
        const IndexNode& x = m_nodes[slot];
        // Earlier blocks come first, then this one, then later ones. With sizes 64, 256, 128 in
        // list order and a need of 100, the 256 block is taken although 128 would fit closer. The
        // loop enters only subtrees whose maximum is large enough, so it ends at a block.
        if (m_nodes[x.left].max >= need)
            slot = x.left;
        else if (x.size >= need)
            return x.block;
        else
            slot = x.right;
    }
}

// Finds the first fitting free block, splits it, takes it out of the free list and index, and
// records it as live. Null means an unsupported alignment or no block large enough;
// AllocateWithFallback then turns to the system.
void* Heap::AllocateBlock(size_t size, size_t alignment)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read after the lock is taken, so waiting for other threads is not counted.
    uint64_t start = ReadTicks();
    HeapBlockHeader* block = nullptr;
    const uint64_t blocksBefore = m_stats.blocks;
    uint64_t sizeBefore = 0;
    if (IsSupportedAlignment(alignment))
    {
        if (m_indexUsable && !m_linearSearch)
        {
            block = IndexFindFirst(size);
            if (block != nullptr)
            {
                sizeBefore = block->blockSize;
                SplitBlock(block, size, alignment, &m_stats.blocks, &m_stats.peakBlocks);
            }
        }
        else
        {
            // Takes the same block as the index would, since both follow the free-list order.
            for (HeapBlockHeader* b = m_freeHead; b != nullptr; b = b->nextFree)
            {
                sizeBefore = b->blockSize;
                if (SplitBlock(b, size, alignment, &m_stats.blocks, &m_stats.peakBlocks))
                {
                    block = b;
                    break;
                }
            }
        }
    }
    if (block == nullptr)
    {
        m_stats.allocationTicks += ReadTicks() - start;
        return nullptr;
    }
    // SplitBlock reports only whether the request fits; a raised block count shows that a tail was
    // cut off.
    const bool split = m_stats.blocks != blocksBefore;
    if (!split && block->next != nullptr)
        block->next->prevIsFree = 0; // a split leaves a free tail in front of it
    if (m_indexUsable)
    {
        // A split-off tail takes the block's place in the free list, so also its index node.
        // Its size is taken from the block's header rather than read back from the tail's
        // freshly written one, which may not be in the cache yet.
        uint32_t slot = block->freeSlot;
        if (split)
        {
            HeapBlockHeader* tail = block->next;
            m_nodes[slot].block = tail;
            tail->freeSlot = slot;
            IndexResize(slot, sizeBefore - block->blockSize);
        }
        else
        {
            // Without a tail nothing takes the block's place, so its node leaves the tree.
            IndexDetach(slot);
            ReleaseIndexNode(slot);
        }
    }
    block->freeSlot = 0;
    UnlinkFree(block);
    block->inUse = 1;
    // The size asked for, not the rounded one. The byte statistics use it, and Reallocate copies
    // no more than this.
    block->requestedSize = size;
    m_stats.allocationTicks += ReadTicks() - start;
    m_stats.peakLiveAllocations = std::max(m_stats.peakLiveAllocations, ++m_stats.liveAllocations);
    m_stats.liveBytes += size;
    m_stats.peakLiveBytes = std::max(m_stats.peakLiveBytes, m_stats.liveBytes);
    ++m_stats.allocations;
    m_stats.bytesAllocated += size;
    return block->UserPointer();
}

// The caller holds the mutex. Range and granule are tested before the header is read, so a foreign
// or misaligned pointer is turned away without touching memory in front of it. A block already
// freed fails on inUse or, if it was merged away, on its wiped header.
bool Heap::IsLiveBlock(const void* p) const
{
    auto address = reinterpret_cast<uintptr_t>(p);
    auto first = reinterpret_cast<uintptr_t>(m_arenaStart);
    if (m_arenaStart == nullptr || !Contains(p) || address < first + kHeaderSize ||
        (address - first) % kGranule != 0)
        return false;
    auto* header = reinterpret_cast<const HeapBlockHeader*>(address - kHeaderSize);
    return header->self == header && header->inUse == 1 &&
           header->firstGuard == HeapBlockHeader::kFirstGuard &&
           header->secondGuard == HeapBlockHeader::kSecondGuard &&
           header->heapNumber == m_heapNumber;
}

void Heap::FreeBlock(void* p)
{
    if (p == nullptr)
        return;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!IsLiveBlock(p))
    {
        // The mutex is released first because the log may allocate from this same heap, which
        // would lock it a second time.
        lock.unlock();
        Warning("Heap %u: refused to free %p, which is not a live block of it", m_heapNumber, p);
        return;
    }
    HeapBlockHeader* block = HeapBlockHeader::FromUserPointer(p);
    // The requested size is needed here before it is cleared below.
    m_stats.bytesFreed += block->requestedSize;
    --m_stats.liveAllocations;
    m_stats.liveBytes -= block->requestedSize;
    ++m_stats.frees;
    uint64_t start = ReadTicks();

    block->inUse = 0;
    block->requestedSize = 0;
    // The flag spares a read of the header before, which is seldom in the cache.
    HeapBlockHeader* prev = block->prevIsFree ? block->prev : nullptr;
    // At most one free block can lie on either side, because two adjacent free blocks are always
    // merged. Looking one step each way is therefore enough.
    HeapBlockHeader* next = block->next != nullptr && !block->next->inUse ? block->next : nullptr;
    // The index follows every change of the free list and of a free block's size; a merged-away
    // header is wiped, so its node goes before the merge.
    const bool indexed = m_indexUsable;
    if (prev != nullptr && next != nullptr)
    {
        // Done before the head test: if `next` was the head and `prev` came second, `prev` is the
        // head by now and keeps its place.
        UnlinkFree(next);
        if (indexed)
        {
            IndexDetach(next->freeSlot);
            ReleaseIndexNode(next->freeSlot);
        }
        if (prev == m_freeHead)
        {
            // The first call absorbs the freed block, which makes `next` the neighbour that the
            // second call absorbs.
            MergeNext(prev);
            MergeNext(prev);
            if (indexed)
                IndexResize(prev->freeSlot, prev->blockSize);
        }
        else
        {
            UnlinkFree(prev);
            MergeNext(prev);
            MergeNext(prev);
            PushFreeFront(prev);
            if (indexed)
            {
                // Moving to the front changes the node's place in the sequence, so resizing is not
                // enough. The size is set while the node is detached, and the insertion derives
                // the maximum from it.
                IndexDetach(prev->freeSlot);
                m_nodes[prev->freeSlot].size = prev->blockSize;
                IndexInsertFront(prev->freeSlot);
            }
        }
        m_stats.blocks -= 2;
    }
    else if (prev != nullptr)
    {
        MergeNext(prev);
        if (indexed)
            IndexResize(prev->freeSlot, prev->blockSize);
        m_stats.blocks -= 1;
    }
    else if (next != nullptr)
    {
        // The block takes over next's place in the free list, then absorbs it.
        block->prevFree = next->prevFree;
        block->nextFree = next->nextFree;
        if (next->prevFree != nullptr)
            next->prevFree->nextFree = block;
        else
            m_freeHead = block;
        if (next->nextFree != nullptr)
            next->nextFree->prevFree = block;
        // Saved before the merge wipes the header that holds it.
        const uint32_t slot = next->freeSlot;
        MergeNext(block);
        if (indexed)
        {
            m_nodes[slot].block = block;
            block->freeSlot = slot;
            IndexResize(slot, block->blockSize);
        }
        m_stats.blocks -= 1;
    }
    else
    {
        PushFreeFront(block);
        if (indexed)
        {
            if (uint32_t slot = NewIndexNode(block))
                IndexInsertFront(slot);
        }
    }
    // Whichever header now covers the freed memory is free, so the block behind it has to carry
    // the flag that the next FreeBlock there reads.
    HeapBlockHeader* survivor = prev != nullptr ? prev : block;
    if (survivor->next != nullptr)
        survivor->next->prevIsFree = 1;
    m_stats.freeTicks += ReadTicks() - start;
}

HeapStatistics Heap::GetStatistics() const
{
    // The copy is made under the lock, so its numbers belong to one moment.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stats;
}

bool Heap::Audit(std::string* problem) const
{
    // A fixed buffer, so that no string is built while the mutex is held.
    char text[160] = {};
    bool sound;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sound = AuditArena(text, sizeof text);
    }
    // Copied only now: the text may be allocated from this very heap.
    if (!sound && problem != nullptr)
        *problem = text;
    return sound;
}

// Walks the address chain, then the free list, then the index, each checked against the one
// before. The first mismatch ends the audit with its text. The caller holds the mutex.
bool Heap::AuditArena(char* text, size_t textSize) const
{
    auto fail = [&](const char* what, const void* where)
    {
        std::snprintf(text, textSize, "heap %u: %s at %p", m_heapNumber, what, where);
        return false;
    };
    if (m_arenaStart == nullptr)
        return m_freeHead == nullptr ? true : fail("free list without an arena", m_freeHead);

    auto* cursor = reinterpret_cast<unsigned char*>(m_arenaStart);
    // Each block takes at least a header, so a longer chain has to contain a loop.
    const uint64_t maxBlocks = (m_arenaEnd - cursor) / kHeaderSize;
    const HeapBlockHeader* previous = nullptr;
    uint64_t blocks = 0, freeBlocks = 0, live = 0, liveBytes = 0;
    for (const HeapBlockHeader* b = m_arenaStart; b != nullptr; b = b->next)
    {
        if (reinterpret_cast<const unsigned char*>(b) != cursor)
            return fail("block not adjacent to its predecessor", b);
        if (++blocks > maxBlocks)
            return fail("block chain longer than the arena allows", b);
        if (b->prev != previous)
            return fail("wrong previous link", b);
        if (b->firstGuard != HeapBlockHeader::kFirstGuard ||
            b->secondGuard != HeapBlockHeader::kSecondGuard || b->self != b ||
            b->heapNumber != m_heapNumber)
            return fail("damaged header", b);
        if (b->blockSize < kHeaderSize || b->blockSize % kGranule != 0 ||
            b->blockSize > uint64_t(m_arenaEnd - cursor))
            return fail("bad block size", b);
        if (b->inUse)
        {
            if (b->requestedSize > b->blockSize - kHeaderSize)
                return fail("requested size larger than the block", b);
            if (m_indexUsable && b->freeSlot != 0)
                return fail("block in use with an index slot", b);
            ++live;
            liveBytes += b->requestedSize;
        }
        else
        {
            if (b->requestedSize != 0)
                return fail("free block with a requested size", b);
            if (previous != nullptr && !previous->inUse)
                return fail("two adjacent free blocks", b);
            ++freeBlocks;
        }
        if (b->prevIsFree != (previous != nullptr && !previous->inUse ? 1 : 0))
            return fail("wrong free-neighbour flag", b);
        cursor += b->blockSize;
        previous = b;
    }
    if (cursor != m_arenaEnd)
        return fail("blocks do not reach the arena end", cursor);

    uint64_t listed = 0;
    const HeapBlockHeader* before = nullptr;
    for (const HeapBlockHeader* f = m_freeHead; f != nullptr; f = f->nextFree)
    {
        if (!Contains(f) || f->self != f)
            return fail("free list entry outside the arena", f);
        if (f->inUse)
            return fail("block in use on the free list", f);
        if (f->prevFree != before)
            return fail("wrong free-list back link", f);
        // Keeps a circular list from running for ever. Reaching exactly the counted number without
        // a repeat means that each free block is listed.
        if (++listed > freeBlocks)
            return fail("free list longer than the free blocks (a block listed twice)", f);
        before = f;
    }
    if (listed != freeBlocks)
        return fail("free block missing from the free list", m_freeHead);
    if (blocks != m_stats.blocks || live != m_stats.liveAllocations ||
        liveBytes != m_stats.liveBytes || m_stats.blocks > m_stats.peakBlocks)
        return fail("statistics disagree with the arena", m_arenaStart);
    return !m_indexUsable || AuditIndex(text, textSize);
}

// Walks the index in order beside the free list (the list is known sound here). Steps are
// bounded, so a damaged tree cannot loop forever.
bool Heap::AuditIndex(char* text, size_t textSize) const
{
    auto fail = [&](const char* what, uint32_t slot)
    {
        std::snprintf(text, textSize, "heap %u: index %s at slot %u", m_heapNumber, what,
                      static_cast<unsigned>(slot));
        return false;
    };
    if (m_nodes[0].max != 0 || m_nodes[0].size != 0)
        return fail("sentinel changed", 0);
    if (m_root >= m_nodesUsed || (m_root != 0 && m_nodes[m_root].parent != 0))
        return fail("bad root", m_root);
    uint64_t steps = 0;
    // An in-order walk follows each link down once and up once, so a sound tree stays well below
    // this bound. With 64 slots used it is 260.
    const uint64_t maxSteps = 4 * uint64_t(m_nodesUsed) + 4;
    uint32_t slot = m_root;
    while (slot != 0 && m_nodes[slot].left != 0 && ++steps < maxSteps)
        slot = m_nodes[slot].left;
    const HeapBlockHeader* f = m_freeHead;
    while (slot != 0)
    {
        if (++steps > maxSteps)
            return fail("does not end", slot);
        const IndexNode& n = m_nodes[slot];
        if (f == nullptr || n.block != f || f->freeSlot != slot)
            return fail("out of step with the free list", slot);
        if (n.size != f->blockSize)
            return fail("holds a wrong size", slot);
        if (n.max != std::max(n.size, std::max(m_nodes[n.left].max, m_nodes[n.right].max)))
            return fail("holds a wrong subtree maximum", slot);
        for (uint32_t child : {n.left, n.right})
            if (child != 0 && (child >= m_nodesUsed || m_nodes[child].parent != slot ||
                               m_nodes[child].priority > n.priority))
                return fail("has a bad child link", slot);
        f = f->nextFree;
        // The next node in order is the leftmost one of the right subtree. Without a right subtree
        // it is the first ancestor reached from its left side.
        if (n.right != 0)
        {
            slot = n.right;
            while (m_nodes[slot].left != 0 && ++steps < maxSteps)
                slot = m_nodes[slot].left;
        }
        else
        {
            uint32_t child = slot;
            slot = n.parent;
            while (slot != 0 && m_nodes[slot].right == child && ++steps < maxSteps)
            {
                child = slot;
                slot = m_nodes[slot].parent;
            }
        }
    }
    if (f != nullptr)
        return fail("misses free blocks", 0);
    return true;
}

#if defined(__x86_64__) || defined(__i386__)
uint64_t Heap::ReadTicks()
{
    return __rdtsc();
}

// Measures the counter against the steady clock and keeps the result. The first call spins for at
// least 2 ms; 6,000,000 ticks in 2,000,000 ns would give 3,000,000,000 per second.
uint64_t Heap::GetTicksPerSecond()
{
    static const uint64_t ticksPerSecond = []
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        const uint64_t first = __rdtsc();
        Clock::time_point now;
        do
            now = Clock::now();
        while (now - start < std::chrono::milliseconds(2));
        const uint64_t ticks = __rdtsc() - first;
        const auto nanoseconds =
            std::chrono::duration_cast<std::chrono::nanoseconds>(now - start).count();
        return std::max<uint64_t>(1, ticks * 1000000000.0 / nanoseconds);
    }();
    return ticksPerSecond;
}
#else
// Here a tick is a nanosecond, which the fixed rate below matches.
uint64_t Heap::ReadTicks()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint64_t Heap::GetTicksPerSecond()
{
    return 1000000000;
}
#endif

// --- The heap table.

size_t Heap::Create(unsigned heapNumber, void* arena, size_t size)
{
    // A number already in use is refused, so a heap has to be removed before its number is given
    // out again.
    if (heapNumber >= kMaxHeaps || g_heaps[heapNumber] != nullptr)
        return 0;
    void* memory = std::malloc(sizeof(Heap));
    if (memory == nullptr)
        return 0;
    Heap* heap = new (memory) Heap(heapNumber, arena, size);
    g_heaps[heapNumber] = heap;
    // The usable bytes after trimming, headers included, so this can be less than `size`.
    return heap->m_arenaEnd - reinterpret_cast<unsigned char*>(heap->m_arenaStart);
}

void Heap::Remove(unsigned heapNumber)
{
    if (heapNumber >= kMaxHeaps || g_heaps[heapNumber] == nullptr)
        return;
    Heap* heap = g_heaps[heapNumber];
    g_heaps[heapNumber] = nullptr;
    // Matches the placement new in Create: the destructor frees the index pool, then the object's
    // own memory goes back to malloc. The arena is left to the caller.
    heap->~Heap();
    std::free(heap);
}

Heap* Heap::Get(unsigned heapNumber)
{
    return heapNumber < kMaxHeaps ? g_heaps[heapNumber] : nullptr;
}

// Tells by address range alone. A hit does not mean that p is the start of a live block; FreeBlock
// checks that.
Heap* Heap::Owner(const void* p)
{
    for (Heap* heap : g_heaps)
        if (heap != nullptr && heap->Contains(p))
            return heap;
    return nullptr;
}

void* Heap::Allocate(size_t size, size_t alignment, unsigned heapNumber, const char* tag)
{
    (void)tag;
    Heap* heap = Get(heapNumber);
    return heap != nullptr ? heap->AllocateBlock(size, alignment) : nullptr;
}

void Heap::Free(void* p)
{
    if (p == nullptr)
        return;
    Heap* heap = Owner(p);
    if (heap == nullptr)
    {
        Warning("Heap: refused to free %p, which lies in no heap", p);
        return;
    }
    heap->FreeBlock(p);
}

// Always moves to a new block, even when shrinking, and the new one may lie in another heap than
// the old. Size 0 frees and returns null; a null p is a plain allocation.
void* Heap::Reallocate(void* p, size_t size, size_t alignment, unsigned heapNumber, const char* tag)
{
    if (size == 0)
    {
        Free(p);
        return nullptr;
    }
    if (p != nullptr && Owner(p) == nullptr)
    {
        Warning("Heap: refused to reallocate %p, which lies in no heap", p);
        return nullptr;
    }
    void* block = Allocate(size, alignment, heapNumber, tag);
    // When the allocation fails the old block is kept, so the caller still owns p.
    if (block == nullptr || p == nullptr)
        return block;
    std::memcpy(block, p,
                std::min<uint64_t>(HeapBlockHeader::FromUserPointer(p)->requestedSize, size));
    Free(p);
    return block;
}

void* Heap::AllocateWithFallback(size_t size, size_t alignment, unsigned heapNumber,
                                 const char* tag) noexcept
{
    // Over-aligned requests are not what the arenas are for; they go to the system quietly.
    if (alignment <= kGranule)
    {
        if (Heap* heap = Get(heapNumber))
        {
            // Alignment 0 stands for "no demand" here, while AllocateBlock would refuse it.
            if (void* p = heap->AllocateBlock(size, alignment == 0 ? 1 : alignment))
                return p;
            WarnFallback(heapNumber, size);
        }
        (void)tag;
    }
    return SystemAllocate(size, alignment);
}

// The counterpart of AllocateWithFallback: the address decides between the heap and std::free, so
// callers need not know which one served them.
void Heap::ReleaseAnywhere(void* p) noexcept
{
    if (p == nullptr)
        return;
    if (Heap* heap = Owner(p))
        heap->FreeBlock(p);
    else
        std::free(p);
}

// --- Start-up and the end of the process.

void InitHeaps()
{
    // The plain load lets later calls return cheaply, and the exchange lets a single caller
    // through. The flag drops before any arena is made, so a call nested in the work below returns
    // at once.
    if (!g_heapsWanted.load(std::memory_order_acquire) || !g_heapsWanted.exchange(false))
        return;
    for (unsigned n = 0; n < Heap::kMaxHeaps; ++n)
    {
        if (kHeapSizes[n] == 0)
            continue;
        g_arenas[n] = std::malloc(kHeapSizes[n]);
        // Without an arena the table entry stays null, and AllocateWithFallback goes to the system
        // for that number without a warning each time.
        if (g_arenas[n] != nullptr)
            Heap::Create(n, g_arenas[n], kHeapSizes[n]);
        else
            Warning("Heap %u: no arena of %zu bytes; its allocations use the system allocator", n,
                    kHeapSizes[n]);
    }
}

void FreeHeapsAndExit(int code)
{
    // _exit does not flush stdio buffers, so pending output would be lost without these two calls.
    std::fflush(stdout);
    std::fflush(stderr);
    for (unsigned n = 0; n < Heap::kMaxHeaps; ++n)
    {
        g_heaps[n] = nullptr;
        std::free(g_arenas[n]);
        g_arenas[n] = nullptr;
    }
    // Skips atexit handlers and static destructors, which could otherwise still reach into the
    // arenas just freed.
    _exit(code);
}
