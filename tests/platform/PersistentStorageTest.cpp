// Saving through CLOUD paths with a store, without one, and with the cloud turned off.
#include "platform/PersistentStorage.h"

#include "platform/SaveRoot.h"
#include "platform/StoreClient.h"
#include "support/TestSupport.h"
#include "util/FileIO.h"
#include "util/FileSystem.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <stdlib.h>

namespace
{
namespace fs = std::filesystem;

// Read by the query that SetUp installs, so a test can turn the cloud off and on after Start.
// SetUp puts it back to false so that no test inherits the value another one left.
bool g_disableCloud = false;

// Save and Load go through the Filepath and Util calls rather than the storage object, so a CLOUD
// path is routed to the store or to the disk under `root`. Tests then look at the store and the
// disk directly to see where the bytes went.
class PersistentStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        dir = TestSupport::MakeScratchDir("persistent");
        // Ends in a slash because tests append relative names straight to it.
        root = dir + "save/Brev/Vrik2/";
        g_disableCloud = false;
        PersistentStorage::SetCloudDisabledQuery([] { return g_disableCloud; });
    }
    void TearDown() override
    {
        storage.reset();
        Filepath::DestroyAliasTable();
        PersistentStorage::SetCloudDisabledQuery(nullptr);
        SetDebugOutputEnabled(true);
    }
    // Kept apart from SetUp because each test picks its own client: a local store, the no-store
    // client or null. The client is passed as a bare pointer and stays owned by the test, which
    // must keep it alive while it uses the storage. CLOUD and APPDATA both name `root`, which is
    // where a CLOUD path lands when the cloud is not in use.
    void Start(IStoreClient* client)
    {
        storage = std::make_unique<PersistentStorage>(root, client);
        Util::SetCloudStorage(storage.get());
        Filepath::CreateAliasTable();
        Filepath::AddAliasW("APPDATA", Filepath::ToWide(root));
        Filepath::AddAliasW("CLOUD", Filepath::ToWide(root));
    }
    // As the savers do: folders first (nothing for a cloud path), then the whole file.
    static bool Save(const char* path, const std::string& text)
    {
        Filepath::CreateParentDirectories(path);
        Util::FileHandle file = Util::FileOpen(path, "wb");
        Util::FileWrite(text.data(), text.size(), file);
        // The only result passed on: the handle and the write are not checked here, so a refused
        // name has to show as false from the close.
        return Util::FileClose(file);
    }
    static std::string Load(const char* path)
    {
        Util::FileHandle file = Util::FileOpen(path, "rb");
        // A marker rather than an empty string, so that a file that cannot be opened is told apart
        // from an empty one.
        if (!file)
            return "<none>";
        // Copied while the handle is still open, since the contents belong to it.
        std::string text(file->Contents().begin(), file->Contents().end());
        Util::FileCloseRead(file);
        return text;
    }
    std::string dir;
    std::string root;
    std::unique_ptr<PersistentStorage> storage;
};

TEST_F(PersistentStorageTest, CreatesTheSaveFolder)
{
    Start(nullptr);
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ(Filepath::ToNarrow(Filepath::GetSaveRootW()), root);
}

TEST_F(PersistentStorageTest, SaveWithAStoreGoesToItsCloud)
{
    std::unique_ptr<IStoreClient> store = CreateLocalStore(dir + "store");
    Start(store.get());
    ASSERT_TRUE(storage->IsCloudEnabled());
    EXPECT_TRUE(Filepath::Path("CLOUD:x").IsCloud());
    // Saved with capitals and a backslash, then looked up as profiles/profile.prf: the path is
    // brought to lower case and forward slashes on its way to the store.
    ASSERT_TRUE(Save("CLOUD:Profiles\\Profile.prf", "progress"));
    EXPECT_TRUE(store->FileExists("profiles/profile.prf"));
    EXPECT_FALSE(fs::exists(root + "profiles/profile.prf"));
    EXPECT_EQ(Load("CLOUD:profiles/profile.prf"), "progress");
    EXPECT_TRUE(storage->Exists(Filepath::Path("CLOUD:profiles/profile.prf")));
    EXPECT_EQ(storage->GetFileSize(Filepath::Path("CLOUD:profiles/profile.prf")), 8u);
    char buffer[8];
    EXPECT_TRUE(storage->Read(Filepath::Path("CLOUD:profiles/profile.prf"), buffer, 8));
    EXPECT_TRUE(storage->Touch(Filepath::Path("CLOUD:touched.dat")));
    EXPECT_EQ(store->GetFileSize("touched.dat"), 0);
    EXPECT_TRUE(store->FileExists("touched.dat"));
    // Names that would leave the cloud folder are refused.
    EXPECT_FALSE(Save("CLOUD:../outside.txt", "x"));
    // Here `a` steps in, the first ".." steps back and the second one leaves, so looking only for
    // a leading ".." would let this name through.
    EXPECT_FALSE(Save("CLOUD:a/../../outside.txt", "x"));
    EXPECT_FALSE(fs::exists(dir + "store/outside.txt"));
    EXPECT_EQ(Load("CLOUD:../outside.txt"), "<none>");
    // A second save replaces the file whole.
    ASSERT_TRUE(Save("CLOUD:profiles/profile.prf", "more"));
    // The new text is shorter on purpose: 4 bytes written over the old 8 without truncating would
    // read back as "moreress".
    EXPECT_EQ(Load("CLOUD:profiles/profile.prf"), "more");
}

TEST_F(PersistentStorageTest, SaveWithoutAStoreIsAPlainFile)
{
    std::unique_ptr<IStoreClient> none = CreateNoStore();
    Start(none.get());
    EXPECT_FALSE(storage->IsCloudEnabled());
    EXPECT_FALSE(Filepath::Path("CLOUD:x").IsCloud());
    ASSERT_TRUE(Save("CLOUD:Profiles\\Profile.prf", "progress"));
    ASSERT_TRUE(fs::exists(root + "profiles/profile.prf"));
    EXPECT_EQ(Load("CLOUD:profiles/profile.prf"), "progress");
    // The storage object answers for the cloud alone: the file just saved is on disk, yet it does
    // not exist here and its size is 0.
    EXPECT_FALSE(storage->Exists(Filepath::Path("CLOUD:profiles/profile.prf")));
    EXPECT_EQ(storage->GetFileSize(Filepath::Path("CLOUD:profiles/profile.prf")), 0u);
    EXPECT_FALSE(storage->Touch(Filepath::Path("CLOUD:t")));
    EXPECT_FALSE(storage->Delete(Filepath::Path("CLOUD:profiles/profile.prf")));
}

TEST_F(PersistentStorageTest, DisableCloudSendsCloudPathsToDisk)
{
    std::unique_ptr<IStoreClient> store = CreateLocalStore(dir + "store");
    Start(store.get());
    g_disableCloud = true; // asked on every call
    EXPECT_FALSE(storage->IsCloudEnabled());
    ASSERT_TRUE(Save("CLOUD:settings-like.txt", "local"));
    EXPECT_TRUE(fs::exists(root + "settings-like.txt"));
    EXPECT_FALSE(store->FileExists("settings-like.txt"));
    char byte;
    EXPECT_FALSE(storage->Read(Filepath::Path("CLOUD:settings-like.txt"), &byte, 1));
    g_disableCloud = false;
    // With the cloud back on, the same path goes to the store again, which never got this file.
    // The copy on disk is not used as a fallback.
    EXPECT_EQ(Load("CLOUD:settings-like.txt"), "<none>");
}

TEST_F(PersistentStorageTest, DeleteAllAndListings)
{
    std::unique_ptr<IStoreClient> store = CreateLocalStore(dir + "store");
    Start(store.get());
    for (const char* name : {"a.vrk", "custom levels/b.vrk", "custom levels/c.txt",
                             "custom levels/deep/d.vrk", "e.prf"})
        ASSERT_TRUE(store->FileWrite(name, "x", 1));
    std::vector<FileListEntry> list;
    // Of the four files not expected, c.txt fails the extension, deep/d.vrk lies one folder
    // further down, and a.vrk and e.prf are outside the folder. Only b.vrk is left.
    storage->ListFiles(Filepath::Path("CLOUD:custom levels/*.vrk"), list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "b");
    EXPECT_EQ(list[0].filename, "b.vrk");
    // Emptied so that the next count covers the second listing alone.
    list.clear();
    storage->ListFiles(Filepath::Path("CLOUD:*.vrk"), list); // no folder: top-level files
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].filename, "a.vrk");
    TestSupport::LogCapture log;
    storage->DeleteAll();
    EXPECT_TRUE(store->ListFiles().empty());
    // A wipe is never silent: each deleted save is named in the log.
    for (const char* name : {"a.vrk", "custom levels/b.vrk", "custom levels/c.txt",
                             "custom levels/deep/d.vrk", "e.prf"})
        EXPECT_TRUE(log.Contains(std::string("Deleting cloud file ") + name)) << name;
    EXPECT_TRUE(log.Contains("Deleted 5 of 5 cloud files"));
}

TEST_F(PersistentStorageTest, InstanceInstallsItselfAsCloudStorage)
{
    const TestSupport::EnvironmentScope saveRoot("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", (dir + "xdg").c_str(), 1); // keep the real save root untouched
    CreatePersistentStorage();
    EXPECT_EQ(PersistentStorage::GetInstance()->GetSaveRoot(), dir + "xdg/Brev/Vrik2/");
    EXPECT_TRUE(fs::is_directory(dir + "xdg/Brev/Vrik2/"));
    EXPECT_EQ(Util::GetCloudStorage(), PersistentStorage::GetInstance());
    DeletePersistentStorage();
    // Both global pointers must be cleared on deletion, or later file calls could reach a
    // destroyed object.
    EXPECT_EQ(Util::GetCloudStorage(), nullptr);
    EXPECT_EQ(PersistentStorage::GetInstance(), nullptr);
}
// A folder named in the settings may move things only within the save root: relative names
// are taken from it, and ".." steps or links may not lead out of it.
TEST(SaveRoot, SettingsFoldersStayUnderTheSaveRoot)
{
    const TestSupport::EnvironmentScope saveRoot("XDG_DATA_HOME");
    const std::string dir = TestSupport::MakeScratchDir("saveroot");
    setenv("XDG_DATA_HOME", (dir + "xdg").c_str(), 1);
    const std::string root = GetSaveRoot();
    fs::create_directories(root + "inside");
    fs::create_directories(dir + "outside");
    fs::create_directory_symlink(dir + "outside", root + "link");
    // Expected paths are built from the resolved root, since the scratch folder may itself be
    // reached through a link. parent_path() here only drops the trailing slash, which is then
    // added back.
    const std::string real = fs::weakly_canonical(fs::path(root).parent_path()).string() + "/";
    struct Case
    {
        std::string folder;
        std::string resolved; // empty: refused
    };
    // The root is xdg/Brev/Vrik2/ under `dir`, so three ".." steps reach `dir` and
    // "../../../outside" names the real outside folder. The root itself is refused, whether given
    // in full or as ".": a folder must lie below it. The "-other/x" case gives Vrik2-other/x, a
    // sibling that shares the root's text up to the slash, so a prefix comparison without that
    // slash would accept it. "workshop" is accepted though it has not been created.
    const Case cases[] = {
        {"workshop", real + "workshop/"},
        {root + "inside/shared", real + "inside/shared/"},
        {"inside/../workshop", real + "workshop/"},
        {"../../../outside", ""},
        {dir + "outside", ""},
        {"/tmp/anywhere", ""},
        {root, ""},
        {".", ""},
        {"link/sub", ""},
        {root.substr(0, root.size() - 1) + "-other/x", ""},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        std::string out;
        EXPECT_EQ(ResolveUnderSaveRoot(c.folder, &out), !c.resolved.empty()) << c.folder;
        if (!c.resolved.empty())
        {
            EXPECT_EQ(out, c.resolved) << c.folder;
        }
    }
}
} // namespace
