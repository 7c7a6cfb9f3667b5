// The Simulator step bench's level: its services (a scratch copy of the game's data with the
// bench's crates, shelves and posts, and what a running level is handed: no singleton) and its
// level of shelves and terrain pieces with a count of scripted objects, started and run 40
// steps. Shared by the step bench and the A/B harness (bench/ab), which steps two builds of it.
#pragma once

#include "extensions/PhysicsExtension.h"
#include "extensions/PositionExtension.h"
#include "object/GuidPool.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/PhysicsConstants.h"
#include "scenes/LevelKit.h"
#include "simulator/RunningLevel.h"
#include "simulator/Simulator.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

namespace steplevel
{
struct Services
{
    Services()
    {
        SetDebugOutputEnabled(false);
        namespace fs = std::filesystem;
        dir = (fs::temp_directory_path() /
               ("vrik-simulator-bench-" + std::to_string(static_cast<long>(getpid())) + "-" +
                std::to_string(reinterpret_cast<uintptr_t>(this))))
                  .string() +
              "/";
        fs::remove_all(dir);
        const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::copy(std::string(VRIK_SOURCE_DIR) + "/data/data_common", dir, options);
        fs::copy(std::string(VRIK_SOURCE_DIR) + "/data/loose/data", dir, options);
        std::ofstream(dir + "objects/crate.lua") << R"(
ObjectData = { DoesNotAnimate = true,
    Extensions = { PositionExtension = {}, PhysicsExtension = { mass = 10.0 } },
    MotionModel = { Motions = { { Name = "show", Animations = {
        { Path = "DATA:images/shifter.anim", Name = "crate", MinFreq = 0, MaxFreq = 0 } } } } } }
touches = 0
function Update()
    touches = touches + 1
end
)";
        // Still bodies in both layers that the others rest on: a shelf (a floor piece's
        // picture) and a post (a wall piece's), their physics off from the start.
        const std::pair<std::string, std::string> stills[] = {{"shelf", "floor"}, {"post", "wall"}};
        for (const auto& [name, picture] : stills)
        {
            std::ofstream(dir + "objects/" + name + ".lua")
                << "ObjectData = { DoesNotMove = true, DoesNotAnimate = true,\n"
                   "    Extensions = { PositionExtension = { background = true },\n"
                   "        PhysicsExtension = { mass = 10.0 } },\n"
                   "    MotionModel = { Motions = { { Name = \"show\", Animations = {\n"
                   "        { Path = \"DATA:images/terrain/"
                << picture << ".anim\", Name = \"" << picture
                << "\", MinFreq = 0, MaxFreq = 0 } } } } } }\n"
                   "function OnInit()\n"
                   "    this:EnablePhysics(false)\n"
                   "end\n";
        }
        Filepath::RegisterAlias("DATA", dir);
        GuidPool::ResetAll();
        kit.emplace();
        if (!kit->IsOrdered())
            std::abort();
        level = std::make_unique<RunningLevel>(kit->Services());
    }
    ~Services()
    {
        level->GetSimulator().Clear();
        level.reset();
        kit.reset();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    // What the level is handed, and the bench's level, as the game's running level.
    std::optional<scenes::LevelKit> kit;
    std::unique_ptr<RunningLevel> level;
};

// Made by the first benchmark that runs; main ends them.
inline std::unique_ptr<Services>& SharedServices()
{
    static std::unique_ptr<Services> services;
    return services;
}

inline Simulator& Level()
{
    return SharedServices()->level->GetSimulator();
}

inline Object* Add(const char* blueprint, int x, int y)
{
    Object* object = SharedServices()->kit->Blueprints().CreateObject(blueprint);
    object->ForcePosition(Vector2F(x, y));
    if (auto* physics = object->GetExtension<PhysicsExtension>())
        physics->UpdateCollisionShape();
    Level().AddObject(object);
    return object;
}

// The level: fourteen shelves across the world, 120 units apart, each of five 400-unit pieces.
// Within the terrain's reach the middle three pieces are terrain floors (stamped into the terrain
// mask, where walkers land and walk); elsewhere every piece is a shelf, a still physics body the
// others rest on. The objects sit on the shelves in pairs, one on another, in both layers (the
// layers do not collide), one in ten a hero, one in ten a roller, two in ten jumpers, the rest
// crates: a shelf row holds 216, so every count up to 3024 starts inside the world at the same
// density, filling the rows from the terrain's floor (y 600) upward and then downward. A lid of
// shelves above the top row (where the next row would be) and a catch below the bottom one keep
// a crate thrown upward or pressed through its shelf inside the world. Started and run 40 steps.
inline constexpr int ShelfRows = 14, ShelfSpacing = 120, SlotsPerShelf = 54, SlotPitch = 36;
// The catch below the bottom shelf (y 1200), its underside at the world's bottom edge.
inline constexpr int CatchY = 1248;

inline int ShelfY(int row)
{
    return 1200 - ShelfSpacing * row;
}

inline int RowFilled(int n)
{
    // Rows 5 (y 600) to 13, then 4 down to 0.
    return n < ShelfRows - 5 ? 5 + n : ShelfRows - 1 - n;
}

inline void MakeLevel(int objects)
{
    Simulator& simulator = Level();
    simulator.Clear();
    for (int row = 0; row < ShelfRows; ++row)
    {
        const int y = ShelfY(row);
        const bool inTerrain =
            y > physics::TerrainY + 20 && y < physics::TerrainY + physics::TerrainHeight - 20;
        for (int piece = 0; piece < 5; ++piece)
        {
            const int x = -290 + piece * 400;
            Add(inTerrain && piece >= 1 && piece <= 3 ? "terrain_floor" : "shelf", x, y);
        }
        Add("post", -480, y - 100);
        Add("post", 1500, y - 100);
    }
    for (int piece = 0; piece < 5; ++piece)
    {
        Add("shelf", -290 + piece * 400, ShelfY(ShelfRows));
        Add("shelf", -290 + piece * 400, CatchY);
    }
    for (int i = 0; i < objects; ++i)
    {
        const char* kind = i % 10 == 0   ? "hero"
                           : i % 10 == 5 ? "roller"
                           : i % 5 == 2  ? "jumper"
                                         : "crate";
        const int perRow = SlotsPerShelf * 4;
        const int row = RowFilled(i / perRow), inRow = i % perRow;
        const bool background = inRow >= 2 * SlotsPerShelf;
        const int level = inRow / SlotsPerShelf % 2,
                  slot = (inRow % SlotsPerShelf + 14) % SlotsPerShelf;
        Object* object = Add(kind, -456 + slot * SlotPitch, ShelfY(row) - 39 - level * 38);
        if (auto* position = object->GetExtension<PositionExtension>(); position && background)
            position->SetIsForeground(false), position->SetIsBackground(true);
    }
    simulator.UpdateEditing(0.0f);
    simulator.StartSimulation(nullptr);
    for (int i = 0; i < 40; ++i)
        simulator.Step();
}
} // namespace steplevel
