// The build's revision number and configuration name.
#pragma once

#include <string>

int GetRevision();                   // 97446
const char* GetRevisionString();     // "97446"
const char* GetConfigurationName();  // "release"
std::string GetBuildConfiguration(); // "release"
