// Shared helpers for the unit tests: scratch folders, the source tree's fixtures, and scopes
// that put process-wide state back as a test found it.
#pragma once

#include "util/Log.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport
{
// A fresh, empty folder for one test, under the build tree; removed at the next call with
// the same name and when the process exits.
std::string MakeScratchDir(const std::string& name);
// A scratch folder laid out as the game's save and data folders ("data/objects", "levels/game",
// "cloud/custom levels"), with the aliases DATA, LEVELS and CLOUD pointing into it (a test
// that sets them holds an AliasTableScope).
std::string MakeLevelFolders(const std::string& name);
// Path of a file under the source tree.
std::string SourcePath(const std::string& relative);
// The bytes of a file as they stand; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Replaces a file's bytes (made when missing, its folder too); false when it cannot be written.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// A data file of a few bytes that spends the data reader's whole time: copies of a long string,
// a handful of instructions each.
inline constexpr const char* kSlowDataChunk =
    "local s = 'x' for i = 1, 18 do s = s .. s end while true do local t = s .. s end";

// Collects every log line while it lives.
class LogCapture : public LogOutputHandler
{
public:
    // Warnings are counted afresh from here, so the capture sees each kind's first lines, in a
    // window that does not end however long the test takes.
    LogCapture()
    {
        ResetRepeatedWarnings(std::numeric_limits<double>::infinity());
        RegisterOutputHandler(this);
    }
    ~LogCapture() override { UnregisterOutputHandler(this); }
    bool Write(const char* text) override
    {
        lines.emplace_back(text);
        return true;
    }
    // True when some line contains the text; Count gives how many do.
    bool Contains(const std::string& part) const { return Count(part) > 0; }
    int Count(const std::string& part) const;
    std::vector<std::string> lines;
};

// ---- Process-wide state: each test leaves it as it found it (checked after every test) ----

// The path aliases the tests and the engine set; the check after each test compares these.
inline constexpr const char* kAliasNames[] = {"APPDATA", "CLOUD",  "LOG",  "DATA",
                                              "ROOT",    "LEVELS", "HERE", "REL"};

// One more piece of process-wide state to compare after every test, usually a subsystem's
// singleton. A test folder declares its probes as namespace-scope objects in one of its files.
class StateProbe
{
public:
    StateProbe(std::string name, std::function<std::string()> read);
};
// The probes declared so far, with their names.
const std::vector<std::pair<std::string, std::function<std::string()>>>& GetStateProbes();
// "exists" or "none", for probes of singletons.
inline std::string Presence(const void* instance)
{
    return instance ? "exists" : "none";
}

// Restores the generator's mode and the deterministic generator's state on exit.
class RandomStateScope
{
public:
    RandomStateScope();
    ~RandomStateScope();
    RandomStateScope(const RandomStateScope&) = delete;
    RandomStateScope& operator=(const RandomStateScope&) = delete;

private:
    std::uint8_t m_mode;
    unsigned m_state;
};

// Restores the alias table (the names of kAliasNames) on exit.
class AliasTableScope
{
public:
    AliasTableScope();
    ~AliasTableScope();
    AliasTableScope(const AliasTableScope&) = delete;
    AliasTableScope& operator=(const AliasTableScope&) = delete;

private:
    std::vector<std::pair<std::string, std::string>> m_aliases;
};

// Restores one environment variable (its value, or its absence) on exit.
class EnvironmentScope
{
public:
    explicit EnvironmentScope(std::string name);
    ~EnvironmentScope();
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_value;
};
} // namespace TestSupport
