// Fatal-signal handler. Uses only async-signal-safe calls.
#include "platform/CrashHandler.h"

#include "util/Revision.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <fcntl.h>
#include <unistd.h>

namespace
{
char g_line[256];
char g_logPath[1024];

void WriteText(int fd, const char* text)
{
    ssize_t unused = ::write(fd, text, std::strlen(text));
    (void)unused;
}

void OnFatalSignal(int sig)
{
    const char* name = sig == SIGSEGV   ? "SIGSEGV"
                       : sig == SIGBUS  ? "SIGBUS"
                       : sig == SIGFPE  ? "SIGFPE"
                       : sig == SIGILL  ? "SIGILL"
                       : sig == SIGABRT ? "SIGABRT"
                                        : "signal";
    WriteText(2, g_line);
    WriteText(2, name);
    WriteText(2, "\n");
    if (g_logPath[0])
    {
        int fd = ::open(g_logPath, O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0)
        {
            WriteText(fd, g_line);
            WriteText(fd, name);
            WriteText(fd, "\n");
            ::close(fd);
        }
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}
} // namespace

void InstallCrashHandler(const char* logPath)
{
    std::snprintf(g_line, sizeof g_line, "Error:Crash: %s_%s died of ", GetRevisionString(),
                  GetConfigurationName());
    g_logPath[0] = 0;
    if (logPath)
        std::snprintf(g_logPath, sizeof g_logPath, "%s", logPath);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, OnFatalSignal);
}
