// The fixed-block pool: growth by blocks, reuse, release steps and foreign items.
#include "util/Pool.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// No default initialisers here, so the zeros a test reads in a fresh item must come from the pool.
struct Record
{
    int value;
    void* pointer;
};

int g_releaseSteps = 0;
struct WithRelease
{
    std::string text = "made";
};
// No test calls this directly: the counter moves only when the pool runs the step.
void PoolRelease(WithRelease&)
{
    ++g_releaseSteps;
}

TEST(Pool, GrowsByWholeBlocksAndKeepsThem)
{
    Util::Pool<Record> pool(8);
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    std::vector<Record*> items;
    // Blocks hold eight items, so the ninth Acquire (i = 8) is the one that needs a second block.
    for (int i = 0; i < 9; ++i)
    {
        Record* r = pool.Acquire();
        EXPECT_EQ(r->value, 0); // zero-filled
        EXPECT_EQ(r->pointer, nullptr);
        // Never zero, so a zero in the reused item below shows that it was cleared again.
        r->value = i + 1;
        items.push_back(r);
    }
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    EXPECT_EQ(pool.GetPeak(), 9u);
    for (Record* r : items)
        pool.Release(r);
    EXPECT_EQ(pool.GetInUse(), 0u);
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    EXPECT_EQ(pool.GetReleases(), 9u);
    // A steady load reuses the items it gave back.
    Record* again = pool.Acquire();
    EXPECT_EQ(again->value, 0);
    EXPECT_NE(std::find(items.begin(), items.end(), again), items.end());
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    EXPECT_EQ(pool.GetAcquisitions(), 10u);
}

TEST(Pool, ReleaseStepRunsOnReleaseAndForItemsLeftAtDestruction)
{
    g_releaseSteps = 0;
    {
        Util::Pool<WithRelease> pool(2);
        WithRelease* a = pool.Acquire();
        WithRelease* b = pool.Acquire();
        // With two items per block this third one lies in a second block, and its pointer is
        // dropped, so only the pool can still find it.
        pool.Acquire();
        EXPECT_EQ(a->text, "made");
        pool.Release(a);
        EXPECT_EQ(g_releaseSteps, 1);
        (void)b;
    }
    // One step for a, then two at destruction for b and the unnamed item.
    EXPECT_EQ(g_releaseSteps, 3);
}

#ifdef NDEBUG
TEST(Pool, ForeignItemsAreRefused)
{
    Util::Pool<Record> pool(4);
    Record outside{};
    pool.Release(&outside);
    pool.Release(nullptr);
    Record* inside = pool.Acquire();
    pool.Release(inside);
    pool.Release(inside); // twice
    EXPECT_EQ(pool.GetInUse(), 0u);
    // Of the four Release calls only the first one for inside counts.
    EXPECT_EQ(pool.GetReleases(), 1u);
}
#endif
} // namespace
