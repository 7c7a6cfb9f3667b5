// Logs a line when the process dies of a fatal signal.
#pragma once

// Installs handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT that write one line with
// the signal and the build to stderr and to `logPath` (when given), then end the process with
// the same signal. The handlers run on an alternate signal stack of the calling thread, so a
// stack overflow on that thread still leaves its line.
void InstallCrashHandler(const char* logPath = nullptr);
// The file the line is also appended to from now on (the game log once it is open); null or
// "" for stderr only. The text is copied.
void SetCrashLogPath(const char* logPath);
// Writes one line to stderr and to the file set by SetCrashLogPath, from a signal handler:
// only async-signal-safe calls.
void WriteSignalLine(const char* text);
