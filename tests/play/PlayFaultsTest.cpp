// What went wrong in players' hands, each played again by hand: a hero caught on a ledge's
// corner in mid-air, a cart that rolled over onto its back, a hero that walked on past the goal
// and off the screen, and a clicked crate that fell out of the level.
#include "extensions/WalkingExtension.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "play/ByHandFixture.h"

#include <gtest/gtest.h>

namespace
{
using Play::ByHandFixture;

class PlayFaults : public ByHandFixture
{
protected:
    // Moves the solution's item `index` by (dx, dy).
    void Shift(size_t index, int dx, int dy)
    {
        Play::Placement& item = solution.items.at(index);
        item.at = item.at + Vector2F(Fixed(dx), Fixed(dy));
    }
};

// The ramp of Two Pieces laid 60 short of the high ground: Vrik jumps from its top, catches the
// corner of the ledge and comes to rest there. It climbs on and walks to the goal instead of
// hanging in the air for good.
TEST_F(PlayFaults, AHeroCaughtOnALedgesCornerClimbsOn)
{
    StartGame("Desert", "desert_03");
    if (IsSkipped() || HasFatalFailure())
        return;
    Shift(1, -60, 0);
    int hanging = 0, longest = 0;
    style.watch = [&](uint32_t)
    {
        const Object* vrik = Find("vrik");
        const auto* walking = vrik ? vrik->GetExtension<WalkingExtension>() : nullptr;
        const bool rests =
            walking && walking->GetState() == WES_Falling && vrik->GetModel()->IsAtRest();
        hanging = rests ? hanging + 1 : 0;
        longest = std::max(longest, hanging);
    };
    const Play::HandResult result = PlayIt();
    EXPECT_LT(longest, 5) << "Vrik rested in the air, falling, for " << longest << " steps";
    EXPECT_GT(result.wonAt, 0u);
}

// The cart of Runaway Cart rolls down the ramp onto the flat: laid where the solution lays it
// and dropped from higher up, it never turns over onto its back.
TEST_F(PlayFaults, TheCartKeepsItsWheelsDown)
{
    StartGame("Desert", "desert_08");
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const int drop : {0, -150})
    {
        SCOPED_TRACE(drop);
        if (drop != 0)
        {
            StartGame("Desert", "desert_08");
            Shift(0, 0, drop);
        }
        double lowest = 1.0;
        style.watch = [&](uint32_t)
        {
            if (const Object* cart = Find("cart"))
                lowest = std::min(lowest, cart->GetRawFacing().x.ToDouble());
        };
        const Play::HandResult result = PlayIt();
        // Upright, the cart faces along +x; on its back it would face back along -x.
        EXPECT_GT(lowest, 0.0) << "the cart turned over";
        EXPECT_GT(result.wonAt, 0u);
    }
}

// Vrik stops at the goal of Two Pieces, near the right edge, while the win is shown; it used to
// walk on half off the screen.
TEST_F(PlayFaults, VrikStaysAtTheGoal)
{
    StartGame("Desert", "desert_03");
    if (IsSkipped() || HasFatalFailure())
        return;
    double goalX = 0.0, furthest = 0.0;
    style.watch = [&](uint32_t)
    {
        if (const Object* goal = Find("goal"))
            goalX = goal->GetPosition().x.ToDouble();
        if (const Object* vrik = Find("vrik"))
            furthest = std::max(furthest, vrik->GetPosition().x.ToDouble());
    };
    const Play::HandResult result = PlayIt();
    EXPECT_GT(result.wonAt, 0u);
    EXPECT_LT(furthest, goalX + 20.0) << "Vrik walked on past the goal";
}

// The crate of Hop Aside, clicked, hops ahead and drops into the hole before it, where it stays
// in sight; it used to fall through and vanish.
TEST_F(PlayFaults, TheClickedCrateStaysInSight)
{
    StartGame("Desert", "desert_11");
    if (IsSkipped() || HasFatalFailure())
        return;
    double lowest = 0.0;
    bool gone = false;
    style.watch = [&](uint32_t)
    {
        if (const Object* crate = Find("jumper"))
            lowest = std::max(lowest, crate->GetPosition().y.ToDouble());
        else
            gone = true;
    };
    const Play::HandResult result = PlayIt();
    EXPECT_FALSE(gone) << "the crate left the level";
    EXPECT_LT(lowest, 688.0) << "the crate fell out of sight";
    EXPECT_GT(result.wonAt, 0u);
}
} // namespace
