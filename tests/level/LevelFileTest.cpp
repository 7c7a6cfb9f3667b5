// The level file: preview head, text, zip packages, broken files and the save round trip.
#include "level/LevelFile.h"

#include "graphicsengine/Thumbnail.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "support/TestSupport.h"
#include "util/FakeCloud.h"
#include "util/Filepath.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <zip.h>

namespace
{
using TestSupport::LogCapture;

// The sink stands in for the game and keeps what the loader hands over. The objects are plain
// pointers that it does not free, so the tests remove them through ObjectManager. Setting
// finishResult to false makes the sink turn down a level that is otherwise fine.
struct RecordingSink : LevelSink
{
    void OnLevelProperties(const LevelProperties& p, LuaTable&) override { properties = p; }
    void LoadHeroes(LuaTable& level) override
    {
        // PushTable moves the cursor into the subtable only when there is one, so PopTable may be
        // called only after a success. A missing or extra pop would leave the loader reading from
        // the wrong table.
        heroesSeen = level.PushTable("EmotionManager");
        if (heroesSeen)
        {
            level.GetInt("current", &heroCurrent);
            level.PopTable();
        }
    }
    void AddObject(Object* object) override { objects.push_back(object); }
    bool FinishLevel(LuaTable& level) override
    {
        toolbarSeen = level.PushTable("ToolbarItems");
        if (toolbarSeen)
            level.PopTable();
        // The loader passes this answer on, so false here makes LoadLevelFile fail.
        return finishResult;
    }
    void OnRefused(const std::string& reason) override { refusal = reason; }
    std::string refusal;
    LevelProperties properties;
    std::vector<Object*> objects;
    bool heroesSeen = false;
    int heroCurrent = -1;
    bool toolbarSeen = false;
    bool finishResult = true;
};

class LevelFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The folder carries the test's name, so the files of one test are not mixed with those of
        // another.
        m_dir = TestSupport::MakeScratchDir("levelfile-" + name);
        std::filesystem::create_directories(m_dir + "data/objects");
        std::filesystem::create_directories(m_dir + "levels");
        Filepath::RegisterAlias("DATA", m_dir + "data");
        Filepath::RegisterAlias("LEVELS", m_dir + "levels");
        GuidPool::ResetAll();
        // The library manager has to exist before the object library is installed into it.
        // TearDown destroys the managers in the reverse order of their creation.
        LuaLibManager::Create();
        InstallLuaLibObject();
        ObjectManager::Create();
        ExtensionRegistry::Create();
        InitializeRegisterExtensionsModule();
        // These empty blueprints are the only ones a test can load. Any other name, such as
        // 'missing', fails for want of a file.
        for (const char* blueprint : {"crate", "ball", "hero", "fan"})
            std::ofstream(m_dir + "data/objects/" + blueprint + ".lua") << "ObjectData = {}\n";
    }
    void TearDown() override
    {
        ExtensionRegistry::Destroy();
        ObjectManager::Destroy();
        LuaLibManager::Destroy();
        GuidPool::ResetAll();
        SetDebugOutputEnabled(true);
    }
    void WriteRaw(const std::string& file, const std::string& bytes)
    {
        std::ofstream(m_dir + "levels/" + file, std::ios::binary) << bytes;
    }
    std::string ReadRaw(const std::string& file)
    {
        std::ifstream in(m_dir + "levels/" + file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The object is made by ObjectManager and stays registered there; the caller only borrows the
    // pointer.
    Object* Make(const char* blueprint, int x, int y)
    {
        Object* object = ObjectManager::GetInstance()->CreateObject(blueprint);
        object->ForcePosition(Vector2F(Fixed(x), Fixed(y)));
        return object;
    }
    static std::vector<uint8_t> Preview()
    {
        // Four bytes are given for each pixel at the exact thumbnail size, because a preview of
        // another length is refused when the level is written.
        std::vector<uint8_t> pixels(gfx::kThumbnailWidth * gfx::kThumbnailHeight * 4, 7);
        return gfx::MakeThumbnailFile(pixels);
    }

    // As members, the scopes are built before SetUp runs and destroyed after TearDown, so they
    // enclose every alias the fixture registers.
    TestSupport::AliasTableScope m_aliases;
    TestSupport::RandomStateScope m_random;
    std::string m_dir;
};

// The smallest level these tests load with an object in it: the accepted version, a Properties
// table and an Objects table, with a single crate at x 10.
const char* kMinimalLevel = "Level = { Version = 1000, Properties = { Music = 'm', "
                            "BackgroundPicture = 'bg' }, Objects = { [1] = { blueprint = 'crate',"
                            " Object = { posx = 10, posy = 0 } } } }";

TEST_F(LevelFileTest, SaveAndLoadKeepObjectsOrderPropertiesAndHeroes)
{
    Object* a = Make("ball", 5, 6);
    Object* b = Make("crate", -3, 40);
    a->SetFlipped(true);
    LevelSaveData data;
    // The name holds the sequences that close Lua long strings, and quotes too, so it would end
    // early if it were written into the text without care.
    data.name = L"Name with ]] and ]=] and \"quotes\"";
    data.properties.backgroundPicture = "Background/forest";
    data.properties.ambientPreset = "wind";
    data.properties.music = "song";
    // The null in the middle must be skipped, which leaves two objects, the ball first and the
    // crate second.
    data.objects = {a, nullptr, b};
    // Ten are given and nine are saved. The tenth would be c10, a key that must not appear in the
    // text.
    data.collectibles = {"c_a", "c_b", "c_c", "c_d", "c_e", "c_f", "c_g", "c_h", "c_i", "c_j"};
    // The callback makes its table, enters it and pops it again, so the cursor is back where the
    // writer left it when saving goes on.
    data.saveHeroes = [](LuaTable& level)
    {
        level.NewTable("EmotionManager");
        level.PushTable("EmotionManager");
        const int current = 2;
        level.SetInt("current", &current);
        level.PopTable();
    };
    std::string text;
    ASSERT_TRUE(BuildLevelText(data, &text));
    ASSERT_TRUE(WriteLevelFile("LEVELS:one.vrk", Preview(), text));

    const std::string bytes = ReadRaw("one.vrk");
    // The file is the preview followed directly by the text, with nothing between them or after
    // them.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(gfx::kThumbnailFileSize) + text.size());
    // The first number is the mark VRIK read as a little-endian integer, and 189 and 142 are the
    // width and height.
    const uint32_t head[6] = {0x4B495256u, 0, 189, 142, 32, 0};
    EXPECT_EQ(0, std::memcmp(bytes.data(), head, sizeof head));
    EXPECT_EQ(bytes.substr(gfx::kThumbnailFileSize), text);
    EXPECT_EQ(text.find("c10"), std::string::npos);

    // The same text without the head reads the same.
    WriteRaw("bare.vrk", text);
    for (const char* file : {"LEVELS:one.vrk", "LEVELS:bare.vrk"})
    {
        SCOPED_TRACE(file);
        RecordingSink sink;
        ASSERT_TRUE(LoadLevelFile(file, sink));
        ASSERT_EQ(sink.objects.size(), 2u);
        EXPECT_EQ(sink.objects[0]->GetName(), "ball");
        EXPECT_EQ(sink.objects[1]->GetName(), "crate");
        EXPECT_EQ(sink.objects[0]->GetPosition().x, Fixed(5));
        EXPECT_EQ(sink.objects[1]->GetPosition().y, Fixed(40));
        EXPECT_TRUE(sink.objects[0]->GetFlipped());
        EXPECT_EQ(sink.properties.backgroundPicture, "Background/forest");
        EXPECT_EQ(sink.properties.ambientPreset, "wind");
        EXPECT_EQ(sink.properties.music, "song");
        EXPECT_TRUE(sink.properties.hasMusic);
        EXPECT_EQ(sink.heroCurrent, 2);
        // The objects of the first file are removed before the second is loaded. The two made at
        // the start of the test are left in place.
        for (Object* object : sink.objects)
            ObjectManager::GetInstance()->RemoveObject(object);
    }
    LuaTable table;
    std::string fileText;
    ASSERT_TRUE(ReadLevelFileText("LEVELS:one.vrk", &fileText));
    ASSERT_TRUE(ParseLevelText(fileText, "one", table));
    ASSERT_TRUE(table.PushTable("Level"));
    std::wstring name;
    EXPECT_TRUE(table.GetWideString("Name", &name));
    EXPECT_EQ(name, data.name);
    ASSERT_TRUE(table.PushTable("Collectibles"));
    std::string ninth;
    EXPECT_TRUE(table.GetRawString("c9", &ninth));
    EXPECT_EQ(ninth, "c_i");
    // The check of the text above shows that c10 was not written; this one shows that the parsed
    // table does not have it either.
    EXPECT_FALSE(table.GetRawString("c10", &ninth));
}

TEST_F(LevelFileTest, ObjectsAreNumberedConsecutivelyAndReadByIndex)
{
    // Written with gaps and out of order, read by ascending index.
    WriteRaw("gaps.vrk", "Level = { Version = 1000, Properties = {}, Objects = {"
                         " [7] = { blueprint = 'crate', Object = { id = 30 } },"
                         " [2] = { blueprint = 'ball', Object = { id = 31 } } } }");
    RecordingSink sink;
    ASSERT_TRUE(LoadLevelFile("LEVELS:gaps.vrk", sink));
    ASSERT_EQ(sink.objects.size(), 2u);
    EXPECT_EQ(sink.objects[0]->GetName(), "ball");
    EXPECT_EQ(sink.objects[1]->GetName(), "crate");
    EXPECT_FALSE(sink.properties.hasMusic);

    LevelSaveData data;
    // The loaded objects go straight back into a save. They came from keys 2 and 7 and must be
    // written as 1 and 2, in the same order.
    data.objects = sink.objects;
    std::string text;
    ASSERT_TRUE(BuildLevelText(data, &text));
    LuaTable table;
    ASSERT_TRUE(ParseLevelText(text, "saved", table));
    ASSERT_TRUE(table.PushTable("Level"));
    ASSERT_TRUE(table.PushTable("Objects"));
    for (int i : {1, 2})
    {
        ASSERT_TRUE(table.PushTable(i));
        // The cursor has to return to Objects, or the next number would be looked up inside the
        // object just entered.
        table.PopTable();
    }
    EXPECT_FALSE(table.PushTable(3));
}

TEST_F(LevelFileTest, ZippedLevelReadsItsFirstEntry)
{
    const std::string path = m_dir + "levels/zipped.vrk";
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip(zip, "level.lua", &info, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    zipWriteInFileInZip(zip, kMinimalLevel, static_cast<unsigned>(std::strlen(kMinimalLevel)));
    zipCloseFileInZip(zip);
    // Closing writes the zip's central directory, without which the package could not be opened
    // below.
    zipClose(zip, nullptr);

    RecordingSink sink;
    ASSERT_TRUE(LoadLevelFile("LEVELS:zipped.vrk", sink));
    ASSERT_EQ(sink.objects.size(), 1u);
    EXPECT_EQ(sink.objects[0]->GetPosition().x, Fixed(10));
    EXPECT_EQ(sink.properties.backgroundPicture, "bg");
}

TEST_F(LevelFileTest, BrokenFilesFailWithAWarningAndNeverCrash)
{
    // The length is given because the head contains zero bytes. The bytes bd and 8e are 189 and
    // 142, the size of a level preview.
    const std::string head("VRIK\0\0\0\0\xbd\0\0\0\x8e\0\0\0\x20\0\0\0\0\0\0\0", 24);
    std::string big = head;
    big[8] = '\x10'; // a 16 x 142 "preview": not a level preview, so the head is read as text
    struct Case
    {
        const char* name;
        std::string bytes;
        bool loads;
        const char* warning; // empty: no warning expected
    };
    // In short_head the head promises 107352 bytes of pixels and only ten characters follow. The
    // bad_blueprint level still loads: its entries fail one by one, for a path in the name, a
    // missing blueprint file, a missing Object table and a plain text, and only entry 4 is whole.
    const Case cases[] = {
        {"short_head", head + "Level = {}", false, "short_head"},
        {"wrong_size_head", big + std::string(16 * 142 * 4, 'x') + kMinimalLevel, false, ""},
        {"zip_garbage", std::string("PK\3\4garbage", 11), false, "Could not load level"},
        {"empty", "", false, ""},
        {"version_999", "Level = { Version = 999, Properties = {}, Objects = {} }", false,
         "Wrong version!"},
        {"no_version", "Level = { Properties = {}, Objects = {} }", false, "Wrong version!"},
        {"no_properties", "Level = { Version = 1000, Objects = {} }", false, ""},
        {"no_objects", "Level = { Version = 1000, Properties = {} }", false, ""},
        {"no_level", "Other = { Version = 1000 }", false, "no Level table"},
        {"level_not_table", "Level = 5", false, "no Level table"},
        {"looping", "while true do end", false, ""},
        {"bytecode", std::string("\x1bLua\x51\0", 6), false, ""},
        {"syntax", "Level = { Version = ", false, ""},
        {"bad_blueprint",
         "Level = { Version = 1000, Properties = {}, Objects = { [1] = { blueprint = '../x' },"
         " [2] = { blueprint = 'missing' }, [3] = { blueprint = 'crate' },"
         " [4] = { blueprint = 'ball', Object = { posx = 0 } }, [5] = 'text' } }",
         true, "Failed to load object in level: ../x"},
        {"name_brackets",
         "Level = { Version = 1000, Name = [==[a]]b]==], Properties = {},"
         " Objects = {} }",
         true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteRaw(std::string(c.name) + ".vrk", c.bytes);
        LogCapture log;
        RecordingSink sink;
        const bool loaded = LoadLevelFile("LEVELS:" + std::string(c.name) + ".vrk", sink);
        EXPECT_EQ(loaded, c.loads);
        // An empty warning means that the log is not checked for this case, not that it has to be
        // empty.
        if (*c.warning)
        {
            EXPECT_TRUE(log.Contains(c.warning));
        }
        for (Object* object : sink.objects)
            ObjectManager::GetInstance()->RemoveObject(object);
    }
    // Of the bad-blueprint level only the one whole object is left.
    RecordingSink sink;
    // The level is loaded again because the loop has already removed the objects of its first
    // load.
    ASSERT_TRUE(LoadLevelFile("LEVELS:bad_blueprint.vrk", sink));
    EXPECT_EQ(sink.objects.size(), 1u);
}

// Every way a level file fails to open gives the player a short reason of its own: what the
// reader found, with the line of a Lua error, and never the file's name or a path of the
// machine (they used to be told only that it "could not be read").
TEST_F(LevelFileTest, EachRefusalSaysWhyInAPersonsWords)
{
    const std::string head("VRIK\0\0\0\0\xbd\0\0\0\x8e\0\0\0\x20\0\0\0\0\0\0\0", 24);
    struct Case
    {
        const char* name;
        std::string bytes; // empty: no file at all
        const char* reason;
    };
    const Case cases[] = {
        {"missing", "", "it is missing"},
        {"empty", std::string(), "it is empty"},
        {"picture_only", head + std::string(189 * 142 * 4, 'x'),
         "it holds a picture and no level text"},
        {"zip_garbage", std::string("PK\3\4garbage", 11), "its zip package holds no level text"},
        {"syntax", "Level = { Version = 1000,\n\nProperties = {} Objects = {} }",
         "line 3: '}' expected (to close '{' at line 1) near 'Objects'"},
        {"runtime", "Level = { Version = 1000 }\nLevel.x.y = 1",
         "line 2: attempt to index field 'x' (a nil value)"},
        {"looping", "while true do end", "instruction limit exceeded"},
        {"memory", "local t = {} for i = 1, 1e9 do t[i] = i end", "memory limit exceeded"},
        {"bytecode", std::string("\x1bLua\x51\0", 6), "precompiled chunks are not accepted"},
        {"no_level", "Other = { Version = 1000 }", "it defines no Level table"},
        {"version_999", "Level = { Version = 999, Properties = {}, Objects = {} }",
         "it is of version 999 (the game reads 1000)"},
        {"no_version", "Level = { Properties = {}, Objects = {} }", "it gives no version"},
        {"no_properties", "Level = { Version = 1000, Objects = {} }", "it has no Properties table"},
        {"no_objects", "Level = { Version = 1000, Properties = {} }", "it has no Objects table"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".vrk";
        // The name decides this and not the bytes, because the "empty" case has no bytes either
        // and still needs its file.
        if (std::string(c.name) != "missing")
            WriteRaw(file, c.bytes);
        std::string text, reason;
        LevelDescription level;
        const Filepath::Path path("LEVELS:" + file);
        // The first step that fails has filled in the reason, and the later ones are skipped. Only
        // a text that was read, parsed and found to be of the right version reaches
        // WhyLevelIsRefused, which accounts for the missing Properties and Objects tables.
        if (ReadLevelFileText(path, &text, &reason) &&
            ParseLevelDescription(text, path.ToString(), &level, &reason))
            reason = WhyLevelIsRefused(level);
        EXPECT_EQ(reason, c.reason);
        // Neither the scratch folder nor the alias may show in what the player reads.
        EXPECT_EQ(reason.find(m_dir), std::string::npos);
        EXPECT_EQ(reason.find("LEVELS:"), std::string::npos);
        // The bytes alone give the same reason, as the workshop checks them.
        std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        std::string again;
        if (std::string(c.name) != "missing")
        {
            // This route takes the bytes from memory with the file name beside them, so the
            // missing file, which has no bytes, is left out.
            EXPECT_FALSE(CheckLevelFileBytes(bytes, file, Script::DataLimits(), &again));
            EXPECT_EQ(again, c.reason);
        }
    }
}

// Small files that ask for more than any level needs are refused before a single object is
// made: the count is what costs, not the file (a 1.5 KB toolbar once took 57 s and 3.4 GB).
TEST_F(LevelFileTest, LevelsOverTheCapsAreRefusedBeforeAnythingIsMade)
{
    // This is a valid level by itself, and each script then changes it within the same text, so a
    // refusal can only come from what the script added.
    const std::string level = "Level = { Version = 1000, Properties = {}, Objects = {} }\n";
    struct Case
    {
        const char* name;
        std::string script; // runs after `level`
        bool loads;
        const char* reason; // part of the refusal, empty when the level loads
    };
    // Toolbar keys start at 0, so 0 to 19999 makes 20000 items and 0 to 63 makes the 64 allowed.
    // Fans count over the objects and the toolbar together: 10 and 7 make 17, one over the cap.
    // Entries under text keys count as objects too, or 401 of them would get past the limit.
    const Case cases[] = {
        {"toolbar_bomb",
         "local T={} for i=0,19999 do T[i]={blueprint='crate'} end Level.ToolbarItems=T", false,
         "too many toolbar items (20000; at most 64)"},
        {"object_bomb", "for i=1,25000 do Level.Objects[i]={blueprint='crate'} end", false,
         "too many objects (25000; at most 400)"},
        {"fans", "for i=1,17 do Level.Objects[i]={blueprint='fan'} end", false,
         "too many fans, vortices, switches and reflectors (17; at most 16)"},
        {"fans_in_the_toolbar",
         "for i=1,10 do Level.Objects[i]={blueprint='fan'} end "
         "Level.ToolbarItems={} for i=0,6 do Level.ToolbarItems[i]={blueprint='fan'} end",
         false, "too many fans, vortices, switches and reflectors (17; at most 16)"},
        {"junk_keys_count", "for i=1,401 do Level.Objects['k'..i]=i end", false,
         "too many objects (401;"},
        {"fans_at_the_cap", "for i=1,16 do Level.Objects[i]={blueprint='fan'} end", true, ""},
        {"toolbar_at_the_cap",
         "Level.ToolbarItems={} for i=0,63 do Level.ToolbarItems[i]={blueprint='crate'} end", true,
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteRaw(std::string(c.name) + ".vrk", level + c.script);
        LogCapture log;
        RecordingSink sink;
        EXPECT_EQ(LoadLevelFile("LEVELS:" + std::string(c.name) + ".vrk", sink), c.loads);
        if (!c.loads)
        {
            // The refusal has to come before the loader starts on the level: the sink was given no
            // object and was not asked to finish.
            EXPECT_TRUE(sink.objects.empty());
            EXPECT_FALSE(sink.toolbarSeen);
            EXPECT_NE(sink.refusal.find(c.reason), std::string::npos) << sink.refusal;
            // The reason must follow the prefix directly, so this also checks that the logged
            // refusal starts with it.
            EXPECT_TRUE(log.Contains(std::string("Level refused: ") + c.reason));
        }
        for (Object* object : sink.objects)
            ObjectManager::GetInstance()->RemoveObject(object);
    }
}

TEST_F(LevelFileTest, MissingFileAndRefusingSink)
{
    LogCapture log;
    RecordingSink sink;
    EXPECT_FALSE(LoadLevelFile("LEVELS:none.vrk", sink));
    EXPECT_TRUE(log.Contains("Could not load level"));
    WriteRaw("ok.vrk", kMinimalLevel);
    // The file is sound this time, so the failure comes from the sink alone.
    sink.finishResult = false;
    EXPECT_FALSE(LoadLevelFile("LEVELS:ok.vrk", sink));
}

// The message names the file the player can find: its place on disk, or for a file of the
// store's cloud (which has no place on disk) its aliased name.
TEST_F(LevelFileTest, CouldNotLoadNamesTheFileWhereItIs)
{
    std::filesystem::create_directories(m_dir + "levels/sub");
    WriteRaw("sub/garbage.vrk", std::string("PK\3\4garbage", 11));
    FakeCloud cloud(m_dir + "cloud/");
    Filepath::RegisterAlias("CLOUD", m_dir + "cloud/");
    // These bytes start like a zip package and are no complete one, so the cloud file is found and
    // read but gives no level text.
    cloud.files["custom levels/broken.vrk"] = {'P', 'K', 3, 4, 'x'};
    struct Case
    {
        const char* level;
        bool cloudEnabled;
        std::string shown;
    };
    // The same CLOUD path appears with the cloud on and off. The level named is identical, and
    // only the switch decides whether the message shows the alias or the disk path.
    const Case cases[] = {
        {"LEVELS:none.vrk", false, m_dir + "levels/none.vrk"},
        {"LEVELS:sub/garbage.vrk", false, m_dir + "levels/sub/garbage.vrk"},
        {"CLOUD:custom levels/gone.vrk", true, "CLOUD:custom levels/gone.vrk"},
        {"CLOUD:custom levels/broken.vrk", true, "CLOUD:custom levels/broken.vrk"},
        // Without a cloud the same alias is a folder on disk.
        {"CLOUD:custom levels/gone.vrk", false, m_dir + "cloud/custom levels/gone.vrk"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        cloud.enabled = c.cloudEnabled;
        LogCapture log;
        std::string text;
        EXPECT_FALSE(ReadLevelFileText(Filepath::Path(c.level), &text));
        EXPECT_TRUE(text.empty());
        // The two counts together mean that there is exactly one message and that it is the
        // expected one. A second message under another name would fail the line below.
        EXPECT_EQ(log.Count("Could not load level " + c.shown + "."), 1);
        EXPECT_EQ(log.Count("Could not load level"), 1);
    }
}

TEST_F(LevelFileTest, WriteRefusesAWrongPreviewAndKeepsTheOldFile)
{
    WriteRaw("keep.vrk", kMinimalLevel);
    std::vector<uint8_t> preview = Preview();
    // One byte short is enough to make the preview the wrong size.
    preview.pop_back();
    LogCapture log;
    EXPECT_FALSE(WriteLevelFile("LEVELS:keep.vrk", preview, "Level = {}"));
    // The refusal must come before the old file is touched, or a failed save would cost the player
    // the level.
    EXPECT_EQ(ReadRaw("keep.vrk"), kMinimalLevel);
    // The folders in this path do not exist and writing does not create them, so the file cannot
    // be opened.
    EXPECT_FALSE(WriteLevelFile("LEVELS:nofolder/deeper/x.vrk", {}, "Level = {}"));
    EXPECT_TRUE(log.Contains("Failed to open file"));
}
} // namespace

namespace
{
// A level file written by hand, as the first levels were, parses as a level.
TEST(HandWrittenLevel, ParsesAsALevel)
{
    // This level is read from the source tree and not from a scratch folder. If the file could not
    // be opened the text would be empty and define no Level table, so the test would fail instead
    // of passing on nothing.
    std::ifstream in(TestSupport::SourcePath("tests/data/levels/level01.vrk"), std::ios::binary);
    // The extra parentheses around the first argument keep the line from being read as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    LuaTable table;
    ASSERT_TRUE(ParseLevelText(text, "level01", table));
    ASSERT_TRUE(table.PushTable("Level"));
    ASSERT_TRUE(table.PushTable("Objects"));
    EXPECT_TRUE(table.PushTable(3));
}
} // namespace
