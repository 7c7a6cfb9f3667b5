// The statuses the game's process ends with, in one place: the man page (EXIT STATUS) and the
// README (Troubleshooting) list the same numbers with the same meanings.
#pragma once

namespace ExitStatus
{
// The game ended normally (also after a quit signal); a command did its work.
constexpr int kSuccess = 0;
// SDL could not start on the display it was told to use (DISPLAY or WAYLAND_DISPLAY naming one
// that cannot be opened, SDL_VIDEODRIVER a driver that cannot start), or the connection to the X
// server was lost while the game ran.
constexpr int kDisplayFailed = 1;
// The command line cannot be acted on (an option without its value), or a command did not do all
// its work: --replay or --previews could not read or write a level or a run, --checkservices
// found a service answering neutrally.
constexpr int kCommandFailed = 2;
// No display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set (a start from a
// console or over ssh without X forwarding). --previews draws without one.
constexpr int kNoDisplay = 3;
// A service of the game failed to start; the last "Initializing Module:" line of the log names
// it.
constexpr int kModuleFailed = 4;
// Another copy of the game already runs on the same save folder: this start wrote nothing there.
constexpr int kSaveRootBusy = 5;
// The save folder could not be locked for this run (the message says why, such as a lock file
// that is a folder with files in it): this start wrote nothing there.
constexpr int kSaveRootUnlocked = 6;
// An unexpected error (an exception) ended the game; the log's last line says which.
constexpr int kUnexpectedError = 255;
} // namespace ExitStatus
