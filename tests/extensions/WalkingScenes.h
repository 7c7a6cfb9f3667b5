// Terrain layouts of the walking tests, built from the game's terrain pieces: a floor whose top
// is y = 600 from x = 100 to 500, a ramp rising from its end onto a plateau, and the course.
#pragma once

#include "scenes/ExtensionScene.h"

#include <cstring>
#include <functional>

namespace walking
{
// A ramp picture: width, height and the rows its slope rises over (a clean wedge: all of it).
struct Ramp
{
    const char* name;
    int width;
    int height;
    int rise;
};

inline const Ramp& RampNamed(const char* name)
{
    static const Ramp ramps[] = {
        {"ramp20", 200, 73, 73}, {"ramp44", 120, 116, 116}, {"ramp46", 120, 125, 125}};
    for (const Ramp& ramp : ramps)
        if (std::strcmp(ramp.name, name) == 0)
            return ramp;
    return ramps[0];
}

// Pieces are placed by their centre (integer halves of their size).
inline Vector2F Centre(int left, int top, int width, int height)
{
    return Vector2F(left + width / 2, top + height / 2);
}

// The floor, the ramp from x = 500 resting on a second floor piece (its toe flush with the
// floor's top, as a player lays it), and a 200 x 160 block behind it at the ramp's top (a piece
// of the given blueprint). Returns the plateau's top y.
inline int AddRampCourse(scenes::ExtensionScene& scene, const Ramp& ramp,
                         const char* plateau = "terrain_cliff")
{
    scene.Add("terrain_floor", Centre(100, 600, 400, 40));
    scene.Add("terrain_floor", Centre(500, 600, 400, 40));
    const std::string blueprint = std::string("terrain_") + ramp.name;
    const int top = 600 - ramp.rise;
    scene.Add(blueprint.c_str(), Centre(500, top, ramp.width, ramp.height));
    scene.Add(plateau, Centre(500 + ramp.width, top, 200, 160));
    return top;
}

// The walking course: the floor, the 20-degree ramp, the plateau ending in a cliff at x = 900,
// and a lower floor (top y = 660) from there on.
inline void AddCourse(scenes::ExtensionScene& scene, const char* plateau = "terrain_cliff")
{
    AddRampCourse(scene, RampNamed("ramp20"), plateau);
    scene.Add("terrain_floor", Centre(900, 660, 400, 40));
}

// Steps until the condition holds (true) or the steps run out (false).
inline bool RunUntil(scenes::ExtensionScene& scene, const std::function<bool()>& done, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        scene.Step();
        if (done())
            return true;
    }
    return false;
}
} // namespace walking
