// The game's command line: the options it knows, its usage text and the report of what it did
// not understand.
#pragma once

#include "util/CommandLine.h"

#include <cstdio>
#include <string>
#include <vector>

// One option of the game with its help line. Options take one dash or two.
struct GameOption
{
    OptionSpec spec;
    const char* values; // "LEVEL [REPLAY]", or "" for a switch
    const char* help;
};

const std::vector<GameOption>& GetGameOptions();

// Parses the command line against the game's options.
CommandLineProblems ParseGameCommandLine(int argc, char** argv);

// The usage text of --help.
std::string GetUsageText();

// Writes one warning line per unknown option and stray argument to stderr (and the log).
// Returns false when an option lacks its value: the caller stops with
// ExitStatus::kCommandFailed.
bool ReportCommandLineProblems(const CommandLineProblems& problems);
