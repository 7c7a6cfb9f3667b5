// A fixed-block object pool: items come from blocks of N that are kept until the pool dies,
// so a steady number of live items allocates nothing. Used for short-lived records that are
// handed out and returned on one thread (web transfers, store-request mementos).
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace Util
{
// Lock policy for pools that live on one thread: locks nothing.
struct FakeLock
{
    void lock() {}
    void unlock() {}
};

// What a pool does to an item just before it is returned (besides destroying it): nothing,
// unless a type overloads PoolRelease (found by argument-dependent lookup).
template <class T> void PoolRelease(T&) {}

template <class T> class BasePool
{
public:
    virtual ~BasePool() = default;
    // A value-initialised item (zero-filled for plain records); never null.
    virtual T* Acquire() = 0;
    // Gives back an item of this pool; an item from elsewhere (or null) is refused.
    virtual void Release(T* item) = 0;
};

template <class T, class Lock = FakeLock> class Pool final : public BasePool<T>
{
public:
    explicit Pool(size_t itemsPerBlock) : m_perBlock(itemsPerBlock ? itemsPerBlock : 1)
    {
        AddBlock();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Frees every block; items still in use are released and destroyed first.
    ~Pool() override
    {
        while (Block* block = m_blocks)
        {
            for (size_t i = 0; i < m_perBlock; ++i)
            {
                if (block->slots[i].live)
                    Destroy(block->slots[i]);
            }
            m_blocks = block->next;
            delete block;
        }
    }

    T* Acquire() override
    {
        std::lock_guard<Lock> guard(m_lock);
        if (m_inUse == m_blockCount * m_perBlock)
            AddBlock();
        Slot* slot = m_free;
        m_free = slot->nextFree;
        slot->nextFree = nullptr;
        T* item = new (slot->storage) T();
        slot->live = true;
        ++m_inUse;
        ++m_acquisitions;
        if (m_inUse > m_peak)
            m_peak = m_inUse;
        return item;
    }

    void Release(T* item) override
    {
        std::lock_guard<Lock> guard(m_lock);
        Slot* slot = FindSlot(item);
        if (slot == nullptr || !slot->live)
        {
            assert(!"item released to a pool it does not belong to");
            return;
        }
        Destroy(*slot);
        slot->nextFree = m_free;
        m_free = slot;
        --m_inUse;
        ++m_releases;
    }

    size_t GetItemsPerBlock() const { return m_perBlock; }
    size_t GetBlockCount() const { return m_blockCount; }
    size_t GetInUse() const { return m_inUse; }
    size_t GetPeak() const { return m_peak; }
    size_t GetAcquisitions() const { return m_acquisitions; }
    size_t GetReleases() const { return m_releases; }

private:
    struct Slot
    {
        alignas(T) unsigned char storage[sizeof(T)];
        Slot* nextFree = nullptr;
        bool live = false;
        T* Item() { return std::launder(reinterpret_cast<T*>(storage)); }
    };
    struct Block
    {
        explicit Block(size_t n) : slots(new Slot[n]) {}
        std::unique_ptr<Slot[]> slots;
        Block* next = nullptr;
    };

    // A new block goes to the end of the block list; its items, in order, go in front of the
    // free list.
    void AddBlock()
    {
        Block* block = new Block(m_perBlock);
        for (size_t i = 0; i < m_perBlock; ++i)
            block->slots[i].nextFree = i + 1 < m_perBlock ? &block->slots[i + 1] : m_free;
        m_free = &block->slots[0];
        Block** tail = &m_blocks;
        while (*tail)
            tail = &(*tail)->next;
        *tail = block;
        ++m_blockCount;
    }

    Slot* FindSlot(T* item)
    {
        const auto* address = reinterpret_cast<const unsigned char*>(item);
        for (Block* block = m_blocks; block; block = block->next)
        {
            const auto* first = reinterpret_cast<const unsigned char*>(&block->slots[0]);
            const auto* end = first + m_perBlock * sizeof(Slot);
            if (address < first || address >= end)
                continue;
            const size_t offset = static_cast<size_t>(address - first);
            if (offset % sizeof(Slot) != offsetof(Slot, storage))
                return nullptr;
            return &block->slots[offset / sizeof(Slot)];
        }
        return nullptr;
    }

    static void Destroy(Slot& slot)
    {
        T* item = slot.Item();
        PoolRelease(*item);
        item->~T();
        slot.live = false;
    }

    Lock m_lock;
    Block* m_blocks = nullptr;
    Slot* m_free = nullptr;
    size_t m_perBlock;
    size_t m_inUse = 0;
    size_t m_blockCount = 0;
    size_t m_releases = 0;
    size_t m_acquisitions = 0;
    size_t m_peak = 0;
};
} // namespace Util
