// The count of a level's collectibles: items in hash order whatever order the level lists them
// in, each collected once a run, a collect of nothing left warned about.
#include "simulator/CollectibleTally.h"

#include "support/TestSupport.h"
#include "util/Log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::string TallyNames(const CollectibleTally& tally)
{
    std::string names;
    for (const CollectibleTally::Item& item : tally.GetItems())
        names += item.name + (item.collected ? "* " : " ");
    return names;
}

TEST(CollectibleTally, ItemsKeepHashOrderAndEachIsCollectedOnceARun)
{
    CollectibleTally tally;
    // Equal hashes keep the order they came in; a hash above 2^31 sorts as unsigned.
    EXPECT_EQ(tally.Insert(20, "b1"), 0u);
    EXPECT_EQ(tally.Insert(0x80000000u, "top"), 1u);
    EXPECT_EQ(tally.Insert(10, "a"), 0u);
    EXPECT_EQ(tally.Insert(20, "b2"), 2u);
    tally.AddItem(5, nullptr);
    EXPECT_EQ(TallyNames(tally), " a b1 b2 top ");

    EXPECT_EQ(tally.Collect(20), 2u);
    EXPECT_EQ(tally.Collect(20), 3u) << "the next uncollected item of the hash";
    tally.CollectItem(0x80000000u);
    EXPECT_EQ(TallyNames(tally), " a b1* b2* top* ");
    EXPECT_EQ(tally.CountCollected(), 3);
    {
        TestSupport::LogCapture log;
        SetDebugOutputEnabled(false);
        EXPECT_EQ(tally.Collect(20), CollectibleTally::kNone);
        EXPECT_EQ(tally.Collect(99), CollectibleTally::kNone);
        SetDebugOutputEnabled(true);
        EXPECT_TRUE(log.Contains("Collected item not found (hash = 20)"));
        EXPECT_TRUE(log.Contains("Collected item not found (hash = 99)"));
    }
    EXPECT_EQ(tally.CountCollected(), 3);

    tally.Reset();
    EXPECT_EQ(TallyNames(tally), " a b1 b2 top ");
    EXPECT_EQ(tally.Collect(20), 2u) << "a new run collects again";
    tally.Clear();
    EXPECT_TRUE(tally.GetItems().empty());
    EXPECT_EQ(tally.CountCollected(), 0);
}
} // namespace
