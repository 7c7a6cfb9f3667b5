// The program's entry.
#include "platform/CrashHandler.h"
#include "shell/PreviewRunner.h"
#include "shell/ReplayRunner.h"
#include "shell/ServiceCheck.h"
#include "shell/VrikGame.h"
#include "util/CommandLine.h"
#include "util/Heap.h"
#include "util/Log.h"

#include <cstdio>
#include <cstdlib>
#include <limits.h>
#include <string>
#include <unistd.h>

namespace
{
// The game folder holds alias.lua and the archives; start from it wherever we were launched.
void EnterGameFolder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return;
    path[n] = 0;
    std::string folder(path);
    folder.erase(folder.find_last_of('/') + 1);
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        Warning("Could not enter the game folder %s", folder.c_str());
}

// A path given on the command line, made absolute before the game folder is entered.
std::string AbsolutePath(const char* path)
{
    char resolved[PATH_MAX];
    if (realpath(path, resolved))
        return resolved;
    return path;
}

[[noreturn]] void EndProcess(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // Static destructors never run: every service has been shut down explicitly.
    _exit(code);
}
} // namespace

int main(int argc, char** argv)
{
    InitHeaps();
    // Kept until the log files open, so they hold what went wrong before them too.
    HoldEarlyLogLines();
    ParseCommandLine(argc, argv);
    // "-replay <level> <replay file>": plays the replay with no window and prints the result.
    if (argc == 4 && std::string(argv[1]) == "-replay")
    {
        const std::string level = AbsolutePath(argv[2]);
        const std::string replay = AbsolutePath(argv[3]);
        EnterGameFolder();
        InstallCrashHandler();
        EndProcess(RunReplayCommand(level, replay));
    }
    // "-previews <folder>": draws every level file of the folder and writes its preview head.
    if (argc == 3 && std::string(argv[1]) == "-previews")
    {
        const std::string folder = AbsolutePath(argv[2]);
        EnterGameFolder();
        InstallCrashHandler();
        EndProcess(RunPreviewCommand(folder));
    }
    // "-checkservices": starts the modules, names every service answering neutrally, stops.
    if (argc == 2 && std::string(argv[1]) == "-checkservices")
    {
        EnterGameFolder();
        InstallCrashHandler();
        EndProcess(RunServiceCheckCommand());
    }
    EnterGameFolder();
    InstallCrashHandler();

    VrikGame game;
    try
    {
        game.Initialize();
        game.Run();
        game.Shutdown();
    }
    catch (const std::exception& e)
    {
        Printf("Unhandled exception: %s\n", e.what());
        EndProcess(255);
    }
    catch (...)
    {
        Printf("Unhandled exception\n");
        EndProcess(255);
    }
    // The normal end: the heap arenas go back and no static destructor runs.
    FreeHeapsAndExit(0);
}
