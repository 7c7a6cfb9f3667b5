// Zip packages from memory: walking, locating, extracting, and damaged or lying packages.
#include "util/ZipArchive.h"

#include "ZipFixture.h"
#include "support/TestSupport.h"
#include "util/ArchiveWriter.h"
#include "util/AtomicFile.h"
#include "util/Filepath.h"
#include "util/Log.h"
#include "util/RepoBrowser.h"
#include "util/ZipMemoryStream.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{
// Builds packages in memory with ZipFixture::Make and checks that ZipArchive returns their names,
// sizes and contents, or fails when the bytes are damaged. A test opens an image, moves to an
// entry with GoToFirstFile, GoToNextFile or LocateFile, and then asks about or extracts that
// current entry. kFrames is the shared sample, and its data doubles as the expected result.
// ZipMemoryStream, the reader over a memory block, is tested by itself first. The last tests
// derive from this fixture to open packages by path, which needs the alias table and a
// RepoBrowser.
class ZipArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override { SetDebugOutputEnabled(false); }
    void TearDown() override { SetDebugOutputEnabled(true); }
};

// Appends the counter after each copy, so Repeated("ab", 3) gives ab0ab1ab2: long text that
// deflate can shrink but that is not one repeating block.
std::string Repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text + std::to_string(i);
    return out;
}

// The middle entry is stored and the other two are deflated, so walking the list covers both
// methods. The mixed case in the names serves the lookup test, which asks for them in other
// spellings.
const std::vector<ZipFixture::Entry> kFrames = {
    {"anim.lua", "Version = 2\nFrames = 2\n"},
    {"frames/0.png", Repeated("pixels", 500), false},
    {"Frames/1.PNG", Repeated("more pixels", 800)},
};
} // namespace

TEST(ZipMemoryStreamTest, ReadsNoFurtherThanTheEnd)
{
    const char bytes[] = "abcdef";
    // The length 6 leaves out the literal's terminating zero, so a read that returned it would
    // show up as a seventh byte.
    ZipMemoryStream stream(bytes, 6);
    char out[16] = {};
    EXPECT_EQ(stream.Read(out, 4), 4u);
    EXPECT_EQ(stream.Read(out, 10), 2u);
    EXPECT_EQ(std::string(out, 2), "ef");
    EXPECT_EQ(stream.Read(out, 10), 0u);
    EXPECT_EQ(stream.Tell(), 6u);
}

TEST(ZipMemoryStreamTest, SeeksStayInsideTheImage)
{
    const char bytes[10] = {};
    // Each case first moves to start, then seeks by offset from origin; result is the return value
    // and position is where the stream must stand afterwards. With End the offset counts
    // backwards, so 10 from the end of 10 bytes gives 0. A refused seek returns -1 and leaves the
    // position at 3.
    struct Case
    {
        uint64_t start, offset;
        int origin;
        int result;
        uint64_t position;
    };
    for (const Case& c : {
             Case{3, 0, ZipMemoryStream::End, 0, 10}, // the central-directory search starts here
             Case{3, 10, ZipMemoryStream::End, 0, 0},
             Case{3, 11, ZipMemoryStream::End, -1, 3},
             Case{3, 10, ZipMemoryStream::Set, 0, 10},
             Case{3, 11, ZipMemoryStream::Set, -1, 3},
             Case{3, 7, ZipMemoryStream::Current, 0, 10},
             Case{3, 8, ZipMemoryStream::Current, -1, 3},
             Case{3, UINT64_MAX, ZipMemoryStream::Current, -1, 3}, // no wrap-around
             Case{3, 0, 3, -1, 3},
         })
    {
        ZipMemoryStream stream(bytes, sizeof bytes);
        ASSERT_EQ(stream.Seek(c.start, ZipMemoryStream::Set), 0);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.result) << c.offset << " " << c.origin;
        EXPECT_EQ(stream.Tell(), c.position) << c.offset << " " << c.origin;
    }
}

TEST_F(ZipArchiveTest, WalksEntriesInOrder)
{
    std::vector<char> bytes = ZipFixture::Make(kFrames);
    ZipArchive zip(bytes.data(), bytes.size());
    ASSERT_TRUE(zip.IsOpen());
    ASSERT_TRUE(zip.GoToFirstFile());
    for (size_t i = 0; i < kFrames.size(); ++i)
    {
        EXPECT_EQ(zip.GetCurrentFileName(), kFrames[i].name);
        EXPECT_EQ(zip.GetCurrentFileSize(), kFrames[i].data.size());
        std::vector<char> data;
        ASSERT_TRUE(zip.ExtractCurrentFile(&data)) << kFrames[i].name;
        EXPECT_EQ(std::string(data.begin(), data.end()), kFrames[i].data);
        EXPECT_EQ(zip.GoToNextFile(), i + 1 < kFrames.size());
    }
}

TEST_F(ZipArchiveTest, LocatesNamesWithoutRegardToCase)
{
    std::vector<char> bytes = ZipFixture::Make(kFrames);
    ZipArchive zip(bytes.data(), bytes.size());
    ASSERT_TRUE(zip.LocateFile("FRAMES/0.png"));
    EXPECT_EQ(zip.GetCurrentFileName(), "frames/0.png");
    ASSERT_TRUE(zip.LocateFile("frames/1.png"));
    std::string data(zip.GetCurrentFileSize(), '\0');
    EXPECT_TRUE(zip.ExtractCurrentFile(data.data(), data.size()));
    EXPECT_EQ(data, kFrames[2].data);
    EXPECT_FALSE(zip.LocateFile("frames/2.png"));
}

TEST_F(ZipArchiveTest, ExtractsIntoBuffersOfOtherSizes)
{
    std::vector<char> bytes = ZipFixture::Make(kFrames);
    ZipArchive zip(bytes.data(), bytes.size());
    ASSERT_TRUE(zip.LocateFile("frames/1.png"));
    const std::string& whole = kFrames[2].data;
    // A smaller buffer gets the entry's beginning; a larger one the whole entry.
    std::string prefix(100, '\0');
    EXPECT_TRUE(zip.ExtractCurrentFile(prefix.data(), prefix.size()));
    EXPECT_EQ(prefix, whole.substr(0, 100));
    // The # filler shows whether bytes after the entry are left alone: the last one must survive.
    std::string larger(whole.size() + 50, '#');
    EXPECT_TRUE(zip.ExtractCurrentFile(larger.data(), larger.size()));
    EXPECT_EQ(larger.substr(0, whole.size()), whole);
    EXPECT_EQ(larger.back(), '#');
}

TEST_F(ZipArchiveTest, LongNamesComeOutWhole)
{
    std::string name(400, 'n');
    name += ".lua";
    std::vector<char> bytes = ZipFixture::Make({{name, "x = 1"}});
    ZipArchive zip(bytes.data(), bytes.size());
    // No GoToFirstFile is needed here, because a newly opened archive already stands on its first
    // entry.
    EXPECT_EQ(zip.GetCurrentFileName(), name);
}

TEST_F(ZipArchiveTest, DamagedEntriesFail)
{
    const std::string text = Repeated("level text ", 300);
    struct Case
    {
        const char* what;
        ZipFixture::Entry entry;
    };
    for (const Case& c : {
             Case{"bad CRC, deflated", {"level.lua", text, true, 0x12345678u}},
             Case{"bad CRC, stored", {"level.lua", text, false, 0x12345678u}},
             Case{"size larger than the data, deflated",
                  {"level.lua", text, true, std::nullopt, text.size() + 100}},
             Case{"size larger than the data, stored",
                  {"level.lua", text, false, std::nullopt, text.size() + 100}},
             Case{"size smaller than the data", {"level.lua", text, true, std::nullopt, 10}},
         })
    {
        std::vector<char> bytes = ZipFixture::Make({c.entry});
        ZipArchive zip(bytes.data(), bytes.size());
        ASSERT_TRUE(zip.GoToFirstFile()) << c.what;
        std::vector<char> data;
        EXPECT_FALSE(zip.ExtractCurrentFile(&data)) << c.what;
        // A failed extraction hands back no partial data.
        EXPECT_TRUE(data.empty()) << c.what;
        // The buffer takes the declared size, so the entry is read as far as its header claims.
        // For the declared size 10 the buffer holds 10 bytes, and extraction has to fail although
        // a 100-byte prefix of an intact entry is served.
        std::vector<char> buffer(zip.GetCurrentFileSize());
        EXPECT_FALSE(zip.ExtractCurrentFile(buffer.data(), buffer.size())) << c.what;
    }
}

TEST_F(ZipArchiveTest, ImpossibleSizesAreRefusedBeforeAllocating)
{
    // 4 GiB declared for a few bytes of data, and a size past the cap.
    for (uint64_t declared : {uint64_t(0xFFFFFF00), ZipArchive::kMaxEntrySize + 1})
    {
        std::vector<char> bytes =
            ZipFixture::Make({{"big.bin", "tiny", true, std::nullopt, declared}});
        ZipArchive zip(bytes.data(), bytes.size());
        ASSERT_TRUE(zip.GoToFirstFile());
        EXPECT_EQ(zip.GetCurrentFileSize(), declared);
        std::vector<char> data;
        EXPECT_FALSE(zip.ExtractCurrentFile(&data));
        // Capacity rather than size is checked because a vector that was resized and then cleared
        // would still report its memory.
        EXPECT_EQ(data.capacity(), 0u);
    }
}

TEST_F(ZipArchiveTest, EmptyEntryExtracts)
{
    std::vector<char> bytes = ZipFixture::Make({{"empty.txt", ""}});
    ZipArchive zip(bytes.data(), bytes.size());
    // The three bytes put in beforehand must be gone afterwards, so extraction replaces the
    // contents instead of appending.
    std::vector<char> data(3);
    EXPECT_TRUE(zip.ExtractCurrentFile(&data));
    EXPECT_TRUE(data.empty());
    // With nothing to copy, a null buffer of size 0 is accepted.
    EXPECT_TRUE(zip.ExtractCurrentFile(nullptr, 0));
}

TEST_F(ZipArchiveTest, NotAPackageFailsEverywhere)
{
    std::vector<char> bytes = ZipFixture::Make(kFrames);
    const std::string junk = "PK\x03\x04 but nothing else of a zip";
    struct Case
    {
        const char* what;
        const void* data;
        size_t size;
    };
    // The null case has a nonzero size and the empty case a valid pointer, so each is refused on
    // its own. Cutting 30 bytes takes off the 22-byte end record and 8 bytes of the central
    // directory before it, leaving the entries but no way to find them.
    for (const Case& c : {Case{"null", nullptr, 10}, Case{"empty", bytes.data(), 0},
                          Case{"junk", junk.data(), junk.size()},
                          Case{"no central directory", bytes.data(), bytes.size() - 30}})
    {
        ZipArchive zip;
        EXPECT_FALSE(zip.OpenMemory(c.data, c.size)) << c.what;
        EXPECT_FALSE(zip.GoToFirstFile());
        EXPECT_FALSE(zip.GoToNextFile());
        EXPECT_FALSE(zip.LocateFile("anim.lua"));
        EXPECT_EQ(zip.GetCurrentFileSize(), 0u);
        EXPECT_EQ(zip.GetCurrentFileName(), "");
        char buffer[4];
        EXPECT_FALSE(zip.ExtractCurrentFile(buffer, sizeof buffer));
        zip.Close();
    }
}

TEST_F(ZipArchiveTest, TruncatedOrFlippedPackagesNeverServeWrongBytes)
{
    // Every cut and a sweep of single-byte changes: whatever opens and extracts must give the
    // true contents; everything else must fail.
    std::vector<char> bytes = ZipFixture::Make(kFrames);
    auto check = [&](const std::vector<char>& image)
    {
        ZipArchive zip(image.data(), image.size());
        if (!zip.GoToFirstFile())
            return;
        do
        {
            std::string name = zip.GetCurrentFileName();
            std::vector<char> data;
            // In a do-while loop, continue goes to the GoToNextFile condition, so an entry that
            // fails is skipped and the walk goes on.
            if (!zip.ExtractCurrentFile(&data))
                continue;
            // Contents are compared with all sample entries instead of the one of the same name,
            // since a changed byte may sit in the name and leave the data intact.
            bool known = false;
            for (const auto& e : kFrames)
                known |= std::string(data.begin(), data.end()) == e.data;
            EXPECT_TRUE(known) << name;
        } while (zip.GoToNextFile());
    };
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
        check(std::vector<char>(bytes.begin(), bytes.begin() + cut));
    for (size_t at = 0; at < bytes.size(); at += 3)
    {
        std::vector<char> changed = bytes;
        // XOR with a nonzero value changes the byte whatever it was, so no pass tests the intact
        // package.
        changed[at] ^= 0x5A;
        check(changed);
    }
}

namespace
{
// Packages reached by path through the resource repository.
class ZipArchivePathTest : public ZipArchiveTest
{
protected:
    void SetUp() override
    {
        ZipArchiveTest::SetUp();
        dir = TestSupport::MakeScratchDir("zippath");
        // The alias table is set up before RepoBrowser and torn down after it, so DATA and ROOT
        // paths can be resolved for as long as the repository exists.
        Filepath::CreateAliasTable();
        Filepath::AddAlias("ROOT", dir.c_str());
        Filepath::AddAlias("DATA", (dir + "data/").c_str());
        RepoBrowser::Create();
    }
    void TearDown() override
    {
        RepoBrowser::Destroy();
        Filepath::DestroyAliasTable();
        ZipArchiveTest::TearDown();
    }
    std::string dir;
};
} // namespace

TEST_F(ZipArchivePathTest, OpensALooseFile)
{
    std::vector<char> bytes = ZipFixture::Make(kFrames);
    std::filesystem::create_directories(dir + "data/anims");
    ASSERT_TRUE(Util::WriteFileAtomically(dir + "data/anims/walk.zip", bytes.data(), bytes.size()));
    ZipArchive zip(Filepath::Path("DATA:anims/walk.zip"));
    ASSERT_TRUE(zip.IsOpen());
    ASSERT_TRUE(zip.LocateFile("frames/1.png"));
    std::vector<char> data;
    ASSERT_TRUE(zip.ExtractCurrentFile(&data));
    EXPECT_EQ(std::string(data.begin(), data.end()), kFrames[2].data);
}

TEST_F(ZipArchivePathTest, OpensAPackageInsideAnArchive)
{
    std::vector<char> bytes = ZipFixture::Make(kFrames);
    std::string error;
    ASSERT_TRUE(Util::WriteArchive(
        dir + "data_game.zelp",
        {{"anims/run.zip", std::vector<uint8_t>(bytes.begin(), bytes.end())}}, error))
        << error;
    // This test writes no loose run.zip, so the DATA path below has to be served from the archive
    // loaded here.
    ASSERT_TRUE(RepoBrowser::GetInstance()->LoadArchive("ROOT:data_game.zelp"));
    ZipArchive zip;
    ASSERT_TRUE(zip.Open("DATA:anims/run.zip"));
    EXPECT_EQ(zip.GetCurrentFileName(), "anim.lua");
}

TEST_F(ZipArchivePathTest, MissingPackageFails)
{
    ZipArchive zip(Filepath::Path("DATA:anims/nothing.zip"));
    EXPECT_FALSE(zip.IsOpen());
    EXPECT_FALSE(zip.GoToFirstFile());
    EXPECT_FALSE(zip.LocateFile("anim.lua"));
    RepoBrowser::Destroy();
    EXPECT_FALSE(zip.Open("DATA:anims/nothing.zip")); // no repository at all
    // Puts a repository back so that TearDown has one to destroy.
    RepoBrowser::Create();
}
