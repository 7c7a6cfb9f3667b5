// The GUID free list: two 16-bit links per entry, kept ordered by index.
#include "object/GuidPool.h"

#include "util/Log.h"

#include <cstdint>

namespace
{
// A link value of -1 means "no neighbour below" for prev and "allocated" when both are -1.
// "No neighbour above" is stored as Capacity (as the initial state does for the last entry),
// never as -1, so that a lone free entry can never look allocated.
constexpr int16_t None = -1;
constexpr int16_t NoneAbove = GuidPool::Capacity;

struct Links
{
    int16_t prev;
    int16_t next;
};

struct Pool
{
    Links links[GuidPool::Capacity];
    int head;

    Pool() { Reset(); }
    void Reset()
    {
        for (int i = 0; i < GuidPool::Capacity; ++i)
        {
            links[i].prev = static_cast<int16_t>(i - 1);
            links[i].next = static_cast<int16_t>(i + 1);
        }
        head = 0;
    }
};

Pool& GetPool()
{
    static Pool pool;
    return pool;
}

bool InRange(int index)
{
    return index >= 0 && index < GuidPool::Capacity;
}

// The entry of a GUID; out of range (-1) for a GUID below 1, which also keeps the lowest int
// (a level file can ask for any) from overflowing.
int EntryOf(int guid)
{
    return guid >= 1 ? guid - 1 : -1;
}

bool EntryIsFree(const Pool& pool, int index)
{
    return pool.links[index].prev != None || pool.links[index].next != None;
}

// A next link of Capacity or more (or -1) names no entry.
bool IsEntryLink(int link)
{
    return InRange(link);
}
} // namespace

namespace GuidPool
{
int TakeHead()
{
    Pool& pool = GetPool();
    const int h = pool.head;
    if (!InRange(h) || !EntryIsFree(pool, h))
    {
        Warning("Failed to allocate GUID: all %d GUIDs are in use", Capacity);
        return 0;
    }
    const int next = pool.links[h].next;
    pool.head = IsEntryLink(next) ? next : Capacity;
    if (IsEntryLink(next))
        pool.links[next].prev = None;
    pool.links[h].prev = None;
    pool.links[h].next = None;
    return h + 1;
}

int Allocate(int guid)
{
    Pool& pool = GetPool();
    const int i = EntryOf(guid);
    if (InRange(i) && i != pool.head && EntryIsFree(pool, i))
    {
        const int prev = pool.links[i].prev;
        const int next = pool.links[i].next;
        if (IsEntryLink(prev))
            pool.links[prev].next = IsEntryLink(next) ? static_cast<int16_t>(next) : NoneAbove;
        if (IsEntryLink(next))
            pool.links[next].prev = IsEntryLink(prev) ? static_cast<int16_t>(prev) : None;
        pool.links[i].prev = None;
        pool.links[i].next = None;
        return guid;
    }
    const int given = TakeHead();
    if (given != guid && given != 0)
        Warning("Failed to allocate GUID %d, defaulting to %d", guid, given);
    return given;
}

void Release(int guid)
{
    Pool& pool = GetPool();
    const int i = EntryOf(guid);
    if (!InRange(i) || EntryIsFree(pool, i))
        return;

    int below = i - 1;
    while (below >= 0 && !EntryIsFree(pool, below))
        --below;
    int above = i + 1;
    while (above < Capacity && !EntryIsFree(pool, above))
        ++above;

    if (below >= 0)
        pool.links[below].next = static_cast<int16_t>(i);
    if (above < Capacity)
        pool.links[above].prev = static_cast<int16_t>(i);
    pool.links[i].prev = below >= 0 ? static_cast<int16_t>(below) : None;
    pool.links[i].next = above < Capacity ? static_cast<int16_t>(above) : NoneAbove;

    // The head is the lowest free entry; an exhausted pool has no head to walk back from.
    if (!InRange(pool.head) || i < pool.head)
        pool.head = i;
    while (pool.links[pool.head].prev != None)
        pool.head = pool.links[pool.head].prev;
}

int FindFreeAfter(int n)
{
    const Pool& pool = GetPool();
    for (int i = n < 0 ? 0 : n; i < Capacity; ++i)
        if (EntryIsFree(pool, i))
            return i + 1;
    return 0;
}

bool IsFree(int guid)
{
    const int i = EntryOf(guid);
    return InRange(i) && EntryIsFree(GetPool(), i);
}

int CountFree()
{
    int count = 0;
    for (int i = 0; i < Capacity; ++i)
        count += EntryIsFree(GetPool(), i) ? 1 : 0;
    return count;
}

void ResetAll()
{
    GetPool().Reset();
}
} // namespace GuidPool
