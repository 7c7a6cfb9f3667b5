// Work inside a folder others can write: folders reached and made inside the save root only,
// whole files replacing what stands in their place, and listings within their budget.
#include "util/FolderAccess.h"

#include "FakeCloud.h"
#include "ScratchAliasTest.h"
#include "support/TestSupport.h"
#include "util/AtomicFile.h"
#include "util/FileSystem.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

// A save folder whose folders are links to a folder outside and to one of its own: a write, a
// delete, a folder made or a rename through the link out changes nothing outside (and fails);
// through the link that stays inside it works.
class FolderAccessTest : public ScratchAliasTest
{
};

TEST_F(FolderAccessTest, NothingOfTheSaveRootIsWrittenThroughALinkOutOfIt)
{
    // The save root is the APPDATA folder; "outside" lies beside it.
    const std::string root = dir + "root/";
    const std::string outside = dir + "outside/";
    Filepath::AddAlias("APPDATA", root.c_str());
    FakeCloud cloud(root);
    cloud.enabled = false;
    fs::create_directories(root + "own");
    fs::create_directories(outside);
    TestSupport::WriteFileBytes(outside + "kept.vrk", "the player's\n");
    fs::create_directory_symlink(outside, root + "out");
    fs::create_directory_symlink("own", root + "in");

    EXPECT_FALSE(Util::WriteFileAtomically(root + "out/kept.vrk", "x", 1));
    EXPECT_FALSE(Util::WriteFileAtomically(root + "out/new/file", "x", 1));
    EXPECT_FALSE(Filepath::Delete("APPDATA:out/kept.vrk"));
    EXPECT_FALSE(Filepath::CreateParentDirectories("APPDATA:out/made/x"));
    EXPECT_FALSE(Filepath::Rename("APPDATA:out/kept.vrk", "APPDATA:own/taken.vrk"));
    std::vector<FileListEntry> listed;
    Filepath::ListFiles("APPDATA:out/*.vrk", listed);
    EXPECT_TRUE(listed.empty()) << "a folder linked out is not listed either";
    EXPECT_EQ(TestSupport::ReadFileBytes(outside + "kept.vrk"), "the player's\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);

    ASSERT_TRUE(Util::WriteFileAtomically(root + "in/deep/er/file", "inside", 6));
    EXPECT_EQ(TestSupport::ReadFileBytes(root + "own/deep/er/file"), "inside");
    EXPECT_TRUE(Filepath::Delete("APPDATA:in/deep/er/file"));
}

// A file written whole replaces a link, pipe or hard link in its place; what it pointed to, or
// shared its bytes with, keeps them.
TEST(FolderAccess, AWholeFileReplacesWhatStandsInItsPlace)
{
    const std::string dir = TestSupport::MakeScratchDir("folder-access-place");
    const std::string root = dir + "root/";
    FakeCloud cloud(root);
    fs::create_directories(root);
    const std::string outside = dir + "notes.txt";
    TestSupport::WriteFileBytes(outside, "9 bytes!\n");
    fs::create_symlink(outside, root + "link.ini");
    fs::create_hard_link(outside, root + "hard.ini");
    ASSERT_EQ(mkfifo((root + "pipe.ini").c_str(), 0600), 0);
    for (const char* name : {"link.ini", "hard.ini", "pipe.ini"})
    {
        ASSERT_TRUE(Util::WriteFileAtomically(root + name, "new", 3)) << name;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root + name))) << name;
        EXPECT_EQ(TestSupport::ReadFileBytes(root + name), "new") << name;
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(outside), "9 bytes!\n");
}

// A listing stops at the first bound it meets and says which; a quit request stops it too.
TEST(FolderAccess, AListingKeepsToItsBudget)
{
    const std::string dir = TestSupport::MakeScratchDir("folder-access-listing");
    for (int i = 0; i < 3000; ++i)
        std::ofstream(dir + "f" + std::to_string(i) + (i % 2 ? ".vrk" : ".txt"));
    Util::FileDescriptor folder(Util::OpenDiskFolder(dir, false));
    ASSERT_TRUE(folder.IsOpen());
    auto levels = [](const char* name, unsigned char, void*)
    { return Filepath::GetExtension(name) == ".vrk"; };

    Util::ListingBudget all;
    all.maxKept = 10000;
    Util::FolderListing listing = Util::ListFolderAt(folder.Get(), all, levels);
    EXPECT_TRUE(listing.complete);
    EXPECT_EQ(listing.names.size(), 1500u);

    struct Case
    {
        const char* name;
        size_t maxEntries;
        size_t maxKept;
        double maxSeconds;
        const char* stopped;
    };
    const Case cases[] = {
        {"entries read", 1000, 10000, 60.0, "too many entries"},
        {"entries kept", 100000, 100, 60.0, "too many entries"},
        {"time", 100000, 10000, -1.0, "took too long"},
    };
    for (const Case& c : cases)
    {
        Util::ListingBudget budget;
        budget.maxEntries = c.maxEntries;
        budget.maxKept = c.maxKept;
        budget.maxSeconds = c.maxSeconds;
        listing = Util::ListFolderAt(folder.Get(), budget, levels);
        EXPECT_FALSE(listing.complete) << c.name;
        EXPECT_EQ(listing.stopped, c.stopped) << c.name;
        EXPECT_LE(listing.names.size(), std::min<size_t>(c.maxKept, 1500)) << c.name;
    }

    Util::SetListingInterrupt([] { return true; });
    listing = Util::ListFolderAt(folder.Get(), all, levels);
    Util::SetListingInterrupt(nullptr);
    EXPECT_EQ(listing.stopped, "the game is quitting");
    EXPECT_LT(listing.names.size(), 1500u);
}
} // namespace
