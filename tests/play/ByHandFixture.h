// The fixture of the play tests that win a shipped level by hand: the game started for the
// level, the level's solution, and the hand that plays it. With VRIK_BY_HAND_SHOTS set, each
// stage of the play is saved under <build>/screens/by-hand/ for a person to look at.
#pragma once

#include "play/GameFixture.h"
#include "play/LevelByHand.h"

#include <string>

class Object;

namespace Play
{
class ByHandFixture : public GameFixture
{
protected:
    // Starts the game with a fresh save folder and reads the level's solution.
    void StartGame(const std::string& hub, const std::string& level);
    // Plays the solution (as changed by the test) in `style`; every fault the hand met fails
    // the test.
    HandResult PlayIt();

    // The level's object of the blueprint (the first), or the current hero for "vrik".
    Object* Find(const std::string& blueprint) const;

    Solution solution;
    HandStyle style;
};
} // namespace Play
