// Game utilities: folders, hub tests, the collision filter and the rotation helper.
#include "progress/GameUtil.h"

#include "math/FixedMath.h"
#include "math/FixedMatrix3.h"
#include "object/Object.h"
#include "util/BoundedRead.h"
#include "util/FileSystem.h"

#include <cstdint>

namespace GameUtil
{
namespace
{
// Borrowed pointer: SetGameState stores it as given and nothing here deletes it, so it has to be
// reset to null before the state it points to is destroyed.
IGameState* g_state = nullptr;
} // namespace

Filepath::Path* GetLevelDirectory(Filepath::Path* out, int kind)
{
    switch (kind)
    {
    case LD_User:
        *out = Filepath::Path("CLOUD:Custom Levels\\");
        break;
    case LD_Temp:
        *out = Filepath::Path("APPDATA:Temp\\");
        break;
    case LD_Import:
        *out = Filepath::Path("APPDATA:Import Levels\\");
        break;
    case LD_Workshop:
        *out = Filepath::Path("APPDATA:Workshop\\");
        break;
    default:
        *out = Filepath::Path("LEVELS:Game\\");
        break;
    }
    return out;
}

int GetHubType(const std::string& hubName)
{
    // The match is exact, so "Workshop " with a trailing space, an empty name and "Bonus" all give
    // 0.
    if (hubName == "LevelEditor")
        return 1;
    if (hubName == "Workshop")
        return 2;
    return 0;
}

void SetGameState(IGameState* state)
{
    g_state = state;
}

IGameState* GetGameState()
{
    return g_state;
}

CustomLevelLibrary* GetLevelLibrary(int kind)
{
    return g_state ? g_state->GetLevelLibrary(kind) : nullptr;
}

bool IsStoryHub()
{
    // "Bonus" passes here too, since its kind is 0; IsStoryHub and IsBonusHub can both be true at
    // once.
    return g_state && GetHubType(g_state->GetCurrentHubName()) == 0;
}

bool IsWorkshopHub()
{
    return g_state && GetHubType(g_state->GetCurrentHubName()) == 2;
}

bool IsBonusHub()
{
    return g_state && g_state->GetCurrentHubName() == "Bonus";
}

bool IsFirstLevel()
{
    // IsStoryHub is false without a state, so the short circuit also guards the use of g_state.
    return IsStoryHub() && g_state->IsCurrentLevelFirst();
}

bool IsHubLevel()
{
    if (!g_state)
        return false;
    const int type = GetHubType(g_state->GetCurrentHubName());
    return type != 1 && type != 2 && g_state->IsCurrentLevelListed();
}

std::wstring GetLevelDisplayName(int kind, const char* fileName)
{
    return g_state && fileName ? g_state->GetLevelDisplayName(kind, fileName) : std::wstring();
}

bool IsZipFile(const Filepath::Path& path)
{
    if (!Filepath::FileExists(path))
        return false;
    // The file may be one others can write (a level in the save root): read as those are, its
    // first four bytes only.
    unsigned char magic[4] = {};
    size_t got = 0;
    // A file shorter than four bytes is rejected by the test on got.
    return Util::ReadDiskFilePart(path.ToSystemPath(), 0, magic, sizeof magic, UINT64_MAX, &got) ==
               Util::ReadRefusal::None &&
           got == 4 && magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4;
}

} // namespace GameUtil

void RotateByAngleBetween(Vector2F a, Fixed bx, Fixed by, FixedVector3& v)
{
    // acos gives an angle without a direction, so the sign comes from the cross product. For a =
    // (1, 0) and b = (0, -1) the dot product is 0, a quarter turn, and the cross product is -1,
    // which makes it a negative quarter turn.
    Fixed angle = fixed_math::acos(a.x * bx + a.y * by);
    if ((a.x * by - a.y * bx).IsNegative())
        angle = -angle;
    v = FixedMatrix3::Transform(v, FixedMatrix3::CreateRotation(angle));
}

std::string GetVersion()
{
    return "WIN32";
}

bool IsIPhonePlatform()
{
    // rfind with position 0 can match at the start alone, which makes this a prefix test.
    return GetVersion().rfind("IPHONE", 0) == 0;
}
