// The log's fallback folder: only a private runtime folder of this user's, never one others can
// reach.
#include "shell/LogFallback.h"

#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
namespace fs = std::filesystem;

TEST(LogFallback, OnlyAPrivateRuntimeFolderServes)
{
    const TestSupport::EnvironmentScope runtime("XDG_RUNTIME_DIR");
    const std::string dir = TestSupport::MakeScratchDir("log-fallback");
    const std::string closed = dir + "closed", open = dir + "open", linked = dir + "linked";
    fs::create_directories(closed);
    fs::create_directories(open);
    ASSERT_EQ(chmod(closed.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    fs::create_directory_symlink(closed, linked);

    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(FindFallbackLogFolder(), "") << "unset";
    struct Case
    {
        std::string runtime;
        std::string expected;
    };
    const Case cases[] = {
        {"relative/run", ""},
        {open, ""},                         // others may write into it
        {linked, ""},                       // a link, not the folder itself
        {dir + "missing", ""},              // not there
        {closed, closed + "/vrik2/"},       // made on first use
        {closed + "/", closed + "/vrik2/"}, // found again, whatever the spelling
    };
    for (const Case& c : cases)
    {
        setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
        EXPECT_EQ(FindFallbackLogFolder(), c.expected) << c.runtime;
    }
    struct stat st;
    ASSERT_EQ(lstat((closed + "/vrik2").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A vrik2 entry that is not a private folder of this user's is not used.
    const std::string other = dir + "other";
    fs::create_directories(other);
    ASSERT_EQ(chmod(other.c_str(), 0700), 0);
    fs::create_directory_symlink(open, other + "/vrik2");
    setenv("XDG_RUNTIME_DIR", other.c_str(), 1);
    EXPECT_EQ(FindFallbackLogFolder(), "");
}
} // namespace
