// Building a described level and writing the ".vrk" level file.
#include "level/LevelFile.h"

#include "extensions/LevelEditorExtension.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/Thumbnail.h"
#include "level/LevelFileHead.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "script/LuaTable.h"
#include "util/FileIO.h"
#include "util/Log.h"

#include <algorithm>
#include <cstring>

namespace
{
// Creates and loads the object of an entry of the current "Objects" table. An object saved
// without editor state (a level written by the level tools, or by the editor before the
// object's blueprint could be edited) is a fixed part of its level: it is locked, so the
// Builder leaves it in place instead of handing it to the player. Every level the editor saves
// carries the state, and its lock, of each object.
Object* LoadObject(LuaTable& table, const LevelObjectEntry& entry, ObjectManager& blueprints,
                   ObjectStore* into)
{
    if (!entry.isTable || !table.PushTable(entry.index))
    {
        Warning("Failed to load object in level: %s", "");
        return nullptr;
    }
    Object* object = !entry.blueprint.empty() ? blueprints.CreateObject(entry.blueprint.c_str(),
                                                                        blueprints.StoreOr(into))
                                              : nullptr;
    if (object && !object->Load(table))
    {
        blueprints.RemoveObject(object);
        object = nullptr;
    }
    if (object && !entry.hasEditorState)
        if (auto* editor = object->GetExtension<LevelEditorExtension>())
            editor->SetLocked(true);
    table.PopTable();
    if (!object)
        Warning("Failed to load object in level: %s", entry.blueprint.c_str());
    return object;
}
} // namespace

ObjectManager* LevelSink::GetBlueprints()
{
    return ObjectManager::GetInstance();
}

bool BuildLevel(LevelDescription& level, LevelSink& sink)
{
    if (!level.data)
        return false;
    if (const std::string why = WhyLevelIsRefused(level); !why.empty())
    {
        Warning("Level refused: %s", why.c_str());
        sink.OnRefused(why);
        return false;
    }
    if (level.oldMusicFormat)
        Warning("Old level format using BuildMusic table. Will load only first song.");
    LuaTable& table = *level.data;
    if (!table.PushTable("Level"))
        return false;
    sink.OnLevelProperties(level.properties, table);
    gfx::TickLoadingScreen();

    sink.LoadHeroes(table);
    if (!table.PushTable("Objects"))
    {
        table.PopTable();
        return false;
    }
    // Without blueprints (the sink has warned) the level has none of its objects.
    if (ObjectManager* blueprints = sink.GetBlueprints())
        for (const LevelObjectEntry& entry : level.objects)
        {
            if (Object* object = LoadObject(table, entry, *blueprints, sink.GetObjectStore()))
            {
                if (Model* body = object->GetModel())
                    body->EnablePhysics();
                sink.AddObject(object);
            }
            gfx::TickLoadingScreen();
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
    LevelDescription level;
    return ParseLevelDescription(text, file.ToString(), &level) && BuildLevel(level, sink);
}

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
        if (!object)
            continue;
        // Consecutive numbers: the file's order is the order the level plays in. The writer
        // writes whole-number keys by position, in Lua's `next` order, which is the keys' own
        // order only while they run 1, 2, 3 ... (keys with gaps may come out shuffled).
        ++index;
        table.NewTable(index);
        table.PushTable(index);
        table.SetString("blueprint", object->GetName().c_str());
        object->Save(table);
        table.PopTable();
    }
    table.PopTable();
    if (data.saveHeroes)
        data.saveHeroes(table);
    if (data.saveReplay)
        data.saveReplay(table);
    table.PopTable();
    return table.WriteTable(*text, "Level");
}

bool WriteLevelFile(const Filepath::Path& target, const std::vector<uint8_t>& preview,
                    const std::string& text)
{
    if (!preview.empty())
    {
        const LevelFileLayout layout = ReadLevelFileLayout(preview.data(), preview.size());
        if (preview.size() != static_cast<size_t>(gfx::kThumbnailFileSize) || !layout.hasPreview ||
            layout.width != gfx::kThumbnailWidth || layout.height != gfx::kThumbnailHeight)
        {
            Warning("Level preview for %s is not a %dx%d picture", target.ToString().c_str(),
                    gfx::kThumbnailWidth, gfx::kThumbnailHeight);
            return false;
        }
    }
    if (preview.size() + text.size() > kMaxLevelFileSize)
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
    if (!Util::FileClose(file))
    {
        Warning("Failed to open file: %s", target.ToSystemPath().c_str());
        return false;
    }
    return true;
}
