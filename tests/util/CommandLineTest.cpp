// Command-line parsing: values, repeated options and odd dashes.
#include "util/CommandLine.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
std::map<std::string, std::string> Parse(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    ClearCommandLine();
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    return GetCommandLineOptions();
}

struct Case
{
    std::vector<std::string> args;
    std::map<std::string, std::string> expected;
};

TEST(CommandLine, ParsesTable)
{
    const std::vector<Case> cases = {
        {{"vrik2", "-verbose", "-x", "5", "y", "-z"}, {{"verbose", ""}, {"x", "5"}, {"z", ""}}},
        {{"vrik2", "-a", "-b"}, {{"a", ""}, {"b", ""}}},
        {{"vrik2", "-hires", "-hires", "2"}, {{"hires", "2"}}},
        {{"vrik2", "-lores", "1", "-lores"}, {{"lores", ""}}},
        {{"vrik2", "--fullscreen"}, {{"-fullscreen", ""}}},
        {{"vrik2", "-", "x"}, {{"", "x"}}},
        {{"vrik2", "nometrics"}, {}},
        {{"-nometrics"}, {{"nometrics", ""}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.args), c.expected) << c.args.size() << " args starting " << c.args[0];
}

TEST(CommandLine, HasOptionIsExactAndCaseSensitive)
{
    Parse({"vrik2", "-fullscreen", "-Verbose"});
    EXPECT_TRUE(HasOption("fullscreen"));
    EXPECT_FALSE(HasOption("verbose"));
    EXPECT_FALSE(HasOption("full"));
    EXPECT_FALSE(HasOption(nullptr));
    ClearCommandLine();
}
} // namespace
