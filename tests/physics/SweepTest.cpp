// The collision sweep against plain references: its open list against a plain list in opening
// order, on both processor paths, and the whole walk against a plain sort of the extents' ends.
#include "physics/BodySweep.h"
#include "physics/Model.h"
#include "physics/PixelCollision.h"
#include "physics/ProcessorPaths.h"
#include "physics/SweepOpenList.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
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

namespace
{
// A body of the walk test: its mask's box, top and left in world units, and whether it has a
// mask at all.
struct BodyBox
{
    Fixed top, left;
    int height, width;
    bool hasMask = true;
};

// What a walk met, in order: (id, -1) for a body's terrain rule, (first, second) for a pair.
using Meetings = std::vector<std::pair<int, int>>;

struct RecordingRules : SweepRulesBase
{
    Meetings met;
    void CollideWithTerrain(int id, Model&) { met.push_back({id, -1}); }
    void CollidePair(int first, Model&, int second, Model&) { met.push_back({first, second}); }
};

// The walk by hand: every end of the boxes with a mask in one plainly sorted list (by value,
// starts first, then by id), the open bodies in a plain list in opening order.
Meetings PlainWalk(const std::vector<BodyBox>& boxes, bool gravityDown)
{
    struct End
    {
        int id;
        bool isStart;
        Fixed value;
    };
    std::vector<End> ends;
    std::vector<const BodyBox*> byId;
    for (const BodyBox& box : boxes)
    {
        if (!box.hasMask)
            continue;
        const int id = static_cast<int>(byId.size());
        const Fixed bottom = box.top + Fixed(box.height);
        ends.push_back({id, true, gravityDown ? -bottom : box.top});
        ends.push_back({id, false, gravityDown ? -box.top : bottom});
        byId.push_back(&box);
    }
    std::sort(ends.begin(), ends.end(),
              [](const End& a, const End& b)
              {
                  if (a.value != b.value)
                      return a.value < b.value;
                  if (a.isStart != b.isStart)
                      return a.isStart;
                  return a.id < b.id;
              });
    Meetings met;
    std::vector<int> open;
    for (const End& e : ends)
    {
        if (!e.isStart)
        {
            open.erase(std::find(open.begin(), open.end(), e.id));
            continue;
        }
        met.push_back({e.id, -1});
        const BodyBox& box = *byId[static_cast<size_t>(e.id)];
        for (const int other : open)
        {
            const BodyBox& o = *byId[static_cast<size_t>(other)];
            if (o.left <= box.left + Fixed(box.width) && o.left + Fixed(o.width) >= box.left)
                met.push_back({std::min(e.id, other), std::max(e.id, other)});
        }
        open.push_back(e.id);
    }
    return met;
}

void PlaceBodies(const std::vector<BodyBox>& boxes, std::vector<std::unique_ptr<Model>>& bodies)
{
    while (bodies.size() < boxes.size())
        bodies.push_back(std::make_unique<Model>(static_cast<int>(bodies.size()) + 1, Vector2F()));
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        PixelCollision& shape = bodies[i]->GetCollision();
        if (boxes[i].hasMask)
            shape.SetSize(boxes[i].width, boxes[i].height);
        shape.position = Vector2F(boxes[i].left, boxes[i].top);
    }
}

// Runs the sweep over the bodies (those without a mask refused) and returns what it met.
Meetings SweepWalk(BodySweep& sweep, const std::vector<BodyBox>& boxes,
                   std::vector<std::unique_ptr<Model>>& bodies, bool gravityDown)
{
    sweep.Begin(gravityDown);
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        bodies[i]->SetSupportDepth(7);
        EXPECT_EQ(sweep.Add(*bodies[i]), boxes[i].hasMask);
        // Added bodies start the walk unsupported; refused ones are left alone.
        EXPECT_EQ(bodies[i]->GetSupportDepth(), boxes[i].hasMask ? 0 : 7);
    }
    const PixelCollision noGround;
    RecordingRules rules;
    sweep.Run(noGround, Fixed(1.0 / 30.0), rules);
    return rules.met;
}
} // namespace

// Extents with many equal ends (touching bodies meet), as far apart as the number range allows
// (too far for the packed keys), in both directions of gravity, with bodies without a mask among
// them; then the same bodies moved a little, walked from last step's order, and the bodies in
// another order: each walk meets what a plainly sorted one meets, in the same order.
TEST(BodySweep, WalksLikeAPlainSort)
{
    std::mt19937_64 rng(5);
    struct Case
    {
        int bodies;
        int64_t rawSpread; // tops are Fixed(-40) plus up to this raw distance
    };
    const Case cases[] = {
        {1, 0},   {2, 3}, {50, 1ll << 34}, {300, 1ll << 34}, {1000, 1ll << 52}, {1000, 1ll << 54},
        {700, -1}};
    for (const Case& c : cases)
        for (int trial = 0; trial < 8; ++trial)
        {
            const bool gravityDown = trial % 2 == 0;
            const auto top = [&]
            {
                if (c.rawSpread < 0) // a few whole values a quarter of the range apart
                    return Fixed((static_cast<int>(rng() % 5) - 2) * (1 << 29) +
                                 static_cast<int>(rng() % 4));
                const int64_t r = static_cast<int64_t>(rng() % uint64_t(c.rawSpread + 1));
                return Fixed(-40) + Fixed::FromRaw(r & ~int64_t(0xFFFFFFF)); // coarse: many ties
            };
            std::vector<BodyBox> boxes;
            for (int i = 0; i < c.bodies; ++i)
                boxes.push_back({top(), Fixed(static_cast<int>(rng() % 60)),
                                 1 + static_cast<int>(rng() % 3), 1 + static_cast<int>(rng() % 16),
                                 rng() % 23 != 0});
            std::vector<std::unique_ptr<Model>> bodies;
            BodySweep sweep;
            PlaceBodies(boxes, bodies);
            ASSERT_EQ(SweepWalk(sweep, boxes, bodies, gravityDown), PlainWalk(boxes, gravityDown))
                << c.bodies << " bodies, trial " << trial;
            // A step later: every body moved by a few coarse steps, or not at all.
            for (BodyBox& box : boxes)
                box.top += Fixed::FromRaw(0x10000000) * static_cast<int>(rng() % 5) -
                           Fixed::FromRaw(0x20000000);
            PlaceBodies(boxes, bodies);
            ASSERT_EQ(SweepWalk(sweep, boxes, bodies, gravityDown), PlainWalk(boxes, gravityDown))
                << c.bodies << " bodies moved, trial " << trial;
            // Other bodies in the same sweep: the last step's order is not theirs.
            std::reverse(boxes.begin(), boxes.end());
            std::vector<std::unique_ptr<Model>> others;
            PlaceBodies(boxes, others);
            ASSERT_EQ(SweepWalk(sweep, boxes, others, gravityDown), PlainWalk(boxes, gravityDown))
                << c.bodies << " bodies reversed, trial " << trial;
        }
}
