// What a build says it is: the version line, the revision the game installs, the build type.
#include "util/Revision.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Puts the default (no revision) back, as the test programs have it.
struct RevisionScope
{
    // Done in the destructor, so the default returns however the test ends, and later tests do not
    // see this one's revision.
    ~RevisionScope() { SetBuildRevision(BuildRevision()); }
};

TEST(Revision, VersionTextSaysWhatIsKnown)
{
    RevisionScope scope;
    const std::string version = GetProjectVersion();
    const std::string type = GetConfigurationName();
    struct Case
    {
        BuildRevision revision;
        std::string expected;
    };
    // Number 0 reads as "unknown", the flag adds "+changes" to the commit, and an empty or null
    // commit drops that part altogether.
    const Case cases[] = {
        {{731, "e716262abcde", false},
         "Vrik2 " + version + " (revision 731, commit e716262abcde, " + type + " build)"},
        {{731, "e716262abcde", true},
         "Vrik2 " + version + " (revision 731, commit e716262abcde+changes, " + type + " build)"},
        {{0, "e716262abcde", false},
         "Vrik2 " + version + " (revision unknown, commit e716262abcde, " + type + " build)"},
        {{0, "", false}, "Vrik2 " + version + " (revision unknown, " + type + " build)"},
        {{0, nullptr, false}, "Vrik2 " + version + " (revision unknown, " + type + " build)"},
    };
    for (const Case& c : cases)
    {
        SetBuildRevision(c.revision);
        EXPECT_EQ(GetVersionText(), c.expected);
        EXPECT_EQ(GetRevision(), c.revision.number);
        // The string form keeps "0" where the version line says "unknown".
        EXPECT_EQ(std::string(GetRevisionString()), std::to_string(c.revision.number));
    }
}

TEST(Revision, BuildTypeAndChannel)
{
    const std::string type = GetConfigurationName();
    EXPECT_FALSE(type.empty());
    // The name must be lower case, because the comparisons below are exact.
    for (char c : type)
        EXPECT_FALSE(c >= 'A' && c <= 'Z') << type;
    const bool optimised = type == "release" || type == "relwithdebinfo" || type == "minsizerel";
    // The three optimised types all report "release", so "relwithdebinfo" becomes "release"; a
    // type outside them, such as "debug", is passed through unchanged.
    EXPECT_EQ(GetBuildConfiguration(), optimised ? "release" : type);
    // The project's version: three numbers.
    const std::string version = GetProjectVersion();
    // Two dots separate three numbers, as in "1.2.3"; the next check rules out suffixes such as
    // "-beta".
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
}
} // namespace
