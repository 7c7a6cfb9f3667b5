// Reading and writing the ".vrk" level file.
#include "creator/LevelFile.h"

#include "extensions/LevelEditorExtension.h"
#include "graphicsengine/Thumbnail.h"
#include "object/Object.h"
#include "object/ObjectHooks.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "progress/CustomLevelLibrary.h"
#include "progress/LevelLimits.h"
#include "script/LuaTable.h"
#include "script/WholeNumberKeys.h"
#include "util/FileIO.h"
#include "util/LevelFileHead.h"
#include "util/Log.h"
#include "util/ZipArchive.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
// A zip archive with at least one entry starts with the local file header signature "PK", 3, 4.
// The size test comes first so that a file under four bytes never has the later indexes read.
bool IsZipImage(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 3 &&
           bytes[3] == 4;
}

// The hook is optional: without one, loading goes on with no redraw. ReadLevelTable calls this
// after the properties and again for each object entry, even one that failed to load.
void AnimateLoadingScreen()
{
    if (GetObjectHooks().updateLoadingScreen)
        GetObjectHooks().updateLoadingScreen();
}

// An object saved without editor state (a level written by the level tools, or by the editor
// before the object's blueprint could be edited) is a fixed part of its level: it is locked, so
// the Builder leaves it in place instead of handing it to the player. Every level the editor
// saves carries the state, and its lock, of each object.
void FixWithoutEditorState(LuaTable& table, Object& object)
{
    // Expects the object's own entry to be the current table and leaves it current again. An
    // object without the extension, or an entry without an "Object" table, is left as it is.
    auto* editor = object.GetExtension<LevelEditorExtension>();
    if (!editor || !table.PushTable("Object"))
        return;
    bool saved = false;
    if (table.PushTable("Extensions"))
    {
        saved = table.PushTable("LevelEditor");
        if (saved)
            table.PopTable();
        table.PopTable();
    }
    table.PopTable();
    // Only the presence of the "LevelEditor" table counts; the lock stored inside it is not looked
    // at here, so an object saved unlocked stays as its Load left it.
    if (!saved)
        editor->SetLocked(true);
}

// Creates and loads the object of entry `index` of the current "Objects" table.
Object* LoadObject(LuaTable& table, int index)
{
    // Pushes the entry, and each path from here on pops it again, so the caller's "Objects" table
    // is current for the next index.
    if (!table.PushTable(index))
    {
        Warning("Failed to load object in level: %s", "");
        return nullptr;
    }
    std::string blueprint;
    table.GetRawString("blueprint", &blueprint);
    ObjectManager* manager = ObjectManager::GetInstance();
    Object* object =
        manager && !blueprint.empty() ? manager->CreateObject(blueprint.c_str()) : nullptr;
    // A half-loaded object is taken back out of the manager, which created it, so that a failed
    // entry leaves nothing behind. The manager cannot be null here, since an object exists only if
    // it made one.
    if (object && !object->Load(table))
    {
        manager->RemoveObject(object);
        object = nullptr;
    }
    // Runs after Load, so the lock it sets is not overwritten, and before the pop, because it
    // reads the entry's tables.
    if (object)
        FixWithoutEditorState(table, *object);
    table.PopTable();
    if (!object)
        Warning("Failed to load object in level: %s", blueprint.c_str());
    return object;
}
} // namespace

// Accepts a zip archive, text behind a preview picture, or plain text. The output is assigned only
// just before success, so it is empty whenever this returns false.
bool ReadLevelFileText(const Filepath::Path& file, std::string* text)
{
    text->clear();
    std::vector<uint8_t> bytes;
    // A cloud file has no system path of its own; its aliased name is what names it.
    const std::string where = file.IsCloud() ? file.ToString() : file.ToSystemPath();
    if (!ReadLevelFileBytes(file, bytes))
    {
        Warning("Could not load level %s.", where.c_str());
        return false;
    }
    if (bytes.empty())
        return false;
    if (IsZipImage(bytes))
    {
        ZipArchive zip(bytes.data(), bytes.size());
        std::vector<char> entry;
        // Only the first entry is used. Its size is compared with the limit before extraction, so
        // an entry that reports too large a size is not unpacked.
        if (zip.IsOpen() && zip.GoToFirstFile() &&
            zip.GetCurrentFileSize() <= kMaxZippedLevelSize && zip.ExtractCurrentFile(&entry) &&
            !entry.empty())
        {
            text->assign(entry.begin(), entry.end());
            return true;
        }
        Warning("Could not load level %s.", where.c_str());
        return false;
    }
    Util::LevelFileLayout layout = Util::ReadLevelFileLayout(bytes.data(), bytes.size());
    // Only a real preview is skipped; any other head is read as text (and fails as such).
    if (layout.hasPreview &&
        (layout.width != gfx::kThumbnailWidth || layout.height != gfx::kThumbnailHeight))
        layout.textOffset = 0;
    // An offset at the end means a head with no text after it. The test also keeps the subtraction
    // below from wrapping: with 1000 bytes, offset 400 leaves 600 characters, while offset 1000 is
    // refused.
    if (layout.textOffset >= bytes.size())
    {
        Warning("Could not load level %s.", where.c_str());
        return false;
    }
    text->assign(reinterpret_cast<const char*>(bytes.data()) + layout.textOffset,
                 bytes.size() - layout.textOffset);
    return true;
}

// Runs the text into the table and checks only the "Level" table and its version. It leaves
// "Level" popped, as ReadLevelTable pushes it again itself.
bool ParseLevelText(const std::string& text, const std::string& name, LuaTable& table)
{
    if (!table.LoadDataBuffer(text.data(), text.size(), name.c_str()))
        return false;
    if (!table.PushTable("Level"))
    {
        Warning("Cannot load level %s. It defines no Level table!", name.c_str());
        return false;
    }
    uint32_t version = 0;
    const bool hasVersion = table.GetUnsigned("Version", &version);
    table.PopTable();
    // A missing version is refused just like a different one; there is no conversion of other
    // versions.
    if (!hasVersion || version != kLevelFileVersion)
    {
        Warning("Cannot load level %s. Wrong version!", name.c_str());
        return false;
    }
    return true;
}

// Feeds the sink in a fixed order: properties, heroes, objects, finish. False can come after the
// sink has already taken properties and heroes, for instance when "Objects" is missing, so a
// caller cannot take false to mean an untouched sink.
bool ReadLevelTable(LuaTable& table, LevelSink& sink)
{
    if (!table.PushTable("Level"))
        return false;
    std::string reason;
    // Limits are checked before anything reaches the sink or an object is created. This is the one
    // failure reported through OnRefused.
    if (!CheckLevelLimits(table, &reason))
    {
        Warning("Level refused: %s", reason.c_str());
        sink.OnRefused(reason);
        table.PopTable();
        return false;
    }
    LevelProperties properties;
    if (!table.PushTable("Properties"))
    {
        table.PopTable();
        return false;
    }
    table.GetRawString("BackgroundPicture", &properties.backgroundPicture);
    table.GetRawString("ForegroundPicture", &properties.foregroundPicture);
    table.GetRawString("AmbientPreset", &properties.ambientPreset);
    // The old table wins when present: if it lacks "music0", the level counts as having no music,
    // even if a "Music" entry exists beside it.
    if (table.PushTable("BuildMusic"))
    {
        Warning("Old level format using BuildMusic table. Will load only first song.");
        properties.hasMusic = table.GetRawString("music0", &properties.music);
        table.PopTable();
    }
    else
    {
        properties.hasMusic = table.GetRawString("Music", &properties.music);
    }
    table.PopTable();
    // "Properties" is already popped, so the sink sees "Level" as the current table, as it does in
    // LoadHeroes and FinishLevel.
    sink.OnLevelProperties(properties, table);
    AnimateLoadingScreen();

    sink.LoadHeroes(table);
    if (!table.PushTable("Objects"))
    {
        table.PopTable();
        return false;
    }
    for (int index : Script::WholeNumberKeys(table, 1, INT_MAX))
    {
        // An entry that fails is skipped and the rest still load, so a level can open with fewer
        // objects than its file lists.
        if (Object* object = LoadObject(table, index))
        {
            if (Model* body = object->GetModel())
                body->EnablePhysics();
            sink.AddObject(object);
        }
        AnimateLoadingScreen();
    }
    table.PopTable();
    const bool finished = sink.FinishLevel(table);
    table.PopTable();
    return finished;
}

bool LoadLevelFile(const Filepath::Path& file, LevelSink& sink)
{
    std::string text;
    if (!ReadLevelFileText(file, &text))
        return false;
    LuaTable table;
    return ParseLevelText(text, file.ToString(), table) && ReadLevelTable(table, sink);
}

// Builds the whole level in a fresh Lua state and writes it out as text, touching no file.
bool BuildLevelText(const LevelSaveData& data, std::string* text)
{
    text->clear();
    LuaTable table;
    table.CreateState({});
    if (!table.GetState() || !table.NewTable("Level") || !table.PushTable("Level"))
        return false;
    const int version = static_cast<int>(kLevelFileVersion);
    table.SetInt("Version", &version);
    table.SetWideString("Name", data.name.c_str());
    if (!data.collectibles.empty())
    {
        table.NewTable("Collectibles");
        table.PushTable("Collectibles");
        // Entries beyond the limit are dropped silently. Three collectibles become the keys c1, c2
        // and c3.
        const size_t count =
            std::min(data.collectibles.size(), static_cast<size_t>(kMaxLevelCollectibles));
        for (size_t i = 0; i < count; ++i)
            table.SetString(("c" + std::to_string(i + 1)).c_str(), data.collectibles[i].c_str());
        table.PopTable();
    }
    table.NewTable("Properties");
    table.PushTable("Properties");
    table.SetString("BackgroundPicture", data.properties.backgroundPicture.c_str());
    table.SetString("ForegroundPicture", data.properties.foregroundPicture.c_str());
    table.SetString("AmbientPreset", data.properties.ambientPreset.c_str());
    table.SetString("Music", data.properties.music.c_str());
    table.PopTable();
    table.NewTable("Objects");
    table.PushTable("Objects");
    int index = 0;
    for (Object* object : data.objects)
    {
        // A null is skipped before the number advances, so the list A, null, B is saved as entries
        // 1 and 2.
        if (!object)
            continue;
        // Consecutive numbers: the file's order is the order the level plays in.
        ++index;
        table.NewTable(index);
        table.PushTable(index);
        table.SetString("blueprint", object->GetName().c_str());
        object->Save(table);
        table.PopTable();
    }
    table.PopTable();
    // Both callbacks are optional and run with "Level" current, so what they add lands beside
    // "Objects".
    if (data.saveHeroes)
        data.saveHeroes(table);
    if (data.saveReplay)
        data.saveReplay(table);
    table.PopTable();
    return table.WriteTable(*text, "Level");
}

// Writes the preview, if there is one, directly followed by the text. All checks come before the
// file is opened, so a refused level leaves the target alone.
bool WriteLevelFile(const Filepath::Path& target, const std::vector<uint8_t>& preview,
                    const std::string& text)
{
    if (!preview.empty())
    {
        const Util::LevelFileLayout layout =
            Util::ReadLevelFileLayout(preview.data(), preview.size());
        // The preview must match what ReadLevelFileText skips; with other dimensions the picture
        // bytes would be read back as level text.
        if (preview.size() != static_cast<size_t>(gfx::kThumbnailFileSize) || !layout.hasPreview ||
            layout.width != gfx::kThumbnailWidth || layout.height != gfx::kThumbnailHeight)
        {
            Warning("Level preview for %s is not a %dx%d picture", target.ToString().c_str(),
                    gfx::kThumbnailWidth, gfx::kThumbnailHeight);
            return false;
        }
    }
    // The limit covers preview and text together, so a preview reduces the room left for the text.
    if (preview.size() + text.size() > CustomLevelLibrary::kMaxLevelFileSize)
    {
        Warning("Level %s is too large to save", target.ToString().c_str());
        return false;
    }
    Util::FileHandle file = Util::FileOpen(target, "wb");
    if (!file)
    {
        Warning("Failed to open file: %s", target.ToSystemPath().c_str());
        return false;
    }
    // The record is an image in memory, written to disk by FileClose through a temporary file.
    Util::FileWrite(preview.data(), preview.size(), file);
    Util::FileWrite(text.data(), text.size(), file);
    // The result of closing decides success, since the data reaches the disk only here.
    if (!Util::FileClose(file))
    {
        Warning("Failed to open file: %s", target.ToSystemPath().c_str());
        return false;
    }
    return true;
}
