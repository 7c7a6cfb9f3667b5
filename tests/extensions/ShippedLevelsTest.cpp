// The game's own levels, their solutions, the puzzle map and the unlockables: every level reads
// cleanly with the real blueprints and extensions, names only blueprints that exist, holds the
// three heroes, one goal and three treats, and every hub, level and text the map names is there.
#include "ExtensionTestSupport.h"
#include "extensions/CollisionRules.h"
#include "extensions/EmotionManager.h"
#include "extensions/PhysicsExtension.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "script/LuaTable.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace ExtensionTest;
using TestSupport::LogCapture;

namespace
{
namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> FilesIn(const std::string& relativeFolder, const std::string& extension)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(TestSupport::SourcePath(relativeFolder)))
        if (entry.path().extension() == extension)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool BlueprintExists(const std::string& name)
{
    return fs::is_regular_file(
        TestSupport::SourcePath("data/data_common/objects/" + name + ".lua"));
}

// The ids of data/localize.dat.
std::set<int> LocalizedIds()
{
    std::set<int> ids;
    std::istringstream lines(ReadText(TestSupport::SourcePath("data/localize.dat")));
    std::string line;
    while (std::getline(lines, line))
    {
        int id = 0;
        if (std::sscanf(line.c_str(), "%d \"", &id) == 1)
            ids.insert(id);
    }
    return ids;
}

// A "$<number>" text id must name a string of localize.dat.
void ExpectLocalized(const std::string& text, const std::set<int>& ids, const std::string& where)
{
    ASSERT_FALSE(text.empty()) << where;
    ASSERT_EQ('$', text[0]) << where << ": " << text;
    EXPECT_TRUE(ids.count(std::atoi(text.c_str() + 1))) << where << ": " << text;
}

// The texts of the array `name` in the current table (in no particular order).
std::vector<std::string> StringsOf(LuaTable& table, const char* name)
{
    std::vector<std::string> texts;
    if (!table.PushTable(name))
        return texts;
    if (table.BeginIteration())
    {
        do
        {
            std::string text;
            if (table.GetValueString(&text))
                texts.push_back(text);
        } while (table.NextIteration());
        table.EndIteration();
    }
    table.PopTable();
    return texts;
}

// One object of a level file: its blueprint and the box its collision shape covers.
struct PlacedObject
{
    std::string blueprint;
    bool hasBounds = false;
    Vector2F min;
    Vector2F max;
};

// What one level file holds, as read through the object library.
struct LevelContents
{
    std::map<std::string, int> counts;
    std::map<int, PlacedObject> byId;
    std::vector<std::string> toolbar;
    std::vector<std::string> collectibles;
    std::string background;
    std::string music;
    int objects = 0;
    bool heroes = false;
};

class ShippedLevelsTest : public ExtensionFixture
{
protected:
    // Reads the level's text in the data mode and loads each object of "Objects" with its
    // blueprint, as the level reader does. Failures are test failures.
    LevelContents ReadLevel(const fs::path& file)
    {
        LevelContents contents;
        const std::string text = ReadText(file);
        const std::string name = file.filename().string();
        LuaTable table;
        EXPECT_TRUE(table.LoadDataBuffer(text.data(), text.size(), name.c_str())) << name;
        if (!table.PushTable("Level"))
        {
            ADD_FAILURE() << name << ": no Level table";
            return contents;
        }
        uint32_t version = 0;
        EXPECT_TRUE(table.GetUnsigned("Version", &version)) << name;
        EXPECT_EQ(1000u, version) << name;
        if (table.PushTable("Collectibles"))
        {
            for (int i = 1; i <= 9; ++i)
            {
                std::string blueprint;
                if (table.GetRawString(("c" + std::to_string(i)).c_str(), &blueprint))
                    contents.collectibles.push_back(blueprint);
            }
            table.PopTable();
        }
        if (table.PushTable("Properties"))
        {
            table.GetRawString("BackgroundPicture", &contents.background);
            table.GetRawString("Music", &contents.music);
            table.PopTable();
        }
        else
        {
            ADD_FAILURE() << name << ": no Properties";
        }
        if (table.PushTable("ToolbarItems"))
        {
            for (int i = 0; table.PushTable(i); ++i)
            {
                std::string blueprint;
                EXPECT_TRUE(table.GetRawString("blueprint", &blueprint)) << name;
                contents.toolbar.push_back(blueprint);
                table.PopTable();
            }
            table.PopTable();
        }
        EXPECT_TRUE(table.PushTable("Objects")) << name;
        for (int i = 1; table.PushTable(i); ++i)
        {
            std::string blueprint;
            EXPECT_TRUE(table.GetRawString("blueprint", &blueprint)) << name << " [" << i << "]";
            EXPECT_TRUE(BlueprintExists(blueprint)) << name << ": " << blueprint;
            Object* object = Create(blueprint.c_str());
            EXPECT_NE(nullptr, object) << name << ": " << blueprint;
            if (object)
            {
                EXPECT_TRUE(object->Load(table)) << name << ": " << blueprint;
                PlacedObject& placed = contents.byId[object->GetID()];
                placed.blueprint = blueprint;
                // The shape's box about the object's position, in level coordinates.
                placed.hasBounds = object->GetModel()->GetBounds(placed.min, placed.max);
                placed.min = object->GetPosition() + placed.min;
                placed.max = object->GetPosition() + placed.max;
            }
            ++contents.counts[blueprint];
            ++contents.objects;
            table.PopTable();
        }
        table.PopTable();
        // The hero: the emotion manager's three objects, read as the level reader reads them.
        EmotionManager heroes(ObjectManager::GetInstance());
        contents.heroes = heroes.Load(table) && heroes.HasAllHeroes();
        heroes.DestroyObjects();
        // The next level starts from an empty object list, as the level reader's does.
        for (Object* object : m_created)
            ObjectManager::GetInstance()->RemoveObject(object);
        m_created.clear();
        return contents;
    }

    static std::string LevelName(const fs::path& file) { return file.stem().string(); }
};
} // namespace

TEST_F(ShippedLevelsTest, EveryLevelAndSolutionLoadsWithoutAWarning)
{
    const auto levels = FilesIn("data/loose/data/levels/game", ".vrk");
    const auto solutions = FilesIn("tests/data/solutions", ".vrk");
    ASSERT_GE(levels.size(), 48u);
    std::set<std::string> levelNames;
    for (const fs::path& file : levels)
        levelNames.insert(LevelName(file));

    // The sound event project names each music track once, through its helper.
    const std::string events =
        ReadText(TestSupport::SourcePath("data/loose/data/sound/events.lua"));
    for (const auto* list : {&levels, &solutions})
        for (const fs::path& file : *list)
        {
            LogCapture log;
            const LevelContents level = ReadLevel(file);
            const std::string name = file.filename().string();
            EXPECT_TRUE(log.lines.empty()) << name << ": " << log.lines.front();
            EXPECT_TRUE(level.heroes) << name;
            EXPECT_EQ(1, level.counts.count("goal") ? level.counts.at("goal") : 0) << name;
            // Three collectibles: treats the hero picks up, or golden treats a cart brings in.
            const auto countOf = [&level](const char* blueprint)
            { return level.counts.count(blueprint) ? level.counts.at(blueprint) : 0; };
            EXPECT_EQ(3, countOf("treat") + countOf("treat_collectible")) << name;
            std::vector<std::string> expected(countOf("treat"), "treat");
            expected.resize(3, "treat_collectible");
            EXPECT_EQ(expected, level.collectibles) << name;
            for (const std::string& item : level.toolbar)
                EXPECT_TRUE(BlueprintExists(item)) << name << ": toolbar item " << item;
            EXPECT_TRUE(fs::is_regular_file(TestSupport::SourcePath(
                "data/data_common/background/background/" + level.background)))
                << name << ": " << level.background;
            // The background's first word picks the hub's build music, which the level names.
            const std::string theme = level.background.substr(0, level.background.find('_'));
            EXPECT_EQ("PlayBuildMusic_" + theme, level.music) << name;
            EXPECT_NE(std::string::npos, events.find("music(\"" + level.music + "\""))
                << name << ": no music event " << level.music;
        }

    // Every level has a solution, and nothing else is there.
    std::set<std::string> solutionNames;
    for (const fs::path& file : solutions)
        solutionNames.insert(LevelName(file));
    EXPECT_EQ(levelNames, solutionNames);
}

TEST_F(ShippedLevelsTest, SolutionsAreTheLevelWithItsToolbarItemsPlaced)
{
    for (const fs::path& file : FilesIn("data/loose/data/levels/game", ".vrk"))
    {
        const std::string name = file.filename().string();
        const LevelContents level = ReadLevel(file);
        const LevelContents solution =
            ReadLevel(TestSupport::SourcePath("tests/data/solutions/" + name));
        ASSERT_FALSE(level.toolbar.empty()) << name << ": a level gives the player something";
        EXPECT_TRUE(solution.toolbar.empty()) << name;
        // The solution holds the level's objects plus some of its toolbar items, no others.
        std::map<std::string, int> offered;
        for (const std::string& item : level.toolbar)
            ++offered[item];
        int placed = 0;
        for (const auto& [blueprint, count] : solution.counts)
        {
            const int inLevel = level.counts.count(blueprint) ? level.counts.at(blueprint) : 0;
            const int extra = count - inLevel;
            EXPECT_GE(extra, 0) << name << ": " << blueprint;
            EXPECT_LE(extra, offered[blueprint]) << name << ": " << blueprint;
            placed += std::max(extra, 0);
        }
        EXPECT_GT(placed, 0) << name;
        EXPECT_EQ(level.objects + placed, solution.objects) << name;
        // The player drops items only wholly on the screen: so does every solution.
        for (const auto& [id, object] : solution.byId)
        {
            if (level.byId.count(id))
                continue;
            SCOPED_TRACE(name + ": placed " + object.blueprint);
            ASSERT_TRUE(object.hasBounds);
            EXPECT_GT(object.min.x, Fixed(0));
            EXPECT_GT(object.min.y, Fixed(0));
            EXPECT_LT(object.max.x, Fixed(1024));
            EXPECT_LT(object.max.y, Fixed(768));
        }
        EXPECT_NE(
            std::string::npos,
            ReadText(TestSupport::SourcePath("tests/data/solutions/" + name)).find("ReplayData"))
            << name;
    }
}

TEST_F(ShippedLevelsTest, PuzzleMapNamesEveryLevelOnceWithLocalizedHubTitles)
{
    const std::set<int> ids = LocalizedIds();
    LuaTable map;
    ASSERT_TRUE(map.LoadDataFile(Filepath::Path("DATA:Levels/PuzzleMap.lua")));
    ASSERT_TRUE(map.PushTable("PuzzlePieces"));
    std::vector<std::string> hubs;
    std::map<std::string, int> levelsPerHub;
    std::set<std::string> listed;
    std::set<std::string> unlockTargets;
    for (int i = 1; map.PushTable(i); ++i)
    {
        std::string hub;
        std::string title;
        ASSERT_TRUE(map.GetRawString("name", &hub));
        ASSERT_TRUE(map.GetRawString("title", &title));
        ExpectLocalized(title, ids, hub);
        hubs.push_back(hub);
        for (const std::string& target : StringsOf(map, "unlock_hubs"))
            unlockTargets.insert(target);
        ASSERT_TRUE(map.PushTable("puzzles"));
        for (int l = 1; map.PushTable(l); ++l)
        {
            std::string level;
            ASSERT_TRUE(map.GetRawString("name", &level));
            EXPECT_TRUE(listed.insert(level).second) << level << " listed twice";
            EXPECT_TRUE(fs::is_regular_file(
                TestSupport::SourcePath("data/loose/data/levels/game/" + level + ".vrk")))
                << level;
            ++levelsPerHub[hub];
            map.PopTable();
        }
        map.PopTable();
        map.PopTable();
    }
    const std::vector<std::string> expected = {"Forest", "Desert",      "Cave",    "Peaks",
                                               "Bonus",  "LevelEditor", "Workshop"};
    EXPECT_EQ(expected, hubs);
    int storyLevels = 0;
    for (const char* story : {"Forest", "Desert", "Cave", "Peaks"})
    {
        EXPECT_GE(levelsPerHub[story], 5) << story;
        storyLevels += levelsPerHub[story];
    }
    // Three treats a level: the story hubs and the bonus hub hold the 100 treats an
    // achievement asks for.
    EXPECT_GE(3 * (storyLevels + levelsPerHub["Bonus"]), 100);
    EXPECT_GE(levelsPerHub["Bonus"], 1);
    EXPECT_EQ(0, levelsPerHub["LevelEditor"]);
    EXPECT_EQ(0, levelsPerHub["Workshop"]);
    // Winning a hub opens the next story hub.
    EXPECT_EQ((std::set<std::string>{"Desert", "Cave", "Peaks"}), unlockTargets);
    // Every shipped level is on the map.
    for (const fs::path& file : FilesIn("data/loose/data/levels/game", ".vrk"))
        EXPECT_TRUE(listed.count(file.stem().string())) << file.filename();
}

TEST_F(ShippedLevelsTest, UnlockablesNameExistingItemsAndAreAffordable)
{
    const std::set<int> ids = LocalizedIds();
    LuaTable file;
    ASSERT_TRUE(file.LoadDataFile(Filepath::Path("DATA:Unlockables.lua")));
    int bonusCost = 0;
    ASSERT_TRUE(file.GetInt("BonusLevelCost", &bonusCost));
    EXPECT_GT(bonusCost, 0);
    ASSERT_TRUE(file.PushTable("Unlockables"));
    int totalCost = 0;
    int count = 0;
    std::set<std::string> lockedItems;
    for (int i = 1; file.PushTable(i); ++i, ++count)
    {
        std::string name;
        ASSERT_TRUE(file.GetRawString("name", &name));
        ExpectLocalized(name, ids, "unlockable " + std::to_string(i));
        int cost = 0;
        ASSERT_TRUE(file.GetInt("cost", &cost));
        EXPECT_GT(cost, 0) << name;
        totalCost += cost;
        const std::vector<std::string> items = StringsOf(file, "items");
        EXPECT_FALSE(items.empty()) << name;
        for (const std::string& item : items)
        {
            EXPECT_TRUE(BlueprintExists(item)) << name << ": " << item;
            lockedItems.insert(item);
        }
        file.PopTable();
    }
    EXPECT_GE(count, 3);
    // The story levels hold three treats each; they pay for everything.
    int storyLevels = 0;
    int bonusLevels = 0;
    for (const fs::path& level : FilesIn("data/loose/data/levels/game", ".vrk"))
        ++(level.stem().string().rfind("bonus", 0) == 0 ? bonusLevels : storyLevels);
    EXPECT_LE(totalCost, 3 * storyLevels);
    EXPECT_LE(bonusCost * bonusLevels, 3 * storyLevels);
    // No story level needs an item that must be bought first (bonus levels may).
    for (const fs::path& level : FilesIn("data/loose/data/levels/game", ".vrk"))
    {
        if (level.stem().string().rfind("bonus", 0) == 0)
            continue;
        for (const std::string& item : ReadLevel(level).toolbar)
            EXPECT_FALSE(lockedItems.count(item)) << level.filename() << ": " << item;
    }
}

// Every catalogue object meets the hero's other objects in the collision filter without the
// filter falling back to default layers (which warns on every query, every step).
// The blueprint names the level editor's catalogue lists, in its order.
std::vector<std::string> CatalogueNames()
{
    const std::string catalogue =
        ReadText(TestSupport::SourcePath("data/data_common/allobjects.lua"));
    std::vector<std::string> names;
    const std::string key = "object = \"";
    for (size_t at = catalogue.find(key); at != std::string::npos; at = catalogue.find(key, at))
    {
        at += key.size();
        names.push_back(catalogue.substr(at, catalogue.find('"', at) - at));
    }
    return names;
}

TEST_F(ShippedLevelsTest, EveryCatalogueObjectHasALayerForTheCollisionFilter)
{
    const std::vector<std::string> names = CatalogueNames();
    ASSERT_GE(names.size(), 30u);
    Object* hero = Create("vrik_happy");
    ASSERT_NE(nullptr, hero);
    for (const std::string& name : names)
    {
        Object* object = Create(name.c_str());
        ASSERT_NE(nullptr, object) << name;
        LogCapture log;
        CollisionFilter::CanCollide(object, hero);
        EXPECT_TRUE(log.lines.empty()) << name << ": " << log.lines.front();
    }
}

// A catalogue object with a body that moves must have a shape to collide with: a body without
// one falls through the ground and everything on it.
TEST_F(ShippedLevelsTest, EveryMovingCatalogueObjectHasACollisionShape)
{
    for (const std::string& name : CatalogueNames())
    {
        Object* object = Create(name.c_str());
        ASSERT_NE(nullptr, object) << name;
        auto* physics = object->GetExtension<PhysicsExtension>();
        if (!physics || object->HasFlag(OF_DoesNotMove))
            continue;
        physics->UpdateCollisionShape();
        Vector2F min;
        Vector2F max;
        EXPECT_TRUE(object->GetModel()->GetBounds(min, max)) << name;
    }
}
