// The title screen's cake and its rope: where the rope's lower end is, and how it leans, at each
// frame of the cake's hop. The menu moves the rope by it, and the image tool draws the cake's
// frames by it, so the cake's top stays on the rope's end.
#pragma once

#include <algorithm>
#include <iterator>

namespace cakerope
{
constexpr int kFrames = 40;

// The rope's lower end relative to the cake's origin (y down), and its lean in degrees.
struct Row
{
    float x, y;
    float degrees;
};

// The rows the hop fixes; the rows between follow them in a straight line.
struct Anchor
{
    int frame;
    Row row;
};
inline constexpr Anchor kAnchors[] = {
    {0, {0.0f, 0.0f, 30.0f}},         {6, {5.425f, -10.0f, 30.26f}},
    {11, {18.25f, -33.575f, 31.17f}}, {17, {27.55f, -102.1f, 38.25f}},
    {27, {41.2f, -110.975f, 40.01f}}, {33, {31.075f, -85.725f, 37.78f}},
    {39, {0.65f, -10.0f, 31.48f}},
};

// The row of a frame (0..39; later frames use 39).
inline Row RowAt(int frame)
{
    frame = std::clamp(frame, 0, kFrames - 1);
    for (size_t i = 1; i < std::size(kAnchors); ++i)
    {
        const Anchor& a = kAnchors[i - 1];
        const Anchor& b = kAnchors[i];
        if (frame > b.frame)
            continue;
        if (frame == b.frame)
            return b.row;
        const float t = float(frame - a.frame) / float(b.frame - a.frame);
        return {a.row.x + (b.row.x - a.row.x) * t, a.row.y + (b.row.y - a.row.y) * t,
                a.row.degrees + (b.row.degrees - a.row.degrees) * t};
    }
    return kAnchors[std::size(kAnchors) - 1].row;
}
} // namespace cakerope
