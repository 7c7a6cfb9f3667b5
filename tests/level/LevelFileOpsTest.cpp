// File names made from level names, unique names, renaming a level inside its file (with and
// without its preview) and moving levels between folders.
#include "level/LevelFileOps.h"

#include "progress/CustomLevelLibrary.h"
#include "progress/GameUtil.h"
#include "script/LuaTable.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace
{
TEST(LevelFileNames, MakeFileNameMapsEveryCharacter)
{
    struct Case
    {
        std::u16string text;
        std::string expected;
    };
    // Letters are lowered, and a space, a hyphen and an underscore each become an underscore.
    // Another character becomes an underscore and its code point in hex, so a slash gives _2f and
    // no name can climb out of its folder. A surrogate pair counts as one code point, 1f600, while
    // a lone half is written as its own value, d800. An empty name falls back to "level".
    const Case cases[] = {
        {u"My Level", "my_level"},
        {u"a-b_c", "a_b_c"},
        {u"Caf\u00e9", "caf_e9"},
        {u"a/b", "a_2fb"},
        {u"..", "_2e_2e"},
        {u"../../etc", "_2e_2e_2f_2e_2e_2fetc"},
        {u"", "level"},
        {u"\\x", "_5cx"},
        {u"\U0001F600", "_1f600"},
        {u"\xD800x", "_d800x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelFileOps::MakeFileName(c.text), c.expected);
    // A name of 300 letters is cut to exactly the limit and not refused.
    EXPECT_EQ(LevelFileOps::MakeFileName(std::u16string(300, u'x')).size(),
              LevelFileOps::kMaxFileNameLength);
}

class LevelFileOpsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        // The scope is opened before the two aliases are registered and released in TearDown, so
        // both registrations fall within its lifetime.
        aliases = std::make_unique<TestSupport::AliasTableScope>();
        dir = TestSupport::MakeScratchDir("levelfiles");
        Filepath::RegisterAlias("CLOUD", dir + "/cloud/");
        Filepath::RegisterAlias("APPDATA", dir + "/appdata/");
        std::filesystem::create_directories(dir + "/cloud/custom levels");
    }
    void TearDown() override
    {
        aliases.reset();
        SetDebugOutputEnabled(true);
    }
    // This is the disk path of the same place that folder names through the CLOUD alias, so a test
    // can act through the alias and check the result on disk.
    std::string Disk(const std::string& file) const { return dir + "/cloud/custom levels/" + file; }
    void Write(const std::string& file, const std::string& bytes)
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the next call reads it. Binary mode keeps line ends as given.
        std::ofstream(Disk(file), std::ios::binary) << bytes;
    }
    // A file that does not exist reads as an empty string, the same as an empty file.
    std::string Read(const std::string& file) const
    {
        std::ifstream in(Disk(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The imported levels into the player's own, as the puzzle map moves them.
    static void MoveImportedLevels()
    {
        Filepath::Path own, import;
        // The destination comes first and the source second. Swapping them would move the player's
        // own levels into the import folder.
        LevelFileOps::MoveLevels(*GameUtil::GetLevelDirectory(&own, GameUtil::LD_User),
                                 *GameUtil::GetLevelDirectory(&import, GameUtil::LD_Import));
    }
    std::unique_ptr<TestSupport::AliasTableScope> aliases;
    std::string dir;
    const Filepath::Path folder{"CLOUD", "custom levels/"};
};

TEST_F(LevelFileOpsTest, UniqueNamesNeverOverwrite)
{
    std::string name = "free";
    EXPECT_TRUE(LevelFileOps::MakeUniqueFileName(folder, name, ".vrk"));
    EXPECT_EQ(name, "free");
    Write("taken.vrk", "x");
    // With both taken and taken_1 in use, the search has to go past its first suffix and stop at
    // taken_2.
    Write("taken_1.vrk", "x");
    name = "taken";
    EXPECT_TRUE(LevelFileOps::MakeUniqueFileName(folder, name, ".vrk"));
    EXPECT_EQ(name, "taken_2");
}

// The head is 24 bytes with the mark at 0, the width at 8 and the height at 12, and four bytes for
// each pixel follow it. For 189 by 142 that is 107352 bytes of pixels.
std::string Preview(uint32_t w, uint32_t h)
{
    std::string head(24, '\0');
    std::memcpy(&head[0], "VRIK", 4);
    std::memcpy(&head[8], &w, 4);
    std::memcpy(&head[12], &h, 4);
    std::string pixels(size_t(w) * h * 4, '\0');
    // The values go 3, 10, 17 and so on, and repeat only after 256 bytes, so a lost or shifted
    // byte would show in the comparison, as it would not with a plain fill.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = char(i * 7 + 3);
    return head + pixels;
}

// The name is read back the way a level is read, past a preview if there is one. The two texts in
// brackets tell a file that no longer parses from one that has lost its name.
std::wstring NameIn(const std::string& bytes)
{
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    // The text is a view and not a copy, so the bytes must stay alive until the table has loaded
    // them.
    const std::string_view text = LevelTextOf(data);
    LuaTable table;
    if (!table.LoadDataBuffer(text.data(), text.size(), "level") || !table.PushTable("Level"))
        return L"(unreadable)";
    std::string raw;
    return table.GetRawString("Name", &raw) ? LuaTable::DecodeWide(raw) : L"(none)";
}

TEST_F(LevelFileOpsTest, RenameKeepsThePreviewByteForByteAndChangesTheName)
{
    for (bool withPreview : {false, true})
    {
        SCOPED_TRACE(withPreview);
        const std::string head = withPreview ? Preview(189, 142) : std::string();
        Write("one.vrk", head + "Level = { Name = \"Old\", Width = 3 }");
        ASSERT_TRUE(LevelFileOps::RenameLevelInFile(folder / "one.vrk", L"New \u00e9 name"));
        const std::string after = Read("one.vrk");
        ASSERT_GE(after.size(), head.size());
        // Without a preview the head is empty and this passes trivially; the name check below then
        // carries the case.
        EXPECT_EQ(after.compare(0, head.size(), head), 0) << "the preview is kept";
        EXPECT_EQ(NameIn(after), L"New \u00e9 name");
    }
}

// A level made on the level map is an empty file until the editor first saves it: its name is
// the index's alone, and a rename leaves the file empty without a word.
TEST_F(LevelFileOpsTest, RenameOfALevelNotBuiltYetLeavesItEmpty)
{
    Write("made.vrk", "");
    TestSupport::LogCapture log;
    EXPECT_TRUE(LevelFileOps::RenameLevelInFile(folder / "made.vrk", L"Made"));
    EXPECT_EQ(Read("made.vrk"), "");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(LevelFileOpsTest, RenameLeavesAFileThatIsNoLevelUntouched)
{
    const std::string marker = dir + "/marker";
    // The three are a script that tries to run a command, the start of a precompiled Lua chunk,
    // and a preview mark cut short. The chunk needs its length of 8 given, because it contains a
    // zero byte that would otherwise end the string.
    const std::string hostile[] = {
        "os.execute('touch " + marker + "') Level = {}",
        std::string("\x1bLua\x51\x00\x01\x04", 8) + "junk",
        "VRI",
    };
    for (const std::string& bytes : hostile)
    {
        Write("bad.vrk", bytes);
        EXPECT_FALSE(LevelFileOps::RenameLevelInFile(folder / "bad.vrk", L"x"));
        EXPECT_EQ(Read("bad.vrk"), bytes);
    }
    // The marker would exist if the first script had been able to run its command while the file
    // was being read.
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(LevelFileOpsTest, MoveLevelsBringsImportedLevelsInWithoutReplacing)
{
    std::filesystem::create_directories(dir + "/appdata/import levels");
    std::ofstream(dir + "/appdata/import levels/a.vrk") << "imported a";
    std::ofstream(dir + "/appdata/import levels/b.vrk") << "imported b";
    // The name b.vrk is now taken on both sides, and the player's own copy has to win.
    Write("b.vrk", "mine");
    MoveImportedLevels();
    EXPECT_EQ(Read("a.vrk"), "imported a");
    EXPECT_EQ(Read("b.vrk"), "mine");
}

TEST_F(LevelFileOpsTest, MoveLevelsTakesCapitalisedNamesAndLeavesLinksAlone)
{
    const std::string import = dir + "/appdata/import levels/";
    std::filesystem::create_directories(import);
    // Outside every level folder: what a link in the import folder points at.
    const std::string outside = dir + "/private.txt";
    std::ofstream(outside) << "private";
    std::ofstream(dir + "/elsewhere.vrk") << "linked level";
    struct Case
    {
        const char* file;    // in the import folder
        const char* link;    // when set, the file is a symbolic link to this path
        const char* content; // of a plain file
        const char* moved;   // its name in the custom levels, or null when it stays
    };
    // The cases keep bare pointers into these strings, so the strings have to be variables that
    // outlive the table.
    const std::string outsideLevel = dir + "/elsewhere.vrk";
    const std::string missing = dir + "/missing.vrk";
    const Case cases[] = {
        {"Upper.vrk", nullptr, "upper level", "upper.vrk"},
        {"MiXeD_Case.vrk", nullptr, "mixed level", "mixed_case.vrk"},
        {"plain.vrk", nullptr, "plain level", "plain.vrk"},
        {"secret.vrk", outside.c_str(), nullptr, nullptr},
        {"Linked.vrk", outsideLevel.c_str(), nullptr, nullptr},
        {"dangling.vrk", missing.c_str(), nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        // A link can be made to a path that does not exist, which is how the dangling case comes
        // about.
        if (c.link)
            std::filesystem::create_symlink(c.link, import + c.file);
        else
            std::ofstream(import + c.file) << c.content;
    }
    MoveImportedLevels();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        if (c.moved)
        {
            EXPECT_EQ(Read(c.moved), c.content);
            // The level must have left the import folder, which a copy would not do.
            EXPECT_FALSE(std::filesystem::exists(import + c.file));
            continue;
        }
        // A link is neither followed nor moved: nothing of its target reaches the levels, the
        // target is untouched and the link stays where the player put it.
        EXPECT_TRUE(std::filesystem::is_symlink(import + c.file));
        // A moved file takes its name in lower case, so a link moved by mistake could turn up
        // under either spelling, and both are checked. The cast to unsigned char is needed because
        // tolower is undefined for negative values.
        std::string lower = c.file;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // symlink_status looks at the link itself. A plain exists() follows it and would report
        // nothing for a dangling link even if that link had been moved here.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Disk(lower))));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Disk(c.file))));
    }
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "private");
    EXPECT_TRUE(std::filesystem::exists(outsideLevel));
    // Only the three plain files arrived.
    size_t arrived = 0;
    // is_regular_file follows links, so a link to a real file that had slipped in would be counted
    // as well.
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/cloud/custom levels"))
        arrived += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(arrived, 3u);
}
} // namespace
