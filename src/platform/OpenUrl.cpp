// Opening web pages with xdg-open.
#include "platform/OpenUrl.h"

#include "util/Log.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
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
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return {};
    return url;
}

std::shared_ptr<const UrlOpening> OpenURLWatched(std::string url)
{
    auto opening = std::make_shared<UrlOpening>();
    const std::string target = NormalizeWebUrl(std::move(url));
    if (target.empty())
    {
        Warning("OpenURL: refusing a non-web address");
        opening->Set(UrlOpening::Failed);
        return opening;
    }
    const char* custom = std::getenv("VRIK_URL_OPENER");
    std::string program = custom && custom[0] ? custom : "xdg-open";
    pid_t pid;
    char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    {
        Warning("OpenURL: could not start %s", program.c_str());
        opening->Set(UrlOpening::Failed);
        return opening;
    }
    // The browser launcher is reaped off the main thread; the game never waits for it. Its
    // exit status tells whether a browser took the page.
    std::thread(
        [pid, opening]
        {
            int status = 0;
            const bool ended = waitpid(pid, &status, 0) == pid;
            opening->Set(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0
                             ? UrlOpening::Opened
                             : UrlOpening::Failed);
        })
        .detach();
    return opening;
}

bool OpenURL(std::string url, bool /*minimized*/)
{
    return OpenURLWatched(std::move(url))->Get() != UrlOpening::Failed;
}
