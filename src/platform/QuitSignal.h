// Quit signals: SIGTERM, SIGINT and SIGHUP end the game the way closing its window does, during
// start-up and loads too.
#pragma once

namespace QuitSignal
{
// Installs the handlers; call before SDL starts (SDL is told to leave the signals alone).
// Until StartupEnded, a quit signal, or a window closed between two start-up steps
// (CheckDuringStartup), ends the process at once with status 0 and a log line: nothing of
// the session is unsaved yet, and every file the game writes replaces the old one in one
// step, so none is left half-written. After StartupEnded the first signal is a request the
// frame loop takes up (Received) when the step it is in ends; a second one ends the process
// at once, as the signal's default action would. A listing of a folder others can fill
// (util/FolderAccess.h) stops when Requested says so.
void Install();
// The frame loop runs from now on.
void StartupEnded();
// True once a quit signal came (after StartupEnded). Any thread.
bool Received();
// The frame loop took up a quit (a signal, the window's close): from now on Requested says so,
// until Install starts a game again.
void Request();
// For the interrupt check of a script's run, asked every hundred instructions or so: true once
// a quit signal came or a quit was requested, or when a close of the window waits in SDL's
// queue (looked into at most every kCloseLookSeconds; the events are left for the frame loop),
// so the window's close ends a script that runs long as a signal does. Main thread only.
bool Requested();
constexpr double kCloseLookSeconds = 0.1;
// Between two start-up steps (`step` names the one just done): ends the process when the
// window was asked to close meanwhile. SDL's queue is only looked into; its events are left
// for the frame loop. Does nothing unless Install was called and start-up has not ended.
void CheckDuringStartup(const char* step);
} // namespace QuitSignal
