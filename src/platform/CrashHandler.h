// Logs a line when the process dies of a fatal signal.
#pragma once

// Installs handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT that write one line with
// the signal and the build to stderr and to `logPath` (when given), then re-raise the signal.
void InstallCrashHandler(const char* logPath = nullptr);
