// The end-to-end drive through the game's states.
#include "world/WorldTour.h"

#include "progress/GameUtil.h"
#include "progress/LevelManager.h"
#include "util/CommandLine.h"
#include "util/FileSystem.h"
#include "util/Log.h"
#include "world/World.h"

namespace
{
// Seconds each state is shown before the tour moves on.
constexpr double kStateSeconds = 1.0;
} // namespace

// Walks the World through a fixed list of states, one request per stage. Step is polled: it does
// nothing until the World has settled in the state the current stage expects and has shown it for
// kStateSeconds, then it advances the stage and sends the request that leads to the next state.
// The last stage asks to quit.
bool WorldTour::IsRequested()
{
    return HasOption("worldtour");
}

WorldTour::WorldTour(const Filepath::Path& level) : m_level(level) {}

void WorldTour::Step(World& world)
{
    // A pending transition means the state is about to change, so its time must not count yet.
    if (IsComplete() || world.GetPendingTransition() != World::kNoTransition ||
        world.GetState() == World::kInitial)
        return;
    FrameScheduler& clock = world.GetScheduler();
    // The first poll in a new state only starts its timing.
    if (world.GetState() != m_seenState)
    {
        m_seenState = world.GetState();
        m_enteredAt = clock.Now();
        return;
    }
    // Converted before dividing to keep the fraction: 500 ticks at 1000 per second give 0.5, not
    // 0.
    const double shown = static_cast<double>(clock.Now() - m_enteredAt) /
                         static_cast<double>(clock.GetTicksPerSecond());
    if (shown < kStateSeconds)
        return;
    static const int expected[kStageCount] = {World::kMainMenu, World::kPuzzleMap, World::kCreator,
                                              World::kMainMenu};
    // An unexpected state is waited out, which also keeps a stage from firing early.
    if (world.GetState() != expected[m_stage])
        return;
    // The stage moves on before its request is sent, so the default case leaves it at 4 and
    // IsComplete holds.
    switch (m_stage++)
    {
    case 0:
        Printf("World tour: to the puzzle map\n");
        world.RequestPuzzleMap(nullptr);
        break;
    case 1:
    {
        // As a player goes: into the level's hub on the map, then into the level.
        const FileListEntry key{m_level.GetAlias(), m_level.GetPath()};
        // Without a hub for the level, the current hub stays as it was.
        if (const char* hub = world.GetProgress().GetLevelManager().FindHubOfLevel(key))
            world.SetCurrentHub(hub);
        Printf("World tour: to the level %s\n", m_level.GetPath().c_str());
        world.RequestLevel(m_level, GameUtil::LD_Game);
        break;
    }
    case 2:
        Printf("World tour: to the main menu\n");
        world.RequestMainMenu();
        break;
    default:
        Printf("World tour: complete\n");
        world.RequestQuit();
        break;
    }
}
