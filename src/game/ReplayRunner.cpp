// The replay runner and its level reader.
#include "game/ReplayRunner.h"

#include "extensions/PhysicsExtension.h"
#include "game/InputRecorder.h"
#include "game/ModuleRegistry.h"
#include "game/Simulator.h"
#include "object/BlueprintName.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "script/LuaTable.h"
#include "util/Log.h"
#include "util/RepoBrowser.h"

#include <cinttypes>
#include <cstdio>
#include <memory>

namespace
{
// More objects than any level holds; a larger table is refused as broken.
constexpr int kMaxLevelObjects = 4096;

void ReadProperties(LuaTable& table, Simulator& simulator)
{
    // The results of the reads are not checked, so a missing picture or preset is no error; the
    // strings start out empty.
    std::string background, foreground, preset;
    table.GetString("BackgroundPicture", &background);
    table.GetString("ForegroundPicture", &foreground);
    table.GetString("AmbientPreset", &preset);
    simulator.SetBackgroundPicture(background.c_str());
    simulator.SetForegroundPicture(foreground.c_str());
    simulator.SetAmbientPreset(preset.c_str());
}

Object* ReadObject(LuaTable& table, Simulator& simulator)
{
    std::string blueprint;
    // A missing name and a refused one end alike, with a warning and null, before the object
    // manager is asked for anything.
    if (!table.GetString("blueprint", &blueprint) || !IsSafeBlueprintName(blueprint))
    {
        Warning("Failed to load object in level: %s", blueprint.c_str());
        return nullptr;
    }
    ObjectManager* manager = ObjectManager::GetInstance();
    Object* object = manager ? manager->CreateObject(blueprint.c_str()) : nullptr;
    if (!object)
    {
        Warning("Failed to load object in level: %s", blueprint.c_str());
        return nullptr;
    }
    Vector2F position;
    bool flipped = false;
    // The placement table is optional: without it the object is unflipped and keeps the default
    // position.
    if (table.PushTable("Object"))
    {
        table.GetFixed("posx", &position.x);
        table.GetFixed("posy", &position.y);
        table.GetBool("flipped", &flipped);
        table.PopTable();
    }
    object->SetFlipped(flipped);
    object->ForcePosition(position);
    // Comes after the flip and the move so that the collision shape is updated for the final
    // placement.
    if (auto* physics = object->GetExtension<PhysicsExtension>())
        physics->UpdateCollisionShape();
    // This only queues the object; it joins the current objects when StartSimulation merges the
    // pending ones.
    simulator.AddObject(object);
    return object;
}
} // namespace

bool LoadLevelForReplay(const Filepath::Path& path, Simulator& simulator)
{
    LuaTable table;
    if (!table.LoadDataFile(path))
    {
        Warning("Could not load level %s.", path.ToSystemPath().c_str());
        return false;
    }
    if (!table.RequireTable("Level"))
        return false;
    int version = 0;
    // Only 1000 is accepted. A missing version leaves the 0 from above and is refused too.
    if (!table.GetInt("Version", &version) || version != 1000)
    {
        Warning("Cannot load level %s. Wrong version!", path.ToSystemPath().c_str());
        table.PopTable();
        return false;
    }
    if (!table.RequireTable("Properties"))
    {
        // A failed RequireTable leaves nothing to pop, so this pop closes "Level". Each exit has
        // to undo just the tables opened so far.
        table.PopTable();
        return false;
    }
    ReadProperties(table, simulator);
    table.PopTable();
    if (!table.RequireTable("Objects"))
    {
        table.PopTable();
        return false;
    }
    Object* hero = nullptr;
    // Entries count from 1, and a gap is skipped without ending the loop, so 1, 2 and 5 are all
    // read. Indices above the limit are not looked at.
    for (int i = 1; i <= kMaxLevelObjects; ++i)
    {
        if (!table.PushTable(i))
            continue;
        Object* object = ReadObject(table, simulator);
        // The first hero wins; later ones are added as ordinary objects.
        if (object && !hero && object->GetName() == "hero")
            hero = object;
        table.PopTable();
    }
    // Closes "Objects" and then "Level".
    table.PopTable();
    table.PopTable();
    // The hero is null here when the level has none, and loading still succeeds.
    simulator.SetHero(hero);
    simulator.UpdateEditing(0.0f);
    return true;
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
        // The push only tests that the table is there. It is popped again because LoadReplay is
        // given the table around "ReplayData", just as in the "Level" case below.
        table.PopTable();
        return recorder.LoadReplay(table);
    }
    if (!table.RequireTable("Level"))
        return false;
    const bool loaded = recorder.LoadReplay(table);
    table.PopTable();
    return loaded;
}

ReplayResult PlayReplay(Simulator& simulator, InputRecorder& recorder)
{
    ReplayResult result;
    // The caller owns the recorder, so the shared pointer gets a deleter that does nothing.
    // StopSimulation drops the Simulator's copy before this function returns.
    simulator.StartSimulation(std::shared_ptr<InputRecorder>(&recorder, [](InputRecorder*) {}));
    // A frame is fetched before each step, so a replay of 600 frames makes 600 steps and an empty
    // one makes none.
    while (recorder.NextFrame())
    {
        simulator.Step();
        ++result.steps;
    }
    // The hash and the flag must be read before StopSimulation, which resets the objects and
    // clears the win flag.
    result.hash = simulator.ComputeStateHash();
    result.won = simulator.IsWinFlagSet();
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
    // The conditions run left to right: the null check guards the dereference, and the replay is
    // read only once the level has loaded.
    if (simulator && LoadLevelForReplay(Filepath::Path(levelPath), *simulator) &&
        LoadReplayFile(Filepath::Path(replayPath), recorder))
    {
        const ReplayResult result = PlayReplay(*simulator, recorder);
        // The hash is padded with zeros to 16 digits, so 255 prints as 00000000000000ff.
        std::printf("state hash %016" PRIx64 "\nsteps %u\nwon %s\n", result.hash, result.steps,
                    result.won ? "yes" : "no");
        status = 0;
    }
    else
        std::printf("replay failed: the level or the replay could not be read\n");
    std::fflush(stdout);
    if (simulator)
        simulator->Clear();
    FinalizeHeadlessModules();
    return status;
}
