// What this build is: the project version, the build type and the git revision it was built from.
#pragma once

#include <string>

// The git revision of a build, written by the build into the game executable (the libraries and
// tools do not carry it, so a new commit relinks only the game). A build outside a git checkout
// has revision 0 and the commit the source archive names, or none.
struct BuildRevision
{
    int number = 0;          // commits up to and including the built one; 0 when unknown
    const char* commit = ""; // abbreviated commit id, "" when unknown
    bool modified = false;   // the tree had uncommitted changes to tracked files
};

// Installed once by the game's main before anything reads it; tools and tests keep the default
// (revision 0, no commit).
void SetBuildRevision(const BuildRevision& revision);
const BuildRevision& GetBuildRevision();

int GetRevision();                  // the revision number, 0 when unknown
const char* GetRevisionString();    // the same as decimal text
const char* GetConfigurationName(); // the build type in lower case ("relwithdebinfo")
// The channel the build belongs to: "release" for the optimised build types (Release,
// RelWithDebInfo, MinSizeRel), else the build type ("debug").
std::string GetBuildConfiguration();
const char* GetProjectVersion(); // "1.0.0", from the build's project version
// One line for --version: "Vrik2 1.0.0 (revision 731, commit e716262abcde, relwithdebinfo
// build)"; a modified tree's commit ends in "+changes", an unknown one reads "revision unknown".
std::string GetVersionText();
