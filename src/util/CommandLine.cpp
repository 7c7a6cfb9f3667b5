// Command-line option map.
#include "util/CommandLine.h"

#include <cstring>

namespace
{
std::map<std::string, std::vector<std::string>>& Options()
{
    // Built on the first call, so a query made during another file's static initialization still
    // finds a constructed map.
    static std::map<std::string, std::vector<std::string>> options;
    return options;
}

bool IsOptionText(const char* arg)
{
    // A lone "-" and a negative number count as option text, so "-5" is never taken as a following
    // value; "--offset=-5" passes it. An empty argument can be a value.
    return arg != nullptr && arg[0] == '-';
}

const OptionSpec* FindSpec(const std::string& name, const OptionSpec* known, size_t count)
{
    // A null table comes with a count of zero, so nothing matches and every name is unknown.
    for (size_t i = 0; i < count; ++i)
        if (name == known[i].name)
            return &known[i];
    return nullptr;
}
} // namespace

CommandLineProblems ParseCommandLine(int argc, char** argv, const OptionSpec* known,
                                     size_t knownCount)
{
    CommandLineProblems problems;
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i)
    {
        const char* arg = argv[i];
        if (arg == nullptr)
            continue;
        if (optionsEnded || !IsOptionText(arg))
        {
            if (i > 0)
                problems.strayArguments.push_back(arg);
            continue;
        }
        // Tested before the name is cut out, or "--" would be stored as an option with an empty
        // name.
        if (std::strcmp(arg, "--") == 0)
        {
            optionsEnded = true;
            continue;
        }
        // Reading arg[1] stays in bounds: after a lone "-" it is the terminator, which gives an
        // empty name.
        std::string name = arg + (arg[1] == '-' ? 2 : 1);
        std::vector<std::string> values;
        bool inlineValue = false;
        // Only the first "=" splits: "--size=a=b" gives the name "size" and the value "a=b".
        // "--size=" holds one empty value, so it is not reported as missing.
        if (const size_t equals = name.find('='); equals != std::string::npos)
        {
            values.push_back(name.substr(equals + 1));
            name.erase(equals);
            inlineValue = true;
        }
        const OptionSpec* spec = FindSpec(name, known, knownCount);
        // Captures i by reference, so after each ++i it tests the argument after the one just
        // taken.
        const auto nextIsValue = [&]
        { return i + 1 < argc && argv[i + 1] && !IsOptionText(argv[i + 1]); };
        if (!spec)
        {
            // Against a table of known options an unknown one takes no value: the word after
            // it is visited on its own and reported as stray, not swallowed unseen.
            if (known)
                problems.unknownOptions.push_back(arg);
            else if (!inlineValue && nextIsValue())
                values.push_back(argv[++i]);
        }
        else if (spec->values == OptionSpec::kNone)
        {
            // "--full=1" on a switch reports "1" as stray, yet the switch still counts as given.
            if (inlineValue)
                problems.strayArguments.push_back(values.front());
            values.clear();
        }
        else if (!inlineValue)
        {
            if (nextIsValue())
                values.push_back(argv[++i]);
            else if (spec->values != OptionSpec::kOptional)
                problems.missingValues.push_back(arg);
            // Given "-size 640 480 x", 640 is taken above and 480 here; the main loop then reports
            // x as stray.
            if (spec->values == OptionSpec::kOneOrTwo && !values.empty() && nextIsValue())
                values.push_back(argv[++i]);
            while (spec->values == OptionSpec::kOneOrMore && !values.empty() && nextIsValue())
                values.push_back(argv[++i]);
        }
        // Reached for unknown options and those missing a value too, so HasOption finds them as
        // well. "-x" and "--x" share one entry.
        Options()[name] = std::move(values);
    }
    return problems;
}

bool HasOption(const char* name)
{
    return name != nullptr && Options().count(name) != 0;
}

std::string GetOptionValue(const char* name)
{
    const std::vector<std::string> values = GetOptionValues(name);
    return values.empty() ? std::string() : values.front();
}

std::vector<std::string> GetOptionValues(const char* name)
{
    if (name == nullptr)
        return {};
    auto it = Options().find(name);
    return it == Options().end() ? std::vector<std::string>() : it->second;
}

void ClearCommandLine()
{
    Options().clear();
}

std::map<std::string, std::string> GetCommandLineOptions()
{
    std::map<std::string, std::string> first;
    for (const auto& [name, values] : Options())
        first[name] = values.empty() ? std::string() : values.front();
    return first;
}
