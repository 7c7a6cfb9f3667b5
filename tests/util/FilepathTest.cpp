// Path parsing, canonical aliased text, resolution and the text helpers.
#include "util/Filepath.h"

#include "support/TestSupport.h"
#include "util/HashString.h"
#include "util/Log.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
using Filepath::Path;

// Builds a fresh alias table over a scratch folder before each test and drops it afterwards. The
// folders are nested on purpose (ROOT holds DATA, which holds LEVELS), so turning a system path
// back into an alias has to choose between several matches.
class FilepathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        root = TestSupport::MakeScratchDir("filepath");
        // The capitals matter: the path behind an alias is lowered, but the alias folder itself
        // must keep its case in system paths.
        save = root + "save/Brev/Vrik2/";
        Filepath::CreateAliasTable();
        Filepath::AddAliasW("APPDATA", Filepath::ToWide(save));
        // Shares its folder with APPDATA. A system path in that folder comes back as APPDATA,
        // while text that already says CLOUD keeps that name.
        Filepath::AddAliasW("CLOUD", Filepath::ToWide(save));
        Filepath::AddAlias("ROOT", (root + "game/").c_str());
        Filepath::AddAlias("DATA", (root + "game/data/").c_str());
        Filepath::AddAlias("LEVELS", (root + "game/data/levels/").c_str());
        // Stored without a final "/", unlike the other folders. Resolving still puts one in, so
        // LOG:game.log gives save + "log/game.log".
        Filepath::AddAliasW("LOG", Filepath::ToWide(save + "log"));
    }
    void TearDown() override
    {
        Filepath::DestroyAliasTable();
        SetDebugOutputEnabled(true);
    }
    std::string root;
    std::string save;
};

// Each step multiplies by 31 and adds the next character: "ab" is 97 * 31 + 98 = 3105. Characters
// count as signed, so byte 200 adds -56. "Aa" and "BB" both come to 2112.
TEST(HashString, KnownValues)
{
    EXPECT_EQ(HashString(""), 0u);
    EXPECT_EQ(HashString("a"), 97u);
    EXPECT_EQ(HashString("ab"), 3105u);
    const char high[] = {static_cast<char>(200), 0};
    EXPECT_EQ(HashString(high), static_cast<uint32_t>(-56));
    EXPECT_EQ(HashString("Aa"), HashString("BB")); // the hash collides easily
}

// A known alias, or a system path inside an alias folder, gives a lowered path with forward
// slashes. Text that matches no alias keeps its case and has just its slashes turned; an unknown
// prefix such as "NOPE:" stays part of the path.
TEST_F(FilepathTest, ParsesTexts)
{
    struct Case
    {
        std::string text, alias, path;
    };
    const Case cases[] = {
        {"DATA:Sub\\File.TXT", "DATA", "sub/file.txt"},
        {"DATA:Levels\\Game\\A.vrk", "DATA", "levels/game/a.vrk"},
        {"data:x", "", "data:x"}, // alias names are case-sensitive
        {"alias.lua", "", "alias.lua"},
        {"Foo/Bar.txt", "", "Foo/Bar.txt"},
        {"Foo\\Bar.txt", "", "Foo/Bar.txt"},
        {"NOPE:A/B", "", "NOPE:A/B"},
        {save + "Profiles\\P.prf", "APPDATA", "profiles/p.prf"},
        {save + "log/Game.log", "APPDATA", "log/game.log"},        // LOG never wins: no final "/"
        {root + "game/data/levels/X.lua", "LEVELS", "x.lua"},      // the longest folder wins
        {root + "game/data/Levels/X.lua", "DATA", "levels/x.lua"}, // folders match by case
        {root + "game/data/objects/../Y.lua", "DATA", "y.lua"},
        {root + "game/cursor.png", "ROOT", "cursor.png"},
        {"CLOUD:Custom Levels\\", "CLOUD", "custom levels/"},
    };
    for (const Case& c : cases)
    {
        const Path p(c.text);
        EXPECT_EQ(p.GetAlias(), c.alias) << c.text;
        EXPECT_EQ(p.GetPath(), c.path) << c.text;
    }
}

// The hash covers alias, colon and path together, so the same path under two aliases differs.
TEST_F(FilepathTest, TextFormAndHash)
{
    const Path p("DATA:Sub\\File.TXT");
    EXPECT_EQ(p.ToString(), "DATA:sub/file.txt");
    EXPECT_EQ(p.GetHash(), HashString("DATA:sub/file.txt"));
    EXPECT_EQ(Path("x/y.txt").ToString(), ":x/y.txt");
    EXPECT_NE(Path("", "x"), Path("DATA", "x"));
    EXPECT_NE(Path("data", "x").GetHash(), Path("DATA", "x").GetHash());
    // 97 * 31 + 95 and 98 * 31 + 64 are both 3102, so these two texts collide behind the same
    // prefix. IsIdentical tells them apart.
    EXPECT_TRUE(Path("DATA", "a_") == Path("DATA", "b@")); // equal hashes compare equal
    EXPECT_FALSE(Path("DATA", "a_").IsIdentical(Path("DATA", "b@")));
    // The constructor with two arguments stores the path as given; Normalised lowers it and turns
    // the slashes.
    const Path raw("DATA", "A\\B");
    EXPECT_EQ(raw.GetPath(), "A\\B");
    EXPECT_EQ(Path::Normalised("DATA", "A\\B").GetPath(), "a/b");
}

// Append and "/" put in a separator where one is needed and normalise the added part, with no
// leading slash after an empty path. "+=" joins the raw text, so "a" and "B.c" become "aB.c".
TEST_F(FilepathTest, AppendAndNames)
{
    EXPECT_EQ(Path("", "a/").Append("X\\Y").GetPath(), "a/x/y");
    EXPECT_EQ(Path("", "a").Append("X\\Y").GetPath(), "a/x/y");
    EXPECT_EQ(Path("", "").Append("X\\Y").GetPath(), "x/y");
    const Path base("DATA", "a");
    EXPECT_EQ((base / "B").GetPath(), "a/b");
    EXPECT_EQ(base.GetPath(), "a");
    Path raw("DATA", "a");
    raw += "B.c";
    EXPECT_EQ(raw.GetPath(), "aB.c");
    EXPECT_EQ(Path("LEVELS:game/level1.vrk").GetBaseName(), "level1");
    EXPECT_EQ(Path("", "a/b.txt").GetFileName(), "b.txt");
    // A path that ends in a slash names a folder and gives "." as its file name.
    EXPECT_EQ(Path("", "a/").GetFileName(), ".");
}

// An extension starts at the last dot after the last separator, so the dot in the folder "a.b"
// does not count. Both kinds of slash separate, and GetDirectory keeps the final one.
TEST(FilepathText, Helpers)
{
    EXPECT_EQ(Filepath::GetExtension("a.b/c"), "");
    EXPECT_EQ(Filepath::StripExtension("a.b/c"), "a.b/c");
    EXPECT_EQ(Filepath::GetExtension(".lua"), ".lua");
    EXPECT_EQ(Filepath::StripExtension("x/y.tar.gz"), "x/y.tar");
    EXPECT_EQ(Filepath::GetDirectory("abc"), "");
    EXPECT_EQ(Filepath::GetDirectory("a\\b/c"), "a\\b/");
    EXPECT_EQ(Filepath::GetFileName("a\\b"), "b");
    EXPECT_EQ(Filepath::NormaliseSlashes("a\\b\\c"), "a/b/c");
}

TEST_F(FilepathTest, ResolvesToSystemPaths)
{
    EXPECT_EQ(Path("DATA:Levels/X.vrk").ToSystemPath(), root + "game/data/levels/x.vrk");
    EXPECT_EQ(Path("LOG:game.log").ToSystemPath(), save + "log/game.log");
    EXPECT_EQ(Path("DATA:a/./b/../c.txt").ToSystemPath(), root + "game/data/a/c.txt");
    EXPECT_EQ(Path("rel/x.txt").ToSystemPath(), "rel/x.txt");
    EXPECT_EQ(Filepath::ToNarrow(Filepath::ResolveToSystemPathW("DATA:x")), root + "game/data/x");
}

// The alias may change on the way back, but the system path must not: DATA:levels/a.vrk returns as
// LEVELS:a.vrk and resolves to the same file.
TEST_F(FilepathTest, RoundTripsBetweenAliasedAndSystemPaths)
{
    const char* texts[] = {"DATA:levels/a.vrk",     "LEVELS:game/b.vrk",    "APPDATA:settings.ini",
                           "ROOT:data_common.zelp", "APPDATA:log/game.log", "DATA:objects/x.lua"};
    for (const char* text : texts)
    {
        const Path aliased(text);
        const std::string system = aliased.ToSystemPath();
        const Path back(system);
        // Nested aliases: a file under data/levels/ comes back as LEVELS, naming the same file.
        EXPECT_EQ(back.ToSystemPath(), system) << text;
        EXPECT_EQ(Path(back.ToString()).ToSystemPath(), system) << text;
    }
    // No alias folder lies deeper than DATA on this path, so here even the alias survives.
    EXPECT_TRUE(
        Path(Path("DATA:objects/x.lua").ToSystemPath()).IsIdentical(Path("DATA:objects/x.lua")));
    EXPECT_EQ(Path(Path("DATA:levels/a.vrk").ToSystemPath()).ToString(), "LEVELS:a.vrk");
}

// An empty result means refusal. What counts is where the path ends up: "a/../b" stays inside DATA
// and resolves, while "custom levels/../../x" goes one folder down and two up, and is refused.
TEST_F(FilepathTest, NamesCannotLeaveTheirAliasFolder)
{
    EXPECT_EQ(Path("DATA:../../etc/passwd").ToSystemPath(), "");
    EXPECT_EQ(Path("CLOUD:custom levels/../../x").ToSystemPath(), "");
    EXPECT_EQ((Path("APPDATA:workshop/") / "../../../x").ToSystemPath(), "");
    EXPECT_EQ(Path("DATA", "/etc/passwd").ToSystemPath(), "");
    EXPECT_EQ(Path("DATA:a/../b").ToSystemPath(), root + "game/data/b");

    struct Case
    {
        const char* name;
        bool contained;
    };
    // IsContainedName is stricter than resolving: a ".." part is refused even where the path would
    // stay inside. Dots within a name, as in "a..b", are allowed.
    const Case cases[] = {
        {"level1.vrk", true}, {"sub/level.vrk", true}, {"..", false},  {"a/../b", false},
        {"/etc/x", false},    {"\\x", false},          {"c:x", false}, {"", false},
        {"a..b", true}};
    for (const Case& c : cases)
        EXPECT_EQ(Filepath::IsContainedName(c.name), c.contained) << c.name;
}

TEST_F(FilepathTest, AliasTable)
{
    // An empty folder stands for the working directory. Relative folders are made absolute, with
    // "." and ".." worked out and a final "/" added.
    Filepath::AddAlias("HERE", "");
    std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(Filepath::Lookup("HERE"), cwd + "/");
    Filepath::AddAlias("REL", "./sub/../other");
    EXPECT_EQ(Filepath::Lookup("REL"), cwd + "/other/");
    EXPECT_EQ(Filepath::Lookup("MISSING"), "");
    EXPECT_EQ(Filepath::ToAliasedText("/nowhere/at/all.txt"), "");
    EXPECT_EQ(Filepath::ToAliasedText("DATA:Sub/X.txt"), "DATA:Sub/X.txt");
    // TearDown destroys the table a second time, so that call has to cope with a missing table.
    // Without a table "DATA:" is no longer an alias.
    Filepath::DestroyAliasTable();
    EXPECT_EQ(Path("DATA:x").GetAlias(), "");
}

TEST(FilepathWide, ConvertsUtf8)
{
    // Holds a character of two bytes and one of three, which must become one wide character each.
    const std::string text = "caf\xc3\xa9/\xe2\x82\xac";
    EXPECT_EQ(Filepath::ToWide(text), L"caf\u00e9/\u20ac");
    EXPECT_EQ(Filepath::ToNarrow(Filepath::ToWide(text)), text);
}
} // namespace
