// Log lines, warnings, error reports, start-up lines and the file output handler.
#include "util/Log.h"

#include "util/AtomicFile.h"
#include "util/CommandLine.h"
#include "util/Filepath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace
{
constexpr size_t kLineSize = 1024;
constexpr size_t kMaxEarlyLines = 512;

struct LogState
{
    std::recursive_mutex mutex;
    std::vector<LogOutputHandler*> handlers;
    CrashReportHook crashHook = nullptr;
    bool holdingEarlyLines = false;
    std::vector<std::string> earlyLines;
};

LogState& State()
{
    // Never destroyed: log calls may come from static destructors of other files.
    static LogState* state = new LogState;
    return *state;
}

std::atomic<bool> g_debugOutput{true};

void Emit(const char* text)
{
    LogState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // A handler may unregister itself (and log about it) while we walk the list.
    if (state.holdingEarlyLines && state.earlyLines.size() < kMaxEarlyLines)
        state.earlyLines.emplace_back(text);
    const std::vector<LogOutputHandler*> handlers = state.handlers;
    for (LogOutputHandler* handler : handlers)
    {
        if (std::find(state.handlers.begin(), state.handlers.end(), handler) !=
            state.handlers.end())
            handler->Write(text);
    }
    if (g_debugOutput.load(std::memory_order_relaxed))
    {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

void FormatInto(char (&buffer)[kLineSize], const char* format, va_list args)
{
    if (format == nullptr)
    {
        buffer[0] = 0;
        return;
    }
    int n = std::vsnprintf(buffer, kLineSize, format, args);
    if (n < 0)
        buffer[0] = 0;
    buffer[kLineSize - 1] = 0;
    // A line cut at the buffer's end still ends as the format asked, so the next line does
    // not run on after it.
    const size_t length = std::strlen(format);
    if (n >= static_cast<int>(kLineSize) && length > 0 && format[length - 1] == '\n')
        std::memcpy(buffer + kLineSize - 5, "...\n", 5);
}
} // namespace

void Printf(const char* format, ...)
{
    char buffer[kLineSize];
    va_list args;
    va_start(args, format);
    FormatInto(buffer, format, args);
    va_end(args);
    Emit(buffer);
}

int Warning(const char* format, ...)
{
    char buffer[kLineSize];
    va_list args;
    va_start(args, format);
    FormatInto(buffer, format, args);
    va_end(args);
    Printf("Warning: %s\n", buffer);
    return 0;
}

void VerboseWarning(const char* format, ...)
{
    if (!HasOption("verbose"))
        return;
    char buffer[kLineSize];
    va_list args;
    va_start(args, format);
    FormatInto(buffer, format, args);
    va_end(args);
    Printf("Warning: %s\n", buffer);
}

void ReportError(const char* message)
{
    const char* text = message ? message : "";
    Printf("Error:Fatal: %s\n", text);
    CrashReportHook hook;
    {
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        hook = State().crashHook;
    }
    if (hook)
        hook(std::string("Error:Crash/") + text);
}

void ReportErrorf(const char* format, ...)
{
    char buffer[kLineSize];
    va_list args;
    va_start(args, format);
    FormatInto(buffer, format, args);
    va_end(args);
    ReportError(buffer);
}

void RegisterOutputHandler(LogOutputHandler* handler)
{
    if (handler == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().handlers.push_back(handler);
}

void UnregisterOutputHandler(LogOutputHandler* handler)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    auto& handlers = State().handlers;
    auto it = std::find(handlers.begin(), handlers.end(), handler);
    if (it != handlers.end())
        handlers.erase(it);
}

void SetCrashReportHook(CrashReportHook hook)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().crashHook = hook;
}

void SetDebugOutputEnabled(bool enabled)
{
    g_debugOutput.store(enabled, std::memory_order_relaxed);
}

void HoldEarlyLogLines()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().holdingEarlyLines = true;
}

void ReleaseEarlyLogLines()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().holdingEarlyLines = false;
    State().earlyLines.clear();
    State().earlyLines.shrink_to_fit();
}

namespace
{
bool WriteAll(int fd, const char* text, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, text, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One log line appended to the file, with a line end when the text has none.
bool AppendLine(int fd, const char* text)
{
    const size_t length = std::strlen(text);
    if (!WriteAll(fd, text, length))
        return false;
    return (length > 0 && text[length - 1] == '\n') || WriteAll(fd, "\n", 1);
}
} // namespace

FileDump::FileDump(const char* aliasPath, const char* mode)
{
    m_path = Filepath::ResolveSystemPath(aliasPath ? aliasPath : "");
    Filepath::CreateParentDirectoriesOf(m_path);
    const bool truncate = mode && mode[0] == 'w';
    const int fd = m_path.empty() ? -1
                                  : Util::OpenRegularFile(m_path, O_WRONLY | O_CREAT | O_APPEND |
                                                                      (truncate ? O_TRUNC : 0));
    if (fd < 0)
    {
        ReportErrorf("Error opening file: %s", aliasPath ? aliasPath : "");
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        for (const std::string& line : State().earlyLines)
            AppendLine(fd, line.c_str());
        RegisterOutputHandler(this);
    }
    ::close(fd);
}

FileDump::~FileDump()
{
    UnregisterOutputHandler(this);
}

bool FileDump::Write(const char* text)
{
    const int fd = Util::OpenRegularFile(m_path, O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0)
    {
        UnregisterOutputHandler(this);
        ReportErrorf("Error opening file: %s", m_path.c_str());
        return false;
    }
    AppendLine(fd, text);
    ::close(fd);
    return true;
}
