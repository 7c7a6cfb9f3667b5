// Pruning the dated logs.
#include "shell/LogPruning.h"

#include "util/FolderAccess.h"
#include "util/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsDatedLogName(const std::string& name)
{
    // game_2026_12_16_00_21_05.log
    static const std::string kShape = "game_dddd_dd_dd_dd_dd_dd.log";
    if (name.size() != kShape.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const bool digit = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
        if (kShape[i] == 'd' ? !digit : name[i] != kShape[i])
            return false;
    }
    return true;
}

std::vector<std::string> PruneDatedLogs(const std::string& folder, size_t keep)
{
    // The folder is reached as the log reached it: in the save root, never through a link out
    // of it. Only this user's regular files with a dated log's name go; a link, a folder or
    // another's file of that name stays.
    std::vector<std::string> deleted;
    Util::FileDescriptor dir(Util::OpenDiskFolder(folder, false));
    if (!dir.IsOpen())
        return deleted;
    auto datedName = [](const char* name, unsigned char type, void*)
    { return (type == DT_REG || type == DT_UNKNOWN) && IsDatedLogName(name); };
    const Util::FolderListing listing =
        Util::ListFolderAt(dir.Get(), Util::ListingBudget(), datedName, nullptr);
    std::vector<std::string> dated;
    for (const std::string& name : listing.names)
    {
        struct stat st;
        if (::fstatat(dir.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            dated.push_back(name);
    }
    if (dated.size() <= keep)
        return deleted;
    std::sort(dated.begin(), dated.end());
    for (size_t i = 0; i + keep < dated.size(); ++i)
    {
        if (Util::RemoveFileAt(dir.Get(), dated[i]))
            deleted.push_back(dated[i]);
        else
            Warning("Could not delete the old log %s: %s", dated[i].c_str(), std::strerror(errno));
    }
    return deleted;
}
