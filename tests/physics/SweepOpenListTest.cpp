// The sweep's open list against a plain list in opening order, on both processor paths.
#include "physics/SweepOpenList.h"

#include "physics/ProcessorPaths.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
struct Entry
{
    int id;
    Fixed left, right;
};

// The ids the list finds for [left, right], in the order it gives them.
std::vector<int> FoundIds(SweepOpenList& list, Fixed left, Fixed right)
{
    std::vector<int> ids;
    const size_t found = list.FindOverlapping(left, right);
    for (size_t k = 0; k < found; ++k)
        ids.push_back(list.IdAt(list.Found(k)));
    return ids;
}

std::vector<int> ExpectedIds(const std::vector<Entry>& open, Fixed left, Fixed right)
{
    std::vector<int> ids;
    for (const Entry& e : open)
        if (e.left <= right && e.right >= left)
            ids.push_back(e.id);
    return ids;
}
} // namespace

// Random opens, closes, extent changes through found places and searches, with extents that
// touch, the ends of the number range among them, and the query a closed place's extent meets.
TEST(SweepOpenList, FindsWhatAPlainListFinds)
{
    for (const bool portable : {true, false})
    {
        const bool was = processorpaths::ForcePortable(portable);
        std::mt19937 rng(portable ? 7 : 8);
        const auto pick = [&rng](int lo, int hi)
        { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const Fixed lowest = Fixed::FromRaw(std::numeric_limits<Fixed::Raw>::min());
        const Fixed highest = Fixed::FromRaw(std::numeric_limits<Fixed::Raw>::max());
        const auto anyExtent = [&](Fixed& left, Fixed& right)
        {
            const int kind = pick(0, 19);
            left = kind == 0 ? lowest : Fixed(pick(0, 60)) + Fixed::FromRaw(pick(0, 3));
            right = kind == 1 ? highest : left + Fixed(pick(0, 16));
        };
        constexpr int Ids = 90;
        SweepOpenList list;
        std::vector<Entry> open;
        int searches = 0;
        for (int round = 0; round < 40; ++round)
        {
            list.Clear(Ids);
            open.clear();
            for (int op = 0; op < 600; ++op)
            {
                const int id = pick(0, Ids - 1);
                const auto at = std::find_if(open.begin(), open.end(),
                                             [id](const Entry& e) { return e.id == id; });
                if (at == open.end() && pick(0, 2) != 0)
                {
                    Entry e{id, Fixed(), Fixed()};
                    anyExtent(e.left, e.right);
                    list.Open(e.id, e.left, e.right);
                    open.push_back(e);
                    continue;
                }
                // Closing a body that is not open changes nothing.
                list.Close(id);
                if (at != open.end())
                    open.erase(at);
                ASSERT_EQ(list.OpenCount(), static_cast<int>(open.size()));
                Fixed l, r;
                anyExtent(l, r);
                if (pick(0, 30) == 0)
                    l = lowest, r = highest;
                const std::vector<int> expected = ExpectedIds(open, l, r);
                ASSERT_EQ(FoundIds(list, l, r), expected) << "round " << round << " op " << op;
                ++searches;
                // Move what was found, as a collision would.
                const size_t found = list.FindOverlapping(l, r);
                for (size_t k = 0; k < found; ++k)
                {
                    const uint32_t slot = list.Found(k);
                    Entry& e =
                        *std::find_if(open.begin(), open.end(),
                                      [&](const Entry& o) { return o.id == list.IdAt(slot); });
                    anyExtent(e.left, e.right);
                    list.SetExtent(slot, e.left, e.right);
                }
            }
        }
        processorpaths::ForcePortable(was);
        EXPECT_GT(searches, 10000);
    }
}
