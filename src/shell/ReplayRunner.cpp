// The replay runner and its level loading.
#include "shell/ReplayRunner.h"

#include "level/LevelFile.h"
#include "object/GuidPool.h"
#include "object/ObjectManager.h"
#include "script/LuaTable.h"
#include "shell/ModuleRegistry.h"
#include "shell/ModuleServices.h"
#include "simulator/InputRecorder.h"
#include "simulator/RunningLevel.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorLevelSink.h"
#include "simulator/SimulatorScriptHost.h"
#include "util/ExitStatus.h"
#include "util/Log.h"
#include "util/MessageRouter.h"
#include "util/Random.h"
#include "util/RepoBrowser.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

bool LoadLevelForReplay(const Filepath::Path& path, Simulator& simulator, ReplayLevel* level)
{
    SimulatorLevelSink sink(simulator, level ? &level->GetCollectibles() : nullptr);
    if (!LoadLevelFile(path, sink))
        return false;
    // What the game's editing frames do before a run starts: the objects take their places.
    simulator.UpdateEditing(0.0f);
    return true;
}

bool LoadReplayFile(const Filepath::Path& path, InputRecorder& recorder)
{
    // Read as a level file is: a level saved by the editor keeps its run behind its preview
    // head, and a level may come as a zip package.
    std::string text;
    LuaTable table;
    if (!ReadLevelFileText(path, &text) ||
        !table.LoadDataBuffer(text.data(), text.size(), path.ToString().c_str()))
    {
        Warning("Could not load replay %s.", path.ToSystemPath().c_str());
        return false;
    }
    if (table.PushTable("ReplayData"))
    {
        table.PopTable();
        return recorder.LoadReplay(table);
    }
    if (!table.RequireTable("Level"))
        return false;
    const bool loaded = recorder.LoadReplay(table);
    table.PopTable();
    return loaded;
}

ReplayResult PlayReplay(Simulator& simulator, InputRecorder& recorder, ReplayLevel* level,
                        const std::function<void(uint32_t steps)>& afterStep)
{
    ReplayResult result;
    CollectibleTally* collectibles = level ? &level->GetCollectibles() : nullptr;
    // The level answers its scripts from itself for the run (the host it was handed comes back
    // afterwards).
    SimulatorScriptHost host(&simulator, collectibles);
    const Simulator::ScriptHostScope handed(simulator, &host);
    if (collectibles)
        collectibles->Reset();
    simulator.StartSimulation(std::shared_ptr<InputRecorder>(&recorder, [](InputRecorder*) {}));
    while (recorder.NextFrame())
    {
        simulator.Step();
        ++result.steps;
        if (afterStep)
            afterStep(result.steps);
    }
    result.hash = simulator.ComputeStateHash();
    result.won = simulator.IsWinFlagSet();
    result.collected = collectibles ? collectibles->CountCollected() : 0;
    simulator.StopSimulation();
    return result;
}

int RunReplayCommand(const std::string& levelPath, const std::string& replayPath)
{
    return RunReplayCommand(std::vector<ReplayPair>{{levelPath, replayPath}});
}

namespace
{
// What a level's loading and run start from in a fresh process, put back before each further
// level of one process: the GUIDs (objects' seeds and the state hash come from them) all free,
// and the deterministic generator's state (motions draw from it as they load).
class FreshLevelState
{
public:
    FreshLevelState()
    {
        RandomModeScope deterministic(true);
        m_seed = Random::GetSeed("");
    }

    // False (with a warning) when an object of an earlier level still holds its GUID.
    bool Restore() const
    {
        {
            RandomModeScope deterministic(true);
            Random::SetSeed("", m_seed);
        }
        if (GuidPool::CountFree() == GuidPool::Capacity)
            return true;
        Warning("Replay: %d GUIDs are still taken after the last level",
                GuidPool::Capacity - GuidPool::CountFree());
        return false;
    }

private:
    unsigned m_seed = 0;
};

// Plays one pair over the running services; false when the level or the replay could not be
// read (the Simulator is emptied either way).
bool PlayPair(const ReplayPair& pair, Simulator& simulator, ReplayResult& result)
{
    InputRecorder recorder;
    ReplayLevel level;
    bool played = false;
    if (LoadLevelForReplay(Filepath::Path(pair.level), simulator, &level) &&
        LoadReplayFile(Filepath::Path(pair.replay), recorder))
    {
        result = PlayReplay(simulator, recorder, &level);
        played = true;
    }
    simulator.Clear();
    return played;
}
} // namespace

int RunReplayCommand(const std::vector<ReplayPair>& pairs)
{
    const ModuleServices& modules = InitializeHeadlessModules();
    // The headless module table makes no effect engine, sound or keyboard: the level shows, plays
    // and reads none of them.
    std::optional<RunningLevel> running(
        std::in_place, LevelServices{.blueprints = modules.objects, .messages = modules.messages});
    if (RepoBrowser* repo = modules.repository)
        if (!repo->LoadArchive("ROOT:data_common.zelp"))
            Warning("Failed to load ZELP: %s", "ROOT:data_common.zelp");
    int status = ExitStatus::kSuccess;
    Simulator& simulator = running->GetSimulator();
    const FreshLevelState fresh;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        ReplayResult result;
        const bool played = (i == 0 || fresh.Restore()) && PlayPair(pairs[i], simulator, result);
        if (!played)
            status = ExitStatus::kCommandFailed;
        if (pairs.size() == 1 && played)
            std::printf("state hash %016" PRIx64 "\nsteps %u\ncollected %d\nwon %s\n", result.hash,
                        result.steps, result.collected, result.won ? "yes" : "no");
        else if (pairs.size() == 1)
            std::printf("replay failed: the level or the replay could not be read\n");
        else if (played)
            std::printf("replay %zu: state hash %016" PRIx64 " steps %u collected %d won %s\n",
                        i + 1, result.hash, result.steps, result.collected,
                        result.won ? "yes" : "no");
        else
            std::printf("replay %zu: failed\n", i + 1);
        std::fflush(stdout);
    }
    if (pairs.empty())
        status = ExitStatus::kCommandFailed;
    running.reset();
    FinalizeHeadlessModules();
    return status;
}
