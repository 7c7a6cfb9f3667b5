// The alias file: built-in aliases, missing file or table, shared buffers, nested folders.
#include "script/AliasFile.h"

#include "support/TestSupport.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
using Filepath::Lookup;
using Filepath::Path;

// Loads alias files written into a scratch folder and reads the outcome back through Lookup and
// Path. Each test hands InitializeAliasTable a save root and a file path, then checks which names
// exist and how paths convert in both directions. The table is reached through free functions with
// no handle, so it outlives a test body; TearDown destroys it so that the next test starts without
// the old aliases.
class AliasFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This switch lives outside the fixture, so TearDown has to turn it on again for the tests
        // that follow.
        SetDebugOutputEnabled(false);
        dir = TestSupport::MakeScratchDir("aliasfile");
        // Only the text is built here; the tests compare strings under this root. The closing
        // slash matters, because the expected values append straight to it, as in save + "log".
        save = dir + "save/Brev/Vrik2/";
    }
    void TearDown() override
    {
        Filepath::DestroyAliasTable();
        SetDebugOutputEnabled(true);
    }
    std::string Write(const std::string& text)
    {
        const std::string path = dir + "alias.lua";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the path reaches the loader. Opening truncates, so a second Write in one test replaces
        // the first text.
        std::ofstream(path) << text;
        return path;
    }
    std::string dir;
    std::string save;
};

TEST_F(AliasFileTest, MissingFileLeavesTheBuiltInAliases)
{
    // A missing file still counts as success, since the built-in aliases are enough to go on with.
    EXPECT_TRUE(Filepath::InitializeAliasTable(save, (dir + "none.lua").c_str()));
    EXPECT_EQ(Lookup("APPDATA"), save);
    EXPECT_EQ(Lookup("CLOUD"), save);
    // LOG has no closing slash, unlike the save root. Path supplies it, so "LOG:Game.log" becomes
    // save + "log/game.log": the part after the alias is lowercased while the capitals of the save
    // root stay.
    EXPECT_EQ(Lookup("LOG"), save + "log");
    EXPECT_EQ(Lookup("DATA"), "");
    EXPECT_EQ(Path("LOG:Game.log").ToSystemPath(), save + "log/game.log");
}

TEST_F(AliasFileTest, FileWithoutTheTableOrWithAWrongType)
{
    // In order: no Alias at all, an Alias that is no table, an empty one, one whose elements are
    // no tables, a syntax error, and text that starts like a precompiled Lua chunk.
    const char* texts[] = {"Other = {}",         "Alias = 5",       "Alias = {}",
                           "Alias = { 7, 'x' }", "this is not lua", "\x1bLua binary"};
    for (const char* text : texts)
    {
        // The table is not destroyed between rounds, so each call after the first also has to cope
        // with a table that already exists.
        Filepath::InitializeAliasTable(save, Write(text).c_str());
        EXPECT_EQ(Lookup("APPDATA"), save) << text;
        EXPECT_EQ(Lookup("LOG"), save + "log") << text;
        EXPECT_EQ(Lookup(""), "") << text;
    }
}

TEST_F(AliasFileTest, NestedAliasesAndBuiltInsThatCannotBeReplaced)
{
    // The capture has to exist before the table is loaded, because the refusals are logged during
    // that call.
    TestSupport::LogCapture log;
    const std::string file = Write("Alias = {\n"
                                   "  { AliasName = 'ROOT', AliasPath = '" +
                                   dir +
                                   "game/' },\n"
                                   "  { AliasName = 'DATA', AliasPath = '" +
                                   dir +
                                   "game/data/' },\n"
                                   "  { AliasName = 'LEVELS', AliasPath = '" +
                                   dir +
                                   "game/data/levels' },\n"
                                   "  { AliasName = 'LOG', AliasPath = '" +
                                   dir +
                                   "elsewhere/' },\n"
                                   "  { AliasName = 'CLOUD', AliasPath = '" +
                                   dir +
                                   "cloud/' },\n"
                                   "  { AliasName = 'APPDATA', AliasPath = '/tmp/' },\n"
                                   "}\n");
    Filepath::InitializeAliasTable(save, file.c_str());
    EXPECT_EQ(Lookup("DATA"), dir + "game/data/");
    // The file gives this folder without a closing slash and the lookup returns it with one.
    EXPECT_EQ(Lookup("LEVELS"), dir + "game/data/levels/");
    // The save folders stay where the save root puts them, whatever the file says.
    EXPECT_EQ(Lookup("CLOUD"), save);
    EXPECT_EQ(Lookup("APPDATA"), save);
    EXPECT_EQ(Lookup("LOG"), save + "log");
    EXPECT_TRUE(log.Contains("the built-in alias CLOUD cannot be changed"));
    EXPECT_TRUE(log.Contains("the built-in alias APPDATA cannot be changed"));
    EXPECT_TRUE(log.Contains("the built-in alias LOG cannot be changed"));
    // The path lies under ROOT, DATA and LEVELS at once; the deepest folder wins.
    EXPECT_EQ(Path(dir + "game/data/levels/game/A.vrk").ToString(), "LEVELS:game/a.vrk");
    EXPECT_EQ(Path(dir + "game/data/objects/w.lua").ToString(), "DATA:objects/w.lua");
    // The text begins like the DATA folder, but "data_common.zelp" is not inside "data/", so only
    // ROOT fits.
    EXPECT_EQ(Path(dir + "game/data_common.zelp").ToString(), "ROOT:data_common.zelp");
    EXPECT_EQ(Path("LEVELS:game/a.vrk").ToSystemPath(), dir + "game/data/levels/game/a.vrk");
}

TEST_F(AliasFileTest, APipeInPlaceOfTheFileIsRefusedWithoutBlocking)
{
    const std::string pipe = dir + "alias.lua";
    // A plain open of a pipe for reading waits until a writer appears. None ever does here, so a
    // loader that opened it that way would hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_TRUE(Filepath::InitializeAliasTable(save, pipe.c_str()));
    EXPECT_EQ(Lookup("APPDATA"), save);
    EXPECT_EQ(Lookup("DATA"), "");
}

TEST_F(AliasFileTest, MissingKeysReuseThePreviousElementsText)
{
    // The first element has no name and nothing before it to borrow one from, so it makes no
    // alias. The last has no path and takes the one before it, so B ends up on the folder of A.
    const std::string file = Write("Alias = {\n"
                                   "  { AliasPath = '" +
                                   dir +
                                   "nameless/' },\n"
                                   "  { AliasName = 'A', AliasPath = '" +
                                   dir +
                                   "a/' },\n"
                                   "  { AliasName = 'B' },\n"
                                   "}\n");
    Filepath::InitializeAliasTable(save, file.c_str());
    EXPECT_EQ(Lookup(""), ""); // never the empty alias
    EXPECT_EQ(Lookup("A"), dir + "a/");
    EXPECT_EQ(Lookup("B"), dir + "a/");
}

TEST_F(AliasFileTest, RelativeFoldersFollowTheWorkingDirectory)
{
    Filepath::InitializeAliasTable(
        save, Write("Alias = { { AliasName = 'DATA', AliasPath = './data/' } }").c_str());
    const std::string folder = Lookup("DATA");
    // Stops the test on an empty string, for which front() is undefined and size() - 6 would wrap
    // around.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    // The front of the path depends on where the test runs, so only the leading slash and the last
    // six characters are compared.
    EXPECT_EQ(folder.substr(folder.size() - 6), "/data/");
}
} // namespace
