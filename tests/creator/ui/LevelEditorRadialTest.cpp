// The radial buttons' rings: for selections of several sizes in the middle, at each edge and in
// the corners of the screen, every button lies inside the area above the toolbar, clear of the
// selection and of every other button; a small selection in the middle gets one even ring.
#include "creator/ui/LevelEditorRadial.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
// The boxes passed to Place and the centres it returns share these coordinates, with y growing
// downwards, so the lower limit of 688 is the bottom edge.
const Vector2 kAreaMin(0.0f, 0.0f);
const Vector2 kAreaMax(1024.0f, 688.0f);
// Place returns button centres, so the checks below add and subtract this to get a button's box.
constexpr float kHalf = RadialLayout::kButtonSize * 0.5f;

// The comparisons are strict, so boxes that merely share an edge do not count as overlapping: one
// ending at x = 100 is clear of one starting at x = 100.
bool Overlap(const Vector2& aMin, const Vector2& aMax, const Vector2& bMin, const Vector2& bMax)
{
    return aMin.x < bMax.x && bMin.x < aMax.x && aMin.y < bMax.y && bMin.y < aMax.y;
}

TEST(LevelEditorRadialTest, ButtonsStayOnScreenClearOfTheSelectionAndEachOther)
{
    struct Case
    {
        const char* where;
        Vector2 centre;
        Vector2 size;
    };
    // Several selections reach past the area themselves: the left edge one spans x from -4 to 28,
    // and the one above the toolbar ends at y = 692. The buttons must still stay inside.
    const Case cases[] = {
        {"middle, small", {512, 340}, {32, 32}},
        {"middle, platform", {512, 340}, {160, 24}},
        {"middle, large group", {512, 340}, {420, 260}},
        {"left edge", {12, 340}, {32, 32}},
        {"right edge", {1012, 340}, {32, 32}},
        {"top edge", {512, 10}, {32, 32}},
        {"above the toolbar", {512, 676}, {32, 32}},
        {"left edge, platform", {40, 300}, {160, 24}},
        {"right edge, upright platform", {1000, 300}, {24, 160}},
        {"top left corner", {16, 16}, {32, 32}},
        {"top right corner", {1008, 16}, {32, 32}},
        {"bottom left corner", {16, 672}, {32, 32}},
        {"bottom right corner, platform", {960, 670}, {160, 24}},
    };
    for (const Case& c : cases)
        for (size_t count = 1; count <= 9; ++count)
        {
            SCOPED_TRACE(testing::Message() << c.where << ", " << count << " buttons");
            const Vector2 low(c.centre.x - c.size.x / 2, c.centre.y - c.size.y / 2);
            const Vector2 high(c.centre.x + c.size.x / 2, c.centre.y + c.size.y / 2);
            const std::vector<Vector2> places =
                RadialLayout::Place(low, high, count, kAreaMin, kAreaMax);
            // An assertion rather than an expectation, because the loop below indexes places up to
            // count and a shorter result would be read out of bounds.
            ASSERT_EQ(places.size(), count);
            for (size_t i = 0; i < count; ++i)
            {
                const Vector2 a(places[i].x - kHalf, places[i].y - kHalf);
                const Vector2 b(places[i].x + kHalf, places[i].y + kHalf);
                // The limits are inclusive and have no tolerance: a button may touch the border
                // but not cross it.
                EXPECT_GE(a.x, kAreaMin.x);
                EXPECT_GE(a.y, kAreaMin.y);
                EXPECT_LE(b.x, kAreaMax.x);
                EXPECT_LE(b.y, kAreaMax.y);
                EXPECT_FALSE(Overlap(a, b, low, high)) << "button " << i << " on the selection";
                // Comparing only with earlier buttons tests each pair once, which is 36 pairs for
                // nine buttons.
                for (size_t j = 0; j < i; ++j)
                {
                    const Vector2 oa(places[j].x - kHalf, places[j].y - kHalf);
                    const Vector2 ob(places[j].x + kHalf, places[j].y + kHalf);
                    EXPECT_FALSE(Overlap(a, b, oa, ob)) << "buttons " << j << " and " << i;
                }
            }
        }
}

TEST(LevelEditorRadialTest, ASmallSelectionInTheMiddleGetsOneEvenRingFromTheTop)
{
    // The midpoint of the box passed below, 496 to 528 by 324 to 356.
    const Vector2 centre(512.0f, 340.0f);
    for (size_t count : {1u, 4u, 9u})
    {
        SCOPED_TRACE(count);
        const std::vector<Vector2> places =
            RadialLayout::Place(Vector2(496, 324), Vector2(528, 356), count, kAreaMin, kAreaMax);
        ASSERT_EQ(places.size(), count);
        // The first button sits straight above the selection.
        EXPECT_NEAR(places[0].x, centre.x, 0.01f);
        EXPECT_LT(places[0].y, centre.y);
        // The first button's distance is the reference for the rest, so the ring may be wider than
        // kMinRadius as long as all its buttons share one radius.
        const float radius = std::hypot(places[0].x - centre.x, places[0].y - centre.y);
        EXPECT_GE(radius, RadialLayout::kMinRadius - 0.01f);
        for (const Vector2& p : places)
            EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), radius, 0.05f);
    }
}

// Round a long box the buttons stay a button's reach from it, at its ends as along its sides.
TEST(LevelEditorRadialTest, ButtonsHugALongSelection)
{
    for (const Vector2 size : {Vector2(400, 24), Vector2(24, 300), Vector2(420, 260)})
        for (size_t count = 1; count <= 9; ++count)
        {
            SCOPED_TRACE(testing::Message() << size.x << " x " << size.y << ", " << count);
            // Centred here, even the 300 tall box spans only y from 190 to 490, leaving at least
            // 190 free on every side.
            const Vector2 low(512 - size.x / 2, 340 - size.y / 2);
            const Vector2 high(512 + size.x / 2, 340 + size.y / 2);
            const std::vector<Vector2> places =
                RadialLayout::Place(low, high, count, kAreaMin, kAreaMax);
            ASSERT_EQ(places.size(), count);
            for (const Vector2& p : places)
            {
                // Distance outside the box along x, zero while the centre is within its width. For
                // the 400 wide box, spanning 312 to 712, a centre at x = 740 gives 28.
                const float dx = std::max({low.x - p.x, 0.0f, p.x - high.x});
                const float dy = std::max({low.y - p.y, 0.0f, p.y - high.y});
                // Taking the larger axis distance makes the permitted zone a box with square
                // corners: 20 out on both axes counts as 20, not 28.3. The extra 2 is slack.
                EXPECT_LE(std::max(dx, dy), kHalf + RadialLayout::kGap + 2.0f)
                    << "at " << p.x << ", " << p.y;
            }
        }
}

TEST(LevelEditorRadialTest, NothingToPlaceGivesNothing)
{
    // The loops above start at one button, so zero is covered only here.
    EXPECT_TRUE(RadialLayout::Place(Vector2(0, 0), Vector2(10, 10), 0, kAreaMin, kAreaMax).empty());
}
} // namespace
