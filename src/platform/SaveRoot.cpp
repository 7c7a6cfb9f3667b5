// Save root on Linux, after the XDG base-directory rules.
#include "platform/SaveRoot.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::string GetDocumentsFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
    {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.local/share/";
}

std::string GetSaveRoot()
{
    return GetDocumentsFolder() + "Brev/Vrik2/";
}
