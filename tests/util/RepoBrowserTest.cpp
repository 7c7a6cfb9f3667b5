// The resource repository over archives made by the packer, broken archives and loose files.
#include "util/RepoBrowser.h"

#include "FakeCloud.h"
#include "support/TestSupport.h"
#include "util/ArchiveWriter.h"
#include "util/AtomicFile.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
using Filepath::Path;

// Makes the parent folders first, so a test can name a nested path straight away. The stream is a
// temporary that closes at the end of its statement, so the text is in the file before the next
// repository call. An existing file is replaced, which the reload test relies on.
void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string Served(RepoBrowser& repo, const Path& path)
{
    const char* data = nullptr;
    uint32_t size = 0;
    if (!repo.GetFile(path, &data, &size))
        return "<none>";
    return std::string(data, size);
}

// Writes the low byte first: 17 becomes 11 00 00 00 in hex. The vector is not grown, so the four
// bytes at the offset must already exist.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A hand-made archive: one file "a.txt" holding "hello", directory after the data.
std::vector<uint8_t> OneFileArchive(const std::string& name = "a.txt")
{
    // The header takes 12 bytes (magic, directory offset, entry count) and the data 5, so the
    // directory starts at 17. Its single entry takes 256 bytes: data offset, data size and a
    // 248-byte name field. The whole archive is 273 bytes, and the broken cases below patch it at
    // these offsets.
    const size_t dir = 12 + 5;
    std::vector<uint8_t> b(dir + 256, 0);
    std::memcpy(b.data(), "ZELP", 4);
    std::memcpy(b.data() + 12, "hello", 5);
    PutU32(b, 4, static_cast<uint32_t>(dir));
    PutU32(b, 8, 1);
    PutU32(b, dir, 12);
    PutU32(b, dir + 4, 5);
    // The zero fill ends the name, so it may have at most 247 characters.
    std::memcpy(b.data() + dir + 8, name.data(), name.size());
    return b;
}

// Gives each test its own repository and scratch folder. The alias table is not part of the
// fixture object, so it is created and destroyed around each test, and tests name files through
// the ROOT, DATA and CLOUD aliases while writing them through dir.
class RepoBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        dir = TestSupport::MakeScratchDir("repo");
        Filepath::CreateAliasTable();
        Filepath::AddAlias("ROOT", dir.c_str());
        // The folder names are appended to dir directly, so dir has to end with a separator.
        Filepath::AddAlias("DATA", (dir + "data/").c_str());
        Filepath::AddAliasW("CLOUD", Filepath::ToWide(dir + "save/"));
    }
    void TearDown() override
    {
        // The repo member is destroyed after TearDown, so its destructor runs when the alias table
        // is already gone.
        Filepath::DestroyAliasTable();
        SetDebugOutputEnabled(true);
    }
    // A failed ASSERT leaves only this helper, not the calling test, so the test's own checks on
    // loading still run after it.
    void Pack(const std::string& archive, const std::vector<Util::ArchiveFile>& files)
    {
        std::string error;
        ASSERT_TRUE(Util::WriteArchive(dir + archive, files, error)) << error;
    }
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(Util::WriteFileAtomically(dir + name, bytes.data(), bytes.size()));
    }
    static Util::ArchiveFile File(const std::string& name, const std::string& text)
    {
        return {name, std::vector<uint8_t>(text.begin(), text.end())};
    }
    std::string dir;
    RepoBrowser repo;
};

// The packed names mix upper and lower case, and so do the requests. Each spelling, with either
// kind of slash, has to reach the same entry.
TEST_F(RepoBrowserTest, PackedFolderIsServedWhateverTheCaseOfTheRequest)
{
    WriteText(dir + "src/Levels/Game/A.LUA", "level a");
    WriteText(dir + "src/objects/whale.lua", "whale");
    std::string error;
    ASSERT_TRUE(Util::PackFolder(dir + "src", dir + "pack.zelp", error)) << error;
    ASSERT_TRUE(repo.LoadArchive("ROOT:pack.zelp"));
    // Archive names are matched without regard to case too: it was loaded as "pack.zelp".
    EXPECT_TRUE(repo.IsArchiveLoaded("ROOT:Pack.zelp"));
    EXPECT_EQ(Served(repo, "DATA:levels/game/a.lua"), "level a");
    EXPECT_EQ(Served(repo, "DATA:Levels/Game/A.lua"), "level a");
    EXPECT_EQ(Served(repo, "DATA:Levels\\Game\\A.LUA"), "level a");
    EXPECT_EQ(Served(repo, Path::Normalised("DATA", "OBJECTS\\Whale.lua")), "whale");
    EXPECT_EQ(Served(repo, "DATA:objects/walrus.lua"), "<none>");
    EXPECT_TRUE(repo.Exists("DATA:objects/whale.lua"));
}

TEST_F(RepoBrowserTest, UpperCaseNamesInAHandMadeDirectoryAreServedLowerCase)
{
    // Built by hand because the name must reach the directory exactly as written, with capitals
    // and a backslash. Loading has to bring it to the form that requests are looked up in.
    WriteBytes("upper.zelp", OneFileArchive("Sub\\A.TXT"));
    ASSERT_TRUE(repo.LoadArchive("ROOT:upper.zelp"));
    EXPECT_EQ(Served(repo, "DATA:SUB/a.txt"), "hello");
}

TEST_F(RepoBrowserTest, LaterArchiveWinsAndUnloadingRemovesTheName)
{
    Pack("one.zelp", {File("x.lua", "first"), File("only1.lua", "1")});
    // "X.lua" differs from the first archive's "x.lua" only in case, so it takes over that name.
    Pack("two.zelp", {File("X.lua", "second")});
    ASSERT_TRUE(repo.LoadArchive("ROOT:one.zelp"));
    ASSERT_TRUE(repo.LoadArchive("ROOT:two.zelp"));
    EXPECT_EQ(Served(repo, "DATA:x.lua"), "second");
    ASSERT_TRUE(repo.UnloadArchive("ROOT:two.zelp"));
    EXPECT_FALSE(repo.IsArchiveLoaded("ROOT:two.zelp"));
    EXPECT_TRUE(repo.IsArchiveLoaded("ROOT:one.zelp"));
    // The name went with the second archive although the first still holds it.
    EXPECT_EQ(repo.GetEntryCount(), 1u);
    EXPECT_EQ(Served(repo, "DATA:only1.lua"), "1");
    // A second unload reports failure, as the archive is no longer loaded.
    EXPECT_FALSE(repo.UnloadArchive("ROOT:two.zelp"));
    EXPECT_TRUE(repo.UnloadArchive("ROOT:one.zelp"));
    EXPECT_EQ(repo.GetEntryCount(), 0u);
    EXPECT_EQ(repo.GetBufferCount(), 0u);
}

TEST_F(RepoBrowserTest, EmptyArchiveLoadsWithNothingRegistered)
{
    Pack("empty.zelp", {});
    std::string error;
    // Packing a folder that does not exist succeeds and gives an archive without entries.
    ASSERT_TRUE(Util::PackFolder(dir + "no-such-folder", dir + "empty2.zelp", error)) << error;
    EXPECT_TRUE(repo.LoadArchive("ROOT:empty.zelp"));
    EXPECT_TRUE(repo.LoadArchive("ROOT:empty2.zelp"));
    EXPECT_EQ(repo.GetEntryCount(), 0u);
    std::vector<RepoBrowser::Entry> list;
    repo.GetFilesInArchive("ROOT:empty.zelp", ".lua", list);
    EXPECT_TRUE(list.empty());
}

// Each case damages a copy of a good archive in one place and is written under the same file name
// to the same repository. A refused archive must therefore leave no entry, buffer or loaded mark
// behind, or the cases after it would fail as well.
TEST_F(RepoBrowserTest, BrokenArchivesFailCleanly)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto good = OneFileArchive();
    auto badMagic = good;
    badMagic[0] = 'Z' + 1;
    cases.push_back({"bad magic", badMagic});
    cases.push_back(
        {"header only half there", std::vector<uint8_t>(good.begin(), good.begin() + 6)});
    cases.push_back({"empty file", {}});
    // 173 of the 273 bytes remain, too few for the 256-byte entry that starts at 17.
    cases.push_back({"truncated directory", std::vector<uint8_t>(good.begin(), good.end() - 100)});
    auto hugeCount = good;
    PutU32(hugeCount, 8, 0xffffffffu);
    cases.push_back({"count beyond the file", hugeCount});
    auto farDir = good;
    // Adding the 256 bytes of one entry gives exactly 2^32, which is 0 in 32 bits, so the bounds
    // check must not be done in 32-bit arithmetic.
    PutU32(farDir, 4, 0xffffff00u);
    cases.push_back({"directory offset beyond the file", farDir});
    auto farData = good;
    PutU32(farData, 17, 0xfffffff0u);
    cases.push_back({"entry offset beyond the end", farData});
    auto longData = good;
    // The size becomes 273 - 12 + 1 = 262, so the data would end at 274, one byte past the file.
    PutU32(longData, 21, static_cast<uint32_t>(longData.size() - 12 + 1));
    cases.push_back({"entry size one past the end of the file", longData});
    auto wrapData = good;
    // 16 + 0xfffffff8 is 8 once cut to 32 bits, which would look like an end well inside the file.
    PutU32(wrapData, 17, 16);
    PutU32(wrapData, 21, 0xfffffff8u);
    cases.push_back({"offset plus size wraps 32 bits", wrapData});
    auto noNul = good;
    // The name field runs from 25 to the end of the file, so filling it leaves no NUL, and reading
    // the name as a C string would run off the buffer.
    std::memset(noNul.data() + 17 + 8, 'x', 248);
    cases.push_back({"name without terminator", noNul});
    for (const Case& c : cases)
    {
        WriteBytes("bad.zelp", c.bytes);
        EXPECT_FALSE(repo.LoadArchive("ROOT:bad.zelp")) << c.what;
        EXPECT_FALSE(repo.IsArchiveLoaded("ROOT:bad.zelp")) << c.what;
        EXPECT_EQ(repo.GetEntryCount(), 0u) << c.what;
        EXPECT_EQ(repo.GetBufferCount(), 0u) << c.what;
    }
    // A pipe named like an archive is refused at once, not waited on.
    ASSERT_EQ(mkfifo((dir + "pipe.zelp").c_str(), 0600), 0);
    EXPECT_FALSE(repo.LoadArchive("ROOT:pipe.zelp"));
    // No earlier step made the data folder, and mkfifo does not create parents.
    std::filesystem::create_directories(dir + "data");
    ASSERT_EQ(mkfifo((dir + "data/loose.lua").c_str(), 0600), 0);
    EXPECT_EQ(Served(repo, "DATA:loose.lua"), "<none>");
    // The same repository still loads a good archive after all the refusals.
    WriteBytes("good.zelp", good);
    EXPECT_TRUE(repo.LoadArchive("ROOT:good.zelp"));
    EXPECT_EQ(Served(repo, "DATA:a.txt"), "hello");
    EXPECT_FALSE(repo.LoadArchive("ROOT:missing.zelp"));
}

// Two names that the repository could not tell apart are refused when packing, and the error text
// must say whether case or hash was the cause. Names that climb out of the folder or do not fit
// the name field are refused as well.
TEST_F(RepoBrowserTest, PackerRefusesCaseTwinsAndHashCollisions)
{
    std::string error;
    EXPECT_FALSE(
        Util::WriteArchive(dir + "t.zelp", {File("a.lua", "1"), File("A.LUA", "2")}, error));
    EXPECT_NE(error.find("case"), std::string::npos) << error;
    // "a_" and "b@" share a hash: 97*31+95 == 98*31+64.
    EXPECT_FALSE(
        Util::WriteArchive(dir + "t.zelp", {File("a_.lua", "1"), File("b@.lua", "2")}, error));
    EXPECT_NE(error.find("hash"), std::string::npos) << error;
    EXPECT_FALSE(Util::WriteArchive(dir + "t.zelp", {File("../up.lua", "1")}, error));
    // 248 characters fill the whole name field and leave no room for the terminator.
    EXPECT_FALSE(Util::WriteArchive(dir + "t.zelp", {File(std::string(248, 'n'), "1")}, error));
    // All four attempts used this path, so a refusal must not leave even a partial file.
    EXPECT_FALSE(std::filesystem::exists(dir + "t.zelp"));
}

TEST_F(RepoBrowserTest, PathsWithEqualHashesNeverServeEachOthersFile)
{
    Pack("a.zelp", {File("a_.lua", "archive")});
    WriteText(dir + "data/b@.lua", "loose");
    ASSERT_TRUE(repo.LoadArchive("ROOT:a.zelp"));
    // Guards the test itself: if the hash function changed and these two differed, the checks
    // below would prove nothing.
    ASSERT_EQ(Path("DATA:a_.lua").GetHash(), Path("DATA:b@.lua").GetHash());
    EXPECT_EQ(Served(repo, "DATA:b@.lua"), "loose");
    EXPECT_EQ(Served(repo, "DATA:a_.lua"), "archive");
    // Unloading one path must not drop the other one that shares its hash.
    EXPECT_TRUE(repo.UnloadLooseFile("DATA:b@.lua"));
    EXPECT_EQ(Served(repo, "DATA:a_.lua"), "archive");
}

TEST_F(RepoBrowserTest, LooseFilesAreReadOnceAndCached)
{
    const Path path("DATA:Loose.txt");
    // A miss is not remembered: it adds no buffer, and the same path is found once the file has
    // been written.
    EXPECT_FALSE(repo.GetFile(path));
    EXPECT_EQ(repo.GetBufferCount(), 0u);
    WriteText(dir + "data/loose.txt", "v1");
    // Both output pointers may be null; the file is still read and cached.
    EXPECT_TRUE(repo.GetFile(path, nullptr, nullptr));
    EXPECT_EQ(repo.GetBufferCount(), 1u);
    const char* data = nullptr;
    ASSERT_TRUE(repo.GetFile(path, &data, nullptr));
    EXPECT_EQ(data[2], 0); // loose bytes are NUL-terminated
    WriteText(dir + "data/loose.txt", "version 2");
    EXPECT_EQ(Served(repo, path), "v1"); // served from memory
    EXPECT_TRUE(repo.ReloadLooseFile(path));
    EXPECT_EQ(Served(repo, path), "version 2");
    EXPECT_TRUE(repo.UnloadLooseFile(path));
    EXPECT_EQ(repo.GetBufferCount(), 0u);
    EXPECT_FALSE(repo.UnloadLooseFile(path));
    EXPECT_FALSE(repo.ReloadLooseFile(path)); // not cached
    // The path is no longer cached, so the next request goes to the disk and finds nothing.
    std::filesystem::remove(dir + "data/loose.txt");
    EXPECT_EQ(Served(repo, path), "<none>");
}

TEST_F(RepoBrowserTest, ReloadOfAVanishedFileDropsIt)
{
    WriteText(dir + "data/gone.txt", "here");
    ASSERT_EQ(Served(repo, "DATA:gone.txt"), "here");
    std::filesystem::remove(dir + "data/gone.txt");
    // Reload returns false when the file is missing and leaves the cached bytes in place, so later
    // requests still get the old text.
    EXPECT_FALSE(repo.ReloadLooseFile("DATA:gone.txt"));
    EXPECT_EQ(Served(repo, "DATA:gone.txt"), "here"); // still cached: the file was missing
}

TEST_F(RepoBrowserTest, ArchivesAreNotLooseFiles)
{
    Pack("p.zelp", {File("x.lua", "x")});
    ASSERT_TRUE(repo.LoadArchive("ROOT:p.zelp"));
    // An archive holds a buffer as well, but the loose-file calls refuse its path and leave it
    // loaded.
    EXPECT_FALSE(repo.UnloadLooseFile("ROOT:p.zelp"));
    EXPECT_FALSE(repo.ReloadLooseFile("ROOT:p.zelp"));
    EXPECT_TRUE(repo.IsArchiveLoaded("ROOT:p.zelp"));
    EXPECT_TRUE(repo.UnloadLooseFile("DATA:x.lua")); // an archive file: it stays
    EXPECT_EQ(Served(repo, "DATA:x.lua"), "x");
}

TEST_F(RepoBrowserTest, UnloadingALooseFileKeepsAnArchiveEntryOfTheSameName)
{
    WriteText(dir + "data/x.lua", "loose");
    ASSERT_EQ(Served(repo, "DATA:x.lua"), "loose");
    Pack("p.zelp", {File("x.lua", "packed")});
    ASSERT_TRUE(repo.LoadArchive("ROOT:p.zelp"));
    // Loading the archive takes the name over from the loose copy that was already cached.
    EXPECT_EQ(Served(repo, "DATA:x.lua"), "packed");
    EXPECT_TRUE(repo.UnloadLooseFile("DATA:x.lua"));
    // The loose file is still on disk, so "loose" here would mean that the unload had removed the
    // archive's entry.
    EXPECT_EQ(Served(repo, "DATA:x.lua"), "packed");
}

TEST_F(RepoBrowserTest, CloudFilesComeFromCloudStorage)
{
    FakeCloud cloud(dir + "save/");
    // The key is lower case while the request below is not, so the path must be folded before
    // cloud storage is asked.
    cloud.files["levels/a.vrk"] = {'c', 'l'};
    EXPECT_FALSE(repo.Exists("CLOUD:levels/a.vrk")); // cloud storage is not asked
    EXPECT_EQ(Served(repo, "CLOUD:Levels/A.vrk"), "cl");
    cloud.enabled = false; // then CLOUD is a folder under the save root
    WriteText(dir + "save/levels/b.vrk", "disk");
    EXPECT_EQ(Served(repo, "CLOUD:levels/b.vrk"), "disk");
}

TEST_F(RepoBrowserTest, Enumerations)
{
    Pack("p.zelp", {File("levels/b.lua", "b"), File("levels/a.lua", "a"),
                    File("levelsextra/c.lua", "c"), File("levels/d.atlas", "d")});
    ASSERT_TRUE(repo.LoadArchive("ROOT:p.zelp"));
    int calls = 0;
    // A static can be used without a capture, so the lambda below stays convertible to a plain
    // function pointer.
    static int* counter;
    counter = &calls;
    std::vector<RepoBrowser::Entry> list;
    repo.GetFilesInFolder("DATA:levels", ".lua", list, [] { ++*counter; });
    EXPECT_EQ(list.size(), 3u); // "contains", so levelsextra counts too
    // Three files match but the callback ran four times, so it runs for the entry with the wrong
    // extension too.
    EXPECT_EQ(calls, 4);
    list.clear();
    repo.GetFilesWithExtension(".atlas", list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].path.ToString(), "DATA:levels/d.atlas");
    list.clear();
    // The dot is part of the extension: without it nothing matches.
    repo.GetFilesWithExtension("atlas", list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(repo.GetFilesWithExtension(".lua").size(), 3u);
    EXPECT_EQ(repo.GetFilesInDataFolder("ROOT:p.zelp", ".atlas").size(), 1u);
    repo.GetFilesInArchive("ROOT:p.zelp", ".lua", list);
    ASSERT_EQ(list.size(), 3u);
    // Directory order, not hash order.
    EXPECT_EQ(list[0].path.GetPath(), "levels/b.lua");
    EXPECT_EQ(list[1].path.GetPath(), "levels/a.lua");
    EXPECT_EQ(list[2].path.GetPath(), "levelsextra/c.lua");
}
} // namespace

namespace
{
// The twelve archives the build packs from data/ into the game folder.
TEST(GameArchives, AllTwelveLoad)
{
    const std::string game = std::string(VRIK_BINARY_DIR) + "/game/";
    // The archives come from a separate build step, so a tree without them skips the test and does
    // not fail it.
    if (!std::filesystem::exists(game + "data_common.zelp"))
        GTEST_SKIP() << "game data not built";
    SetDebugOutputEnabled(false);
    // This test has no fixture, so it sets up the alias table itself and has to undo it at the
    // end.
    Filepath::CreateAliasTable();
    Filepath::AddAlias("ROOT", game.c_str());
    Filepath::AddAlias("DATA", (game + "data/").c_str());
    RepoBrowser repo;
    // Four packs in three variants, the empty suffix being the plain one, give twelve paths.
    // EXPECT lets the loop go on, so one run names each archive that fails to load.
    for (const char* pack : {"data_common", "data_title", "data_fe", "data_game"})
        for (const char* variant : {"", ".lo", ".hi"})
        {
            const std::string path = std::string("ROOT:") + pack + variant + ".zelp";
            EXPECT_TRUE(repo.LoadArchive(path.c_str())) << path;
        }
    EXPECT_TRUE(repo.GetFile("DATA:readme.txt"));
    EXPECT_TRUE(std::filesystem::exists(game + "alias.lua"));
    EXPECT_TRUE(std::filesystem::exists(game + "data/localize.dat"));
    Filepath::DestroyAliasTable();
    SetDebugOutputEnabled(true);
}
} // namespace
