// The process-wide log: printf-style lines sent to every output handler and to stderr.
#pragma once

#include <string>

// Every formatted text is cut at 1023 characters. No function here throws, and the calls are
// safe from any thread (handlers are called under one lock, in registration order).
void Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A warning logged only when the option "verbose" was given.
void VerboseWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs "Error:Fatal: <message>" and reports a crash metric. Does not end the program.
void Fatal(const char* message);
void Fatalf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where log lines go besides stderr.
class dbOutputHandler
{
public:
    virtual ~dbOutputHandler() = default;
    virtual bool Write(const char* text) = 0;
};

void RegisterOutputHandler(dbOutputHandler* handler);
// Removes the first registration of the handler; an unknown handler changes nothing.
void UnregisterOutputHandler(dbOutputHandler* handler);

// Hook through which Fatal reports "Error:Crash/<message>"; installed by the metrics service
// while it exists. Null means no report is sent.
using CrashReportHook = void (*)(const std::string& text);
void SetCrashReportHook(CrashReportHook hook);

// Debugger output is stderr on this platform; tests can silence it.
void SetDebugOutputEnabled(bool enabled);

// Appends each line to a file, opened anew per line so every line is on disk at once.
class FileDump : public dbOutputHandler
{
public:
    // aliasPath is resolved through the path aliases; mode "wt" truncates the file.
    FileDump(const char* aliasPath, const char* mode);
    ~FileDump() override;
    bool Write(const char* text) override;
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
};
