// Revision and configuration of this build.
#include "util/Revision.h"

int GetRevision()
{
    return 97446;
}

const char* GetRevisionString()
{
    return "97446";
}

const char* GetConfigurationName()
{
    return "release";
}

std::string GetBuildConfiguration()
{
    return GetConfigurationName();
}
