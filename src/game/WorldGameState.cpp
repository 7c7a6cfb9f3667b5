// The World's answers to the game utilities.
#include "game/WorldGameState.h"

#include "game/Simulator.h"
#include "game/World.h"

namespace
{
// Answers the game utilities' questions from the World it was made for and from the Simulator
// singleton. The simulation state and the hub are looked up on every call; the other answers are
// fixed. The World is held by reference, so it must outlive this object.
class WorldGameState : public GameUtil::IGameState
{
public:
    explicit WorldGameState(World& world) : m_world(world) {}

    bool IsSimulationRunning() const override
    {
        const Simulator* simulator = Simulator::GetInstance();
        // No Simulator counts as not running.
        return simulator && simulator->IsSimulating();
    }
    std::string GetCurrentHubName() const override { return m_world.GetCurrentHub(); }
    bool IsCurrentLevelFirst() const override { return false; }
    std::wstring GetLevelDisplayName(int, const char*) const override { return std::wstring(); }
    void CheckHeroAliveShort() override {}
    void CheckHeroAliveLong() override {}

private:
    World& m_world;
};
} // namespace

std::unique_ptr<GameUtil::IGameState> CreateWorldGameState(World& world)
{
    return std::make_unique<WorldGameState>(world);
}
