// Command-line options: "-name [value]" pairs parsed once at start-up and queried by name.
#pragma once

#include <map>
#include <string>

// Fills the process-wide option map. Every argument that starts with "-" names an option
// (the text after the first dash); the next argument is its value unless it starts with "-".
void ParseCommandLine(int argc, char** argv);

// True when the option was given (exact, case-sensitive name).
bool HasOption(const char* name);

// The option's value; empty when it was given without one or not at all.
std::string GetOptionValue(const char* name);

// Forgets every option (tests only; the game parses once).
void ClearCommandLine();

const std::map<std::string, std::string>& GetCommandLineOptions();
