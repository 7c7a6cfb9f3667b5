// The fixture of the play tests: a fresh player's whole game started for one shipped level, the
// level's solution, and the hand that plays it. With VRIK_BY_HAND_SHOTS set, each stage is saved
// under <build>/screens/by-hand/ for a person to look at (run with the drawing driver then).
#pragma once

#include "play/GameSession.h"
#include "play/LevelByHand.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

class Object;

namespace Play
{
class ByHandFixture : public ::testing::Test
{
protected:
    // Ends the session; a test in which the game reported an error it cannot go on from (a log
    // it could not open, say) fails.
    void TearDown() override;

    // Starts the game with a fresh save folder and reads the level's solution.
    void StartGame(const std::string& hub, const std::string& level);
    // Closes the game and starts it again on the saves it made.
    void RestartGame();
    // Plays the solution (as changed by the test) in `style`; every fault the hand met fails
    // the test.
    HandResult PlayIt();

    // The level's object of the blueprint (the first), or the current hero for "vrik".
    Object* Find(const std::string& blueprint) const;

    TestSupport::LogCapture log; // from the test's start
    std::optional<GameSession> game;
    std::string saveRoot;
    Solution solution;
    HandStyle style;
};
} // namespace Play
