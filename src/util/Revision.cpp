// Version, build type and revision of this build.
#include "util/Revision.h"

#include <cctype>
#include <cstdio>

#ifndef VRIK_PROJECT_VERSION
// Combines compile-time macros with a revision installed at run time into the program's version
// texts. SetBuildRevision fills the two file-scope variables behind the revision getters and
// GetVersionText, so it has to run before them; until then they report revision 0 and no commit.
#define VRIK_PROJECT_VERSION "0.0.0"
#endif
#ifndef VRIK_BUILD_TYPE
#define VRIK_BUILD_TYPE "unknown"
#endif

namespace
{
BuildRevision g_revision{0, "", false};
// Sixteen bytes hold the longest 32-bit value, "-2147483648", with its NUL.
char g_revisionText[16] = "0";

std::string LowerBuildType()
{
    std::string type = VRIK_BUILD_TYPE;
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type.empty() ? "unknown" : type;
}
} // namespace

void SetBuildRevision(const BuildRevision& revision)
{
    // Copies the commit pointer, not its characters, so the text must outlive every later read.
    g_revision = revision;
    // GetVersionText reads commit[0] without a null check and relies on this replacement.
    if (g_revision.commit == nullptr)
        g_revision.commit = "";
    snprintf(g_revisionText, sizeof g_revisionText, "%d", g_revision.number);
}

const BuildRevision& GetBuildRevision()
{
    return g_revision;
}

int GetRevision()
{
    return g_revision.number;
}

const char* GetRevisionString()
{
    return g_revisionText;
}

const char* GetConfigurationName()
{
    // Static, so the pointer returned below stays valid after the call.
    static const std::string name = LowerBuildType();
    return name.c_str();
}

std::string GetBuildConfiguration()
{
    const std::string type = GetConfigurationName();
    if (type == "release" || type == "relwithdebinfo" || type == "minsizerel")
        return "release";
    return type;
}

const char* GetProjectVersion()
{
    return VRIK_PROJECT_VERSION;
}

std::string GetVersionText()
{
    std::string text = std::string("Vrik2 ") + GetProjectVersion() + " (";
    if (g_revision.number > 0)
        text += "revision " + std::string(g_revisionText) + ", ";
    else
        text += "revision unknown, ";
    if (g_revision.commit[0] != 0)
        text += std::string("commit ") + g_revision.commit +
                (g_revision.modified ? "+changes" : "") + ", ";
    return text + GetConfigurationName() + " build)";
}
