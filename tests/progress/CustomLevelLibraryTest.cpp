// Custom-level libraries: the index round trip, entry operations, importing level files and
// folders, and hostile files that must not run.
#include "progress/CustomLevelLibrary.h"

#include "support/GameTestPlayer.h"
#include "support/TestSupport.h"
#include "util/FileSystem.h"
#include "util/Filepath.h"
#include "util/InputLimits.h"

#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

using namespace GameTest;

namespace
{
class CustomLevelLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        dir = TestSupport::MakeScratchDir("customlibrary");
        Filepath::CreateAliasTable();
        Filepath::AddAlias("APPDATA", dir.c_str());
        folder = Filepath::Path("APPDATA:Import Levels\\");
        std::filesystem::create_directories(dir + "import levels");
    }
    void TearDown() override
    {
        Filepath::DestroyAliasTable();
        SetDebugOutputEnabled(true);
    }
    std::string FilePath(const std::string& name) const { return dir + "import levels/" + name; }
    std::string IndexText(const std::string& name = "levels.vlq") const
    {
        std::ifstream in(FilePath(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<FileListEntry> Listing() const
    {
        return Filepath::ListFilesInFolder(folder, ".vrk");
    }
    // What most of these tests check is what the files hold, not how fast they are read: their
    // listings spend as much processor time as the files take, so the answer is the same on any
    // machine. (With the listing's two seconds, a sanitizer build on a busy machine left the last
    // files of TheIndexAlwaysReadsBackAndKeepsABackup unread.) A file that would run for ever is
    // still stopped by the data reader's instruction cap.
    static void WithoutTimeBudget(CustomLevelLibrary& library) { library.SetListingBudget({0, 0}); }

    std::string dir;
    Filepath::Path folder;
};

TEST_F(CustomLevelLibraryTest, IndexRoundTripKeepsEveryName)
{
    CustomLevelLibrary library;
    ASSERT_TRUE(library.Load(folder)); // no index yet: an empty library
    EXPECT_EQ(library.GetEntryCount(), 0u);

    const std::wstring names[] = {L"Plain",
                                  L"ends ]]",
                                  L"]] = os.exit() --[[",
                                  L"\x5D5D wide \x5D5D",
                                  L"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600",
                                  L"quote \" back \\ end\n"};
    int i = 0;
    for (const std::wstring& name : names)
    {
        CustomLevelEntry* entry = library.AddEntry("level" + std::to_string(i++));
        ASSERT_NE(entry, nullptr);
        entry->name = name;
        entry->collectibles = {{true, "treat"}, {false, "cake"}};
        entry->isNew = (i % 2) == 0;
    }
    library.FindEntry("level0")->timestamp = 4294967295u; // ten digits
    library.FindEntry("level1")->timestamp = 1234567890u;
    library.FindEntry("level2")->publishedId = 100042;
    CustomLevelEntry* bare = library.AddEntry("bare");
    bare->isNew = false;
    ASSERT_TRUE(library.Save());
    EXPECT_EQ(library.GetNewCount(), 3);

    CustomLevelLibrary again;
    ASSERT_TRUE(again.Load(folder));
    EXPECT_EQ(again.GetOrder(), library.GetOrder());
    EXPECT_EQ(again.GetNewCount(), 3);
    for (const std::string& key : library.GetOrder())
    {
        const CustomLevelEntry* a = library.FindEntry(key);
        const CustomLevelEntry* b = again.FindEntry(key);
        ASSERT_NE(b, nullptr) << key;
        EXPECT_EQ(a->name, b->name) << key;
        EXPECT_EQ(a->isNew, b->isNew) << key;
        EXPECT_EQ(a->timestamp, b->timestamp) << key;
        EXPECT_EQ(a->publishedId, b->publishedId) << key;
        ASSERT_EQ(a->collectibles.size(), b->collectibles.size()) << key;
        for (size_t c = 0; c < a->collectibles.size(); ++c)
        {
            EXPECT_EQ(a->collectibles[c].collected, b->collectibles[c].collected);
            EXPECT_EQ(a->collectibles[c].blueprint, b->collectibles[c].blueprint);
        }
    }
    // An entry with nothing set is written with its file name alone.
    const std::string text = IndexText();
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\{\s*filename = \[\[bare\]\],\s*\})")))
        << text;
}

TEST_F(CustomLevelLibraryTest, HandWrittenIndexes)
{
    std::filesystem::create_directories(dir + "import levels");
    std::ofstream(FilePath("levels.vlq")) << R"(Levels = {
        { filename = "Octal", timestamp = "010" },
        { filename = "hex", timestamp = "0x10" },
        { filename = "long", timestamp = "99999999999" },
        { name = "no file name" },
        "not a table",
        { filename = "hex", new = true },
        { filename = "NEW", new = "yes" },
    })";
    CustomLevelLibrary library;
    ASSERT_TRUE(library.Load(folder));
    EXPECT_EQ(library.GetOrder(), (std::vector<std::string>{"octal", "hex", "long", "new"}));
    EXPECT_EQ(library.FindEntry("octal")->timestamp, 8u);
    // A name listed twice keeps its first place and the later values.
    EXPECT_EQ(library.FindEntry("hex")->timestamp, 0u);
    EXPECT_TRUE(library.FindEntry("hex")->isNew);
    EXPECT_EQ(library.FindEntry("long")->timestamp, 4294967295u); // ten digits, saturated
    EXPECT_FALSE(library.FindEntry("new")->isNew);                // only a boolean counts
    EXPECT_EQ(library.GetNewCount(), 1);
}

TEST_F(CustomLevelLibraryTest, BrokenIndexesLoadEmpty)
{
    for (const char* text :
         {"Levels = 5", "this is not lua", "x = 1", "\x1bLua bytecode", "while true do end",
          "Levels = { { filename = string.rep('a', 2^26) } }"})
    {
        std::ofstream(FilePath("levels.vlq"), std::ios::trunc) << text;
        CustomLevelLibrary library;
        EXPECT_FALSE(library.Load(folder)) << text;
        EXPECT_EQ(library.GetEntryCount(), 0u) << text;
    }
}

TEST_F(CustomLevelLibraryTest, EntryOperations)
{
    CustomLevelLibrary library;
    ASSERT_TRUE(library.Load(folder));
    ASSERT_NE(library.AddEntry("a"), nullptr);
    ASSERT_NE(library.AddEntry("b"), nullptr);
    ASSERT_NE(library.AddEntry("c"), nullptr);
    EXPECT_EQ(library.GetOrder(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(library.AddEntry("b"), nullptr);
    EXPECT_EQ(library.GetEntryCount(), 3u);

    library.FindEntry("b")->name = L"Bee";
    EXPECT_FALSE(library.RenameEntry("b", "a"));
    EXPECT_FALSE(library.RenameEntry("zz", "d"));
    EXPECT_TRUE(library.RenameEntry("b", "d"));
    EXPECT_EQ(library.GetOrder(), (std::vector<std::string>{"c", "d", "a"}));
    EXPECT_EQ(library.FindEntry("d")->name, L"Bee");
    EXPECT_EQ(library.FindEntry("b"), nullptr);

    EXPECT_TRUE(library.ComesBefore("c", "a"));
    EXPECT_FALSE(library.ComesBefore("a", "c"));
    EXPECT_FALSE(library.ComesBefore("a", "a"));
    EXPECT_TRUE(library.ComesBefore("a", "unknown"));
    EXPECT_FALSE(library.ComesBefore("unknown", "a"));

    EXPECT_TRUE(library.RemoveEntry("c"));
    EXPECT_FALSE(library.RemoveEntry("c"));
    EXPECT_EQ(library.GetOrder(), (std::vector<std::string>{"d", "a"}));
}

TEST_F(CustomLevelLibraryTest, ImportsLevelFilesWithAndWithoutPreview)
{
    WriteFileBytes(FilePath("withpicture.vrk"),
                   MakeLevelFile(L"Picture ]]", {"treat", "cake"}, true));
    WriteFileBytes(FilePath("MixedCase.vrk"), MakeLevelFile(L"Mixed", {}, false));
    // "VRIK" but shorter than its picture: read from byte 0, which is not Lua.
    std::vector<uint8_t> shortHead = MakeLevelFile(L"Short", {}, true);
    shortHead.resize(5000);
    WriteFileBytes(FilePath("short.vrk"), shortHead);
    // Collectibles c1, c2 and c4: two are read.
    WriteFileBytes(
        FilePath("gap.vrk"),
        Bytes("Level = { Name = 'x', Collectibles = { c1 = 'a', c2 = 'b', c4 = 'd' } }"));
    WriteFileBytes(FilePath("badname.vrk"),
                   Bytes("Level = { Collectibles = { c1 = '../../etc/passwd', c2 = 'ok' } }"));

    CustomLevelLibrary library;
    ASSERT_TRUE(library.Load(folder));
    std::vector<FileListEntry> files = Listing();
    library.ImportFolder(files);

    ASSERT_NE(library.FindEntry("withpicture"), nullptr);
    EXPECT_EQ(library.FindEntry("withpicture")->name, L"Picture ]]");
    ASSERT_EQ(library.FindEntry("withpicture")->collectibles.size(), 2u);
    EXPECT_EQ(library.FindEntry("withpicture")->collectibles[1].blueprint, "cake");
    EXPECT_FALSE(library.FindEntry("withpicture")->collectibles[0].collected);
    EXPECT_TRUE(library.FindEntry("withpicture")->isNew);
    // The key is lower-case, the file still opens by its own name.
    ASSERT_NE(library.FindEntry("mixedcase"), nullptr);
    EXPECT_EQ(library.FindEntry("mixedcase")->name, L"Mixed");
    EXPECT_EQ(library.FindEntry("short"), nullptr);
    EXPECT_EQ(library.FindEntry("gap")->collectibles.size(), 2u);
    ASSERT_EQ(library.FindEntry("badname")->collectibles.size(), 1u);
    EXPECT_EQ(library.FindEntry("badname")->collectibles[0].blueprint, "ok");

    // The failed file left the list; the rest are in display order.
    std::vector<std::string> listed;
    for (const FileListEntry& f : files)
        listed.push_back(f.name);
    EXPECT_EQ(listed, library.GetOrder());
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "mixedcase"), 1);

    // A second pass imports nothing; a vanished file loses its entry.
    std::filesystem::remove(FilePath("gap.vrk"));
    files = Listing();
    library.ImportFolder(files);
    EXPECT_EQ(library.FindEntry("gap"), nullptr);
    EXPECT_EQ(library.GetEntryCount(), 3u);
    std::vector<FileListEntry> none;
    library.ImportFolder(none);
    EXPECT_EQ(library.GetEntryCount(), 0u);
}

// The editor writes a level's name as wide text; a name written as plain text (by hand, or a
// copy of one of the game's own levels) is listed as the text it is, not as broken characters.
TEST_F(CustomLevelLibraryTest, PlainAndWideLevelNamesAreBothReadAsWritten)
{
    struct Case
    {
        const char* file;
        std::vector<uint8_t> bytes;
        std::wstring name;
    };
    const Case cases[] = {
        {"wide", MakeLevelFile(L"Wide name", {}, false), L"Wide name"},
        {"widepicture", MakeLevelFile(L"Caf\u00e9", {}, true), L"Caf\u00e9"},
        {"plain", Bytes("Level = { Name = \"First Steps\" }"), L"First Steps"},
        {"four", Bytes("Level = { Name = \"Four\" }"), L"Four"},
        {"utf8", Bytes("Level = { Name = \"Caf\xc3\xa9\" }"), L"Caf\u00e9"},
        {"empty", Bytes("Level = { Name = \"\" }"), L""},
    };
    for (const Case& c : cases)
        WriteFileBytes(FilePath(std::string(c.file) + ".vrk"), c.bytes);
    CustomLevelLibrary library;
    ASSERT_TRUE(library.Load(folder));
    std::vector<FileListEntry> files = Listing();
    library.ImportFolder(files);
    for (const Case& c : cases)
    {
        const CustomLevelEntry* entry = library.FindEntry(c.file);
        ASSERT_NE(entry, nullptr) << c.file;
        EXPECT_EQ(entry->name, c.name) << c.file;
    }
}

TEST_F(CustomLevelLibraryTest, HostileFolderRunsNothing)
{
    const std::string marker = dir + "marker";
    const std::string touch = "os.execute('touch " + marker + "') io.open('" + marker + "', 'w') ";
    const std::string level = "Level = { Name = 'evil' } ";
    WriteFileBytes(FilePath("execute.vrk"), Bytes(touch + level));
    WriteFileBytes(FilePath("late.vrk"), Bytes(level + touch));
    WriteFileBytes(FilePath("bytecode.vrk"), CompileToBytecode(touch + level));
    WriteFileBytes(
        FilePath("loader.vrk"),
        Bytes("loadstring(\"" + touch + "\")() require('os') dofile('/etc/passwd') " + level));
    WriteFileBytes(FilePath("forever.vrk"), Bytes("while true do end " + level));
    WriteFileBytes(FilePath("memory.vrk"),
                   Bytes("local t = {} for i = 1, 1e8 do t[i] = i end " + level));
    WriteFileBytes(FilePath("notatable.vrk"), Bytes("Level = 'text'"));
    // A head whose picture size wraps around in 32 bits, followed by a well-formed level.
    for (auto [name, width, height] : {std::tuple{"overflow1.vrk", 0x40000000u, 1u},
                                       std::tuple{"overflow2.vrk", 65536u, 65536u}})
    {
        std::vector<uint8_t> bytes = Bytes(std::string("VRIK") + std::string(20, '\0'));
        for (int k = 0; k < 4; ++k)
        {
            bytes[8 + k] = static_cast<uint8_t>(width >> (8 * k));
            bytes[12 + k] = static_cast<uint8_t>(height >> (8 * k));
        }
        const std::vector<uint8_t> text = Bytes(level);
        bytes.insert(bytes.end(), text.begin(), text.end());
        WriteFileBytes(FilePath(name), bytes);
    }
    WriteFileBytes(FilePath("good.vrk"), MakeLevelFile(L"Good", {"treat"}, true));

    TestSupport::LogCapture log;
    CustomLevelLibrary library;
    ASSERT_TRUE(library.Load(folder));
    WithoutTimeBudget(library);
    std::vector<FileListEntry> files = Listing();
    library.ImportFolder(files);

    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(library.GetOrder(), (std::vector<std::string>{"good"}));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(log.Count("Failed to import custom level:"), 9);
    ASSERT_TRUE(library.Save());
    CustomLevelLibrary again;
    EXPECT_TRUE(again.Load(folder));
    EXPECT_EQ(again.FindEntry("good")->name, L"Good");
}
// Names that would make an index the next start refuses are cut, and the index replaced by a
// save stays beside it: a broken index costs no treats, published ids or timestamps.
TEST_F(CustomLevelLibraryTest, TheIndexAlwaysReadsBackAndKeepsABackup)
{
    {
        CustomLevelLibrary library;
        ASSERT_TRUE(library.Load(folder));
        CustomLevelEntry* kept = library.AddEntry("kept");
        kept->collectibles = {{true, "treat"}};
        kept->timestamp = 1234567890u;
        kept->publishedId = 77;
        ASSERT_TRUE(library.Save());
    }
    WriteFileBytes(FilePath("kept.vrk"), MakeLevelFile(L"Kept", {"treat"}, false));
    for (int i = 0; i < 5; ++i)
        WriteFileBytes(FilePath("long" + std::to_string(i) + ".vrk"),
                       Bytes("Level = { Version = 1000, Name = string.rep('A\\129\\129\\129', "
                             "2000000) }"));
    // Over the caps: refused on import, so never listed.
    WriteFileBytes(FilePath("bomb.vrk"),
                   Bytes("Level = { Version = 1000 } local T={} for i=0,19999 do "
                         "T[i]={blueprint='box'} end Level.ToolbarItems=T"));
    TestSupport::LogCapture log;
    {
        CustomLevelLibrary library;
        ASSERT_TRUE(library.Load(folder));
        WithoutTimeBudget(library);
        std::vector<FileListEntry> files = Listing();
        library.ImportFolder(files);
        EXPECT_EQ(files.size(), 6u);
        EXPECT_EQ(library.FindEntry("bomb"), nullptr);
        EXPECT_TRUE(log.Contains("bomb.vrk refused: too many toolbar items"));
        ASSERT_NE(library.FindEntry("long0"), nullptr);
        EXPECT_EQ(library.FindEntry("long0")->name.size(), 256u);
        ASSERT_TRUE(library.Save());
    }
    EXPECT_LT(IndexText().size(), 100000u);

    CustomLevelLibrary again;
    ASSERT_TRUE(again.Load(folder));
    EXPECT_EQ(again.GetEntryCount(), 6u);
    std::ofstream(FilePath("levels.vlq"), std::ios::trunc) << "broken";
    CustomLevelLibrary restored;
    ASSERT_TRUE(restored.Load(folder)) << "read from levels.vlq.bak";
    const CustomLevelEntry* kept = restored.FindEntry("kept");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->timestamp, 1234567890u);
    EXPECT_EQ(kept->publishedId, 77u);
    ASSERT_EQ(kept->collectibles.size(), 1u);
    EXPECT_TRUE(kept->collectibles[0].collected);
}
// An index of a few lines that describes 160 billion treats (400,000 entries sharing one list
// of 400,000) is refused with its reason, which the level list shows with the refused files;
// the backup's treats are kept. The largest index the game writes reads back.
TEST_F(CustomLevelLibraryTest, AnIndexThatDescribesMoreThanItHoldsIsRefusedWithItsReason)
{
    {
        CustomLevelLibrary library;
        ASSERT_TRUE(library.Load(folder));
        for (size_t i = 0; i < Limits::kMaxIndexEntries; ++i)
        {
            CustomLevelEntry* entry = library.AddEntry("level" + std::to_string(i));
            entry->name = std::wstring(Limits::kMaxLevelNameLength, L'\x263A');
            entry->collectibles.assign(CustomLevelLibrary::kMaxCollectibles, {true, "treat"});
            entry->timestamp = 4000000000u;
            entry->publishedId = 12345678901234567ull;
        }
        ASSERT_TRUE(library.Save());
        ASSERT_TRUE(library.Save()); // and once more, so the backup is the same index
    }
    CustomLevelLibrary largest;
    ASSERT_TRUE(largest.Load(folder));
    EXPECT_EQ(largest.GetEntryCount(), Limits::kMaxIndexEntries);
    EXPECT_TRUE(largest.GetRefusals().empty());

    std::ofstream(FilePath("levels.vlq"), std::ios::trunc)
        << "local C = {collected = true, blueprint = 'treat'} local T = {} "
           "for i = 1, 400000 do T[i] = C end local E = {filename = 'a', Collectibles = T} "
           "local L = {} for i = 1, 400000 do L[i] = E end Levels = L";
    CustomLevelLibrary library;
    ASSERT_TRUE(library.Load(folder)) << "read from levels.vlq.bak";
    EXPECT_EQ(library.GetEntryCount(), Limits::kMaxIndexEntries);
    ASSERT_NE(library.FindEntry("level7"), nullptr);
    EXPECT_TRUE(library.FindEntry("level7")->collectibles[0].collected);
    const std::vector<CustomLevelCollectible>& treats = library.FindEntry("level7")->collectibles;
    EXPECT_EQ(treats.size(), static_cast<size_t>(CustomLevelLibrary::kMaxCollectibles));
    std::vector<CustomLevelLibrary::Refusal> refused = library.GetRefusals();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].filename, "levels.vlq");
    EXPECT_EQ(refused[0].reason.rfind("it describes more than it holds", 0), 0u)
        << refused[0].reason;

    // Without a backup the library is empty, and still says why.
    std::filesystem::remove(FilePath("levels.vlq.bak"));
    CustomLevelLibrary empty;
    EXPECT_FALSE(empty.Load(folder));
    EXPECT_EQ(empty.GetEntryCount(), 0u);
    ASSERT_EQ(empty.GetRefusals().size(), 1u);
    EXPECT_EQ(empty.GetRefusals()[0].filename, "levels.vlq");
}

// The game never writes a table in two places, so an index that shares one is refused; the
// first save over a refused index keeps it aside under a free name, and keeps the backup the
// list was read from.
TEST_F(CustomLevelLibraryTest, TheFirstSaveOverARefusedIndexKeepsItAside)
{
    {
        CustomLevelLibrary good;
        ASSERT_TRUE(good.Load(folder));
        good.AddEntry("mine")->collectibles.assign(1, {true, "treat"});
        ASSERT_TRUE(good.Save());
        ASSERT_TRUE(good.Save());
    }
    const std::string hostile = "local E = {filename = 'a'} Levels = {E, E}";
    for (const char* aside : {"levels.vlq.refused", "levels.vlq.refused2"})
    {
        std::ofstream(FilePath("levels.vlq"), std::ios::trunc) << hostile;
        CustomLevelLibrary library;
        ASSERT_TRUE(library.Load(folder)) << "read from levels.vlq.bak";
        ASSERT_EQ(library.GetRefusals().size(), 1u);
        EXPECT_EQ(library.GetRefusals()[0].reason.rfind("it describes more than it holds", 0), 0u);
        ASSERT_TRUE(library.Save());
        EXPECT_EQ(IndexText(aside), hostile);
    }
    CustomLevelLibrary reread;
    ASSERT_TRUE(reread.Load(folder));
    EXPECT_TRUE(reread.GetRefusals().empty());
    ASSERT_NE(reread.FindEntry("mine"), nullptr);
    EXPECT_TRUE(reread.FindEntry("mine")->collectibles[0].collected);
}

// A refused file is remembered by its size and time: listing the folder again costs nothing
// until the file changes, and the reason is there to show.
TEST_F(CustomLevelLibraryTest, RefusedFilesAreRememberedWithTheirReason)
{
    WriteFileBytes(FilePath("Slow.vrk"), Bytes("for i = 1, 1e9 do end Level = {}"));
    WriteFileBytes(FilePath("bomb.vrk"),
                   Bytes("Level = { Version = 1000, Objects = {} } "
                         "for i = 1, 25000 do Level.Objects[i] = { blueprint = 'treat' } end"));
    WriteFileBytes(FilePath("good.vrk"), MakeLevelFile(L"Good", {}, false));
    TestSupport::LogCapture log;
    CustomLevelLibrary library;
    ASSERT_TRUE(library.Load(folder));
    WithoutTimeBudget(library);
    for (int visit = 0; visit < 3; ++visit)
    {
        std::vector<FileListEntry> files = Listing();
        library.ImportFolder(files);
        ASSERT_EQ(files.size(), 1u);
        const std::vector<CustomLevelLibrary::Refusal> refused = library.GetRefusals();
        ASSERT_EQ(refused.size(), 2u);
        EXPECT_EQ(refused[0].filename, "bomb.vrk");
        EXPECT_EQ(refused[0].reason, "too many objects (25000; at most 400)");
        EXPECT_EQ(refused[1].filename, "Slow.vrk");
        EXPECT_NE(refused[1].reason.find("Slow.vrk"), std::string::npos) << refused[1].reason;
    }
    EXPECT_EQ(log.Count("Failed to import custom level: Slow.vrk"), 1) << "read once";
    // A changed file is read again.
    WriteFileBytes(FilePath("Slow.vrk"), MakeLevelFile(L"Mended", {}, false));
    std::filesystem::last_write_time(FilePath("Slow.vrk"),
                                     std::filesystem::last_write_time(FilePath("Slow.vrk")) +
                                         std::chrono::seconds(5));
    std::vector<FileListEntry> files = Listing();
    library.ImportFolder(files);
    EXPECT_EQ(files.size(), 2u);
    ASSERT_NE(library.FindEntry("slow"), nullptr);
    EXPECT_EQ(library.FindEntry("slow")->name, L"Mended");
    EXPECT_EQ(library.GetRefusals().size(), 1u);
}

// A listing stops where its budget is spent: the files left are listed as not read yet, and the
// next listing reads on from them. (A budget of a nanosecond is spent by the first file on any
// machine.)
TEST_F(CustomLevelLibraryTest, AListingStopsAtItsBudgetAndTheNextReadsOn)
{
    for (const wchar_t* name : {L"One", L"Two", L"Three"})
    {
        std::string file(name, name + wcslen(name));
        WriteFileBytes(FilePath(file + ".vrk"), MakeLevelFile(name, {}, false));
    }
    TestSupport::LogCapture log;
    CustomLevelLibrary library;
    ASSERT_TRUE(library.Load(folder));
    library.SetListingBudget({1e-9, 0});
    for (size_t listed = 1; listed <= 3; ++listed)
    {
        SCOPED_TRACE(listed);
        std::vector<FileListEntry> files = Listing();
        library.ImportFolder(files);
        EXPECT_EQ(files.size(), listed);
        EXPECT_EQ(library.GetEntryCount(), listed);
        const std::vector<CustomLevelLibrary::Refusal> refused = library.GetRefusals();
        ASSERT_EQ(refused.size(), 3 - listed);
        for (const CustomLevelLibrary::Refusal& refusal : refused)
        {
            EXPECT_TRUE(refusal.unread) << refusal.filename;
            EXPECT_EQ(refusal.reason, "reading the list took too long") << refusal.filename;
        }
    }
    EXPECT_EQ(log.Count("Failed to import custom level"), 0);
}
} // namespace
