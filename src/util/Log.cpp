// Log lines, warnings, fatal errors and the file output handler.
#include "util/Log.h"

#include "util/CommandLine.h"
#include "util/Filepath.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
constexpr size_t kLineSize = 1024;

struct LogState
{
    std::recursive_mutex mutex;
    std::vector<dbOutputHandler*> handlers;
    CrashReportHook crashHook = nullptr;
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
    const std::vector<dbOutputHandler*> handlers = state.handlers;
    for (dbOutputHandler* handler : handlers)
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

void Fatal(const char* message)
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

void Fatalf(const char* format, ...)
{
    char buffer[kLineSize];
    va_list args;
    va_start(args, format);
    FormatInto(buffer, format, args);
    va_end(args);
    Fatal(buffer);
}

void RegisterOutputHandler(dbOutputHandler* handler)
{
    if (handler == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().handlers.push_back(handler);
}

void UnregisterOutputHandler(dbOutputHandler* handler)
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

FileDump::FileDump(const char* aliasPath, const char* mode)
{
    m_path = Filepath::ResolveSystemPath(aliasPath ? aliasPath : "");
    Filepath::CreateParentDirectoriesOf(m_path);
    FILE* file = m_path.empty() ? nullptr : std::fopen(m_path.c_str(), mode);
    if (file == nullptr)
    {
        Fatalf("Error opening file: %s", aliasPath ? aliasPath : "");
        return;
    }
    std::fclose(file);
    RegisterOutputHandler(this);
}

FileDump::~FileDump()
{
    UnregisterOutputHandler(this);
}

bool FileDump::Write(const char* text)
{
    FILE* file = std::fopen(m_path.c_str(), "a");
    if (file == nullptr)
    {
        UnregisterOutputHandler(this);
        Fatalf("Error opening file: %s", m_path.c_str());
        return false;
    }
    size_t len = std::strlen(text);
    std::fputs(text, file);
    if (len == 0 || text[len - 1] != '\n')
        std::fputc('\n', file);
    std::fclose(file);
    return true;
}
