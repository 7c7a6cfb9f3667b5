// Log lines, warnings, error reports, start-up lines and the file output handler.
#include "util/Log.h"

#include "util/CommandLine.h"
#include "util/Filepath.h"
#include "util/FolderAccess.h"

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
#include <sys/stat.h>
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
// One log line appended to the file, with a line end when the text has none.
bool AppendLine(int fd, const char* text)
{
    const size_t length = std::strlen(text);
    if (!Util::WriteEverything(fd, text, length))
        return false;
    return (length > 0 && text[length - 1] == '\n') || Util::WriteEverything(fd, "\n", 1);
}
} // namespace

FileDump::FileDump(const char* aliasPath, const char* mode)
{
    m_path = Filepath::ResolveSystemPath(aliasPath ? aliasPath : "");
    Util::ReadRefusal refusal = Util::ReadRefusal::None;
    std::string reason = "no such alias";
    int fd = -1;
    if (!m_path.empty())
    {
        errno = 0;
        m_folder = Util::OpenParentFolder(m_path, true, &m_name, &refusal);
        if (m_folder < 0)
            reason = refusal == Util::ReadRefusal::OutOfFolder
                         ? "a link on its way leads out of the save folder"
                         : std::strerror(errno ? errno : ENOENT);
        else if (mode && mode[0] == 'w')
            fd = Util::CreateFileAt(m_folder, m_name);
        else
            fd = ::openat(m_folder, m_name.c_str(),
                          O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC |
                              O_NOCTTY,
                          0644);
        if (m_folder >= 0 && fd < 0)
            reason = errno == ELOOP ? "it is a link" : std::strerror(errno);
    }
    struct stat st;
    // Appending goes only to a regular file with no name elsewhere.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1))
    {
        reason = "it is not a plain file of its own";
        ::close(fd);
        fd = -1;
    }
    if (fd < 0)
    {
        // Not an error of the program: the caller says where the log goes instead.
        Warning("Cannot write the log file %s: %s",
                m_path.empty() ? (aliasPath ? aliasPath : "") : m_path.c_str(), reason.c_str());
        return;
    }
    m_device = static_cast<uint64_t>(st.st_dev);
    m_inode = static_cast<uint64_t>(st.st_ino);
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
    if (m_folder >= 0)
        ::close(m_folder);
}

int FileDump::OpenForAppend() const
{
    if (m_folder < 0 || m_inode == 0)
        return -1;
    // The log's own file, found in its folder by name: never through a link, never another
    // file put there since.
    const int fd = ::openat(m_folder, m_name.c_str(),
                            O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_dev) != m_device ||
                    static_cast<uint64_t>(st.st_ino) != m_inode))
    {
        ::close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}

bool FileDump::Write(const char* text)
{
    const int fd = OpenForAppend();
    if (fd < 0)
    {
        const int error = errno;
        UnregisterOutputHandler(this);
        m_open = false;
        Warning("Cannot write the log file %s any more: %s; the log goes on to stderr and any "
                "other log file",
                m_path.c_str(),
                error == ESTALE || error == ELOOP ? "another file took its place"
                                                  : std::strerror(error));
        return false;
    }
    AppendLine(fd, text);
    ::close(fd);
    return true;
}
