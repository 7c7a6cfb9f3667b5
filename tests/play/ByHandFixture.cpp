// The play tests' fixture.
#include "play/ByHandFixture.h"

#include "object/Object.h"
#include "simulator/Simulator.h"
#include "support/TestSupport.h"
#include "world/World.h"

#include <cstdlib>
#include <filesystem>

namespace Play
{
void ByHandFixture::StartGame(const std::string& hub, const std::string& level)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
    // A second start ends the first session before its scratch folder is made again.
    game.reset();
    const std::string root = TestSupport::MakeScratchDir("by-hand-" + level);
    saveRoot = root + "/save";
    game.emplace(saveRoot, std::initializer_list<const char*>{"-nometrics"});
    ASSERT_TRUE(game->Settle()) << "the main menu never came";
    solution = ReadSolution(hub, level);
    ASSERT_FALSE(solution.items.empty()) << "the solution places nothing";
    ASSERT_GE(solution.treats, 0) << "no pinned result";
    if (std::getenv("VRIK_BY_HAND_SHOTS"))
    {
        style.shots = std::string(VRIK_BINARY_DIR) + "/screens/by-hand";
        std::filesystem::create_directories(style.shots);
    }
}

void ByHandFixture::RestartGame()
{
    game.reset();
    game.emplace(saveRoot, std::initializer_list<const char*>{"-nometrics"}, true);
    ASSERT_TRUE(game->Settle()) << "the main menu never came";
}

void ByHandFixture::TearDown()
{
    game.reset();
    for (const std::string& line : log.lines)
        if (line.find("Error:Fatal") != std::string::npos)
            ADD_FAILURE() << line;
}

HandResult ByHandFixture::PlayIt()
{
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
    if (blueprint == "vrik")
        return simulator->GetHero();
    for (Object* object : simulator->GetCurrentObjects())
        if (object->GetName() == blueprint)
            return object;
    return nullptr;
}
} // namespace Play
