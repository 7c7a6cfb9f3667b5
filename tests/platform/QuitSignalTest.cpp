// Quit signals: at once during start-up, a request for the frame loop afterwards, and a second
// signal ends the process.
#include "platform/QuitSignal.h"

#include "platform/CrashHandler.h"
#include "support/TestSupport.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Runs `body` in a child with the handlers installed and its lines going to `log`; the child's
// wait status. The child ends with status 7 when `body` returns.
int Child(const std::string& log, const std::function<void()>& body)
{
    std::ofstream(log) << "before\n";
    const pid_t child = fork();
    if (child == 0)
    {
        SetCrashLogFile(open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
        QuitSignal::Install();
        body();
        _exit(7);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

struct SignalCase
{
    int sig;
    const char* line;
};

TEST(QuitSignal, DuringStartUpEachQuitSignalEndsTheProcessAtOnceWithItsLine)
{
    const std::string dir = TestSupport::MakeScratchDir("quitsignal");
    for (const SignalCase& c : {SignalCase{SIGTERM, "Quit signal (SIGTERM) during start-up"},
                                SignalCase{SIGINT, "Quit signal (SIGINT) during start-up"},
                                SignalCase{SIGHUP, "Quit signal (SIGHUP) during start-up"}})
    {
        const std::string log = dir + "startup.log";
        const int status = Child(log, [&] { raise(c.sig); });
        ASSERT_TRUE(WIFEXITED(status)) << c.line;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.line;
        EXPECT_NE(TestSupport::ReadFileBytes(log).find(c.line), std::string::npos)
            << TestSupport::ReadFileBytes(log);
    }
}

TEST(QuitSignal, InTheFrameLoopTheFirstSignalIsARequestAndTheSecondEndsTheProcess)
{
    const std::string log = TestSupport::MakeScratchDir("quitsignal") + "loop.log";
    // The first: a request the loop sees; the process goes on.
    int status = Child(log,
                       []
                       {
                           QuitSignal::StartupEnded();
                           if (QuitSignal::Received())
                               _exit(1);
                           raise(SIGTERM);
                           _exit(QuitSignal::Received() ? 7 : 2);
                       });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    // A second one, while the first is being taken up, ends the process as SIGTERM does.
    status = Child(log,
                   []
                   {
                       QuitSignal::StartupEnded();
                       raise(SIGTERM);
                       raise(SIGTERM);
                   });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(TestSupport::ReadFileBytes(log).find("Quit signal"), std::string::npos);
}

// What a script's run asks (Requested): a quit the frame loop took up, or a signal, until the
// next game starts in the process.
TEST(QuitSignal, AScriptRunSeesAQuitTakenUpOrSignalled)
{
    const std::string log = TestSupport::MakeScratchDir("quitsignal") + "requested.log";
    const int status = Child(log,
                             []
                             {
                                 QuitSignal::StartupEnded();
                                 // The looks into SDL's queue find no window to look at.
                                 for (int i = 0; i < 1000; ++i)
                                     if (QuitSignal::Requested())
                                         _exit(1);
                                 QuitSignal::Request();
                                 if (!QuitSignal::Requested())
                                     _exit(2);
                                 QuitSignal::Install();
                                 QuitSignal::StartupEnded();
                                 if (QuitSignal::Requested())
                                     _exit(3);
                                 raise(SIGTERM);
                                 _exit(QuitSignal::Requested() ? 7 : 4);
                             });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

// Without a window (SDL's video not started) or without the handlers, the check between
// start-up steps finds nothing to do.
TEST(QuitSignal, TheStartUpCheckWithoutAWindowGoesOn)
{
    const std::string log = TestSupport::MakeScratchDir("quitsignal") + "check.log";
    const int status = Child(log, [] { QuitSignal::CheckDuringStartup("Test Module"); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}
} // namespace
