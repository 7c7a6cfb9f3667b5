// Building a level from its description (level/LevelDescription.h) into a LevelSink, and
// writing the ".vrk" level file: the text built from the level, then the file replaced in one
// step.
#pragma once

#include "level/LevelDescription.h"
#include "util/Filepath.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class LuaTable;
class Object;
class ObjectManager;
class ObjectStore;

// Receives a level while it is read. Its objects are made into the sink's store.
class LevelSink
{
public:
    virtual ~LevelSink() = default;
    // Where the level's objects are made (the running level's store); null: the object
    // manager's own store.
    virtual ObjectStore* GetObjectStore() { return nullptr; }
    // The blueprints the level's objects are made from (the running level's); null: none is
    // made.
    virtual ObjectManager* GetBlueprints() = 0;
    // Right after the version check, with the "Level" table current in `level`.
    virtual void OnLevelProperties(const LevelProperties& properties, LuaTable& level) = 0;
    // After the properties, with "Level" current: the emotion manager's "EmotionManager".
    virtual void LoadHeroes(LuaTable& /*level*/) {}
    // One object that loaded (its body enabled, its position and extensions read), in the
    // order of its index in "Objects".
    virtual void AddObject(Object* object) = 0;
    // After the last object, with "Level" current (the toolbar's "ToolbarItems"). False fails
    // the read.
    virtual bool FinishLevel(LuaTable& /*level*/) { return true; }
    // The level breaks a cap and is not read (nothing else is called); `reason` is for the
    // player.
    virtual void OnRefused(const std::string& /*reason*/) {}
};

// Builds the described level into the sink: properties, heroes, then an object for every entry
// of "Objects" by ascending index (made by the object manager from its blueprint into the sink's
// store and loaded from its entry). A broken object is skipped with "Failed to load object in
// level: %s". False when the level breaks a cap ("Level refused: %s", and the sink's OnRefused),
// "Properties" or "Objects" is missing or the sink refuses the level.
[[nodiscard]] bool BuildLevel(LevelDescription& level, LevelSink& sink);

// The whole load: ReadLevelFileText, ParseLevelDescription, BuildLevel. This is how a headless
// runner or a tool loads a level file into its own level.
[[nodiscard]] bool LoadLevelFile(const Filepath::Path& file, LevelSink& sink);

// What a level save writes.
struct LevelSaveData
{
    std::wstring name;
    // Blueprint names of the level's collectibles in their group's order.
    std::vector<std::string> collectibles;
    LevelProperties properties;
    // The objects to write, in play order; they are numbered 1, 2, ... in this order.
    std::vector<Object*> objects;
    // Writes "EmotionManager" into the "Level" table current in the writer; may be empty.
    std::function<void(LuaTable&)> saveHeroes;
    // Writes "ReplayData" (the last run's recorded input) into the "Level" table; may be empty.
    std::function<void(LuaTable&)> saveReplay;
};

// The level's Lua text ("Level = \n{ ... }"); false when the writer fails.
[[nodiscard]] bool BuildLevelText(const LevelSaveData& data, std::string* text);

// Writes preview + text to `target` through a temporary file; the old file survives any
// failure. `preview` must be a whole preview head with its pixels (189 x 142 x 4 bytes), or
// empty to write the text alone. False with "Failed to open file: %s" when it cannot be written.
[[nodiscard]] bool WriteLevelFile(const Filepath::Path& target, const std::vector<uint8_t>& preview,
                                  const std::string& text);
