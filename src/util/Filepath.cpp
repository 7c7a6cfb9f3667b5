// Alias table and path resolution.
#include "util/Filepath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

namespace Filepath
{
namespace
{
std::mutex g_mutex;
std::map<std::string, std::string>& Aliases()
{
    static auto* aliases = new std::map<std::string, std::string>;
    return *aliases;
}

std::string Upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}
} // namespace

void RegisterAlias(const std::string& name, const std::string& folder)
{
    std::string f = folder;
    if (!f.empty() && f.back() != '/')
        f += '/';
    std::lock_guard<std::mutex> lock(g_mutex);
    Aliases()[Upper(name)] = f;
}

void ClearAliases()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Aliases().clear();
}

bool HasAlias(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return Aliases().count(Upper(name)) != 0;
}

std::string ResolveSystemPath(const std::string& aliasedPath)
{
    size_t colon = aliasedPath.find(':');
    if (colon == std::string::npos || colon == 0)
        return aliasedPath;
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = Aliases().find(Upper(aliasedPath.substr(0, colon)));
        if (it == Aliases().end())
            return aliasedPath;
        folder = it->second;
    }
    std::string rest = aliasedPath.substr(colon + 1);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    std::transform(rest.begin(), rest.end(), rest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    while (!rest.empty() && rest.front() == '/')
        rest.erase(rest.begin());
    return folder + rest;
}

bool CreateParentDirectoriesOf(const std::string& systemPath)
{
    std::filesystem::path parent = std::filesystem::path(systemPath).parent_path();
    if (parent.empty())
        return true;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    return std::filesystem::is_directory(parent, ec);
}
} // namespace Filepath
