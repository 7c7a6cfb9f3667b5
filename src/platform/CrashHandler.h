// Logs a line when the process dies of a fatal signal.
#pragma once

// Installs handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT that write one line with
// the signal and the build to stderr and to the log file (SetCrashLogFile), then end the process
// with the same signal. The handlers run on an alternate signal stack of the calling thread, so
// a stack overflow on that thread still leaves its line.
void InstallCrashHandler();
// The file the line is also appended to from now on: a descriptor open for appending (the game
// log's own file, opened as the log opens it), which the handler keeps and closes when another
// comes; -1 for stderr only. Written through the descriptor, the line reaches the file the log
// made even when something else has since taken its name.
void SetCrashLogFile(int fd);
// Writes one line to stderr and to the file set by SetCrashLogFile, from a signal handler:
// only async-signal-safe calls.
void WriteSignalLine(const char* text);
