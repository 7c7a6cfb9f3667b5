// The process-wide log: printf-style lines sent to every output handler and to stderr.
#pragma once

#include <string>

// Every formatted text is cut at 1023 characters. No function here throws, and the calls are
// safe from any thread (handlers are called under one lock, in registration order).
void Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A warning logged only when the option "verbose" was given.
void VerboseWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs "Error:Fatal: <message>" and reports the crash metric "Error:Crash/<message>", then
// returns: the program goes on, and a caller that cannot go on stops by itself.
void ReportError(const char* message);
void ReportErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Repeated warnings: a warning's kind is its format text (with the start of its text when the
// format is little more than "%s"). Each kind logs at most kWarningsShown lines in a window of
// kWarningWindowSeconds; the rest are counted, and the count is logged as one line ("<n> more
// warnings like ...") when the kind comes back after its window, when FlushRepeatedWarnings is
// called, and when a log file closes. A file with a dozen bad lines still has each named; one
// that makes a reader warn a million times adds a few kilobytes to the log, not a gigabyte.
constexpr int kWarningsShown = 20;
constexpr double kWarningWindowSeconds = 60.0;
// Logs the counts of warnings not shown so far (a reader calls it when it has finished).
void FlushRepeatedWarnings();
// Starts counting afresh, with windows of `seconds` (tests; an infinite window never ends, so
// what a test counts does not depend on how long it takes).
void ResetRepeatedWarnings(double seconds = kWarningWindowSeconds);
// The window of every kind from now on, what was counted kept (tests: a window that ends at once
// without waiting for the clock).
void SetRepeatedWarningWindow(double seconds);

// Where log lines go besides stderr.
class LogOutputHandler
{
public:
    virtual ~LogOutputHandler() = default;
    virtual bool Write(const char* text) = 0;
};

void RegisterOutputHandler(LogOutputHandler* handler);
// Removes the first registration of the handler; an unknown handler changes nothing.
void UnregisterOutputHandler(LogOutputHandler* handler);

// Start-up lines: from HoldEarlyLogLines until ReleaseEarlyLogLines every line is also kept
// (the first 512 of them), and each FileDump opened meanwhile starts its file with the kept
// lines, so what went wrong before the log file existed (alias.lua, the save root) is in it.
void HoldEarlyLogLines();
void ReleaseEarlyLogLines();

// Hook through which ReportError sends "Error:Crash/<message>"; installed by the metrics
// service while it exists. Null means no report is sent.
using CrashReportHook = void (*)(const std::string& text);
void SetCrashReportHook(CrashReportHook hook);

// Debugger output is stderr on this platform; tests can silence it.
void SetDebugOutputEnabled(bool enabled);

// Appends each line to a file, opened anew per line so every line is on disk at once.
class FileDump : public LogOutputHandler
{
public:
    // aliasPath is resolved through the path aliases; mode "wt" starts a new file. In the save
    // root the log's folder is reached, and made, without a link out of it. "wt" makes a fresh
    // file and renames it over the name, so whatever stood there (an old log, a link, a pipe, a
    // hard link to another file) is replaced, never written through; another mode appends to a
    // regular file that has no other name. A file that cannot be made is a warning naming it
    // and why; the handler then stays unregistered, and the caller says where the log goes
    // instead.
    FileDump(const char* aliasPath, const char* mode);
    ~FileDump() override;
    // A line the file no longer takes unregisters the handler with a warning; so does a line
    // that finds another file in the log's place.
    bool Write(const char* text) override;
    const std::string& GetPath() const { return m_path; }
    // Whether the file takes the log's lines (opened, and no line failed since).
    bool IsOpen() const { return m_open; }
    // A new descriptor appending to this log's own file (the crash handler's); -1 when there
    // is none. The caller closes it.
    int OpenForAppend() const;

private:
    std::string m_path;
    int m_folder = -1; // the log's folder, held while the handler lives
    std::string m_name;
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
    bool m_open = false;
};
