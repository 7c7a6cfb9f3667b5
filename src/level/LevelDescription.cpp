// Reading the ".vrk" level file into its description.
#include "level/LevelDescription.h"

#include "graphicsengine/Thumbnail.h"
#include "level/LevelFileHead.h"
#include "level/LevelLimits.h"
#include "script/DataMode.h"
#include "script/LuaTable.h"
#include "script/WholeNumberKeys.h"
#include "util/BoundedRead.h"
#include "util/CloudStorage.h"
#include "util/FileIO.h"
#include "util/Log.h"
#include "util/ZipArchive.h"

#include <climits>
#include <filesystem>

namespace
{
// Takes a level file from raw bytes to a plain LevelDescription. LevelTextFromBytes finds the Lua
// text, ParseLevelText runs it in data mode and checks "Level" and its version, and DescribeLevel
// copies out the plain fields and then keeps the parsed table. CheckLevelFileBytes goes through
// the same steps and throws the result away. The steps share the LuaTable's cursor: helpers read
// relative to the table their caller has entered, so each successful PushTable is matched by a
// PopTable before the next step.
bool IsZipImage(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 3 &&
           bytes[3] == 4;
}

// Probes by entering and leaving at once, so the cursor ends where it began and the caller's next
// lookup still starts from its own table.
bool HasTable(LuaTable& table, const char* name)
{
    if (!table.PushTable(name))
        return false;
    table.PopTable();
    return true;
}

// "Properties" of the current "Level" table.
void DescribeProperties(LuaTable& table, LevelDescription& level)
{
    level.hasProperties = table.PushTable("Properties");
    if (!level.hasProperties)
        return;
    LevelProperties& properties = level.properties;
    table.GetRawString("BackgroundPicture", &properties.backgroundPicture);
    table.GetRawString("ForegroundPicture", &properties.foregroundPicture);
    table.GetRawString("AmbientPreset", &properties.ambientPreset);
    // The old table wins whenever it is present: if it has no "music0", hasMusic stays false and
    // "Music" is not tried.
    if (table.PushTable("BuildMusic"))
    {
        level.oldMusicFormat = true;
        properties.hasMusic = table.GetRawString("music0", &properties.music);
        table.PopTable();
    }
    else
    {
        properties.hasMusic = table.GetRawString("Music", &properties.music);
    }
    table.PopTable();
}

// The entry `index` of the current "Objects" table.
LevelObjectEntry DescribeObject(LuaTable& table, int index)
{
    LevelObjectEntry entry;
    entry.index = index;
    entry.isTable = table.PushTable(index);
    // Nothing was entered, so nothing is popped. The entry is still listed, and LoadObject later
    // warns about it and skips it.
    if (!entry.isTable)
        return entry;
    table.GetRawString("blueprint", &entry.blueprint);
    if (table.PushTable("Object"))
    {
        table.GetFixed("posx", &entry.position.x);
        table.GetFixed("posy", &entry.position.y);
        if (table.PushTable("Extensions"))
        {
            entry.hasEditorState = HasTable(table, "LevelEditor");
            table.PopTable();
        }
        table.PopTable();
    }
    table.PopTable();
    return entry;
}
} // namespace

// These are defaulted here, not in the header, because destroying the unique_ptr member needs the
// complete LuaTable, which the header only forward declares.
LevelDescription::LevelDescription() = default;
LevelDescription::~LevelDescription() = default;
LevelDescription::LevelDescription(LevelDescription&&) noexcept = default;
LevelDescription& LevelDescription::operator=(LevelDescription&&) noexcept = default;

bool ReadLevelFileBytes(const Filepath::Path& path, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    // The size is taken on the open file, disk or cloud, and the read stops at the cap: what a
    // folder listing or the file itself says of its size is not believed.
    Util::FileHandle file = Util::FileOpenAtMost(path, kMaxLevelFileSize);
    if (!file)
        return false;
    bytes.swap(file->Contents());
    Util::FileCloseRead(file);
    // An empty file also gives true, with no bytes; callers test for that themselves.
    return bytes.size() <= kMaxLevelFileSize;
}

// The view points into `bytes` and is valid only while that vector lives unchanged. Unlike
// LevelTextFromBytes, this neither unpacks a zip nor asks for a 189 x 142 preview.
std::string_view LevelTextOf(const std::vector<uint8_t>& bytes)
{
    const LevelFileLayout layout = ReadLevelFileLayout(bytes.data(), bytes.size());
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + layout.textOffset,
                            bytes.size() - layout.textOffset);
}

namespace
{
// Why a level file that exists or not gave no bytes.
std::string WhyUnread(const Filepath::Path& file)
{
    // Called after a read has failed, this asks the file system again for the cause. "It cannot be
    // read" is what remains when the file is there and within the cap.
    if (!file.IsCloud())
    {
        Util::FileStamp stamp;
        const Util::ReadRefusal refusal = Util::StampDiskFile(file.ToSystemPath(), &stamp);
        if (refusal != Util::ReadRefusal::None)
            return Util::DescribeRefusal(refusal);
        if (stamp.size > kMaxLevelFileSize)
            return "it is too large";
        return "it cannot be read";
    }
    uint64_t size = 0;
    if (!Util::FileSizeOf(file, &size))
        return "it is missing";
    return size > kMaxLevelFileSize ? "it is too large" : "it cannot be read";
}

void SetReason(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
}
} // namespace

bool LevelTextFromBytes(const std::vector<uint8_t>& bytes, std::string* text, std::string* reason)
{
    text->clear();
    if (bytes.empty())
    {
        SetReason(reason, "it is empty");
        return false;
    }
    // Once the zip signature matches, the bytes are never tried as plain text, so a broken package
    // fails here with its own reason.
    if (IsZipImage(bytes))
    {
        ZipArchive zip(bytes.data(), bytes.size());
        std::vector<char> entry;
        // The order matters: the entry's size is compared with the cap before extraction, so an
        // oversized entry is not unpacked.
        if (zip.IsOpen() && zip.GoToFirstFile() &&
            zip.GetCurrentFileSize() <= kMaxZippedLevelSize && zip.ExtractCurrentFile(&entry) &&
            !entry.empty())
        {
            text->assign(entry.begin(), entry.end());
            return true;
        }
        SetReason(reason, "its zip package holds no level text");
        return false;
    }
    LevelFileLayout layout = ReadLevelFileLayout(bytes.data(), bytes.size());
    // Only a real preview is skipped; any other head is read as text (and fails as such).
    if (layout.hasPreview &&
        (layout.width != gfx::kThumbnailWidth || layout.height != gfx::kThumbnailHeight))
        layout.textOffset = 0;
    // An offset equal to the size means that nothing follows the pixels: a 189 x 142 preview takes
    // 24 + 107352 bytes, so a file of exactly 107376 bytes has no text.
    if (layout.textOffset >= bytes.size())
    {
        SetReason(reason, "it holds a picture and no level text");
        return false;
    }
    text->assign(reinterpret_cast<const char*>(bytes.data()) + layout.textOffset,
                 bytes.size() - layout.textOffset);
    return true;
}

bool ReadLevelFileText(const Filepath::Path& file, std::string* text, std::string* reason)
{
    text->clear();
    std::vector<uint8_t> bytes;
    // A cloud file has no system path of its own; its aliased name is what names it.
    const std::string where = file.IsCloud() ? file.ToString() : file.ToSystemPath();
    if (!ReadLevelFileBytes(file, bytes))
    {
        SetReason(reason, WhyUnread(file));
        Warning("Could not load level %s.", where.c_str());
        return false;
    }
    std::string why;
    if (!LevelTextFromBytes(bytes, text, &why))
    {
        SetReason(reason, why);
        // An empty file gives a reason but no warning, since a level made on the level map and not
        // built yet has an empty file.
        if (!bytes.empty())
            Warning("Could not load level %s. It is refused: %s.", where.c_str(), why.c_str());
        return false;
    }
    return true;
}

bool ParseLevelText(const std::string& text, const std::string& name, LuaTable& table,
                    std::string* reason, const Script::DataLimits& limits)
{
    if (!table.LoadDataBuffer(text.data(), text.size(), name.c_str(), limits))
    {
        SetReason(reason, Script::ShortErrorText(table.GetLastError(), name));
        return false;
    }
    if (!table.PushTable("Level"))
    {
        Warning("Cannot load level %s. It defines no Level table!", name.c_str());
        SetReason(reason, "it defines no Level table");
        return false;
    }
    uint32_t version = 0;
    const bool hasVersion = table.GetUnsigned("Version", &version);
    // Left before the version is judged, so every outcome puts the cursor back at the global
    // level, where DescribeLevel enters "Level" again.
    table.PopTable();
    // The match is exact: 999 and 1001 are refused alike, and a missing version gets its own
    // reason below.
    if (!hasVersion || version != kLevelFileVersion)
    {
        Warning("Cannot load level %s. Wrong version!", name.c_str());
        SetReason(reason, hasVersion
                              ? "it is of version " + std::to_string(version) +
                                    " (the game reads " + std::to_string(kLevelFileVersion) + ")"
                              : "it gives no version");
        return false;
    }
    return true;
}

bool DescribeLevel(std::unique_ptr<LuaTable> data, LevelDescription* level)
{
    *level = LevelDescription();
    // `level` has already been reset, so a false result leaves it with defaults and not with an
    // earlier level's values.
    if (!data || !data->PushTable("Level"))
        return false;
    LuaTable& table = *data;
    table.GetUnsigned("Version", &level->version);
    level->hasName = table.GetRawString("Name", &level->name);
    if (table.PushTable("Collectibles"))
    {
        for (int i = 1; i <= kMaxLevelCollectibles; ++i)
        {
            std::string blueprint;
            // The first gap ends the list: with c1, c2 and c4 given, only two names are kept.
            if (!table.GetRawString(("c" + std::to_string(i)).c_str(), &blueprint))
                break;
            level->collectibles.push_back(blueprint);
        }
        table.PopTable();
    }
    // Nothing more of a level over the caps is looked at.
    if (CheckLevelLimits(table, &level->refusal))
    {
        DescribeProperties(table, *level);
        level->hasHeroes = HasTable(table, "EmotionManager");
        level->hasToolbar = HasTable(table, "ToolbarItems");
        level->hasReplay = HasTable(table, "ReplayData");
        level->hasObjects = table.PushTable("Objects");
        if (level->hasObjects)
        {
            // Keys may have gaps: 1, 2 and 5 give three entries, the last with index 5, because
            // LoadObject needs the real key to enter the same table again.
            for (int index : Script::WholeNumberKeys(table, 1, INT_MAX))
                level->objects.push_back(DescribeObject(table, index));
            table.PopTable();
        }
    }
    // The cursor must be back at the global level before the table is handed over, as BuildLevel
    // starts by entering "Level".
    table.PopTable();
    level->data = std::move(data);
    // A level over a cap also returns true; its refusal text tells the caller, through
    // WhyLevelIsRefused.
    return true;
}

// When parsing fails, `level` is left untouched, because DescribeLevel, which resets it, is not
// reached.
bool ParseLevelDescription(const std::string& text, const std::string& name,
                           LevelDescription* level, std::string* reason)
{
    auto data = std::make_unique<LuaTable>();
    if (!ParseLevelText(text, name, *data, reason))
        return false;
    return DescribeLevel(std::move(data), level);
}

std::string WhyLevelIsRefused(const LevelDescription& level)
{
    // The cap comes first: such a level never had its tables read, so the tests below would
    // wrongly blame a missing "Properties".
    if (!level.refusal.empty())
        return level.refusal;
    if (!level.hasProperties)
        return "it has no Properties table";
    if (!level.hasObjects)
        return "it has no Objects table";
    return std::string();
}

bool CheckLevelFileBytes(const std::vector<uint8_t>& bytes, const std::string& name,
                         const Script::DataLimits& limits, std::string* reason)
{
    std::string text, why;
    auto data = std::make_unique<LuaTable>();
    LevelDescription level;
    // The steps short-circuit, so `why` holds the reason of the first one that failed.
    if (!LevelTextFromBytes(bytes, &text, &why) || !ParseLevelText(text, name, *data, &why, limits))
    {
        SetReason(reason, why);
        return false;
    }
    if (!DescribeLevel(std::move(data), &level))
    {
        SetReason(reason, "it defines no Level table");
        return false;
    }
    why = WhyLevelIsRefused(level);
    // On success this clears the caller's reason, since `why` is then empty.
    SetReason(reason, why);
    return why.empty();
}
