// Save root on Linux, after the XDG base-directory rules.
#include "platform/SaveRoot.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

// Works out where the player's files live and keeps folders named by settings inside that place.
// The data folder comes from XDG_DATA_HOME, then HOME, then the passwd entry, then /tmp, and the
// save root is built on it. The environment is read anew on each call.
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

bool ResolveUnderSaveRoot(const std::string& folder, std::string* out)
{
    namespace fs = std::filesystem;
    if (folder.empty())
        return false;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(fs::path(GetSaveRoot()), error);
    if (error)
        return false;
    fs::path wanted(folder);
    if (wanted.is_relative())
        wanted = fs::path(GetSaveRoot()) / wanted;
    const fs::path resolved = fs::weakly_canonical(wanted, error);
    if (error)
        return false;
    // Component by component: "/save-root-other" is not under "/save-root".
    auto r = root.begin();
    auto f = resolved.begin();
    // An empty last component, left by the root's trailing slash, ends the comparison. "../x"
    // fails where "x" meets "Vrik2".
    for (; r != root.end() && !r->empty(); ++r, ++f)
        if (f == resolved.end() || *f != *r)
            return false;
    bool deeper = false;
    for (; f != resolved.end(); ++f)
        deeper = deeper || !f->empty();
    // "." resolves to the root itself, leaves no further component and is refused.
    if (!deeper)
        return false;
    *out = resolved.string() + "/";
    return true;
}
