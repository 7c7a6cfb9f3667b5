// Fatal-signal handler. Uses only async-signal-safe calls.
#include "platform/CrashHandler.h"

#include "util/Revision.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace
{
char g_line[256];
char g_logPath[1024];
// The handler runs here, so a stack overflow, which leaves no room on the thread's own stack,
// still gets its line written. Static: nothing is allocated once a signal arrives.
alignas(16) char g_signalStack[64 * 1024];

void WriteText(int fd, const char* text)
{
    ssize_t unused = ::write(fd, text, std::strlen(text));
    (void)unused;
}

// The texts to stderr and to the log file, each in turn.
void WriteLine(std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        WriteText(2, text);
    if (g_logPath[0])
    {
        // Non-blocking: a pipe put in place of the log must not hold the dying process.
        int fd = ::open(g_logPath, O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd >= 0)
        {
            for (const char* text : texts)
                WriteText(fd, text);
            ::close(fd);
        }
    }
}

void OnFatalSignal(int sig)
{
    const char* name = sig == SIGSEGV   ? "SIGSEGV"
                       : sig == SIGBUS  ? "SIGBUS"
                       : sig == SIGFPE  ? "SIGFPE"
                       : sig == SIGILL  ? "SIGILL"
                       : sig == SIGABRT ? "SIGABRT"
                                        : "signal";
    WriteLine({g_line, name, "\n"});
    // SA_RESETHAND restored the default action: raising again ends the process with the
    // signal once this handler returns.
    ::raise(sig);
}

void CopyLogPath(const char* logPath)
{
    // Written before the handler is needed; a signal arriving mid-copy finds a NUL first.
    g_logPath[0] = 0;
    if (!logPath || !logPath[0])
        return;
    const size_t length = std::strlen(logPath);
    if (length >= sizeof g_logPath)
        return;
    std::memcpy(g_logPath + 1, logPath + 1, length);
    g_logPath[0] = logPath[0];
}
} // namespace

void InstallCrashHandler(const char* logPath)
{
    std::snprintf(g_line, sizeof g_line, "Error:Crash: %s_%s died of ", GetRevisionString(),
                  GetConfigurationName());
    CopyLogPath(logPath);

    stack_t stack{};
    stack.ss_sp = g_signalStack;
    stack.ss_size = sizeof g_signalStack;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);

    struct sigaction action
    {
    };
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(sig, &action, nullptr);
}

void SetCrashLogPath(const char* logPath)
{
    CopyLogPath(logPath);
}

void WriteSignalLine(const char* text)
{
    WriteLine({text});
}
