// The round icon buttons of the editor's radial menu: a cream disc with a dark rim and one
// coloured glyph that says what the button does.
#include "ButtonIcons.h"

#include <cmath>
#include <cstdint>

namespace
{
struct Rgb
{
    float r, g, b;
};

constexpr Rgb kFace{255, 248, 228};
constexpr Rgb kRim{60, 30, 10};
constexpr float kPi = 3.14159265f;

bool InBox(float u, float v, float x0, float y0, float x1, float y1)
{
    return u >= x0 && u <= x1 && v >= y0 && v <= y1;
}

// Inside the triangle a, b, c (either winding).
bool InTriangle(float u, float v, float ax, float ay, float bx, float by, float cx, float cy)
{
    const float d1 = (u - bx) * (ay - by) - (ax - bx) * (v - by);
    const float d2 = (u - cx) * (by - cy) - (bx - cx) * (v - cy);
    const float d3 = (u - ax) * (cy - ay) - (cx - ax) * (v - ay);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

bool InRing(float u, float v, float cx, float cy, float inner, float outer)
{
    const float d = std::hypot(u - cx, v - cy);
    return d >= inner && d <= outer;
}

// Within `half` of the segment from a to b.
bool NearSegment(float u, float v, float ax, float ay, float bx, float by, float half)
{
    const float dx = bx - ax, dy = by - ay;
    const float t =
        std::fmax(0.0f, std::fmin(1.0f, ((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy)));
    return std::hypot(u - (ax + t * dx), v - (ay + t * dy)) <= half;
}

// A box outline of the given stroke.
bool InFrame(float u, float v, float x0, float y0, float x1, float y1, float stroke)
{
    return InBox(u, v, x0, y0, x1, y1) &&
           !InBox(u, v, x0 + stroke, y0 + stroke, x1 - stroke, y1 - stroke);
}

// Whether the glyph covers (u, v); u right and v down, both in [-1, 1] over the icon.
bool Glyph(const std::string& name, float u, float v)
{
    if (name == "rotate")
    {
        // Three quarters of a ring, open at the top right, with an arrow head at its end.
        const float angle = std::atan2(v, u);
        const bool arc = InRing(u, v, 0, 0, 0.34f, 0.5f) && !(angle < 0.0f && angle > -kPi / 2);
        return arc || InTriangle(u, v, 0.12f, -0.72f, 0.12f, -0.12f, 0.52f, -0.42f);
    }
    if (name == "copy")
    {
        // A sheet outlined behind a filled one.
        return InFrame(u, v, -0.55f, -0.58f, 0.2f, 0.3f, 0.1f) ||
               InBox(u, v, -0.15f, -0.22f, 0.56f, 0.62f);
    }
    if (name == "flip")
    {
        // A filled triangle and its outlined mirror image either side of a dashed line.
        const bool line =
            std::fabs(u) < 0.05f && std::fmod(v + 2.0f, 0.3f) < 0.18f && std::fabs(v) < 0.65f;
        const bool left = InTriangle(u, v, -0.12f, -0.5f, -0.12f, 0.5f, -0.68f, 0.5f);
        const bool right = InTriangle(u, v, 0.12f, -0.5f, 0.12f, 0.5f, 0.68f, 0.5f) &&
                           !InTriangle(u, v, 0.2f, -0.22f, 0.2f, 0.42f, 0.5f, 0.42f);
        return line || left || right;
    }
    if (name == "lock" || name == "unlock")
    {
        // A padlock: the body with a key hole, the shackle closed or lifted open.
        const bool hole =
            std::hypot(u, v - 0.22f) < 0.09f || InBox(u, v, -0.04f, 0.22f, 0.04f, 0.42f);
        const bool body = InBox(u, v, -0.45f, -0.05f, 0.45f, 0.58f) && !hole;
        const bool open = name == "unlock";
        const float top = open ? -0.3f : -0.05f;
        const bool bow = v <= top && InRing(u, v, 0, top, 0.19f, 0.33f);
        const bool left = std::fabs(u + 0.26f) < 0.07f && v > top && v < -0.05f;
        const bool right =
            std::fabs(u - 0.26f) < 0.07f && v > top && v < (open ? top + 0.08f : -0.05f);
        return body || bow || left || right;
    }
    if (name == "hint" || name == "hint_off")
    {
        // A light bulb with its screw base; the lit one has rays.
        const bool bulb = std::hypot(u, v + 0.12f) < 0.36f ||
                          (InTriangle(u, v, -0.25f, 0.05f, 0.25f, 0.05f, 0.0f, 0.4f) && v < 0.32f);
        const bool base = InBox(u, v, -0.17f, 0.3f, 0.17f, 0.38f) ||
                          InBox(u, v, -0.15f, 0.43f, 0.15f, 0.5f) ||
                          InBox(u, v, -0.09f, 0.55f, 0.09f, 0.6f);
        bool rays = false;
        if (name == "hint")
        {
            const float d = std::hypot(u, v + 0.12f);
            const float angle = std::atan2(v + 0.12f, u);
            const float step = std::fmod(angle + 2 * kPi + kPi / 12, kPi / 4);
            rays = d > 0.5f && d < 0.72f && step < kPi / 6 && v < 0.15f;
        }
        return bulb || base || rays;
    }
    if (name == "emotion")
    {
        // A face: eyes and a smile in a ring.
        const bool rim = InRing(u, v, 0, 0, 0.5f, 0.62f);
        const bool eyes =
            std::hypot(u + 0.2f, v + 0.16f) < 0.09f || std::hypot(u - 0.2f, v + 0.16f) < 0.09f;
        const bool smile = InRing(u, v, 0, 0.0f, 0.26f, 0.36f) && v > 0.08f;
        return rim || eyes || smile;
    }
    if (name == "properties")
    {
        // A gear: a ring with eight teeth.
        const float d = std::hypot(u, v);
        const float angle = std::atan2(v, u);
        const bool tooth = std::fmod(angle + 2 * kPi + kPi / 16, kPi / 4) < kPi / 8 && d < 0.64f;
        return (d < 0.46f || tooth) && d > 0.18f;
    }
    if (name == "done")
    {
        // A tick: a short stroke down to the bottom and a long one up to the right.
        return NearSegment(u, v, -0.48f, 0.0f, -0.14f, 0.36f, 0.14f) ||
               NearSegment(u, v, -0.14f, 0.36f, 0.5f, -0.4f, 0.14f);
    }
    if (name == "forward" || name == "backward")
    {
        // Two stacked cards, the arrow pointing up (forward) or down (backward).
        const bool cards = InFrame(u, v, -0.6f, -0.1f, 0.05f, 0.55f, 0.08f) ||
                           InBox(u, v, -0.38f, 0.12f, -0.17f, 0.33f);
        const bool up = name == "forward";
        const float tipY = up ? -0.66f : 0.62f, baseY = up ? -0.22f : 0.2f;
        const bool head = InTriangle(u, v, 0.22f, baseY, 0.7f, baseY, 0.46f, tipY);
        const bool stem = std::fabs(u - 0.46f) < 0.09f &&
                          (up ? (v > baseY && v < 0.5f) : (v < baseY && v > -0.5f));
        return cards || head || stem;
    }
    return false;
}

Rgb GlyphColour(const std::string& name)
{
    if (name == "rotate")
        return {30, 90, 200};
    if (name == "copy")
        return {30, 140, 60};
    if (name == "flip")
        return {130, 50, 170};
    if (name == "done")
        return {40, 150, 60};
    if (name == "lock")
        return {200, 140, 0};
    if (name == "hint")
        return {230, 170, 0};
    if (name == "emotion")
        return {220, 90, 20};
    if (name == "properties")
        return {70, 80, 100};
    if (name == "forward")
        return {0, 130, 140};
    if (name == "backward")
        return {150, 80, 30};
    return {130, 130, 130}; // unlock, hint_off: the grey of a flag that is off
}
} // namespace

bool IsButtonIcon(const std::string& name)
{
    for (const char* known : {"rotate", "copy", "flip", "lock", "unlock", "hint", "hint_off",
                              "emotion", "properties", "forward", "backward", "done"})
        if (name == known)
            return true;
    return false;
}

void DrawButtonIcon(const std::string& name, int size, std::vector<uint8_t>& rgba)
{
    rgba.assign(size_t(size) * size * 4, 0);
    const Rgb ink = GlyphColour(name);
    constexpr int kSub = 4; // samples per axis and pixel
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                {
                    const float u = ((x + (sx + 0.5f) / kSub) / size) * 2.0f - 1.0f;
                    const float v = ((y + (sy + 0.5f) / kSub) / size) * 2.0f - 1.0f;
                    const float d = std::hypot(u, v);
                    if (d > 0.96f)
                        continue;
                    Rgb c = d > 0.86f ? kRim : (Glyph(name, u, v) ? ink : kFace);
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    a += 1.0f;
                }
            uint8_t* px = &rgba[(size_t(y) * size + x) * 4];
            if (a > 0)
            {
                px[0] = uint8_t(r / a + 0.5f);
                px[1] = uint8_t(g / a + 0.5f);
                px[2] = uint8_t(b / a + 0.5f);
            }
            px[3] = uint8_t(a * 255.0f / (kSub * kSub) + 0.5f);
        }
}
