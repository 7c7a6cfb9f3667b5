// Opening web pages with xdg-open.
#include "platform/OpenUrl.h"

#include "util/Log.h"

#include <algorithm>
#include <cctype>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

std::string NormalizeWebUrl(std::string url)
{
    if (url.compare(0, 4, "http") != 0)
        url = "http://" + url;
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.compare(0, 7, "http://") != 0 && lower.compare(0, 8, "https://") != 0)
        return {};
    // Control characters and spaces have no place in an address handed to another program.
    if (std::any_of(url.begin(), url.end(),
                    [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return {};
    return url;
}

bool OpenURL(std::string url, bool /*minimized*/)
{
    const std::string target = NormalizeWebUrl(std::move(url));
    if (target.empty())
    {
        Warning("OpenURL: refusing a non-web address");
        return false;
    }
    pid_t pid;
    char program[] = "xdg-open";
    char* argv[] = {program, const_cast<char*>(target.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
    {
        Warning("OpenURL: could not start xdg-open");
        return false;
    }
    // The browser launcher is reaped off the main thread; the game never waits for it.
    std::thread([pid] {
        int status;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
