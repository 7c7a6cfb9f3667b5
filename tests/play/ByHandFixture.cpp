// The play tests' fixture for a shipped level won by hand.
#include "play/ByHandFixture.h"

#include "object/Object.h"
#include "simulator/Simulator.h"
#include "world/World.h"

#include <cstdlib>
#include <filesystem>

namespace Play
{
// A failed ASSERT or a skip only returns from here, so callers must check IsSkipped and
// HasFatalFailure before they use the game.
void ByHandFixture::StartGame(const std::string& hub, const std::string& level)
{
    if (!GameFixture::StartGame())
        return;
    solution = ReadSolution(hub, level);
    ASSERT_FALSE(solution.items.empty()) << "the solution places nothing";
    ASSERT_GE(solution.treats, 0) << "no pinned result";
    // Pictures are asked for through the environment; without the variable, style.shots is left as
    // it was.
    if (std::getenv("VRIK_BY_HAND_SHOTS"))
    {
        style.shots = std::string(VRIK_BINARY_DIR) + "/screens/by-hand";
        std::filesystem::create_directories(style.shots);
    }
}

HandResult ByHandFixture::PlayIt()
{
    // Faults are added as non-fatal failures, so the test goes on and still gets the result.
    const HandResult result = PlayByHand(*game, solution, style);
    for (const std::string& fault : result.faults)
        ADD_FAILURE() << solution.level << ": " << fault;
    return result;
}

Object* ByHandFixture::Find(const std::string& blueprint) const
{
    Simulator* simulator = game ? game->GetWorld().GetSimulator() : nullptr;
    if (!simulator)
        return nullptr;
    // The hero is asked for directly, not looked up by name.
    if (blueprint == "vrik")
        return simulator->GetHero();
    // With several of one blueprint, the first in the simulator's order is returned.
    for (Object* object : simulator->GetCurrentObjects())
        if (object->GetName() == blueprint)
            return object;
    return nullptr;
}
} // namespace Play
