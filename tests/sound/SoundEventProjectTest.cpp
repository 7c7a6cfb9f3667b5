// The event project file, and the project the game ships.
#include "sound/SoundEventProject.h"

#include "SoundTestSupport.h"
#include "sound/SoundBackend.h"
#include "sound/SoundDecoder.h"
#include "support/TestSupport.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace
{
// Fixture for tests that feed the loader bad input: debug output is off from SetUp to TearDown, so
// the warnings do not fill the test output. TearDown always switches it on again instead of
// bringing back an earlier state.
class QuietLog : public ::testing::Test
{
protected:
    void SetUp() override { SetDebugOutputEnabled(false); }
    void TearDown() override { SetDebugOutputEnabled(true); }
};

// Passes the length of the text along with its pointer, so each test can write its project as a
// plain string.
bool LoadProject(Sound::SoundEventProject& project, const std::string& text)
{
    return project.Load(text.data(), text.size(), "test.lua");
}

// Files of the ready game folder, by their DATA: paths.
class GameFolderFiles : public Sound::SoundFileSource
{
public:
    // The bytes handed out belong to this object and last only until the next Read that opens a
    // file, so a caller must be done with them before it reads again. On failure the two outputs
    // are left as they were.
    bool Read(const std::string& path, const uint8_t** data, size_t* size) override
    {
        const std::string prefix = "DATA:";
        // A path shorter than the prefix compares unequal too, so the substr below never starts
        // past the end.
        if (path.compare(0, prefix.size(), prefix) != 0)
            return false;
        // "DATA:sound/a.wav" becomes game/data/sound/a.wav under the build folder.
        std::ifstream in(std::string(VRIK_BINARY_DIR) + "/game/data/" + path.substr(prefix.size()),
                         std::ios::binary);
        if (!in)
            return false;
        // Replaces the bytes of the previous file. An empty file still counts as read, with size
        // 0.
        m_bytes.assign(std::istreambuf_iterator<char>(in), {});
        *data = m_bytes.data();
        *size = m_bytes.size();
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
};
} // namespace

using SoundEventProjectTest = QuietLog;

// The first event gives few fields, so the checks on it also pin the defaults; the second sets the
// rest, with layers in place of files.
TEST_F(SoundEventProjectTest, ReadsEventsAndFindsThemInAnyCase)
{
    Sound::SoundEventProject project;
    ASSERT_TRUE(LoadProject(project, R"(
        Project = { events = {
            { path = "vrik2/GUI/Click", files = { "a.wav", "b/c.ogg" }, volume = 0.25 },
            { path = "vrik2/Music/M", category = "music", loop = true, fadeout = 2, parameter = 1,
              layers = { { file = "x.wav", from = 0, to = 0.5, volume = 0.5 }, { file = "y.wav" } } },
        } })"));
    // The asserts on the count and on each pointer stop the test before a missing event is
    // dereferenced.
    ASSERT_EQ(project.GetEventCount(), 2u);
    const Sound::EventDesc* click = project.Find("VRIK2/gui/click");
    ASSERT_NE(click, nullptr);
    // Only the lookup ignores case: the event keeps its path as the project spells it.
    EXPECT_EQ(click->path, "vrik2/GUI/Click");
    EXPECT_EQ(click->files, (std::vector<std::string>{"a.wav", "b/c.ogg"}));
    EXPECT_FLOAT_EQ(click->volume, 0.25f);
    EXPECT_EQ(click->category, Sound::Category::Sound);
    EXPECT_FALSE(click->loop);
    const Sound::EventDesc* music = project.Find("vrik2/Music/M");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->category, Sound::Category::Music);
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->fadeout, 2.0f);
    EXPECT_FLOAT_EQ(music->parameter, 1.0f);
    ASSERT_EQ(music->layers.size(), 2u);
    EXPECT_FLOAT_EQ(music->layers[0].to, 0.5f);
    EXPECT_FLOAT_EQ(music->layers[0].volume, 0.5f);
    // The second layer gives no range, and its lower end falls back to 0.
    EXPECT_FLOAT_EQ(music->layers[1].from, 0.0f);
    // The front part of two event paths is not itself an event, so Find wants the whole path.
    EXPECT_EQ(project.Find("vrik2/GUI"), nullptr);
}

// One bad entry must not cost the others: Load still succeeds and keeps what is valid.
TEST_F(SoundEventProjectTest, BadEventsAreSkippedWithAWarning)
{
    TestSupport::LogCapture log;
    Sound::SoundEventProject project;
    ASSERT_TRUE(LoadProject(project, R"(
        Project = { events = {
            { path = "ok", files = { "ok.wav" }, volume = 7 },
            { files = { "nopath.wav" } },
            { path = "escape", files = { "../../etc/passwd" } },
            { path = "absolute", files = { "/etc/passwd" } },
            { path = "odd", files = { "a;b.wav" } },
            { path = "both", files = { "a.wav" }, layers = { { file = "b.wav" } } },
            { path = "neither" },
            { path = "category", category = "voice", files = { "a.wav" } },
            { path = "layer", layers = { { volume = 1 } } },
            { path = "OK", files = { "again.wav" } },
        } })"));
    // Ten entries go in and one stays. Eight are refused with "skipped"; the ninth, "OK", is the
    // same path as "ok" when case is ignored and is reported as "listed twice".
    EXPECT_EQ(project.GetEventCount(), 1u);
    // Of two entries with one path the first wins, so "again.wav" is not taken over.
    EXPECT_EQ(project.Find("ok")->files, (std::vector<std::string>{"ok.wav"}));
    EXPECT_FLOAT_EQ(project.Find("ok")->volume, 1.0f); // clamped
    EXPECT_EQ(log.Count("skipped"), 8);
    EXPECT_TRUE(log.Contains("listed twice"));
}

// Load must return false and leave the project empty for each of these, and must come back at all
// from the endless loop.
TEST_F(SoundEventProjectTest, BrokenAndHostileFilesLoadNothing)
{
    // From top to bottom: nothing at all, a Project or events value of the wrong type, a syntax
    // error, a script that never ends, a call into the operating system before a well-formed
    // table, and text that starts like precompiled Lua.
    const char* const texts[] = {
        "",
        "Project = 5",
        "Project = { events = 'x' }",
        "this is not lua",
        "while true do end",
        "os.execute('true') Project = { events = {} }",
        "\x1bLuaQ",
    };
    for (const char* text : texts)
    {
        // A new project for each text, so the count of 0 cannot be left over from the one before.
        Sound::SoundEventProject project;
        EXPECT_FALSE(LoadProject(project, text)) << text;
        EXPECT_EQ(project.GetEventCount(), 0u);
    }
}

TEST(SoundFileNames, OnlyPlainNamesInsideTheFolder)
{
    // Subfolders, spaces, dashes, underscores and upper-case letters are allowed.
    for (const char* good : {"a.wav", "music/fe_play.wav", "Gui/Click 2.OGG", "a-b_c.wav"})
        EXPECT_TRUE(Sound::IsSafeSoundFileName(good)) << good;
    // Refused are the empty name, an absolute path, ".." at the start or further in, a backslash,
    // a colon and a line break.
    for (const char* bad :
         {"", "/a.wav", "../a.wav", "a/../../b.wav", "a\\b.wav", "a:b.wav", "a\nb"})
        EXPECT_FALSE(Sound::IsSafeSoundFileName(bad)) << bad;
}

// Every event and track the engine plays exists in the shipped project, and every sample file
// it names was synthesised and decodes.
TEST_F(SoundEventProjectTest, ShippedProjectHasEveryEventTheGamePlays)
{
    GameFolderFiles files;
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(files.Read(Sound::kEventProjectPath, &data, &size))
        << "build the game folder first";
    Sound::SoundEventProject project;
    // The data still points into the buffer of `files`, so the project is loaded before the next
    // Read replaces it.
    ASSERT_TRUE(project.Load(reinterpret_cast<const char*>(data), size, "events.lua"));

    // The mix of "vrik2" and "Vrik2" is harmless because Find ignores case.
    const char* const engineEvents[] = {
        "vrik2/GUI/mouseOver",
        "vrik2/GUI/click_no",
        "vrik2/GUI/pickup",
        "vrik2/GUI/attach",
        "Vrik2/GUI/place",
        "vrik2/GUI/error",
        "vrik2/GUI/snap",
        "vrik2/GUI/remove",
        "vrik2/GUI/hint",
        "vrik2/GUI/new_item",
        "vrik2/GUI/poof",
        "vrik2/GUI/new_item_music",
        "vrik2/GUI/item_unlock",
        "vrik2/GUI/completeStar_1st",
        "vrik2/GUI/completeStar_2nd",
        "vrik2/GUI/completeStar_3rd",
        "vrik2/GUI/collectPoint_1st",
        "vrik2/GUI/collectPoint_2nd",
        "vrik2/GUI/collectPoint_3rd",
        "vrik2/GUI/chest_open",
        "vrik2/Items/Goal/Level Complete",
        "Vrik2/Vrk/General/Vrik Trip Off Platform",
    };
    for (const char* event : engineEvents)
    {
        const Sound::EventDesc* desc = project.Find(event);
        ASSERT_NE(desc, nullptr) << event;
        EXPECT_EQ(desc->category, Sound::Category::Sound) << event;
    }
    for (const char* track :
         {"FEMusic", "PlayBuildMusic", "PlayBuildMusic_forest", "PlayBuildMusic_desert",
          "PlayBuildMusic_cave", "PlayBuildMusic_peaks"})
    {
        const Sound::EventDesc* desc = project.Find(std::string(Sound::kMusicPrefix) + track);
        ASSERT_NE(desc, nullptr) << track;
        EXPECT_EQ(desc->category, Sound::Category::Music) << track;
        EXPECT_TRUE(desc->loop) << track;
        // Two layers let one track change its sound with the mode by moving its parameter, without
        // starting again.
        EXPECT_EQ(desc->layers.size(), 2u) << track;
    }

    for (const auto& [key, desc] : project.GetEvents())
    {
        // An event has either files or layers, so joining both lists covers each kind with one
        // loop.
        std::vector<std::string> names = desc.files;
        for (const Sound::LayerDesc& layer : desc.layers)
            names.push_back(layer.file);
        for (const std::string& name : names)
        {
            // Each file is decoded before the next Read overwrites `data`.
            ASSERT_TRUE(files.Read("DATA:sound/" + name, &data, &size)) << name;
            Sound::SoundSamples samples;
            std::string error;
            ASSERT_TRUE(Sound::DecodeSound(data, size, samples, &error)) << name << ": " << error;
            // An int, because the absolute value of -32768 does not fit in 16 bits.
            int peak = 0;
            for (int16_t s : samples.pcm)
                peak = std::max(peak, std::abs(int(s)));
            // A silent file would decode without error, so the loudest sample must also pass 3000
            // of 32767, about 9 % of full scale.
            EXPECT_GT(peak, 3000) << name;
        }
    }

    // The game's no-pitch list keeps the music and the interface at their pitch.
    Sound::SoundBackend backend;
    // The backend takes ownership of its file source, so it gets one of its own and not `files`,
    // which lives on the stack. Init comes first, since LoadProject reads through that source.
    backend.Init(std::make_unique<Sound::SilentAudioOutput>(), std::make_unique<GameFolderFiles>());
    backend.LoadProject();
    EXPECT_TRUE(backend.IsNoPitch("vrik2/Music/FEMusic"));
    EXPECT_TRUE(backend.IsNoPitch("Vrik2/GUI/place"));
    EXPECT_FALSE(backend.IsNoPitch("Vrik2/Vrk/General/Vrik Trip Off Platform"));
}
