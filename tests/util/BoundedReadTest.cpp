// The bounded read path: each hostile file a shared folder can hold (links out of it, /proc
// files, pipes, devices, folders, files larger than they say) is refused or read only to its
// bound, without blocking, and the save root's files are read inside the save root.
#include "util/BoundedRead.h"

#include "FakeCloud.h"
#include "support/TestSupport.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace Util;
namespace fs = std::filesystem;

class BoundedReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = TestSupport::MakeScratchDir("boundedread");
        folder = dir + "shared";
        fs::create_directories(folder + "/sub");
        std::ofstream(folder + "/good.txt") << "twelve bytes";
        std::ofstream(folder + "/sub/inner.txt") << "inner";
        std::ofstream(dir + "outside.txt") << "a secret beside the folder";
    }
    void Link(const std::string& target, const std::string& name)
    {
        ASSERT_EQ(::symlink(target.c_str(), (folder + "/" + name).c_str()), 0) << name;
    }
    // A file that says it holds `size` bytes and holds nothing but holes.
    void Sparse(const std::string& name, uint64_t size)
    {
        std::ofstream(folder + "/" + name) << "VRIK";
        fs::resize_file(folder + "/" + name, size);
    }

    std::string dir;
    std::string folder;
};

TEST_F(BoundedReadTest, EveryHostileFileIsRefusedOrReadToItsBoundOnly)
{
    Link(dir + "outside.txt", "out.txt");
    Link("/proc/self/pagemap", "pagemap");
    Link("/etc", "etc");
    Link("/dev/zero", "zero");
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
    Sparse("sparse.vrk", 64ull << 20);
    struct Case
    {
        const char* name;
        ReadRefusal expected;
    };
    const Case cases[] = {
        {"good.txt", ReadRefusal::None},           {"sub/inner.txt", ReadRefusal::None},
        {"missing.txt", ReadRefusal::Missing},     {"out.txt", ReadRefusal::OutOfFolder},
        {"pagemap", ReadRefusal::OutOfFolder},     {"etc/passwd", ReadRefusal::OutOfFolder},
        {"zero", ReadRefusal::OutOfFolder},        {"../outside.txt", ReadRefusal::OutOfFolder},
        {"/etc/passwd", ReadRefusal::OutOfFolder}, {"pipe", ReadRefusal::NotRegular},
        {"sub", ReadRefusal::NotRegular},          {"sparse.vrk", ReadRefusal::TooLarge},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes{1, 2, 3};
        EXPECT_EQ(ReadFileInFolder(folder, c.name, bytes, 1u << 20), c.expected) << c.name;
        if (c.expected != ReadRefusal::None)
        {
            EXPECT_TRUE(bytes.empty()) << c.name;
        }
        FileStamp stamp;
        EXPECT_EQ(StampFileInFolder(folder, c.name, &stamp),
                  c.expected == ReadRefusal::TooLarge ? ReadRefusal::None : c.expected)
            << c.name;
    }
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadFileInFolder(folder, "good.txt", bytes, 12), ReadRefusal::None);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "twelve bytes");
    EXPECT_EQ(ReadFileInFolder(folder, "good.txt", bytes, 11), ReadRefusal::TooLarge);
    EXPECT_NE(std::string(DescribeRefusal(ReadRefusal::OutOfFolder)).find("link"),
              std::string::npos);
}

// A /proc file says it is empty and holds more: the read stops at the bound.
TEST_F(BoundedReadTest, AFileLargerThanItSaysStopsAtTheBound)
{
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadDiskFile("/proc/self/pagemap", bytes, 1u << 20), ReadRefusal::TooLarge);
    EXPECT_TRUE(bytes.empty());
    errno = 0;
    EXPECT_FALSE(ReadWholeFile("/proc/self/pagemap", bytes, 1u << 20));
    EXPECT_EQ(errno, EFBIG);
    // One that says the truth and fits is read whole.
    EXPECT_EQ(ReadDiskFile("/proc/self/stat", bytes, 1u << 20), ReadRefusal::None);
    EXPECT_FALSE(bytes.empty());
}

TEST_F(BoundedReadTest, PartsAreReadOnlyFromFilesWithinTheBound)
{
    Sparse("sparse.vrk", 64ull << 20);
    char head[8] = {};
    size_t got = 0;
    FileStamp stamp;
    EXPECT_EQ(ReadFilePartInFolder(folder, "sparse.vrk", 0, head, 4, 64ull << 20, &got, &stamp),
              ReadRefusal::None);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(head, 4), "VRIK");
    EXPECT_EQ(stamp.size, 64ull << 20);
    EXPECT_EQ(ReadFilePartInFolder(folder, "sparse.vrk", 0, head, 4, 1u << 20, &got),
              ReadRefusal::TooLarge);
    EXPECT_EQ(got, 0u);
    // From an offset to the end of the file, and nothing past it.
    EXPECT_EQ(ReadFilePartInFolder(folder, "good.txt", 7, head, 8, 100, &got), ReadRefusal::None);
    EXPECT_EQ(std::string(head, got), "bytes");
    EXPECT_EQ(ReadFilePartInFolder(folder, "good.txt", 12, head, 8, 100, &got), ReadRefusal::None);
    EXPECT_EQ(got, 0u);
}

// A file that changes is told from the one read before by its stamp.
TEST_F(BoundedReadTest, AStampChangesWithTheFile)
{
    FileStamp before, after;
    ASSERT_EQ(StampFileInFolder(folder, "good.txt", &before), ReadRefusal::None);
    ASSERT_EQ(StampFileInFolder(folder, "good.txt", &after), ReadRefusal::None);
    EXPECT_EQ(before, after);
    std::ofstream(folder + "/good.txt.new") << "twelve bytez";
    fs::rename(folder + "/good.txt.new", folder + "/good.txt");
    ASSERT_EQ(StampFileInFolder(folder, "good.txt", &after), ReadRefusal::None);
    EXPECT_NE(before, after);
}

// Paths under the save root are read inside it: a link there cannot show a file elsewhere.
TEST_F(BoundedReadTest, DiskFilesUnderTheSaveRootStayInsideIt)
{
    FakeCloud cloud(folder + "/"); // installs itself while it lives
    Link(dir + "outside.txt", "out.txt");
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(IsInSaveRoot(folder + "/out.txt"));
    EXPECT_EQ(ReadDiskFile(folder + "/out.txt", bytes, 1u << 20), ReadRefusal::OutOfFolder);
    EXPECT_EQ(ReadDiskFile(folder + "/good.txt", bytes, 1u << 20), ReadRefusal::None);
    EXPECT_FALSE(IsInSaveRoot(dir + "outside.txt"));
    EXPECT_EQ(ReadDiskFile(dir + "outside.txt", bytes, 1u << 20), ReadRefusal::None);
    // A part of a file, the same way.
    char head[4] = {};
    size_t got = 0;
    EXPECT_EQ(ReadDiskFilePart(folder + "/out.txt", 0, head, 4, 1u << 20, &got),
              ReadRefusal::OutOfFolder);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(ReadDiskFilePart(folder + "/good.txt", 0, head, 4, 1u << 20, &got),
              ReadRefusal::None);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(ReadDiskFilePart(dir + "outside.txt", 0, head, 4, 1u << 20, &got), ReadRefusal::None);
    EXPECT_EQ(ReadDiskFilePart(folder + "/good.txt", 0, head, 4, 4, &got), ReadRefusal::TooLarge);
}
} // namespace
