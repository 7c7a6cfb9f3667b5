// One copy per save root: the message of a refused second start.
#include "shell/SaveRootCheck.h"

#include "graphicsengine/NoticeWindow.h"
#include "platform/SaveRoot.h"
#include "platform/SaveRootLock.h"
#include "util/ExitStatus.h"
#include "util/Log.h"

#include <SDL2/SDL.h>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Tells the player why the start is refused, then ends the process with the given status. The text
// goes to stderr first, so it is there even when no window can be shown; the notice window is
// tried only after SDL's box reports failure.
[[noreturn]] void RefuseStart(const char* title, const std::string& text, int status)
{
    std::fprintf(stderr, "vrik2: %s\n", text.c_str());
    std::fflush(stderr);
    // SDL's box draws its text with the X server's core fonts; a server without them (a fresh
    // system, some XWayland set-ups) shows no box, and the game's own window says it instead.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, text.c_str(), nullptr) != 0 &&
        !gfx::ShowNoticeWindow(title, text))
        std::fprintf(stderr, "vrik2: (no message box could be shown: %s)\n", SDL_GetError());
    SDL_Quit();
    // _exit runs no atexit handlers or static destructors and flushes no stdio buffers, hence the
    // explicit flush above.
    _exit(status);
}
} // namespace

void TakeSaveRootOrExit(SaveRootLock& lock)
{
    const std::string root = GetSaveRoot();
    const SaveRootLock::Result result = lock.Acquire(root);
    if (result == SaveRootLock::Result::Held)
    {
        // A lock that was taken can still carry a reason; it is only logged and the start goes on.
        if (!lock.GetReason().empty())
            Warning("The save folder's lock: %s", lock.GetReason().c_str());
        return;
    }
    if (result == SaveRootLock::Result::Unavailable)
    {
        struct stat st;
        // stat follows links, so a link to a folder counts as one. A plain file, or a path stat
        // cannot reach, counts as no folder and the run continues unlocked.
        if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        {
            Warning("The save folder %s could not be locked for this run (%s)", root.c_str(),
                    lock.GetReason().c_str());
            return;
        }
        RefuseStart("Vrik2 cannot lock its save folder",
                    "Vrik2 cannot make sure it is the only copy using the save folder\n" + root +
                        "\n(" + lock.GetReason() + ").\nMove " + SaveRootLock::kFileName +
                        " out of the save folder, or make the folder writable, and start again.",
                    ExitStatus::kSaveRootUnlocked);
    }
    const long holder = SaveRootLock::ReadHolder(root);
    // The holder only fills in the message, as the refusal is already decided: 4321 gives "
    // (process 4321)", zero or less gives nothing.
    const std::string who = holder > 0 ? " (process " + std::to_string(holder) + ")" : "";
    RefuseStart("Vrik2 is already running",
                "Another copy of Vrik2 is already running" + who + " with the save folder\n" +
                    root +
                    "\nOnly one copy at a time may use a save folder: switch to the one running, "
                    "or close it and start again.",
                ExitStatus::kSaveRootBusy);
}
