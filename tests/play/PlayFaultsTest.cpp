// What went wrong in players' hands, each played again by hand: a hero caught on a ledge's
// corner in mid-air, a cart that rolled over onto its back, a hero that walked or floated on past
// the goal, or up through its ring beside the star, and off the screen, a clicked crate that fell
// out of the level, and an item flipped and turned with its ring.
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/ui/CreatorScreen.h"
#include "extensions/WalkingExtension.h"
#include "gui/GUIScreen.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "play/ByHandFixture.h"
#include "simulator/Simulator.h"
#include "support/TestSupport.h"
#include "world/World.h"

#include <gtest/gtest.h>
#include <optional>
#include <utility>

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
    for (const int drop : {0, -150})
    {
        SCOPED_TRACE(drop);
        // Each drop in a game of its own (the fixture ends the one before).
        StartGame("Desert", "desert_08");
        if (IsSkipped() || HasFatalFailure())
            return;
        Shift(0, 0, drop);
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

// Vrik stays where he reached the goal while the win is shown, whatever took him there: walking
// in (Two Pieces) or floating up on anti-gravity (Lift and Float, where a fan first blows him onto
// the cliff, and the run goes on for a while after the win). Floating, he used to rise on past the
// goal and off the top of the screen, and the win was shown without him.
TEST_F(PlayFaults, VrikIsHeldWhereHeReachesTheGoal)
{
    const std::pair<const char*, const char*> levels[] = {{"Desert", "desert_03"},
                                                          {"Peaks", "peaks_11"}};
    for (const auto& [hub, level] : levels)
    {
        SCOPED_TRACE(level);
        StartGame(hub, level);
        if (IsSkipped() || HasFatalFailure())
            return;
        std::optional<Vector2F> reached;
        double farthest = 0.0;
        style.watch = [&](uint32_t)
        {
            const Simulator* simulator = game->GetWorld().GetSimulator();
            const Object* vrik = Find("vrik");
            if (!simulator || !vrik || !simulator->IsWinFlagSet())
                return;
            if (!reached)
                reached = vrik->GetPosition();
            farthest = std::max(farthest, (vrik->GetPosition() - *reached).Length().ToDouble());
        };
        const Play::HandResult result = PlayIt();
        EXPECT_GT(result.wonAt, 0u);
        ASSERT_TRUE(reached) << "the win was never seen";
        EXPECT_LT(farthest, 4.0) << "Vrik went on from where he reached the goal";
    }
}

// Float Up with anti-gravity switched on (right shift, tapped) just as Vrik leaves the shelf,
// before he drops into the well under the goal: he floats straight up beside the star, through the
// left of the goal's ring, and that reaches the goal. He used to rise on past it and off the top of
// the screen, and the level was lost.
TEST_F(PlayFaults, VrikFloatingUpThroughTheGoalsRingBesideTheStarReachesIt)
{
    StartGame("Peaks", "peaks_10");
    if (IsSkipped() || HasFatalFailure())
        return;
    // The solution switches it on at step 200, once Vrik paces in the well; here at the step he
    // stands on the shelf's edge.
    constexpr uint32_t kAtTheEdge = 136;
    ASSERT_FALSE(solution.input.empty());
    const uint32_t first = solution.input.front().step;
    for (Play::RunInput& input : solution.input)
        input.step = input.step - first + kAtTheEdge;
    style.tapKeys = true;
    double lowest = 0.0, caughtX = 0.0, goalX = 0.0;
    bool touchedStar = false;
    style.watch = [&](uint32_t)
    {
        const Object* vrik = Find("vrik");
        const Object* goal = Find("goal");
        if (!vrik || !goal)
            return;
        goalX = goal->GetPosition().x.ToDouble();
        lowest = std::max(lowest, vrik->GetPosition().y.ToDouble());
        touchedStar |= ModelsOverlap(*vrik->GetModel(), *goal->GetModel());
        if (game->GetWorld().GetSimulator()->IsWinFlagSet() && caughtX == 0.0)
            caughtX = vrik->GetPosition().x.ToDouble();
    };
    const Play::HandResult result = PlayIt();
    EXPECT_GT(result.wonAt, 0u) << "Vrik floated up through the goal's ring and the level was lost";
    // On the shelf Vrik walks at y 372; in the well he would pace at 572.
    EXPECT_LT(lowest, 390.0) << "Vrik dropped into the well before the key";
    EXPECT_FALSE(touchedStar) << "he floated up through the star, not beside it";
    EXPECT_LT(caughtX, goalX - 20.0) << "caught elsewhere than the left of the ring";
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
// The trapdoor of Trapdoor Bridge laid on the far ground (not in it: it is no piece of the
// ground), the hero falls into the gap and is lost. The dialog that says so takes a key the game gives no meaning (Menu) as it comes up, once
// it rests, or between the press and the release of a click on its Try again: each time the
// level comes back as it was before Play, and Play starts a new run.
TEST_F(PlayFaults, TryAgainAfterAKeyGivesTheLevelBack)
{
    enum When
    {
        kAsItComes,
        kOnceItRests,
        kWithinTheClick
    };
    for (const When when : {kAsItComes, kOnceItRests, kWithinTheClick})
    {
        SCOPED_TRACE(when);
        StartGame("Desert", "desert_12");
        if (IsSkipped() || HasFatalFailure())
            return;
        Shift(0, 300, -13);
        solution.input.clear();
        style.mayLose = true;
        Play::PlayByHand(*game, solution, style);
        Creator* builder = game->GetBuilder();
        ASSERT_NE(builder, nullptr);
        CreatorScreen& screen = builder->GetScreen();
        Simulator& simulator = builder->GetSimulator();
        ASSERT_TRUE(game->RunUntil([&] { return screen.openModal == "VrikDeadDialog"; }, 3000))
            << "the hero was never lost";
        const auto tapMenu = [&]
        {
            game->KeyDown(SDL_SCANCODE_MENU);
            game->Pass();
            game->KeyUp(SDL_SCANCODE_MENU);
            game->Pass();
        };
        if (when == kAsItComes)
            tapMenu();
        ASSERT_TRUE(game->RunUntil([&] { return !screen.GetGUI().IsFadeActive(); }, 300));
        const auto tryAgain = Play::Shown(&screen.GetGUI(), "VrikDeadDialogTryAgain");
        ASSERT_TRUE(tryAgain);
        if (when == kOnceItRests)
            Shot("lost_dialog");
        if (when == kWithinTheClick)
        {
            game->MoveTo(*tryAgain);
            game->Press();
            game->Pass();
            tapMenu();
            game->Release();
            game->Pass();
        }
        else
        {
            if (when == kOnceItRests)
                tapMenu();
            game->Click(*tryAgain);
        }
        EXPECT_TRUE(game->RunUntil(
            [&] { return !simulator.IsSimulating() && !screen.HasOpenModal(); }, 300))
            << "the run never ended";
        EXPECT_TRUE(game->RunUntil([&] { return !screen.GetGUI().IsFadeActive(); }, 300));
        const auto play = Play::Shown(&screen.GetGUI(), "PlayButton");
        ASSERT_TRUE(play);
        game->Click(*play);
        EXPECT_TRUE(simulator.IsSimulating()) << "Play did not start a new run";
    }
}

// The reflector of Flyer Knock laid from the toolbar, then flipped with its ring's flip
// button and turned a half round by holding its turn button and going round the plate: flipped
// and turned back, its arrow points right as the solution's does. It keeps both through the
// laying, and the level is won as before, by hand and by the level as saved.
TEST_F(PlayFaults, TheRingFlipsAndTurnsALaidItem)
{
    StartGame("Cave", "cave_12");
    if (IsSkipped() || HasFatalFailure())
        return;
    Play::Placement& reflector = solution.items.at(0);
    ASSERT_EQ(reflector.blueprint, "reflector");
    reflector.flipped = true;
    reflector.facing = Vector2F(-1, 0);
    const Play::HandResult result = PlayIt();
    ASSERT_EQ(result.laid.size(), 1u);
    const Play::Placement& laid = result.laid[0];
    EXPECT_TRUE(laid.flipped);
    ASSERT_TRUE(laid.facing);
    EXPECT_NEAR(laid.facing->x.ToDouble(), -1.0, 1e-3);
    EXPECT_NEAR(laid.facing->y.ToDouble(), 0.0, 1e-3);
    EXPECT_EQ(laid.at, reflector.at);
    EXPECT_EQ(result.treats, solution.treats);
    ASSERT_FALSE(result.laidLevel.empty());
    const Play::RunnerResult replay = Play::RunReplay(
        result.laidLevel, TestSupport::SourcePath("tests/data/solutions/cave_12.vrk"));
    EXPECT_TRUE(replay.won);
    EXPECT_EQ(replay.treats, solution.treats);
}
} // namespace
