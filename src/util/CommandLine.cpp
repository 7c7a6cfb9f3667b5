// Command-line option map.
#include "util/CommandLine.h"

namespace
{
std::map<std::string, std::string>& Options()
{
    static std::map<std::string, std::string> options;
    return options;
}
} // namespace

void ParseCommandLine(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
    {
        const char* arg = argv[i];
        if (arg == nullptr || arg[0] != '-')
            continue;
        std::string value;
        if (i + 1 < argc && argv[i + 1] != nullptr && argv[i + 1][0] != '-')
            value = argv[++i];
        Options()[arg + 1] = value;
    }
}

bool HasOption(const char* name)
{
    return name != nullptr && Options().count(name) != 0;
}

std::string GetOptionValue(const char* name)
{
    if (name == nullptr)
        return {};
    auto it = Options().find(name);
    return it == Options().end() ? std::string() : it->second;
}

void ClearCommandLine()
{
    Options().clear();
}

const std::map<std::string, std::string>& GetCommandLineOptions()
{
    return Options();
}
