// Small game-level functions shared by many subsystems: level folders, hub tests, the hero,
// the platform name and the return of objects to the toolbar.
#pragma once

#include "math/Fixed.h"
#include "math/FixedVector3.h"
#include "math/Vector2F.h"
#include "util/Filepath.h"
#include "util/HashString.h"

#include <string>

class CustomLevelLibrary;
class Object;
class Toolbar;

namespace GameUtil
{
// Kinds of level folder; LD_User and LD_Game are visible to scripts in the table GameUtil.
enum LevelDirectory
{
    LD_User = 0,     // "CLOUD:Custom Levels\"
    LD_Game = 1,     // "LEVELS:Game\"
    LD_Temp = 2,     // "APPDATA:Temp\"
    LD_Import = 3,   // "APPDATA:Import Levels\"
    LD_Workshop = 4, // "APPDATA:Workshop\"
};

// The folder of a kind of level (any unknown kind is LD_Game). Returns out.
Filepath::Path* GetLevelDirectory(Filepath::Path* out, int kind);

// Hub kinds: "LevelEditor" 1 (the player's own levels), "Workshop" 2, any other name 0.
int GetHubType(const std::string& hubName);

// What the utilities need of the running game. The World installs its implementation while it
// exists; without one every test below answers false (or empty) and the calls do nothing.
class IGameState
{
public:
    virtual ~IGameState() = default;
    // The World's current hub name.
    virtual std::string GetCurrentHubName() const = 0;
    // The level manager's first-level test for the current Creator's level.
    virtual bool IsCurrentLevelFirst() const = 0;
    // The wide display name of a custom level in the library of that folder kind; empty when
    // there is no library or entry.
    virtual std::wstring GetLevelDisplayName(int kind, const char* fileName) const = 0;
    // The level manager's library of a folder kind (0 custom levels, 4 workshop); null when
    // the kind has none.
    virtual CustomLevelLibrary* GetLevelLibrary(int /*kind*/) { return nullptr; }
    // The level manager's achievement check: reports every achievement the profile has
    // reached to the game service. Asked again once the store's statistics arrive.
    virtual void CheckAchievements() {}
    // The current Creator's level is listed in the level manager's progress.
    virtual bool IsCurrentLevelListed() const { return false; }
};
void SetGameState(IGameState* state);
IGameState* GetGameState();

bool IsStoryHub();
bool IsWorkshopHub();
bool IsBonusHub();
bool IsFirstLevel();
// False in the "LevelEditor" and "Workshop" hubs; else whether the current level is listed in
// the level manager's progress.
bool IsHubLevel();
std::wstring GetLevelDisplayName(int kind, const char* fileName);
CustomLevelLibrary* GetLevelLibrary(int kind);

// True when the file exists and begins with the bytes "PK", 3, 4.
bool IsZipFile(const Filepath::Path& path);
} // namespace GameUtil

// Rotates v by the signed angle from the direction a to the direction (bx, by); both
// directions are unit vectors (the dot product is taken as the cosine).
void RotateByAngleBetween(Vector2F a, Fixed bx, Fixed by, FixedVector3& v);

// The platform name, "WIN32" as the game's data and metrics expect it.
std::string GetVersion();
bool IsIPhonePlatform();
