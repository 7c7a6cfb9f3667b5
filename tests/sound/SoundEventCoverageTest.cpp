// Every event of the shipped sound project is played by something: a quoted name in the game's
// code or in its data (screens, blueprints, effects, levels). An event nobody can play is dead
// weight in the project, or a sound somebody forgot to wire.
#include "sound/SoundEventProject.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text of a source file without its comment lines ("//" in C++, "--" in Lua), lower-cased:
// a name that only a comment mentions plays nothing.
std::string CodeText(const fs::path& path)
{
    const std::string marker =
        path.extension() == ".lua" || path.extension() == ".vrk" ? "--" : "//";
    std::istringstream in(ReadFile(path));
    std::string out, line;
    while (std::getline(in, line))
    {
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, marker.size(), marker) == 0)
            continue;
        out += line;
        out += '\n';
    }
    return Lower(out);
}

// What can play a sound: the game's sources and its data, but not the sound project itself.
std::string PlayersText()
{
    std::string all;
    const auto add = [&all](const fs::path& root, std::initializer_list<const char*> extensions)
    {
        for (const auto& entry : fs::recursive_directory_iterator(root))
        {
            if (!entry.is_regular_file())
                continue;
            const std::string ext = entry.path().extension().string();
            if (std::find_if(extensions.begin(), extensions.end(),
                             [&ext](const char* e) { return ext == e; }) == extensions.end())
                continue;
            if (entry.path().parent_path().filename() == "sound")
                continue;
            all += CodeText(entry.path());
        }
    };
    add(TestSupport::SourcePath("src"), {".cpp", ".h"});
    add(TestSupport::SourcePath("data"), {".lua", ".vrk"});
    return all;
}

bool Quoted(const std::string& text, const std::string& name)
{
    return text.find('"' + Lower(name) + '"') != std::string::npos;
}

// A music event "vrik2/Music/<track>" is played by its track name; a themed track
// ("PlayBuildMusic_forest") by its base name and the theme's suffix, joined by the player.
bool CanPlayMusic(const std::string& text, const std::string& path)
{
    const std::string track = path.substr(path.rfind('/') + 1);
    if (Quoted(text, track))
        return true;
    const size_t underscore = track.find('_');
    return underscore != std::string::npos && Quoted(text, track.substr(0, underscore)) &&
           Quoted(text, track.substr(underscore));
}
} // namespace

TEST(SoundEventCoverage, EveryShippedEventHasAPlayer)
{
    const std::string project =
        ReadFile(TestSupport::SourcePath("data/loose/data/sound/events.lua"));
    Sound::SoundEventProject events;
    ASSERT_TRUE(events.Load(project.data(), project.size(), "events.lua"));
    ASSERT_GT(events.GetEventCount(), 20u);

    const std::string players = PlayersText();
    std::vector<std::string> unplayed;
    for (const auto& [key, event] : events.GetEvents())
    {
        const bool music = event.category == Sound::Category::Music;
        if (!(music ? CanPlayMusic(players, event.path) : Quoted(players, event.path)))
            unplayed.push_back(event.path);
    }
    EXPECT_TRUE(unplayed.empty()) << "sound events nothing plays: "
                                  << ::testing::PrintToString(unplayed);
}

// The scan itself: a name found only in a comment, or only inside another name, is not played.
TEST(SoundEventCoverage, CommentsAndPartialNamesDoNotCount)
{
    const std::string text = Lower("PlayPatch(\"vrik2/GUI/hint\");\n"
                                   "Track(\"PlayBuildMusic\", \"_cave\");\n");
    EXPECT_TRUE(Quoted(text, "vrik2/GUI/Hint"));
    EXPECT_FALSE(Quoted(text, "vrik2/GUI/hin"));
    EXPECT_TRUE(CanPlayMusic(text, "vrik2/Music/PlayBuildMusic_cave"));
    EXPECT_FALSE(CanPlayMusic(text, "vrik2/Music/PlayBuildMusic_peaks"));

    const std::string dir = TestSupport::MakeScratchDir("soundcoverage");
    std::ofstream(dir + "a.cpp")
        << "// PlayPatch(\"vrik2/GUI/error\");\n  x(\"vrik2/GUI/snap\");\n";
    std::ofstream(dir + "b.lua")
        << "  -- Sound_CreateSound(\"vrik2/GUI/pop\")\nf(\"vrik2/GUI/pick\")\n";
    const std::string cpp = CodeText(dir + "a.cpp"), lua = CodeText(dir + "b.lua");
    EXPECT_FALSE(Quoted(cpp, "vrik2/GUI/error"));
    EXPECT_TRUE(Quoted(cpp, "vrik2/GUI/snap"));
    EXPECT_FALSE(Quoted(lua, "vrik2/GUI/pop"));
    EXPECT_TRUE(Quoted(lua, "vrik2/GUI/pick"));
}
