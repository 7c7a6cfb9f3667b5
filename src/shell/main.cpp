// The program's entry.
#include "platform/CrashHandler.h"
#include "shell/GameOptions.h"
#include "shell/PreviewRunner.h"
#include "shell/ReplayRunner.h"
#include "shell/ServiceCheck.h"
#include "shell/VrikGame.h"
#include "util/CommandLine.h"
#include "util/ExitStatus.h"
#include "util/Heap.h"
#include "util/Log.h"
#include "util/Revision.h"

#include <cstdio>
#include <cstdlib>
#include <limits.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The git revision, written by the build (cmake/VrikGitRevision.cmake).
extern const BuildRevision kGitRevision;

namespace
{
bool IsGameFolder(const std::string& folder)
{
    struct stat info;
    return stat((folder + "alias.lua").c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The game folder holds alias.lua and the archives; start from it wherever we were launched. It
// is the executable's own folder in a build tree, else the data folder of the install: first
// where it lies relative to the executable (an installed tree moved as a whole), then where the
// build was told it would be installed.
void EnterGameFolder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return;
    path[n] = 0;
    std::string folder(path);
    folder.erase(folder.find_last_of('/') + 1);
    const std::string candidates[] = {folder, folder + VRIK_DATA_FROM_BIN + "/",
                                      std::string(VRIK_DATA_DIR) + "/"};
    for (const std::string& candidate : candidates)
    {
        if (!IsGameFolder(candidate))
            continue;
        if (chdir(candidate.c_str()) != 0)
            Warning("Could not enter the game folder %s", candidate.c_str());
        return;
    }
    Warning("No game data (alias.lua) beside %s or in %s", folder.c_str(), VRIK_DATA_DIR);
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
    SetBuildRevision(kGitRevision);
    // Kept until the log files open, so they hold what went wrong before them too.
    HoldEarlyLogLines();
    const CommandLineProblems problems = ParseGameCommandLine(argc, argv);
    if (HasOption("help") || HasOption("h"))
    {
        std::fputs(GetUsageText().c_str(), stdout);
        EndProcess(ExitStatus::kSuccess);
    }
    if (HasOption("version"))
    {
        std::printf("%s\n", GetVersionText().c_str());
        EndProcess(ExitStatus::kSuccess);
    }
    if (!ReportCommandLineProblems(problems))
        EndProcess(ExitStatus::kCommandFailed);
    // "-replay <level> [<replay file>] [<level> <replay file> ...]": plays each replay with no
    // window, one after another in this process, and prints the results. A solution or a saved
    // level holds its own run, so a level alone is enough.
    if (HasOption("replay"))
    {
        const std::vector<std::string> files = GetOptionValues("replay");
        std::vector<ReplayPair> pairs;
        for (size_t i = 0; i < files.size(); i += 2)
        {
            const std::string& level = files[i];
            const std::string& replay = i + 1 < files.size() ? files[i + 1] : level;
            pairs.push_back({AbsolutePath(level.c_str()), AbsolutePath(replay.c_str())});
        }
        EnterGameFolder();
        InstallCrashHandler();
        EndProcess(RunReplayCommand(pairs));
    }
    // "-previews <folder>": draws every level file of the folder and writes its preview head.
    if (HasOption("previews"))
    {
        const std::string folder = AbsolutePath(GetOptionValue("previews").c_str());
        EnterGameFolder();
        InstallCrashHandler();
        EndProcess(RunPreviewCommand(folder));
    }
    // "-checkservices": starts the modules, names every service answering neutrally, stops.
    if (HasOption("checkservices"))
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
        EndProcess(ExitStatus::kUnexpectedError);
    }
    catch (...)
    {
        Printf("Unhandled exception\n");
        EndProcess(ExitStatus::kUnexpectedError);
    }
    // The normal end: the heap arenas go back and no static destructor runs.
    FreeHeapsAndExit(0);
}
