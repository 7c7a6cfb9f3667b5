// Shared helpers for the unit tests: scratch folders and the source tree's fixtures.
#pragma once

#include <string>

namespace TestSupport
{
// A fresh, empty folder for one test, under the build tree; removed at the next call with
// the same name.
std::string MakeScratchDir(const std::string& name);
// Path of a file under the source tree.
std::string SourcePath(const std::string& relative);
} // namespace TestSupport
