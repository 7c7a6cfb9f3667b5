// Log lines, warnings, error reports, start-up lines and the file output handler.
#include "util/Log.h"

#include "util/BoundedRead.h"
#include "util/CommandLine.h"
#include "util/Filepath.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace
{
constexpr size_t kLineSize = 1024;
constexpr size_t kMaxEarlyLines = 512;

// Kinds of warning tracked at once; later kinds share one count.
constexpr size_t kMaxWarningKinds = 128;
// A format with fewer letters of its own than this ("%s", "%s: %s") says little about the kind:
// the first characters of the text join it.
constexpr int kGenericFormatLetters = 8;
constexpr size_t kKindTextLength = 40;

using Clock = std::chrono::steady_clock;

struct WarningKind
{
    std::string shownAs; // how the summary names the kind
    Clock::time_point windowStart;
    int shown = 0;
    uint64_t hidden = 0;
};

struct LogState
{
    std::recursive_mutex mutex;
    std::vector<LogOutputHandler*> handlers;
    CrashReportHook crashHook = nullptr;
    bool holdingEarlyLines = false;
    std::vector<std::string> earlyLines;
    std::map<std::string, WarningKind> warningKinds;
    double warningWindowSeconds = kWarningWindowSeconds;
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

// Letters of a format outside its conversions.
int FormatLetters(const char* format)
{
    int letters = 0;
    for (const char* p = format; *p; ++p)
    {
        if (*p == '%')
        {
            // Flags, width, precision and length, up to the conversion letter.
            while (p[1] && !std::strchr("diouxXeEfFgGaAcspn%", p[1]))
                ++p;
            if (p[1])
                ++p;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(*p)))
            ++letters;
    }
    return letters;
}

std::string SummaryLine(const WarningKind& kind)
{
    std::string line = "Warning: " + std::to_string(kind.hidden) + " more warnings like \"" +
                       kind.shownAs + "\" were not logged\n";
    if (line.size() >= kLineSize)
        line = line.substr(0, kLineSize - 5) + "...\n";
    return line;
}

// Whether a warning of `format` with `text` is logged in full. The line that sums up what an
// ended window did not show, if any, is put in `summary`. Called under the log's lock.
bool AdmitWarning(const char* format, const char* text, std::string* summary)
{
    LogState& state = State();
    std::string key = format ? format : "";
    std::string shownAs = key;
    if (FormatLetters(key.c_str()) < kGenericFormatLetters)
    {
        // Numbers in the text (indices, counts) do not make another kind: each is one "#".
        shownAs.clear();
        const size_t length = std::min(std::strlen(text), kKindTextLength);
        for (size_t i = 0; i < length; ++i)
        {
            const bool digit = text[i] >= '0' && text[i] <= '9';
            if (!digit)
                shownAs += text[i];
            else if (shownAs.empty() || shownAs.back() != '#')
                shownAs += '#';
        }
        if (std::strlen(text) > kKindTextLength)
            shownAs += "...";
        key += '\x1f' + shownAs;
    }
    auto it = state.warningKinds.find(key);
    if (it == state.warningKinds.end())
    {
        if (state.warningKinds.size() >= kMaxWarningKinds)
        {
            key.clear();
            shownAs = "(warnings of other kinds)";
        }
        it = state.warningKinds.try_emplace(key).first;
        it->second.shownAs = shownAs;
    }
    WarningKind& kind = it->second;
    const Clock::time_point now = Clock::now();
    if (kind.shown > 0 &&
        now - kind.windowStart >= std::chrono::duration<double>(state.warningWindowSeconds))
    {
        if (kind.hidden > 0)
            *summary = SummaryLine(kind);
        kind.shown = 0;
        kind.hidden = 0;
    }
    if (kind.shown == 0)
        kind.windowStart = now;
    if (kind.shown < kWarningsShown)
    {
        ++kind.shown;
        return true;
    }
    ++kind.hidden;
    return false;
}

void EmitWarning(const char* format, const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    std::string summary;
    const bool show = AdmitWarning(format, text, &summary);
    if (!summary.empty())
        Emit(summary.c_str());
    if (show)
        Printf("Warning: %s\n", text);
}
} // namespace

void FlushRepeatedWarnings()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    for (auto& [key, kind] : State().warningKinds)
    {
        if (kind.hidden == 0)
            continue;
        Emit(SummaryLine(kind).c_str());
        kind.hidden = 0;
    }
}

void ResetRepeatedWarnings(double seconds)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().warningKinds.clear();
    State().warningWindowSeconds = seconds;
}

void SetRepeatedWarningWindow(double seconds)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().warningWindowSeconds = seconds;
}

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
    EmitWarning(format, buffer);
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
    EmitWarning(format, buffer);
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
        // Not an error of the program: the caller says where the log goes instead.
        const char* reason = m_path.empty() ? "no such alias" : std::strerror(errno);
        Warning("Cannot write the log file %s: %s",
                m_path.empty() ? (aliasPath ? aliasPath : "") : m_path.c_str(), reason);
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        for (const std::string& line : State().earlyLines)
            AppendLine(fd, line.c_str());
        RegisterOutputHandler(this);
    }
    ::close(fd);
    m_open = true;
}

FileDump::~FileDump()
{
    // The counts of warnings not shown reach the file before it closes.
    FlushRepeatedWarnings();
    UnregisterOutputHandler(this);
}

bool FileDump::Write(const char* text)
{
    const int fd = Util::OpenRegularFile(m_path, O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0)
    {
        const int error = errno;
        UnregisterOutputHandler(this);
        m_open = false;
        Warning("Cannot write the log file %s any more: %s; the log goes on to stderr and any "
                "other log file",
                m_path.c_str(), std::strerror(error));
        return false;
    }
    AppendLine(fd, text);
    ::close(fd);
    return true;
}
