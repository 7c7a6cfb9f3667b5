// Every shipped level is won by hand: the whole game runs in this process from a fresh profile,
// and its solution is laid through the Builder's own input (each toolbar item pressed, dragged to
// its place and let go; turned and flipped with the ring's buttons), then played with its clicks
// and keys given at their steps, to the win dialog with the pinned treats; the level as laid
// plays the solution's recording to the pinned state hash.
#include "play/ByHandFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ostream>

namespace
{
struct LevelCase
{
    std::string hub;
    std::string level;
};

void PrintTo(const LevelCase& c, std::ostream* out)
{
    *out << c.hub << "/" << c.level;
}

std::string CaseName(const ::testing::TestParamInfo<LevelCase>& info)
{
    return info.param.level;
}

std::vector<LevelCase> AllLevels()
{
    std::vector<LevelCase> cases;
    for (const auto& [hub, level] : Play::StoryLevels())
        cases.push_back({hub, level});
    return cases;
}

class EveryLevelByHand : public Play::ByHandFixture, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(EveryLevelByHand, IsWonWithTheItemsLaidThroughTheToolbar)
{
    StartGame(GetParam().hub, GetParam().level);
    if (IsSkipped() || HasFatalFailure())
        return;
    const Play::HandResult result = PlayIt();
    EXPECT_EQ(result.treats, solution.treats) << "treats eaten in the run laid by hand";
    // The level as the hand laid it plays the solution's recording to the pinned bits: the
    // run by hand is the run the solution proves.
    ASSERT_FALSE(result.laidLevel.empty());
    const Play::RunnerResult replay =
        Play::RunReplay(result.laidLevel, TestSupport::SourcePath("tests/data/solutions/" +
                                                                  GetParam().level + ".vrk"));
    EXPECT_TRUE(replay.ran);
    EXPECT_TRUE(replay.won);
    EXPECT_EQ(replay.treats, solution.treats);
    EXPECT_EQ(replay.hash, solution.hash) << "the level laid by hand plays apart from its solution";
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevelByHand, ::testing::ValuesIn(AllLevels()), CaseName);

// Each hot key a tooltip names works when it is tapped (down and up again between two steps of
// the run), not only when held: left shift opens the gate, left control sets the bomb off, right
// shift switches anti-gravity on.
class HotKeyTapped : public EveryLevelByHand
{
};

TEST_P(HotKeyTapped, DoesWhatItsTooltipSays)
{
    StartGame(GetParam().hub, GetParam().level);
    if (IsSkipped() || HasFatalFailure())
        return;
    style.tapKeys = true;
    const Play::HandResult result = PlayIt();
    EXPECT_GT(result.wonAt, 0u) << "the tapped key never did its work";
    EXPECT_EQ(result.treats, solution.treats);
}

INSTANTIATE_TEST_SUITE_P(Shipped, HotKeyTapped,
                         ::testing::Values(LevelCase{"Cave", "cave_06"},
                                           LevelCase{"Cave", "cave_09"},
                                           LevelCase{"Peaks", "peaks_10"}),
                         CaseName);
} // namespace
