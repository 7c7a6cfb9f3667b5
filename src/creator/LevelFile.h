// The ".vrk" level file: an optional 189 x 142 preview head, then the Lua text of the table
// "Level". Reading hands the level to a LevelSink; writing builds the text and replaces the
// file in one step.
#pragma once

#include "util/Filepath.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class LuaTable;
class Object;

// The only version a level file may carry.
constexpr uint32_t kLevelFileVersion = 1000;
// Largest zip entry accepted as a level's text.
constexpr uint64_t kMaxZippedLevelSize = 16u << 20;
// Collectibles named in a level's "Collectibles" table ("c1" .. "c9"); later ones are not.
constexpr int kMaxLevelCollectibles = 9;

struct LevelProperties
{
    std::string backgroundPicture;
    std::string foregroundPicture;
    std::string ambientPreset;
    // The level's music name; hasMusic is false when the file names none (the reader's owner
    // then keeps its own).
    std::string music;
    bool hasMusic = false;
};

// Receives a level while it is read. Objects stay owned by the ObjectManager.
class LevelSink
{
public:
    virtual ~LevelSink() = default;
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

// Reads the bytes of a level file (aliased path, disk or cloud) and gives its Lua text: the
// first entry of a zip package (at most kMaxZippedLevelSize bytes), else what follows a valid
// preview head, else the whole file. False, with "Could not load level %s." unless the file is
// empty, when there is no text.
bool ReadLevelFileText(const Filepath::Path& file, std::string* text);

// Parses level text in the data mode into `table` (a new state) and checks it: a table
// "Level" with "Version" 1000. `name` names the level in messages. False with a warning.
bool ParseLevelText(const std::string& text, const std::string& name, LuaTable& table);

// Reads a parsed level (ParseLevelText) into the sink: properties, heroes, then every object
// of "Objects" by ascending index. A broken object is skipped with "Failed to load object in
// level: %s". False when the level breaks a cap (CheckLevelLimits, "Level refused: %s"),
// "Properties" or "Objects" is missing or the sink refuses the level.
// The table's cursor is back at the global level afterwards.
bool ReadLevelTable(LuaTable& table, LevelSink& sink);

// The whole load: ReadLevelFileText, ParseLevelText, ReadLevelTable. This is how a headless
// runner or a tool loads a level file into its own level.
bool LoadLevelFile(const Filepath::Path& file, LevelSink& sink);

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
bool BuildLevelText(const LevelSaveData& data, std::string* text);

// Writes preview + text to `target` through a temporary file; the old file survives any
// failure. `preview` must be a whole preview head with its pixels (189 x 142 x 4 bytes), or
// empty to write the text alone. False with "Failed to open file: %s" when it cannot be written.
bool WriteLevelFile(const Filepath::Path& target, const std::vector<uint8_t>& preview,
                    const std::string& text);
