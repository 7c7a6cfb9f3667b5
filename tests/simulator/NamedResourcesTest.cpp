// Every effect and sound event the code and the game's data name exists: effect names resolve
// to an effect file under the effects folders, sound names to an event of the shipped event
// project (matched in any case, as the sound system matches them).
#include "sound/SoundBackend.h"
#include "sound/SoundEventProject.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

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

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// name -> the first file naming it
using Found = std::map<std::string, std::string>;

void Collect(const std::string& text, const std::regex& pattern, const std::string& file,
             Found* found, const std::string& prefix = std::string())
{
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        found->emplace(prefix + (*it)[1].str(), file);
}

// The files of a source folder with one of the extensions, but not those named.
std::vector<fs::path> Files(const std::string& folder, const std::set<std::string>& extensions,
                            const std::set<std::string>& skip = {})
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(TestSupport::SourcePath(folder)))
        if (entry.is_regular_file() && extensions.count(entry.path().extension().string()) &&
            !skip.count(entry.path().filename().string()))
            files.push_back(entry.path());
    return files;
}

// Effect names: the effect files lie in an "effects" folder of a pack, by path below it.
std::set<std::string> EffectFiles()
{
    std::set<std::string> names;
    for (const fs::path& file : Files("data", {".lua"}))
    {
        const std::string path = file.generic_string();
        const size_t at = path.find("/effects/");
        if (at != std::string::npos)
            names.insert(Lower(path.substr(at + 9, path.size() - at - 9 - 4)));
    }
    return names;
}

TEST(NamedResourcesTest, EveryEffectTheCodeSpawnsHasItsFile)
{
    const std::set<std::string> effects = EffectFiles();
    ASSERT_FALSE(effects.empty());
    // Literals given to the spawning calls, literals waiting to be spawned, and every literal
    // that names a file of an effect folder ("world/hint").
    static const std::regex kCall(
        R"re((?:SpawnEffect|TrySpawnEffect|Spawn|CreateEffect)\(\s*"([^"]+)")re");
    static const std::regex kPending(R"re(m_pendingEffect\s*=\s*"([^"]+)")re");
    std::set<std::string> folders;
    for (const std::string& name : effects)
        if (name.find('/') != std::string::npos)
            folders.insert(name.substr(0, name.find('/')));
    std::string alternatives;
    for (const std::string& folder : folders)
        alternatives += (alternatives.empty() ? "" : "|") + folder;
    const std::regex kFolder("\"((?:" + alternatives + ")/[A-Za-z0-9_]+)\"", std::regex::icase);
    Found found;
    for (const fs::path& file : Files("src", {".cpp", ".h"}))
    {
        const std::string text = ReadText(file);
        for (const std::regex* pattern : {&kCall, &kPending, &kFolder})
            Collect(text, *pattern, file.filename().string(), &found);
    }
    // Object scripts create effects by name too.
    static const std::regex kScript(R"re(:CreateEffect\(\s*"([^"]+)")re");
    for (const fs::path& file : Files("data", {".lua"}))
        Collect(ReadText(file), kScript, file.filename().string(), &found);
    ASSERT_GT(found.size(), 10u) << "the scan finds the effects";
    for (const auto& [name, file] : found)
        EXPECT_EQ(effects.count(Lower(name)), 1u)
            << "effect \"" << name << "\" named in " << file << " has no effect file";
}

TEST(NamedResourcesTest, EverySoundTheCodeAndDataPlayIsAnEvent)
{
    const std::string projectText =
        ReadText(TestSupport::SourcePath("data/loose/data/sound/events.lua"));
    Sound::SoundEventProject project;
    ASSERT_TRUE(project.Load(projectText.data(), projectText.size(), "events.lua"));

    // Event paths in code and data ("vrik2/...", in any case; names with a dot are versions,
    // not events), the literals given to the playing calls, the sound keys of screen and object
    // files, and the music tracks.
    // A path ending in "/" is a prefix the code completes, not an event.
    static const std::regex kPath(R"re("(vrik2/[^".]*[^"./])")re", std::regex::icase);
    static const std::regex kCall(R"re((?:PlayPatch|CreateSound|PlaySound)\(\s*"([^"]+)")re");
    static const std::regex kKey(R"re((?:patch|[a-z_]*sound)\s*=\s*"([^"]+)")re");
    static const std::regex kMusic(R"re(PlayMusic\(\s*"([^"]+)")re");
    Found found;
    // The event project and the sound system's own description of it name groups and examples.
    const std::set<std::string> skip = {"events.lua", "audio.lua", "SoundEventProject.h"};
    for (const fs::path& file : Files("src", {".cpp", ".h"}, skip))
    {
        const std::string text = ReadText(file);
        for (const std::regex* pattern : {&kPath, &kCall, &kKey})
            Collect(text, *pattern, file.filename().string(), &found);
        Collect(text, kMusic, file.filename().string(), &found, Sound::kMusicPrefix);
    }
    for (const fs::path& file : Files("data", {".lua"}, skip))
    {
        const std::string text = ReadText(file);
        for (const std::regex* pattern : {&kPath, &kKey})
            Collect(text, *pattern, file.filename().string(), &found);
    }
    ASSERT_GT(found.size(), 20u) << "the scan finds the sounds";
    for (const auto& [name, file] : found)
        EXPECT_NE(project.Find(name), nullptr)
            << "sound \"" << name << "\" named in " << file << " is not an event";
}
} // namespace
