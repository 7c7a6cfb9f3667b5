// File records: reads, seeks, lines, printf, and the write-back at close.
#include "util/FileIO.h"

#include "FakeCloud.h"
#include "ScratchAliasTest.h"
#include "support/TestSupport.h"
#include "util/AtomicFile.h"
#include "util/BoundedRead.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace Util;

using FileIOTest = ScratchAliasTest;

TEST_F(FileIOTest, EmptyHandleGivesNeutralResults)
{
    FileHandle h = FileOpen("APPDATA:missing.txt", "rb");
    ASSERT_FALSE(h);
    char buffer[8];
    EXPECT_TRUE(FileEof(h));
    EXPECT_EQ(FileRead(buffer, 8, h), 0u);
    EXPECT_EQ(FileWrite("x", 1, h), 0u);
    EXPECT_EQ(FileTell(h), -1);
    EXPECT_EQ(FileSeek(h, 0, 0), -1);
    EXPECT_EQ(FileError(h), 1);
    EXPECT_EQ(FileReadLine(buffer, 8, h), nullptr);
    EXPECT_EQ(FilePrintf(h, "%d", 5), 0);
    EXPECT_FALSE(FileClose(h));
    EXPECT_FALSE(FileOpen("APPDATA:", "rb")); // a folder is not a file
}

TEST_F(FileIOTest, PipesAreRefusedWithoutBlocking)
{
    // A pipe named like a save or settings file would hold an open for reading until a writer
    // comes: every reader refuses it at once instead.
    const std::string pipe = dir + "settings.ini";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(FileOpen("APPDATA:settings.ini", "rb"));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(ReadWholeFile(pipe, bytes));
    EXPECT_EQ(OpenRegularFile(pipe, O_RDONLY), -1);
    EXPECT_EQ(OpenRegularFile(pipe, O_WRONLY), -1);
    // Writing replaces it with a regular file.
    FileHandle w = FileOpen("APPDATA:settings.ini", "wb");
    FileWrite("x", 1, w);
    EXPECT_TRUE(FileClose(w));
    EXPECT_EQ(TestSupport::ReadFileBytes(pipe), "x");
    // A pipe left under the temporary's name does not stop the next write either.
    const std::string temporary = dir + "other.ini.vrik-tmp";
    ASSERT_EQ(mkfifo(temporary.c_str(), 0600), 0);
    EXPECT_TRUE(WriteFileAtomically(dir + "other.ini", "y", 1));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "other.ini"), "y");
}

TEST_F(FileIOTest, WriteThenRead)
{
    FileHandle w = FileOpen("APPDATA:Out.txt", "wb");
    ASSERT_TRUE(w);
    EXPECT_FALSE(std::filesystem::exists(dir + "out.txt")); // nothing before close
    EXPECT_EQ(FileWrite("abcd", 4, w), 4u);
    EXPECT_EQ(FileSeek(w, 2, 0), 0);
    EXPECT_EQ(FileWrite("XYZ", 3, w), 3u); // 3 bytes at 2 of 4 give 5
    EXPECT_EQ(FileLength(w), 5);
    EXPECT_TRUE(FileClose(w));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "out.txt"), "abXYZ");

    FileHandle r = FileOpen("APPDATA:out.txt", "rb");
    ASSERT_TRUE(r);
    EXPECT_EQ(FileError(r), 0);
    char buffer[16] = {};
    EXPECT_EQ(FileRead(buffer, sizeof buffer, r), 5u);
    EXPECT_TRUE(FileEof(r));
    EXPECT_EQ(GetOpenFileCount(), openFilesAtStart + 1);
    EXPECT_TRUE(FileClose(r));
    EXPECT_EQ(GetOpenFileCount(), openFilesAtStart);
}

TEST_F(FileIOTest, SeekRules)
{
    FileIORecord rec("x", false, false);
    rec.SetContents("hello");
    EXPECT_EQ(rec.Seek(0, 2), 0);
    EXPECT_EQ(rec.Tell(), 5u);
    EXPECT_TRUE(rec.Eof());
    EXPECT_EQ(rec.Seek(1, 2), 0);
    char c = 0;
    EXPECT_EQ(rec.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'o');
    EXPECT_EQ(rec.Seek(2, 0), 0);
    EXPECT_EQ(rec.Seek(6, 0), -1);
    EXPECT_EQ(rec.Tell(), 2u);
    EXPECT_EQ(rec.Seek(6, 2), -1);
    EXPECT_EQ(rec.Seek(static_cast<uint32_t>(-1), 1), 0); // back one from the current position
    EXPECT_EQ(rec.Tell(), 1u);
    EXPECT_EQ(rec.Seek(static_cast<uint32_t>(-2), 1), -1);
    EXPECT_EQ(rec.Seek(4, 1), 0);
    EXPECT_EQ(rec.Seek(1, 1), -1);
}

TEST_F(FileIOTest, ReadLineLikeFgets)
{
    FileIORecord rec("x", false, false);
    rec.SetContents("ab\ncd");
    char buffer[4];
    ASSERT_NE(rec.ReadLine(buffer, 4), nullptr);
    EXPECT_STREQ(buffer, "ab\n");
    ASSERT_NE(rec.ReadLine(buffer, 4), nullptr);
    EXPECT_STREQ(buffer, "cd");
    EXPECT_EQ(rec.ReadLine(buffer, 4), nullptr);

    rec.SetContents("abcdef\n");
    rec.Seek(0, 0);
    ASSERT_NE(rec.ReadLine(buffer, 4), nullptr);
    EXPECT_STREQ(buffer, "abc"); // a long line comes in pieces
    ASSERT_NE(rec.ReadLine(buffer, 4), nullptr);
    EXPECT_STREQ(buffer, "def");
    ASSERT_NE(rec.ReadLine(buffer, 4), nullptr);
    EXPECT_STREQ(buffer, "\n");
}

TEST_F(FileIOTest, PrintfNeverOverflows)
{
    FileHandle w = FileOpen("APPDATA:long.txt", "wt");
    const std::string big(5000, 'q');
    EXPECT_EQ(FilePrintf(w, "[%s]%d", big.c_str(), 42), 5004);
    EXPECT_EQ(FilePrintf(w, "%s", ""), 0);
    EXPECT_TRUE(FileClose(w));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "long.txt"), "[" + big + "]42");
}

TEST_F(FileIOTest, EmptyWriteCreatesAnEmptyFileAndDroppedHandlesAreNotWritten)
{
    ASSERT_TRUE(FileClose(FileOpen("APPDATA:empty.txt", "wb")));
    EXPECT_TRUE(std::filesystem::exists(dir + "empty.txt"));
    EXPECT_EQ(std::filesystem::file_size(dir + "empty.txt"), 0u);
    std::weak_ptr<FileIORecord> watch;
    {
        FileHandle dropped = FileOpen("APPDATA:dropped.txt", "wb");
        FileWrite("x", 1, dropped);
        watch = dropped;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "dropped.txt"));
    // The open-file list keeps the dropped record until it is closed; closing it here leaves
    // the list as the test found it.
    FileHandle kept = watch.lock();
    ASSERT_TRUE(kept);
    EXPECT_EQ(GetOpenFileCount(), openFilesAtStart + 1);
    EXPECT_TRUE(FileClose(kept));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "dropped.txt"), "x");
}

TEST_F(FileIOTest, FailedWriteKeepsTheOldFile)
{
    std::ofstream(dir + "keep.txt") << "old";
    // The temporary beside the file cannot be created: a folder holds its name.
    std::filesystem::create_directories(dir + "keep.txt.vrik-tmp");
    FileHandle w = FileOpen("APPDATA:keep.txt", "wb");
    FilePrintf(w, "new");
    EXPECT_FALSE(FileClose(w));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "keep.txt"), "old");

    // A parent that is a regular file.
    std::ofstream(dir + "plain") << "p";
    FileHandle w2 = FileOpen("APPDATA:plain/x.txt", "wb");
    FilePrintf(w2, "new");
    EXPECT_FALSE(FileClose(w2));
}

TEST_F(FileIOTest, WriteIntoReadOnlyFolderKeepsTheOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    std::filesystem::create_directories(dir + "ro");
    std::ofstream(dir + "ro/f.txt") << "old";
    chmod((dir + "ro").c_str(), 0555);
    FileHandle w = FileOpen("APPDATA:ro/f.txt", "wb");
    FilePrintf(w, "new");
    EXPECT_FALSE(FileClose(w));
    chmod((dir + "ro").c_str(), 0755);
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "ro/f.txt"), "old");
}

TEST_F(FileIOTest, CloudRecords)
{
    FakeCloud cloud(dir);
    cloud.files["profiles/profile.prf"] = {'p', 'r', 'f'};
    FileHandle r = FileOpen("CLOUD:Profiles\\Profile.prf", "rb");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->IsCloud());
    EXPECT_EQ(r->GetName(), "profiles/profile.prf");
    EXPECT_EQ(FileLength(r), 3);
    FileCloseRead(r);

    ASSERT_TRUE(FileClose(FileOpen("CLOUD:empty.dat", "wb")));
    ASSERT_TRUE(cloud.files.count("empty.dat"));
    EXPECT_TRUE(cloud.files["empty.dat"].empty());

    cloud.failWrites = true;
    FileHandle w = FileOpen("CLOUD:profiles/profile.prf", "wb");
    FilePrintf(w, "new");
    EXPECT_FALSE(FileClose(w));
    EXPECT_EQ(cloud.Text("profiles/profile.prf"), "prf");

    cloud.enabled = false; // CLOUD is then a plain folder
    FileHandle d = FileOpen("CLOUD:disk.txt", "wb");
    FilePrintf(d, "on disk");
    EXPECT_TRUE(FileClose(d));
    EXPECT_EQ(TestSupport::ReadFileBytes(dir + "disk.txt"), "on disk");
}
// A file larger than its reader accepts is refused on its size alone, disk or cloud: no byte
// of it is read (a 2 GB profile once took 84 s and 8.8 GB).
TEST_F(FileIOTest, OpenAtMostRefusesLargeFilesBeforeReading)
{
    const std::string big = dir + "big.prf";
    std::ofstream(big) << "x";
    std::filesystem::resize_file(big, 2ull << 30); // sparse
    std::ofstream(dir + "small.prf") << "small";
    TestSupport::LogCapture log;
    SetDebugOutputEnabled(false);
    EXPECT_FALSE(FileOpenAtMost(Filepath::Path(big), 1u << 20));
    EXPECT_TRUE(log.Contains("is too large (2147483648 bytes; at most 1048576)"));
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(ReadWholeFile(big, bytes, 1u << 20));
    EXPECT_TRUE(bytes.empty());
    FileHandle small = FileOpenAtMost(Filepath::Path(dir + "small.prf"), 5);
    ASSERT_TRUE(small);
    EXPECT_EQ(FileLength(small), 5);
    FileCloseRead(small);
    EXPECT_FALSE(FileOpenAtMost(Filepath::Path(dir + "small.prf"), 4));
    uint64_t size = 0;
    EXPECT_TRUE(FileSizeOf(Filepath::Path(big), &size));
    EXPECT_EQ(size, 2ull << 30);

    FakeCloud cloud(dir);
    cloud.files["profiles/profile.prf"] = {'p'};
    cloud.claimedSizes["profiles/profile.prf"] = 2ull << 30;
    EXPECT_FALSE(FileOpenAtMost("CLOUD:profiles/profile.prf", 1u << 20));
    EXPECT_TRUE(FileSizeOf("CLOUD:profiles/profile.prf", &size));
    EXPECT_EQ(size, 2ull << 30);
    // Moving a cloud file copies it through memory: not one this large.
    EXPECT_FALSE(Filepath::Rename("CLOUD:profiles/profile.prf", "CLOUD:profiles/moved.prf"));
    EXPECT_EQ(cloud.reads, 0);
    EXPECT_FALSE(cloud.files.count("profiles/moved.prf"));
    SetDebugOutputEnabled(true);
}
} // namespace
