// The GUID pool: lowest-free-first allocation, requested GUIDs, release, exhaustion.
#include "object/GuidPool.h"

#include "support/TestSupport.h"
#include "util/Log.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using LogCapture = TestSupport::LogCapture;

// Exercises a pool of integer GUIDs running from 1 to Capacity, whose free entries are handed out
// lowest first. The pool is reached only through static calls, so its state outlives a single
// test, and the fixture resets it both before and after each one. Tests drive it by taking the
// head, asking for a given number or releasing one, then read the order back through further
// takes. A result of 0 means that no GUID was available, and the warnings are checked through a
// log capture.
class GuidPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        GuidPool::ResetAll();
    }
    void TearDown() override { GuidPool::ResetAll(); }
};
} // namespace

TEST_F(GuidPoolTest, HandsOutLowestFreeFirstAndReusesReleased)
{
    EXPECT_EQ(1, GuidPool::TakeHead());
    EXPECT_EQ(2, GuidPool::TakeHead());
    EXPECT_EQ(3, GuidPool::TakeHead());
    // 1 is released while 2 and 3 are still held, so it must go in front of 4, the current head.
    GuidPool::Release(1);
    EXPECT_EQ(1, GuidPool::TakeHead());
    GuidPool::Release(2);
    EXPECT_EQ(2, GuidPool::TakeHead());
    EXPECT_EQ(4, GuidPool::TakeHead());
}

TEST_F(GuidPoolTest, AllocateFreeGuidTakesItWithoutWarning)
{
    LogCapture log;
    EXPECT_EQ(57, GuidPool::Allocate(57));
    EXPECT_FALSE(GuidPool::IsFree(57));
    EXPECT_TRUE(log.lines.empty());
    // The head is untouched: the lowest free GUID is still 1, and 57 is skipped later.
    for (int expected = 1; expected <= 56; ++expected)
        EXPECT_EQ(expected, GuidPool::TakeHead());
    // The head steps from 56 straight to 58, since 57 was taken out of turn.
    EXPECT_EQ(58, GuidPool::TakeHead());
}

TEST_F(GuidPoolTest, AllocateHeadGuidGivesNoWarning)
{
    LogCapture log;
    EXPECT_EQ(1, GuidPool::Allocate(1));
    EXPECT_EQ(2, GuidPool::Allocate(2));
    EXPECT_TRUE(log.lines.empty());
}

// The lowest int too: a level file can ask for any id.
TEST_F(GuidPoolTest, TakenOrOutOfRangeRequestFallsBackToHeadWithWarning)
{
    struct Case
    {
        int requested;
    };
    // 5 is taken beforehand, 0 and the negatives lie below the range and 20001 is the first number
    // above it. 70000 would become 4464, a valid GUID, if it were cut to 16 bits.
    for (Case c : {Case{5}, Case{0}, Case{-3}, Case{20001}, Case{70000}, Case{INT_MIN}})
    {
        // Each fallback uses up GUID 1, so without a reset the second case would be given 2.
        GuidPool::ResetAll();
        GuidPool::Allocate(5);
        // Capturing starts after the setup call, so the text found belongs to the request under
        // test.
        LogCapture log;
        const int given = GuidPool::Allocate(c.requested);
        EXPECT_EQ(1, given) << c.requested;
        EXPECT_TRUE(log.Contains("Failed to allocate GUID " + std::to_string(c.requested) +
                                 ", defaulting to 1"))
            << c.requested;
    }
}

TEST_F(GuidPoolTest, ReleaseBetweenAllocatedNeighboursKeepsOrder)
{
    for (int i = 1; i <= 10; ++i)
        ASSERT_EQ(i, GuidPool::TakeHead());
    // Releases come in the order 7, 3, 5 but must be handed out sorted, before the untouched 11.
    GuidPool::Release(7);
    GuidPool::Release(3);
    GuidPool::Release(5);
    EXPECT_EQ(3, GuidPool::TakeHead());
    EXPECT_EQ(5, GuidPool::TakeHead());
    EXPECT_EQ(7, GuidPool::TakeHead());
    EXPECT_EQ(11, GuidPool::TakeHead());
}

TEST_F(GuidPoolTest, ReleaseIgnoresFreeAndOutOfRange)
{
    GuidPool::TakeHead();
    const int freeBefore = GuidPool::CountFree();
    GuidPool::Release(2); // already free
    GuidPool::Release(0);
    GuidPool::Release(-1);
    GuidPool::Release(20001);
    GuidPool::Release(INT_MIN);
    EXPECT_EQ(freeBefore, GuidPool::CountFree());
    // A number outside the range counts as not free, though nobody holds it.
    EXPECT_FALSE(GuidPool::IsFree(INT_MIN));
    EXPECT_EQ(2, GuidPool::TakeHead());
}

TEST_F(GuidPoolTest, FindFreeAfterSkipsTakenGuids)
{
    // The search starts strictly after its argument, and 0 says that nothing higher is free.
    EXPECT_EQ(101, GuidPool::FindFreeAfter(100));
    GuidPool::Allocate(101);
    GuidPool::Allocate(102);
    EXPECT_EQ(103, GuidPool::FindFreeAfter(100));
    EXPECT_EQ(0, GuidPool::FindFreeAfter(GuidPool::Capacity));
    GuidPool::Allocate(GuidPool::Capacity);
    EXPECT_EQ(0, GuidPool::FindFreeAfter(GuidPool::Capacity - 1));
}

TEST_F(GuidPoolTest, ExhaustionIsRefusedAndRecovers)
{
    // ASSERT stops at the first wrong number instead of reporting thousands of failures.
    for (int i = 1; i <= GuidPool::Capacity; ++i)
        ASSERT_EQ(i, GuidPool::TakeHead());
    EXPECT_EQ(0, GuidPool::CountFree());
    {
        LogCapture log;
        EXPECT_EQ(0, GuidPool::TakeHead());
        // The fallback needs a head too, so a request on an empty pool also gives 0.
        EXPECT_EQ(0, GuidPool::Allocate(12));
        EXPECT_TRUE(log.Contains("all 20000 GUIDs are in use"));
    }
    // A lone free entry in the middle, and then the last one, must be found again.
    GuidPool::Release(12345);
    EXPECT_TRUE(GuidPool::IsFree(12345));
    // Searching does not take the entry: TakeHead still gets 12345 two steps later.
    EXPECT_EQ(12345, GuidPool::FindFreeAfter(12344));
    EXPECT_EQ(0, GuidPool::FindFreeAfter(12345));
    EXPECT_EQ(12345, GuidPool::TakeHead());
    GuidPool::Release(GuidPool::Capacity);
    GuidPool::Release(1);
    // Taking the higher of two free entries must leave 1 linked as the only one, and the pool
    // empty after it.
    EXPECT_EQ(GuidPool::Capacity, GuidPool::Allocate(GuidPool::Capacity));
    EXPECT_EQ(1, GuidPool::TakeHead());
    EXPECT_EQ(0, GuidPool::TakeHead());
}
