// Shared helpers for the unit tests: scratch folders and the source tree's fixtures.
#pragma once

#include "util/Log.h"

#include <string>
#include <vector>

namespace TestSupport
{
// A fresh, empty folder for one test, under the build tree; removed at the next call with
// the same name.
std::string MakeScratchDir(const std::string& name);
// Path of a file under the source tree.
std::string SourcePath(const std::string& relative);

// Collects every log line while it lives.
class LogCapture : public LogOutputHandler
{
public:
    LogCapture() { RegisterOutputHandler(this); }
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
} // namespace TestSupport
