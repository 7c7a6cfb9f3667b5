// Fatal-signal handler. Uses only async-signal-safe calls.
#include "platform/CrashHandler.h"

#include "util/Revision.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace
{
char g_line[256];
std::atomic<int> g_logFd{-1};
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
    const int fd = g_logFd.load();
    if (fd >= 0)
        for (const char* text : texts)
            WriteText(fd, text);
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

} // namespace

void InstallCrashHandler()
{
    std::snprintf(g_line, sizeof g_line, "Error:Crash: %s_%s died of ", GetRevisionString(),
                  GetConfigurationName());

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

void SetCrashLogFile(int fd)
{
    const int old = g_logFd.exchange(fd);
    if (old >= 0)
        ::close(old);
}

void WriteSignalLine(const char* text)
{
    WriteLine({text});
}
