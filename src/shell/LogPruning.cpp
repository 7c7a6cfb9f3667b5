// Pruning the dated logs.
#include "shell/LogPruning.h"

#include "util/Log.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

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
    namespace fs = std::filesystem;
    std::vector<std::string> dated;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (IsDatedLogName(name) && it->is_regular_file(error))
            dated.push_back(name);
    }
    std::vector<std::string> deleted;
    if (dated.size() <= keep)
        return deleted;
    std::sort(dated.begin(), dated.end());
    for (size_t i = 0; i + keep < dated.size(); ++i)
    {
        if (fs::remove(fs::path(folder) / dated[i], error))
            deleted.push_back(dated[i]);
        else
            Warning("Could not delete the old log %s: %s", dated[i].c_str(),
                    error.message().c_str());
    }
    return deleted;
}
