// The sweep's open list against a plain list in opening order, on both processor paths.
#include "physics/Sweep.h"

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

// Endpoint sets with many equal values, with values as far apart as the number range allows
// (too far for a packed key), and already sorted ones shuffled a little, against a plain sort.
TEST(SweepEndpoints, SortLikeAPlainSort)
{
    std::mt19937_64 rng(5);
    const auto precedes = [](const SweepEndpoint& a, const SweepEndpoint& b)
    {
        if (a.value != b.value)
            return a.value < b.value;
        if (a.isStart != b.isStart)
            return a.isStart;
        return a.id < b.id;
    };
    struct Case
    {
        int ids;
        int64_t rawSpread; // values are Fixed(-40) plus up to this raw distance
        bool nearlySorted;
    };
    const Case cases[] = {{1, 0, false},           {2, 3, true},
                          {50, 1ll << 34, false},  {50, 1ll << 34, true},
                          {300, 1ll << 34, false}, {300, 1ll << 34, true},
                          {1000, 1ll << 52, true}, {1000, 1ll << 54, true},
                          {700, -1, false},        {700, -1, true}};
    std::vector<uint64_t> keys;
    for (const Case& c : cases)
        for (int trial = 0; trial < 20; ++trial)
        {
            std::vector<SweepEndpoint> endpoints;
            const auto value = [&]
            {
                if (c.rawSpread < 0) // anywhere in the range
                    return Fixed::FromRaw(static_cast<Fixed::Raw>(rng()));
                const int64_t r = static_cast<int64_t>(rng() % uint64_t(c.rawSpread + 1));
                return Fixed(-40) + Fixed::FromRaw(r & ~int64_t(0xFFFFFFF)); // coarse: many ties
            };
            for (int id = 0; id < c.ids; ++id)
            {
                endpoints.push_back({id, true, value()});
                endpoints.push_back({id, false, value()});
            }
            if (c.nearlySorted)
            {
                std::sort(endpoints.begin(), endpoints.end(), precedes);
                for (size_t k = 0; k + 1 < endpoints.size(); k += 3)
                    std::swap(endpoints[k],
                              endpoints[std::min(endpoints.size() - 1, k + 1 + rng() % 6)]);
            }
            std::vector<SweepEndpoint> expected = endpoints;
            std::sort(expected.begin(), expected.end(), precedes);
            SortSweepEndpoints(endpoints, c.ids, c.nearlySorted, keys);
            ASSERT_EQ(endpoints.size(), expected.size());
            for (size_t k = 0; k < expected.size(); ++k)
            {
                ASSERT_EQ(endpoints[k].id, expected[k].id) << c.ids << " at " << k;
                ASSERT_EQ(endpoints[k].isStart, expected[k].isStart) << c.ids << " at " << k;
                ASSERT_EQ(endpoints[k].value, expected[k].value) << c.ids << " at " << k;
            }
        }
}
