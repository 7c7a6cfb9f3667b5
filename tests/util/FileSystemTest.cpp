// File operations on disk and in the cloud: exists, folders, delete, rename, listings, copy.
#include "util/FileSystem.h"

#include "FakeCloud.h"
#include "ScratchAliasTest.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
using Filepath::Path;
namespace fs = std::filesystem;

// Runs the Filepath operations on real files in a scratch folder and on an in-memory cloud, then
// checks the outcome directly through std::filesystem or the fake's map. A FakeCloud declared in a
// test serves CLOUD paths until the test ends, or leaves them to the plain folder once enabled is
// false. Listings are flattened to "name|filename" strings, so one comparison covers both fields
// and the order.
std::vector<std::string> Names(const std::vector<FileListEntry>& list)
{
    std::vector<std::string> out;
    for (const auto& e : list)
        out.push_back(e.name + "|" + e.filename);
    return out;
}

class FileSystemTest : public ScratchAliasTest
{
protected:
    // The name is joined to dir without a separator, so dir has to end in a slash. Parent folders
    // come first because ofstream does not create them.
    void Write(const std::string& name, const std::string& text)
    {
        fs::create_directories(fs::path(dir + name).parent_path());
        std::ofstream(dir + name, std::ios::binary) << text;
    }
};

TEST_F(FileSystemTest, ExistsAndFolders)
{
    Write("sub/a.txt", "a");
    EXPECT_TRUE(Filepath::Exists("APPDATA:sub"));
    // The file was written as sub/a.txt, so the case used in an alias path must not matter here.
    EXPECT_TRUE(Filepath::Exists("APPDATA:Sub/A.txt"));
    EXPECT_FALSE(Filepath::Exists("APPDATA:sub/b.txt"));
    EXPECT_FALSE(Filepath::Exists("APPDATA:sub/a.txt/below"));
    EXPECT_TRUE(Filepath::CreateParentDirectories("APPDATA:x/y/z.txt"));
    EXPECT_TRUE(fs::is_directory(dir + "x/y"));
    // sub/a.txt is a regular file, so no folder can be made below it and the call has to report
    // that.
    EXPECT_FALSE(Filepath::CreateParentDirectories("APPDATA:sub/a.txt/below/c.txt"));
}

TEST_F(FileSystemTest, CloudFoldersAreNotCreated)
{
    FakeCloud cloud(dir);
    // The cloud's names are plain keys, so there is no folder to make: the call succeeds and the
    // disk stays untouched.
    EXPECT_TRUE(Filepath::CreateParentDirectories("CLOUD:custom levels/a.vrk"));
    EXPECT_FALSE(fs::exists(dir + "custom levels"));
    cloud.enabled = false;
    EXPECT_TRUE(Filepath::CreateParentDirectories("CLOUD:custom levels/a.vrk"));
    EXPECT_TRUE(fs::is_directory(dir + "custom levels"));
}

TEST_F(FileSystemTest, Delete)
{
    Write("d.txt", "d");
    EXPECT_TRUE(Filepath::Delete("APPDATA:d.txt"));
    EXPECT_FALSE(fs::exists(dir + "d.txt"));
    EXPECT_FALSE(Filepath::Delete("APPDATA:d.txt"));
    FakeCloud cloud(dir);
    cloud.files["c.txt"] = {'c'};
    EXPECT_TRUE(Filepath::Delete("CLOUD:c.txt"));
    EXPECT_FALSE(Filepath::Delete("CLOUD:c.txt"));
}

TEST_F(FileSystemTest, DiskRenameNeverReplacesTheDestination)
{
    Write("from.txt", "from");
    Write("to.txt", "to");
    // A plain POSIX rename would silently replace to.txt, so the refusal has to come from Rename
    // itself, with both files intact.
    EXPECT_FALSE(Filepath::Rename("APPDATA:from.txt", "APPDATA:to.txt"));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "from.txt"), "from");
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "to.txt"), "to");
    EXPECT_TRUE(Filepath::Rename("APPDATA:from.txt", "APPDATA:new.txt"));
    EXPECT_FALSE(fs::exists(dir + "from.txt"));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "new.txt"), "from");
    EXPECT_FALSE(Filepath::Rename("APPDATA:missing.txt", "APPDATA:other.txt"));
}

// Backups and refused files go beside the original under the first name nothing holds: a
// file, a folder and a link (a dangling one, which a write would follow) each take theirs.
TEST_F(FileSystemTest, FreeNumberedNameSkipsEverythingThatIsThere)
{
    Write("p.prf", "profile");
    // The first candidate is the bare suffix; numbers start at 2.
    EXPECT_EQ(Filepath::FreeNumberedName("APPDATA:p.prf", ".bak", 5).ToString(),
              Path("APPDATA:p.prf.bak").ToString());
    Write("p.prf.bak", "old");
    fs::create_directories(dir + "p.prf.bak2");
    // The link's target does not exist, so a check that follows links, as fs::exists does, would
    // take .bak3 for free.
    fs::create_symlink(dir + "nowhere.txt", dir + "p.prf.bak3");
    EXPECT_TRUE(Filepath::IsLink("APPDATA:p.prf.bak3"));
    EXPECT_FALSE(Filepath::IsLink("APPDATA:p.prf.bak"));
    EXPECT_EQ(Filepath::FreeNumberedName("APPDATA:p.prf", ".bak", 5).ToString(),
              Path("APPDATA:p.prf.bak4").ToString());
    // The last argument is the highest number tried. With .bak, .bak2 and .bak3 taken, a limit of
    // 3 gives an empty path, while 5 above reached .bak4.
    EXPECT_TRUE(Filepath::FreeNumberedName("APPDATA:p.prf", ".bak", 3).IsEmpty());
}

TEST_F(FileSystemTest, CloudRenameCopiesThenDeletes)
{
    FakeCloud cloud(dir);
    Write("level.vrk", "level");
    // Source and destination lie in different storages, so the bytes must be stored in the cloud
    // before the disk file goes.
    EXPECT_TRUE(Filepath::Rename("APPDATA:level.vrk", "CLOUD:custom levels/level.vrk"));
    EXPECT_EQ(cloud.Text("custom levels/level.vrk"), "level");
    EXPECT_FALSE(fs::exists(dir + "level.vrk"));

    cloud.files["a.vrk"] = {'a'};
    cloud.files["b.vrk"] = {'b'};
    // The rule for disk holds in the cloud too: a taken destination refuses the move and both
    // files keep their bytes.
    EXPECT_FALSE(Filepath::Rename("CLOUD:a.vrk", "CLOUD:b.vrk"));
    EXPECT_EQ(cloud.Text("a.vrk"), "a");
    EXPECT_EQ(cloud.Text("b.vrk"), "b");
    EXPECT_FALSE(Filepath::Rename("CLOUD:none.vrk", "CLOUD:c.vrk"));

    // A copy that could not be stored leaves the source where it was.
    Write("keep.vrk", "keep");
    cloud.failWrites = true;
    EXPECT_FALSE(Filepath::Rename("APPDATA:keep.vrk", "CLOUD:keep.vrk"));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "keep.vrk"), "keep");
    // The fake refuses before it touches its map, so not even an empty entry may appear.
    EXPECT_FALSE(cloud.CloudExists("keep.vrk"));
}

TEST_F(FileSystemTest, Listings)
{
    Write("levels/b.vrk", "");
    Write("levels/A.VRK", "");
    Write("levels/c.txt", "");
    Write("levels/sub.vrk/x", "");
    std::vector<FileListEntry> list;
    Filepath::ListFilesInFolder("APPDATA:levels", ".vrk", list);
    // The extension matches in either case while results keep the case on disk, and the folder
    // sub.vrk is listed like a file.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A|A.VRK", "b|b.vrk", "sub|sub.vrk"}));
    list.clear();
    Filepath::ListFiles("APPDATA:levels/*", list);
    // The four are b.vrk, A.VRK, c.txt and sub.vrk; the file x inside sub.vrk is not reached.
    EXPECT_EQ(list.size(), 4u); // never "." or ".."
    list.clear();
    Filepath::ListFiles("APPDATA:levels/?.txt", list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"c|c.txt"}));
    list.clear();
    // A folder that does not exist gives an empty list.
    Filepath::ListFiles("APPDATA:nowhere/*", list);
    EXPECT_TRUE(list.empty());
}

TEST_F(FileSystemTest, CloudListingUsesTheLowerCasedPattern)
{
    FakeCloud cloud(dir);
    cloud.files["custom levels/one.vrk"] = {};
    cloud.files["custom levels/deeper/two.vrk"] = {};
    cloud.files["custom levels/three.txt"] = {};
    const auto list = Filepath::ListFilesInFolder("CLOUD:Custom Levels", ".vrk");
    // The fake compares names exactly, so "Custom Levels" must arrive in lower case to match the
    // stored keys.
    EXPECT_EQ(cloud.lastPattern, "custom levels/*.vrk");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"one|one.vrk"}));
}

TEST_F(FileSystemTest, CopyAndListEntries)
{
    Write("src.txt", "source");
    Write("dst.txt", "old");
    // Unlike Rename, CopyFile replaces a destination that exists.
    EXPECT_TRUE(
        Filepath::CopyFile(Filepath::ToWide(dir + "src.txt"), Filepath::ToWide(dir + "dst.txt")));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "dst.txt"), "source");
    EXPECT_FALSE(
        Filepath::CopyFile(Filepath::ToWide(dir + "none.txt"), Filepath::ToWide(dir + "dst.txt")));
    // A missing source must be noticed before the destination is truncated, or the earlier copy
    // would be lost.
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "dst.txt"), "source");
    FileListEntry entry;
    Filepath::MakeFileListEntry(Path(), "level1.vrk", "", entry);
    EXPECT_EQ(entry.name, "level1");
    EXPECT_EQ(entry.filename, "level1.vrk");
    // The third argument is appended to the file name as it stands, after the existing extension.
    Filepath::MakeFileListEntry(Path(), "level1.vrk", ".bak", entry);
    EXPECT_EQ(entry.filename, "level1.vrk.bak");
}
} // namespace
