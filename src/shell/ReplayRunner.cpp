// The replay runner and its level loading.
#include "shell/ReplayRunner.h"

#include "creator/CollectiblesGroup.h"
#include "creator/LevelFile.h"
#include "extensions/CollectibleExtension.h"
#include "extensions/EmotionManager.h"
#include "object/Object.h"
#include "script/LuaTable.h"
#include "shell/ModuleRegistry.h"
#include "simulator/InputRecorder.h"
#include "simulator/Simulator.h"
#include "util/HashString.h"
#include "util/Log.h"
#include "util/RepoBrowser.h"
#include "world/WorldScriptHost.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// Takes a level read by the level reader into the Simulator.
class ReplayLevelSink : public LevelSink
{
public:
    ReplayLevelSink(Simulator& simulator, ReplayLevel* level)
        : m_simulator(simulator), m_level(level)
    {
    }

    void OnLevelProperties(const LevelProperties& properties, LuaTable&) override
    {
        m_simulator.SetBackgroundPicture(properties.backgroundPicture.c_str());
        m_simulator.SetForegroundPicture(properties.foregroundPicture.c_str());
        m_simulator.SetAmbientPreset(properties.ambientPreset.c_str());
    }

    void LoadHeroes(LuaTable& table) override
    {
        if (!table.PushTable("EmotionManager"))
            return;
        table.PopTable();
        EmotionManager& heroes = m_simulator.GetEmotions();
        if (!heroes.Load(table))
        {
            m_refused = true;
            return;
        }
        m_heroes = true;
        m_hero = heroes.GetCurrentObject();
        // Only the hero of the current emotion plays; the others wait outside the
        // lists.
        if (m_hero && !m_simulator.IsPendingAddition(m_hero) && !IsListed(m_hero))
            m_simulator.AddObject(m_hero);
    }

    void AddObject(Object* object) override
    {
        m_simulator.AddObject(object);
        if (m_level && object->GetExtension<CollectibleExtension>())
            m_level->GetCollectibles().AddItem(HashString(object->GetName()),
                                               object->GetName().c_str());
        if (!m_heroes && !m_hero && object->GetName() == "hero")
            m_hero = object;
    }

    bool FinishLevel(LuaTable&) override
    {
        // A level whose heroes were refused is not a level to play. (A level with no
        // "EmotionManager" at all is a scene of objects, as the physics tests use.)
        if (m_refused)
            return false;
        m_simulator.MergePendingObjects();
        m_simulator.SetHero(m_hero);
        m_simulator.UpdateEditing(0.0f);
        return true;
    }

private:
    bool IsListed(const Object* object) const
    {
        const std::vector<Object*>& level = m_simulator.GetLevelObjects();
        return std::find(level.begin(), level.end(), object) != level.end();
    }

    Simulator& m_simulator;
    ReplayLevel* m_level;
    Object* m_hero = nullptr;
    bool m_heroes = false;
    bool m_refused = false;
};

// Installs a script host over the Simulator for one run and puts the previous
// one back.
class RunHostScope
{
public:
    explicit RunHostScope(CollectiblesGroup* collectibles)
        : m_host(collectibles), m_previous(GameScript::GetInstalledHost())
    {
        GameScript::SetHost(&m_host);
    }
    ~RunHostScope() { GameScript::SetHost(m_previous); }
    RunHostScope(const RunHostScope&) = delete;
    RunHostScope& operator=(const RunHostScope&) = delete;

private:
    SimulatorScriptHost m_host;
    GameScriptHost* m_previous;
};
} // namespace

ReplayLevel::ReplayLevel() : m_collectibles(std::make_unique<CollectiblesGroup>()) {}

ReplayLevel::~ReplayLevel()
{
    Clear();
}

void ReplayLevel::Clear()
{
    m_collectibles->Clear();
}

bool LoadLevelForReplay(const Filepath::Path& path, Simulator& simulator, ReplayLevel* level)
{
    ReplayLevelSink sink(simulator, level);
    return LoadLevelFile(path, sink);
}

bool LoadReplayFile(const Filepath::Path& path, InputRecorder& recorder)
{
    LuaTable table;
    if (!table.LoadDataFile(path))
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
    CollectiblesGroup* collectibles = level ? &level->GetCollectibles() : nullptr;
    RunHostScope host(collectibles);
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
    InitializeHeadlessModules();
    if (RepoBrowser* repo = RepoBrowser::GetInstance())
        if (!repo->LoadArchive("ROOT:data_common.zelp"))
            Warning("Failed to load ZELP: %s", "ROOT:data_common.zelp");
    int status = 2;
    Simulator* simulator = Simulator::GetInstance();
    InputRecorder recorder;
    {
        ReplayLevel level;
        if (simulator && LoadLevelForReplay(Filepath::Path(levelPath), *simulator, &level) &&
            LoadReplayFile(Filepath::Path(replayPath), recorder))
        {
            const ReplayResult result = PlayReplay(*simulator, recorder, &level);
            std::printf("state hash %016" PRIx64 "\nsteps %u\ncollected %d\nwon %s\n", result.hash,
                        result.steps, result.collected, result.won ? "yes" : "no");
            status = 0;
        }
        else
            std::printf("replay failed: the level or the replay could not be read\n");
        std::fflush(stdout);
        if (simulator)
            simulator->Clear();
    }
    FinalizeHeadlessModules();
    return status;
}
