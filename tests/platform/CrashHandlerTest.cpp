// The fatal-signal handler leaves its line even when the stack itself has overflowed.
#include "platform/CrashHandler.h"

#include "support/TestSupport.h"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
volatile int g_stop = 0;

// Deep enough frames that the recursion overflows the stack within a few thousand calls.
int Recurse(int depth)
{
    volatile char frame[4096];
    frame[depth % sizeof frame] = static_cast<char>(depth);
    if (g_stop)
        return frame[0];
    return Recurse(depth + 1) + frame[depth % sizeof frame];
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs `crash` in a child with the handler installed (logging to `log`); the child's status.
template <typename Crash> int CrashChild(const std::string& log, Crash crash)
{
    std::ofstream(log) << "before\n";
    const pid_t child = fork();
    if (child == 0)
    {
        // A small stack overflows quickly.
        rlimit stack{};
        getrlimit(RLIMIT_STACK, &stack);
        stack.rlim_cur = std::min<rlim_t>(stack.rlim_cur, 1 << 20);
        setrlimit(RLIMIT_STACK, &stack);
        InstallCrashHandler();
        SetCrashLogFile(open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
        crash();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(CrashHandler, StackOverflowLeavesItsLineInTheLog)
{
    const std::string log = TestSupport::MakeScratchDir("crash") + "overflow.log";
    const int status = CrashChild(log, [] { Recurse(0); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const std::string text = ReadAll(log);
    EXPECT_EQ(text.rfind("before\n", 0), 0u) << text;
    EXPECT_NE(text.find("Error:Crash: "), std::string::npos) << text;
    EXPECT_NE(text.find("died of SIGSEGV\n"), std::string::npos) << text;
}

TEST(CrashHandler, AbortIsLoggedAndStillEndsTheProcess)
{
    const std::string log = TestSupport::MakeScratchDir("crash-abort") + "abort.log";
    const int status = CrashChild(log, [] { abort(); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_NE(ReadAll(log).find("died of SIGABRT\n"), std::string::npos);
}
} // namespace
