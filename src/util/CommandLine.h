// Command-line options: "-name [value...]" or "--name[=value]" items parsed once at start-up and
// queried by name.
#pragma once

#include <map>
#include <string>
#include <vector>

// An option the program knows, with how many values follow it.
struct OptionSpec
{
    enum Values
    {
        kNone,      // a switch: the next argument is never taken
        kOne,       // exactly one value, which must not start with "-"
        kOptional,  // one value when the next argument does not start with "-"
        kOneOrTwo,  // one value, and a second when the argument after it does not start with "-"
        kOneOrMore, // one value, then every argument after it up to one that starts with "-"
    };
    const char* name;
    Values values;
};

// What the parse found that the program did not expect. Reported by the caller.
struct CommandLineProblems
{
    std::vector<std::string> unknownOptions; // as typed, e.g. "--fulscreen"
    std::vector<std::string> missingValues;  // known options given without their value
    std::vector<std::string> strayArguments; // arguments that belong to no option
};

// Fills the process-wide option map. Every argument is visited, argv[0] too (a program path
// does not start with "-", so it only counts when it does). An argument that starts with one or two
// dashes names an option: the text after the dashes, up to an "=" whose remainder is the option's
// value ("--screen=x"). "--" alone ends the options; what follows is stray. A known option takes
// the values its spec says. Without a table every option is unknown and takes the next argument
// as its value unless it starts with "-"; with one, an unknown option takes none (what follows is
// visited as an argument of its own: stray, or the next option). A name given twice keeps its
// later values.
CommandLineProblems ParseCommandLine(int argc, char** argv, const OptionSpec* known = nullptr,
                                     size_t knownCount = 0);

// True when the option was given (exact, case-sensitive name).
bool HasOption(const char* name);

// The option's first value; empty when it was given without one or not at all.
std::string GetOptionValue(const char* name);

// Every value the option was given with, in order.
std::vector<std::string> GetOptionValues(const char* name);

// Forgets every option (tests only; the game parses once).
void ClearCommandLine();

// Each option's first value (empty without one).
std::map<std::string, std::string> GetCommandLineOptions();
