// Command-line parsing: values, repeated options, one or two dashes, known options with their
// values and the report of what was not understood.
#include "util/CommandLine.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
// Runs lists of words through the command-line parser and compares what it stored with tables of
// expected results. Parse serves the plain form: it clears the options, parses the words and
// returns the name-to-value map. The test of known options calls the parser itself, because it
// also passes option specs and checks the problems that come back. Parsed options are shared state
// that outlives the call, so they are cleared before each parse, and the two later tests clear
// them again when done.
std::map<std::string, std::string> Parse(std::vector<std::string> args)
{
    // These pointers refer to the by-value copies in args, which are writable and live until the
    // parse is over.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    ClearCommandLine();
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    return GetCommandLineOptions();
}

// The first word sits where the program name does but is parsed like the rest: a list of just
// "-nometrics" sets that option.
struct Case
{
    std::vector<std::string> args;
    std::map<std::string, std::string> expected;
};

TEST(CommandLine, ParsesTable)
{
    // In the first row -x takes 5, y belongs to no option and is dropped, and -z stays empty. A
    // repeated option keeps its last value, even when that is empty. At most two dashes are
    // stripped, so "---y" is named "-y", and "--" ends the options.
    const std::vector<Case> cases = {
        {{"vrik2", "-verbose", "-x", "5", "y", "-z"}, {{"verbose", ""}, {"x", "5"}, {"z", ""}}},
        {{"vrik2", "-a", "-b"}, {{"a", ""}, {"b", ""}}},
        {{"vrik2", "-hires", "-hires", "2"}, {{"hires", "2"}}},
        {{"vrik2", "-lores", "1", "-lores"}, {{"lores", ""}}},
        {{"vrik2", "--fullscreen"}, {{"fullscreen", ""}}},
        {{"vrik2", "--screen=demo", "-x=", "---y"}, {{"screen", "demo"}, {"x", ""}, {"-y", ""}}},
        {{"vrik2", "--", "-verbose"}, {}},
        {{"vrik2", "-", "x"}, {{"", "x"}}},
        {{"vrik2", "nometrics"}, {}},
        {{"-nometrics"}, {{"nometrics", ""}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.args), c.expected) << c.args.size() << " args starting " << c.args[0];
}

// The game's kinds of option against a table of argument lists: the values each takes, and what
// is reported as unknown, stray or missing.
TEST(CommandLine, KnownOptionsTakeTheirValues)
{
    // A word after a kNone option is stray, kOne and kOneOrTwo report a missing value, and
    // kOptional is content without one.
    const OptionSpec known[] = {{"verbose", OptionSpec::kNone},
                                {"screen", OptionSpec::kOne},
                                {"worldtour", OptionSpec::kOptional},
                                {"replay", OptionSpec::kOneOrTwo}};
    // Every option seen has an entry in values, with an empty list if it took nothing, even when
    // it is also unknown or missing its value. The unknown and missing lists keep the words as
    // typed, dashes included.
    struct KnownCase
    {
        std::vector<std::string> args;
        std::map<std::string, std::vector<std::string>> values;
        std::vector<std::string> unknown, stray, missing;
    };
    // The option after "-screen" is not taken as its value, so "-screen" is reported missing.
    // "--replay" stops after two words, leaving "c" stray, and "--verbose=1" leaves "1" stray.
    const std::vector<KnownCase> cases = {
        {{"vrik2", "-verbose", "x"}, {{"verbose", {}}}, {}, {"x"}, {}},
        {{"vrik2", "--verbose=1"}, {{"verbose", {}}}, {}, {"1"}, {}},
        {{"vrik2", "--replay", "a.vrk", "b.vrk", "c"},
         {{"replay", {"a.vrk", "b.vrk"}}},
         {},
         {"c"},
         {}},
        {{"vrik2", "-verbose", "-replay", "a.vrk"},
         {{"verbose", {}}, {"replay", {"a.vrk"}}},
         {},
         {},
         {}},
        {{"vrik2", "-replay", "a.vrk", "-verbose"},
         {{"verbose", {}}, {"replay", {"a.vrk"}}},
         {},
         {},
         {}},
        {{"vrik2", "--replay"}, {{"replay", {}}}, {}, {}, {"--replay"}},
        {{"vrik2", "-screen", "-verbose"}, {{"screen", {}}, {"verbose", {}}}, {}, {}, {"-screen"}},
        {{"vrik2", "--worldtour"}, {{"worldtour", {}}}, {}, {}, {}},
        {{"vrik2", "--worldtour", "l.vrk"}, {{"worldtour", {"l.vrk"}}}, {}, {}, {}},
        // An unknown option swallows no word: it is named as stray, and a known option after
        // it still takes its value.
        {{"vrik2", "--fulscreen", "--bogus", "5"},
         {{"fulscreen", {}}, {"bogus", {}}},
         {"--fulscreen", "--bogus"},
         {"5"},
         {}},
        {{"vrik2", "--bogus", "foo", "--screen", "demo", "--bogus2=x"},
         {{"bogus", {}}, {"screen", {"demo"}}, {"bogus2", {"x"}}},
         {"--bogus", "--bogus2=x"},
         {"foo"},
         {}},
    };
    for (const KnownCase& c : cases)
    {
        // The rows are const and the parser wants writable characters, so each is copied.
        std::vector<std::string> args = c.args;
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        ClearCommandLine();
        const CommandLineProblems problems =
            ParseCommandLine(static_cast<int>(argv.size()), argv.data(), known, std::size(known));
        const std::string label = ::testing::PrintToString(c.args);
        std::map<std::string, std::vector<std::string>> values;
        // The option map holds a single string for each option, so it serves only for the names
        // here; GetOptionValues gives the full list.
        for (const auto& [name, first] : GetCommandLineOptions())
            values[name] = GetOptionValues(name.c_str());
        EXPECT_EQ(values, c.values) << label;
        EXPECT_EQ(problems.unknownOptions, c.unknown) << label;
        EXPECT_EQ(problems.strayArguments, c.stray) << label;
        EXPECT_EQ(problems.missingValues, c.missing) << label;
    }
    ClearCommandLine();
}

TEST(CommandLine, HasOptionIsExactAndCaseSensitive)
{
    // Only the capitalised "-Verbose" is given, so the lower-case name must not be found, nor
    // "full" as a prefix of "fullscreen".
    Parse({"vrik2", "-fullscreen", "-Verbose"});
    EXPECT_TRUE(HasOption("fullscreen"));
    EXPECT_FALSE(HasOption("verbose"));
    EXPECT_FALSE(HasOption("full"));
    EXPECT_FALSE(HasOption(nullptr));
    ClearCommandLine();
}
} // namespace
