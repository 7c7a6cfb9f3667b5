// Reading the ".vrk" level file: its bytes (an optional 189 x 142 preview head, then the Lua
// text of the table "Level", or a zip package holding the text), the text parsed once in the
// data mode, and the plain description the game builds a level from. The custom-level index and
// the workshop check files with it; the Creator and the replay runner build objects from it
// (level/LevelFile.h).
#pragma once

#include "math/Vector2F.h"
#include "script/DataMode.h"
#include "util/Filepath.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LuaTable;

// The only version a level file may carry.
constexpr uint32_t kLevelFileVersion = 1000;
// A level file larger than this is not a level (a preview is 107 KB, the text far less).
constexpr size_t kMaxLevelFileSize = 16u << 20;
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

// One entry of the level's "Objects" table.
struct LevelObjectEntry
{
    int index = 0;         // its key in "Objects"; entries are listed by ascending key
    bool isTable = false;  // false: the entry is no object at all
    std::string blueprint; // empty when the entry names none
    Vector2F position;     // where it was saved ("Object.posx/posy"); zero when not given
    // The entry carries the level editor's state of the object ("Object.Extensions.LevelEditor").
    bool hasEditorState = false;
};

// A level as its file describes it. Everything the game decides on is plain; what an object,
// the heroes, the toolbar and the recorded input read of themselves stays in the parsed data
// (the objects' own parameters, which their extensions read), reached through `data`.
struct LevelDescription
{
    uint32_t version = 0; // 0 when the file gives none
    // "Name" as the file holds it (LuaTable::DecodeWide gives the display name).
    std::string name;
    bool hasName = false;
    // "Collectibles": "c1", "c2", ... up to the first missing one, at most kMaxLevelCollectibles.
    std::vector<std::string> collectibles;
    // Why the level breaks a cap (CheckLevelLimits); nothing below is read then.
    std::string refusal;
    LevelProperties properties;
    bool hasProperties = false;
    // The music is named in the old "BuildMusic" table (only its first song is read).
    bool oldMusicFormat = false;
    std::vector<LevelObjectEntry> objects;
    bool hasObjects = false;
    bool hasHeroes = false;  // "EmotionManager"
    bool hasToolbar = false; // "ToolbarItems"
    bool hasReplay = false;  // "ReplayData", the last run's recorded input
    // The parsed text, its cursor at the global level.
    std::unique_ptr<LuaTable> data;

    LevelDescription();
    ~LevelDescription();
    LevelDescription(LevelDescription&&) noexcept;
    LevelDescription& operator=(LevelDescription&&) noexcept;
};

// Reads a whole level file from an aliased path, disk or cloud; false for a missing file or
// one larger than kMaxLevelFileSize.
[[nodiscard]] bool ReadLevelFileBytes(const Filepath::Path& path, std::vector<uint8_t>& bytes);
// The level's Lua text inside a level file's bytes (after the preview head, if any).
std::string_view LevelTextOf(const std::vector<uint8_t>& bytes);

// The Lua text of a level file's bytes: the first entry of a zip package (at most
// kMaxZippedLevelSize bytes), else what follows a valid preview head, else the whole file.
// False, with why in `reason` when given ("it is empty"), when there is none.
[[nodiscard]] bool LevelTextFromBytes(const std::vector<uint8_t>& bytes, std::string* text,
                                      std::string* reason = nullptr);
// Reads the bytes of a level file (aliased path, disk or cloud) and gives its Lua text, as
// LevelTextFromBytes. False, with "Could not load level %s." unless the file is empty, when
// there is no text; why in `reason` when given ("it is missing", "it is too large", ...).
[[nodiscard]] bool ReadLevelFileText(const Filepath::Path& file, std::string* text,
                                     std::string* reason = nullptr);

// Parses level text in the data mode into `table` (a new state) and checks it: a table
// "Level" with "Version" 1000. `name` names the level in messages. False with a warning, and
// why in `reason` when given, for a person: "line 80: unexpected symbol near 'x'", "line 3:
// instruction limit exceeded", "it defines no Level table" (Script::ShortErrorText: no chunk
// name, no path).
[[nodiscard]] bool ParseLevelText(const std::string& text, const std::string& name, LuaTable& table,
                                  std::string* reason = nullptr,
                                  const Script::DataLimits& limits = Script::DataLimits());

// Describes the parsed level in `data` (its table "Level"; the version is not checked here).
// False when there is no "Level" table. A level over the caps is described by its name,
// collectibles and refusal alone.
bool DescribeLevel(std::unique_ptr<LuaTable> data, LevelDescription* level);

// ParseLevelText, then DescribeLevel: the one way a level to be played or edited is read.
[[nodiscard]] bool ParseLevelDescription(const std::string& text, const std::string& name,
                                         LevelDescription* level, std::string* reason = nullptr);

// Why a described level is not built (BuildLevel refuses it): over a cap, no "Properties" or
// no "Objects" table; empty when it is built.
std::string WhyLevelIsRefused(const LevelDescription& level);
// Whether a level file's bytes open as opening reads them (the text, the data mode under
// `limits`, the version, the caps, the tables a level is built from), and why not in `reason`.
// What this does not try is what only a running level can: making the objects and heroes from
// their blueprints, and the level's script.
[[nodiscard]] bool CheckLevelFileBytes(const std::vector<uint8_t>& bytes, const std::string& name,
                                       const Script::DataLimits& limits,
                                       std::string* reason = nullptr);
