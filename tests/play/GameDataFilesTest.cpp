// Every file under data/ read as the started game reads it: levels through the level reader
// into the level, blueprints made by the object manager, screens and level scripts loaded as
// screens on their layouts, effects spawned, ambient presets set on the level, the strings, the
// sound tables, the hub map, the catalogue and the other tables in the data mode, pictures,
// animations and fonts through their loaders. A file fails when its reader refuses it or logs
// a warning or an error; a file no rule claims fails too, so a new kind of file gets its reader
// here.
#include "animation/Animation.h"
#include "fxengine/FXHandle.h"
#include "fxengine/FXManager.h"
#include "graphicsengine/CachedFont.h"
#include "graphicsengine/FontList.h"
#include "graphicsengine/Image.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/TextureManager.h"
#include "gui/GUIScreen.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/ObjectScript.h"
#include "play/GameSession.h"
#include "progress/LevelManager.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "script/ScriptInclude.h"
#include "shell/ReplayRunner.h"
#include "simulator/Simulator.h"
#include "sound/SoundEventProject.h"
#include "sound/SoundInterpreter.h"
#include "support/TestSupport.h"
#include "util/RepoBrowser.h"
#include "util/StringPool.h"
#include "world/World.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// A file of the source tree's data folder and where the game finds it.
struct DataFile
{
    std::string source; // below data/, with "/" separators
    std::string path;   // the aliased path the game reads
    std::string stem;   // the file name without its folder and extension
};

// Where the build puts a file of data/ (data/CMakeLists.txt): an archive's files are served as
// DATA:, the loose tree lands in the game folder, alias.lua beside the game, localize.dat in
// its data folder.
std::string GamePath(const std::string& source)
{
    static const std::regex archive(R"(data_(common|title|fe|game)(\.lo|\.hi)?/(.*))");
    std::smatch match;
    if (std::regex_match(source, match, archive))
        return "DATA:" + match[3].str();
    if (source.rfind("loose/data/", 0) == 0)
        return "DATA:" + source.substr(std::string("loose/data/").size());
    if (source.rfind("loose/", 0) == 0)
        return "ROOT:" + source.substr(std::string("loose/").size());
    if (source == "localize.dat")
        return "DATA:localize.dat";
    return "ROOT:" + source;
}

bool ReadBytes(const DataFile& file, std::vector<uint8_t>& bytes)
{
    return gfx::GetFile(file.path, bytes) && !bytes.empty();
}

// A table the game reads in the data mode, with the top-level table its reader needs.
bool ReadDataTable(const DataFile& file, const char* top)
{
    LuaTable table;
    if (!LevelManager::LoadDataTable(table, Filepath::Path(file.path)))
        return false;
    return !top || table.RequireTable(top);
}

bool ReadScreen(const DataFile& file, const char* layout)
{
    GUIScreen screen(SoundInterpreter::GetInstance());
    return screen.LoadScreen(file.path.c_str(), layout);
}

bool ReadLevel(const DataFile& file)
{
    Simulator& simulator = *World::GetInstance()->GetSimulator();
    const bool read = LoadLevelForReplay(Filepath::Path(file.path), simulator);
    simulator.Clear();
    return read;
}

// A preset sets the level's moving pictures: one that sets none shows nothing.
bool ReadPreset(const DataFile& file)
{
    Simulator& simulator = *World::GetInstance()->GetSimulator();
    const bool read = simulator.SetAmbientPreset((file.stem + ".amb").c_str());
    const size_t images =
        simulator.GetBackgroundImages().size() + simulator.GetForegroundImages().size();
    EXPECT_TRUE(simulator.SetAmbientPreset(""));
    return read && images > 0;
}

bool ReadBlueprint(const DataFile& file)
{
    ObjectManager& objects = *ObjectManager::GetInstance();
    Object* object = objects.CreateObject(file.stem.c_str());
    if (object)
        objects.RemoveObject(object);
    return object != nullptr;
}

bool ReadEffect(const DataFile& file)
{
    FXManager& effects = *FXManager::GetInstance();
    const std::string name = file.path.substr(std::string("DATA:effects/").size());
    const Vector2 at(300.0f, 300.0f);
    const bool spawned =
        effects.LoadEffect(name.substr(0, name.size() - 4).c_str(), nullptr, &at).IsValid();
    effects.StopAllEffects();
    return spawned;
}

// Scripts taken in by others (`include`) run in a state of the kind that takes them in: an
// object's or an effect's (the game libraries), or a screen's.
bool ReadIncluded(const DataFile& file, bool screen)
{
    LuaTable table;
    if (!screen)
        return ObjectScript::LoadFile(table, file.path, LuaLibManager::GetInstance());
    table.CreateState({});
    Script::OfferInclude(table.GetState());
    return table.RunFile(Filepath::Path(file.path));
}

bool ReadStrings(const DataFile& file)
{
    StringPool pool;
    return pool.Load(file.path.c_str()) && pool.GetCount() > 0;
}

bool ReadSoundEvents(const DataFile& file)
{
    std::vector<uint8_t> bytes;
    Sound::SoundEventProject project;
    return ReadBytes(file, bytes) && project.Load(reinterpret_cast<const char*>(bytes.data()),
                                                  bytes.size(), file.path.c_str());
}

bool ReadFontList(const DataFile& file)
{
    std::vector<uint8_t> bytes;
    std::vector<FontListEntry> fonts;
    return ReadBytes(file, bytes) && ReadFontList(bytes.data(), bytes.size(), fonts) &&
           !fonts.empty();
}

bool ReadFont(const DataFile& file)
{
    std::vector<uint8_t> bytes;
    CachedFont font;
    return ReadBytes(file, bytes) &&
           font.LoadFromMemory(bytes.data(), bytes.size(), "DATA:fonts/", 1.0f) &&
           font.GetLineHeight() > 0.0f;
}

bool ReadPicture(const DataFile& file)
{
    std::vector<uint8_t> bytes;
    Image image;
    return ReadBytes(file, bytes) && image.Load(bytes.data(), bytes.size(), file.path) &&
           image.GetWidth() > 0 && image.GetHeight() > 0;
}

bool ReadTexture(const DataFile& file)
{
    const TexturePtr texture = TextureManager::GetInstance()->GetTextureOrContainer(file.path);
    return texture && texture->GetWidth() > 0;
}

bool ReadAnimation(const DataFile& file)
{
    const Anim::Animation animation(file.path);
    return animation.FrameCount() > 0;
}

struct Rule
{
    const char* pattern; // over the file's place below data/
    const char* reader;  // what the game reads it as
    std::function<bool(const DataFile&)> read;
    // A warning its reader gives by design, when any.
    const char* expected = nullptr;
};

// Files the game never reads: the build's own and a note.
const char* const kNotRead[] = {R"(CMakeLists\.txt)", R"(data_common/readme\.txt)"};

const std::vector<Rule>& Rules()
{
    static const std::vector<Rule> rules = {
        {R"(alias\.lua)", "the alias table",
         [](const DataFile& f) { return LuaTable().LoadDataFile(Filepath::Path(f.path)); }},
        {R"(localize\.dat)", "the strings", ReadStrings},
        // The golden replay's level was written before level files kept their objects' GUIDs:
        // its objects take the first free ones, as its pinned run expects.
        {R"(loose/data/levels/first_steps\.vrk)", "a level", ReadLevel,
         "Failed to allocate GUID 0"},
        {R"(loose/data/levels/.*\.vrk)", "a level", ReadLevel},
        {R"(loose/data/levels/game/.*\.lua)", "a level script",
         [](const DataFile& f) { return ReadScreen(f, "DATA:gui/level_script.lua"); }},
        {R"(loose/data/levels/puzzlemap\.lua)", "the hub map",
         [](const DataFile& f) { return ReadDataTable(f, "PuzzlePieces"); }},
        {R"(loose/data/unlockables\.lua)", "the unlockables",
         [](const DataFile& f) { return ReadDataTable(f, "Unlockables"); }},
        {R"(loose/data/drawingorder\.lua)", "the drawing order",
         [](const DataFile& f)
         { return ObjectManager::GetInstance()->LoadDrawingOrder(f.path.c_str()); }},
        {R"(loose/data/extensions/.*\.lua)", "an extension's defaults",
         [](const DataFile& f) { return ReadDataTable(f, nullptr); }},
        {R"(loose/data/sound/events\.lua)", "the sound events", ReadSoundEvents},
        {R"(loose/data/sound/audio\.lua)", "the sound list",
         [](const DataFile& f) { return ReadDataTable(f, "donotpitchshift"); }},
        {R"(loose/.*\.png)", "a picture", ReadPicture},
        {R"(data_common/achievements\.lua)", "the achievements",
         [](const DataFile& f) { return ReadDataTable(f, "achievements"); }},
        {R"(data_common/allobjects\.lua)", "the editor's catalogue",
         [](const DataFile& f) { return ReadDataTable(f, "allobjects"); }},
        {R"(data_common/preload\.lua)", "the preload list",
         [](const DataFile& f) { return ReadDataTable(f, "objects"); }},
        {R"(data_common/objects/.*\.lua)", "a blueprint", ReadBlueprint},
        {R"(data_common/effects/.*\.lua)", "an effect", ReadEffect},
        {R"(data_common/scripts/.*\.lua)", "a script objects and effects take in",
         [](const DataFile& f) { return ReadIncluded(f, false); }},
        {R"(data_common/gui/widget_kit\.lua)", "the screens' widget kit",
         [](const DataFile& f) { return ReadIncluded(f, true); }},
        {R"(data_common/background/ambient/preset/.*\.amb)", "an ambient preset", ReadPreset},
        {R"(data_common/fonts/fonts(_hires)?\.lua)", "the font list", ReadFontList},
        {R"(data_common/fonts/.*\.fnt)", "a font", ReadFont},
        {R"(data_game/gui/(story_builder|leveleditor)_screen\.lua)", "a screen on its layout",
         [](const DataFile& f) { return ReadScreen(f, "DATA:gui/builder_screen.lua"); }},
        {R"(data_[a-z]+/gui/.*\.lua)", "a screen",
         [](const DataFile& f) { return ReadScreen(f, nullptr); }},
        {R"(data_[a-z]+/.*\.(qoxt|atlas))", "a texture", ReadTexture},
        {R"(data_[a-z]+/.*\.(png|qoxa))", "a picture", ReadPicture},
        {R"(data_[a-z]+/.*\.anim)", "an animation", ReadAnimation},
    };
    return rules;
}

std::vector<DataFile> ShippedFiles()
{
    const fs::path root = TestSupport::SourcePath("data");
    std::vector<DataFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
        {
            DataFile file;
            file.source = entry.path().lexically_relative(root).generic_string();
            file.path = GamePath(file.source);
            std::string name = entry.path().filename().string();
            file.stem = name.substr(0, name.find('.'));
            files.push_back(file);
        }
    std::sort(files.begin(), files.end(),
              [](const DataFile& a, const DataFile& b) { return a.source < b.source; });
    return files;
}

class GameDataFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game.emplace(TestSupport::MakeScratchDir("shipped-data"),
                     std::initializer_list<const char*>{"-nometrics"});
        ASSERT_TRUE(game->Settle());
        // Every pack at once, as no screen of the game has them: what each file needs of
        // another pack (a screen's pictures, a level's blueprints) is there.
        RepoBrowser& repo = *RepoBrowser::GetInstance();
        for (const char* pack : {"data_common", "data_title", "data_fe", "data_game"})
        {
            const std::string archive = std::string("ROOT:") + pack + ".zelp";
            if (!repo.IsArchiveLoaded(archive.c_str()))
            {
                ASSERT_TRUE(repo.LoadArchive(archive.c_str())) << archive;
            }
        }
    }
    void TearDown() override { game.reset(); }

    std::optional<Play::GameSession> game;
};

TEST_F(GameDataFilesTest, EveryFileReadsAsTheGameReadsIt)
{
    const std::vector<DataFile> files = ShippedFiles();
    ASSERT_GT(files.size(), 500u);
    size_t read = 0;
    for (const DataFile& file : files)
    {
        SCOPED_TRACE(file.source + " (" + file.path + ")");
        const auto matches = [&](const char* pattern)
        { return std::regex_match(file.source, std::regex(pattern)); };
        if (std::any_of(std::begin(kNotRead), std::end(kNotRead), matches))
            continue;
        const Rule* rule = nullptr;
        for (const Rule& candidate : Rules())
            if (matches(candidate.pattern))
            {
                rule = &candidate;
                break;
            }
        if (!rule)
        {
            ADD_FAILURE() << "no rule says how the game reads this file";
            continue;
        }
        TestSupport::LogCapture log;
        EXPECT_TRUE(rule->read(file)) << "read as " << rule->reader;
        for (const std::string& line : log.lines)
        {
            const bool expected = rule->expected && line.find(rule->expected) != std::string::npos;
            EXPECT_TRUE(expected || (line.find("Warning") == std::string::npos &&
                                     line.find("Error") == std::string::npos))
                << "read as " << rule->reader << ": " << line;
        }
        ++read;
    }
    EXPECT_GT(read, 500u);
}
} // namespace
