// The level file's description: what it says of the level, read once from the parsed text; a
// level over the caps described by its name and refusal alone; the version checked only where
// a level is played or edited.
#include "level/LevelDescription.h"

#include "script/LuaTable.h"
#include "support/TestSupport.h"
#include "util/InputLimits.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
// Ownership of the table passes to the caller, and the tests hand it straight on to DescribeLevel.
// A text that fails to load still returns a table: EXPECT_TRUE marks the test as failed and
// carries on, while ASSERT_TRUE would not compile in a function that returns a value.
std::unique_ptr<LuaTable> Parsed(const std::string& text)
{
    auto table = std::make_unique<LuaTable>();
    EXPECT_TRUE(table->LoadDataBuffer(text.data(), text.size(), "test level"));
    return table;
}

// The irregular parts are deliberate. c3 is missing, so c4 must not be read. The object keys are
// out of order and have gaps, entry 5 is a string instead of a table, and entry 7 has neither a
// blueprint nor a position.
constexpr const char* kFullLevel = R"(Level = {
    Version = 1000, Name = "Two crates",
    Collectibles = { c1 = "treat", c2 = "gem", c4 = "after a gap" },
    Properties = { BackgroundPicture = "forest", ForegroundPicture = "leaves",
                   AmbientPreset = "wind", Music = "song" },
    EmotionManager = { current = 1 },
    ToolbarItems = { { blueprint = "crate" } },
    ReplayData = { },
    Objects = {
        [9] = { blueprint = "crate", Object = { posx = 12.5, posy = -3,
                                                Extensions = { LevelEditor = { locked = true } } } },
        [2] = { blueprint = "ball", Object = { posx = 100, posy = 200 } },
        [5] = "not an object",
        [7] = { Object = { } },
    },
})";

TEST(LevelDescription, DescribesEverythingTheGameDecidesOn)
{
    LevelDescription level;
    ASSERT_TRUE(DescribeLevel(Parsed(kFullLevel), &level));
    EXPECT_EQ(level.version, kLevelFileVersion);
    EXPECT_TRUE(level.hasName);
    EXPECT_EQ(level.name, "Two crates");
    // Read up to the first missing one, as the index and the tray read them.
    EXPECT_EQ(level.collectibles, (std::vector<std::string>{"treat", "gem"}));
    EXPECT_TRUE(level.refusal.empty());
    ASSERT_TRUE(level.hasProperties);
    EXPECT_EQ(level.properties.backgroundPicture, "forest");
    EXPECT_EQ(level.properties.foregroundPicture, "leaves");
    EXPECT_EQ(level.properties.ambientPreset, "wind");
    EXPECT_TRUE(level.properties.hasMusic);
    EXPECT_EQ(level.properties.music, "song");
    EXPECT_FALSE(level.oldMusicFormat);
    EXPECT_TRUE(level.hasHeroes);
    EXPECT_TRUE(level.hasToolbar);
    EXPECT_TRUE(level.hasReplay);
    ASSERT_TRUE(level.hasObjects);

    struct Expected
    {
        int index;
        bool isTable;
        const char* blueprint;
        Fixed x, y;
        bool editorState;
    };
    // The rows are in ascending order of the Lua key, although the text lists 9 first. An entry
    // that is no table, or that lacks a blueprint or position, still gets its row, with an empty
    // name and zeros, so nothing is dropped at this stage.
    const Expected expected[] = {
        {2, true, "ball", Fixed(100), Fixed(200), false},
        {5, false, "", Fixed(0), Fixed(0), false},
        {7, true, "", Fixed(0), Fixed(0), false},
        {9, true, "crate", Fixed(12.5), Fixed(-3), true},
    };
    // This has to be fatal, because the loop below indexes level.objects by the length of the
    // expected array.
    ASSERT_EQ(level.objects.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const LevelObjectEntry& entry = level.objects[i];
        SCOPED_TRACE(expected[i].index);
        EXPECT_EQ(entry.index, expected[i].index);
        EXPECT_EQ(entry.isTable, expected[i].isTable);
        EXPECT_EQ(entry.blueprint, expected[i].blueprint);
        EXPECT_EQ(entry.position.x, expected[i].x);
        EXPECT_EQ(entry.position.y, expected[i].y);
        EXPECT_EQ(entry.hasEditorState, expected[i].editorState);
    }
    // The parsed data stays with the description, its cursor at the global level, for the
    // objects to read their own parameters from.
    ASSERT_NE(level.data, nullptr);
    // Each PushTable starts from where the one before it left the cursor, so the order matters.
    // The last call uses the key from the file, 9, and not the entry's position in level.objects,
    // which is 3.
    ASSERT_TRUE(level.data->PushTable("Level"));
    ASSERT_TRUE(level.data->PushTable("Objects"));
    EXPECT_TRUE(level.data->PushTable(9));
}

TEST(LevelDescription, TablesTheFileLeavesOutAreMarkedMissing)
{
    struct Case
    {
        const char* text;
        bool properties, music, oldMusic, objects, heroes, toolbar, replay;
    };
    // The last two rows separate the two music flags. Any BuildMusic table marks the old format,
    // but only one with an entry in it gives the level music. With music0 and music1 both present,
    // music0 is the one taken.
    const Case cases[] = {
        {"Level = { }", false, false, false, false, false, false, false},
        {"Level = { Properties = { }, Objects = { } }", true, false, false, true, false, false,
         false},
        {"Level = { Properties = { BuildMusic = { music0 = 'old', music1 = 'older' } } }", true,
         true, true, false, false, false, false},
        {"Level = { Properties = { BuildMusic = { } } }", true, false, true, false, false, false,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A fresh description for each case keeps a flag set by one text from showing up in the
        // next.
        LevelDescription level;
        ASSERT_TRUE(DescribeLevel(Parsed(c.text), &level));
        // A missing Version is described as 0 and is no failure here.
        EXPECT_EQ(level.version, 0u);
        EXPECT_FALSE(level.hasName);
        EXPECT_EQ(level.hasProperties, c.properties);
        EXPECT_EQ(level.properties.hasMusic, c.music);
        EXPECT_EQ(level.oldMusicFormat, c.oldMusic);
        if (c.oldMusic && c.music)
        {
            EXPECT_EQ(level.properties.music, "old");
        }
        EXPECT_EQ(level.hasObjects, c.objects);
        EXPECT_EQ(level.hasHeroes, c.heroes);
        EXPECT_EQ(level.hasToolbar, c.toolbar);
        EXPECT_EQ(level.hasReplay, c.replay);
        // This holds for the row with an Objects table too: hasObjects tells that the table
        // exists, and the list tells what is in it.
        EXPECT_TRUE(level.objects.empty());
    }
}

TEST(LevelDescription, ALevelOverTheCapsIsDescribedByItsRefusalAlone)
{
    std::string text = "Level = { Version = 1000, Name = 'Big', Collectibles = { c1 = 't' },"
                       " Properties = { Music = 'song' }, Objects = {";
    // The loop runs up to and including the cap, which makes one object too many, the smallest
    // count that is refused.
    for (size_t i = 0; i <= Limits::kMaxLevelObjects; ++i)
        text += " { blueprint = 'crate' },";
    text += " } }";
    LevelDescription level;
    // A refused level still returns true, so a caller has to look at the refusal text as well as
    // the result.
    ASSERT_TRUE(DescribeLevel(Parsed(text), &level));
    EXPECT_NE(level.refusal.find("too many objects"), std::string::npos) << level.refusal;
    EXPECT_EQ(level.name, "Big");
    EXPECT_EQ(level.collectibles.size(), 1u);
    // The text does hold Properties and Objects. The flags stay false because a refused level is
    // described no further than its name and collectibles.
    EXPECT_FALSE(level.hasProperties);
    EXPECT_FALSE(level.hasObjects);
    EXPECT_TRUE(level.objects.empty());
}

TEST(LevelDescription, AtMostNineCollectiblesAreRead)
{
    std::string text = "Level = { Collectibles = {";
    // Twelve entries without a gap are written, so it can only be the limit that ends the reading,
    // at treat9.
    for (int i = 1; i <= 12; ++i)
        text += " c" + std::to_string(i) + " = 'treat" + std::to_string(i) + "',";
    text += " } }";
    LevelDescription level;
    ASSERT_TRUE(DescribeLevel(Parsed(text), &level));
    ASSERT_EQ(level.collectibles.size(), static_cast<size_t>(kMaxLevelCollectibles));
    EXPECT_EQ(level.collectibles.back(), "treat9");
}

TEST(LevelDescription, OnlyALevelTableIsALevel)
{
    LevelDescription level;
    EXPECT_FALSE(DescribeLevel(Parsed("Other = { Version = 1000 }"), &level));
    EXPECT_FALSE(DescribeLevel(Parsed("Level = 'text'"), &level));
    EXPECT_FALSE(DescribeLevel(nullptr, &level));
    // None of the three failed calls may leave a table behind in the description.
    EXPECT_EQ(level.data, nullptr);
}

TEST(LevelDescription, APlayedLevelMustCarryTheVersion)
{
    TestSupport::LogCapture log;
    LevelDescription level;
    EXPECT_FALSE(ParseLevelDescription("Level = { Version = 999, Objects = { } }", "old", &level));
    EXPECT_TRUE(log.Contains("Cannot load level old. Wrong version!"));
    EXPECT_FALSE(ParseLevelDescription("Level = { Objects = { } }", "none", &level));
    // The closing brace is missing, so this text fails as Lua before its version, which is the
    // right one, can count.
    EXPECT_FALSE(ParseLevelDescription("Level = { Version = 1000 ", "cut", &level));
    ASSERT_TRUE(ParseLevelDescription("Level = { Version = 1000, Objects = { } }", "ok", &level));
    EXPECT_TRUE(level.hasObjects);
    // The index and the workshop describe a level without the check.
    EXPECT_TRUE(DescribeLevel(Parsed("Level = { Version = 999 }"), &level));
    EXPECT_EQ(level.version, 999u);
}
} // namespace
