// The build's revision number and configuration name.
#pragma once

int GetRevision();                 // 97446
const char* GetRevisionString();   // "97446"
const char* GetConfigurationName(); // "release"
