// Item details painted inside the item's own shape.
#include "Decorate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
struct Ink
{
    uint8_t r, g, b;
};

// Colours a pixel that is wholly opaque; anything else (edges, holes) is left as it is.
void Paint(gfx::RgbaPicture& p, int x, int y, Ink c)
{
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return;
    uint8_t* px = &p.pixels[(size_t(y) * p.width + x) * 4];
    if (px[3] != 255)
        return;
    px[0] = c.r;
    px[1] = c.g;
    px[2] = c.b;
}

void Shade(gfx::RgbaPicture& p, int x, int y, float factor)
{
    if (x < 0 || y < 0 || x >= p.width || y >= p.height)
        return;
    uint8_t* px = &p.pixels[(size_t(y) * p.width + x) * 4];
    if (px[3] != 255)
        return;
    for (int i = 0; i < 3; ++i)
        px[i] = uint8_t(std::clamp(px[i] * factor, 0.0f, 255.0f));
}

void Disc(gfx::RgbaPicture& p, float cx, float cy, float r, Ink c)
{
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x)
            if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= r)
                Paint(p, x, y, c);
}

void Line(gfx::RgbaPicture& p, float x0, float y0, float x1, float y1, Ink c)
{
    const int steps = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2) + 1;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = float(i) / float(steps);
        Paint(p, int(x0 + (x1 - x0) * t), int(y0 + (y1 - y0) * t), c);
    }
}

// A stroke as wide as `width` from (x0, y0) to (x1, y1): discs along it.
void Stroke(gfx::RgbaPicture& p, float x0, float y0, float x1, float y1, float width, Ink c)
{
    const int steps = int(std::hypot(x1 - x0, y1 - y0) * 2.0f) + 1;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = float(i) / float(steps);
        Disc(p, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width * 0.5f, c);
    }
}

// A face on a small round treat: eyes and a mouth that says its mood. At a toolbar treat's
// size (28 units and less) the features are single pixels; a larger picture (the new-item
// dialog's) gets them in proportion, so they read there too.
void Face(gfx::RgbaPicture& p, const std::string& mood)
{
    const float w = float(p.width), h = float(p.height);
    const Ink dark{50, 25, 20};
    const float eyeY = h * 0.38f, eyeDx = w * 0.2f, cx = w * 0.5f;
    const float s = w / 28.0f; // pixels per unit of the toolbar picture
    const auto dot = [&](float x, float y)
    {
        if (s <= 1.0f)
            Paint(p, int(x), int(y), dark);
        else
            Disc(p, x + 0.5f, y + 0.5f, 0.9f * s, dark);
    };
    if (mood == "scared")
    {
        // Wide eyes with small pupils, a round open mouth.
        Disc(p, cx - eyeDx, eyeY, w * 0.13f, {255, 255, 255});
        Disc(p, cx + eyeDx, eyeY, w * 0.13f, {255, 255, 255});
        dot(cx - eyeDx, eyeY);
        dot(cx + eyeDx, eyeY);
        Disc(p, cx, h * 0.72f, w * 0.1f, dark);
        return;
    }
    dot(cx - eyeDx, eyeY);
    dot(cx + eyeDx, eyeY);
    if (mood == "happy")
    {
        for (float t = -1.0f; t <= 1.0f; t += 0.1f / std::max(1.0f, s))
            dot(cx + t * w * 0.25f, h * 0.62f + (1.0f - t * t) * h * 0.12f);
        return;
    }
    // Angry: brows slanting down to the middle, a flat hard mouth.
    if (s <= 1.0f)
    {
        Line(p, cx - eyeDx - 1.5f, eyeY - 2.5f, cx - 1.0f, eyeY - 1.0f, dark);
        Line(p, cx + eyeDx + 1.5f, eyeY - 2.5f, cx + 1.0f, eyeY - 1.0f, dark);
        Line(p, cx - w * 0.2f, h * 0.7f, cx + w * 0.2f, h * 0.7f, dark);
        return;
    }
    Stroke(p, cx - eyeDx - 1.5f * s, eyeY - 2.5f * s, cx - s, eyeY - s, 1.6f * s, dark);
    Stroke(p, cx + eyeDx + 1.5f * s, eyeY - 2.5f * s, cx + s, eyeY - s, 1.6f * s, dark);
    Stroke(p, cx - w * 0.2f, h * 0.7f, cx + w * 0.2f, h * 0.7f, 1.6f * s, dark);
}

void Cart(gfx::RgbaPicture& p)
{
    const int w = p.width, h = p.height;
    // The tub: a pale rim along the top, darker boards below; the wheels at the bottom corners.
    for (int x = 0; x < w; ++x)
    {
        Paint(p, x, 0, {210, 150, 90});
        Paint(p, x, 1, {210, 150, 90});
        for (int y = 2; y < h; ++y)
            if ((x % 10) == 0)
                Shade(p, x, y, 0.75f);
    }
    const float r = h * 0.3f;
    for (float cx : {w * 0.22f, w * 0.78f})
    {
        Disc(p, cx, h - r, r, {40, 35, 35});
        Disc(p, cx, h - r, r * 0.4f, {190, 190, 200});
    }
}

void Trapdoor(gfx::RgbaPicture& p)
{
    const int w = p.width, h = p.height;
    // Boards across, a dark seam down the middle where it opens, a ring to pull at either side.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (x % 12 == 0)
                Shade(p, x, y, 0.7f);
            if (std::abs(x - w / 2) < 1)
                Paint(p, x, y, {30, 20, 10});
            if (y == 0)
                Paint(p, x, y, {190, 140, 80});
        }
    for (float cx : {w * 0.35f, w * 0.65f})
    {
        Disc(p, cx, h * 0.5f, h * 0.3f, {220, 200, 80});
        Disc(p, cx, h * 0.5f, h * 0.14f, {120, 80, 40});
    }
}

void Whale(gfx::RgbaPicture& p)
{
    const int w = p.width, h = p.height;
    // A pale belly, an eye near the front (it faces right), a smiling mouth line.
    for (int y = int(h * 0.62f); y < h; ++y)
        for (int x = 0; x < w; ++x)
            Paint(p, x, y, {170, 195, 225});
    Disc(p, w * 0.78f, h * 0.38f, h * 0.11f, {255, 255, 255});
    Disc(p, w * 0.8f, h * 0.38f, h * 0.06f, {20, 20, 40});
    for (float t = 0.0f; t <= 1.0f; t += 0.02f)
        Paint(p, int(w * (0.62f + 0.3f * t)), int(h * (0.62f - 0.08f * std::sin(t * 3.1416f))),
              {30, 40, 80});
}

void Nest(gfx::RgbaPicture& p)
{
    const int w = p.width, h = p.height;
    // Woven twigs, and two eggs in the bowl.
    for (int i = -h; i < w; i += 5)
    {
        Line(p, float(i), 0.0f, float(i + h), float(h), {110, 75, 35});
        Line(p, float(i + h), 0.0f, float(i), float(h), {185, 140, 80});
    }
    Disc(p, w * 0.4f, h * 0.3f, h * 0.22f, {245, 240, 225});
    Disc(p, w * 0.62f, h * 0.32f, h * 0.2f, {230, 235, 245});
}

// An attachable part: a bright bolt ring in its middle, the sign that it snaps on.
void Part(gfx::RgbaPicture& p)
{
    const float cx = p.width * 0.5f, cy = p.height * 0.5f;
    const float r = std::min(p.width, p.height) * 0.3f;
    Disc(p, cx, cy, r, {110, 80, 20});
    Disc(p, cx, cy, r * 0.55f, {250, 230, 150});
}

// A holder: dark and light stripes across, like a painted post or rail.
void Holder(gfx::RgbaPicture& p)
{
    const bool across = p.width >= p.height;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (((across ? x : y) / 4) % 2 == 0)
                Shade(p, x, y, 0.7f);
}

// The golden treat: a sparkle on the gold, so it never reads as the happy berry.
void Golden(gfx::RgbaPicture& p)
{
    const float cx = p.width * 0.5f, cy = p.height * 0.5f;
    const Ink white{255, 255, 235};
    Line(p, cx, 1.0f, cx, float(p.height - 2), white);
    Line(p, 1.0f, cy, float(p.width - 2), cy, white);
    Disc(p, cx, cy, p.width * 0.14f, white);
}
// A flyer: an eye and a beak to the front (it flies right), a wing on its back.
void Flyer(gfx::RgbaPicture& p)
{
    const float w = float(p.width), h = float(p.height);
    Disc(p, w * 0.62f, h * 0.38f, h * 0.13f, {255, 255, 255});
    Disc(p, w * 0.65f, h * 0.38f, h * 0.06f, {20, 20, 20});
    for (int y = int(h * 0.45f); y < int(h * 0.6f); ++y)
        for (int x = int(w * 0.82f); x < p.width; ++x)
            Paint(p, x, y, {250, 200, 60});
    Disc(p, w * 0.35f, h * 0.55f, h * 0.2f, {170, 50, 30});
}

// A rubber ball that reads as a sphere, not a flat sign: a pale seam curved round its body,
// shading away from the light at its upper left, and a shine there.
void Ball(gfx::RgbaPicture& p)
{
    const float cx = p.width * 0.5f, cy = p.height * 0.5f, r = p.width * 0.5f;
    const float lx = cx - 0.4f * r, ly = cy - 0.4f * r;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const float px = x + 0.5f, py = y + 0.5f;
            // A seam: an arc of a circle whose centre lies outside the ball, so it bends
            // round the body.
            const float seam = std::hypot(px - (cx - 1.5f * r), py - (cy + 0.1f * r)) - 1.75f * r;
            if (std::fabs(seam) < 0.12f * r)
                Paint(p, x, y, {250, 235, 200});
            const float d = std::hypot(px - lx, py - ly) / (1.6f * r);
            Shade(p, x, y, std::clamp(1.2f - 0.7f * d, 0.45f, 1.2f));
        }
    Disc(p, lx, ly, 0.17f * r, {255, 250, 240});
}

// A roller: a wheel with spokes and a hub.
void Roller(gfx::RgbaPicture& p)
{
    const float cx = p.width * 0.5f, cy = p.height * 0.5f, r = p.width * 0.45f;
    for (int k = 0; k < 4; ++k)
    {
        const float a = k * 3.14159265f / 4.0f;
        Line(p, cx - r * std::cos(a), cy - r * std::sin(a), cx + r * std::cos(a),
             cy + r * std::sin(a), {60, 110, 50});
    }
    Disc(p, cx, cy, p.width * 0.12f, {230, 240, 220});
}

// A yakky: a lumpy blob, blotched darker and lighter.
void Yakky(gfx::RgbaPicture& p)
{
    const float w = float(p.width), h = float(p.height);
    Disc(p, w * 0.35f, h * 0.35f, w * 0.12f, {90, 130, 40});
    Disc(p, w * 0.65f, h * 0.6f, w * 0.14f, {90, 130, 40});
    Disc(p, w * 0.3f, h * 0.68f, w * 0.08f, {170, 210, 100});
    Disc(p, w * 0.66f, h * 0.3f, w * 0.07f, {170, 210, 100});
}
// A fan lying on the ground and blowing up: a dark housing with its feet, a grille of slats across
// its top, and the blades of its rotor showing through the grille round a bright hub.
void Fan(gfx::RgbaPicture& p)
{
    const int w = p.width, h = p.height;
    const float s = h / 12.0f; // pixels per unit of the level's picture
    const Ink housing{40, 65, 95}, rim{215, 235, 250}, slat{60, 110, 150}, blade{20, 40, 65};
    const int base = int(h * 0.7f + 0.5f), top = std::max(1, int(s + 0.5f));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (y < top)
                Paint(p, x, y, rim);
            else if (y >= base)
                Paint(p, x, y, housing);
            else if (x % std::max(3, int(4 * s)) == 0)
                Paint(p, x, y, slat);
        }
    // The rotor seen edge on: two blades out from the hub, leaning the way they turn.
    const float cx = w * 0.5f, cy = (top + base) * 0.5f, reach = w * 0.3f;
    for (int side : {-1, 1})
        for (float t = 0.25f; t <= 1.0f; t += 0.5f / std::max(1.0f, reach))
            Disc(p, cx + side * t * reach, cy - side * (t - 0.6f) * s, s * 1.3f * (1.1f - 0.5f * t),
                 blade);
    Disc(p, cx, cy, s * 1.6f, {235, 240, 245});
    Disc(p, cx, cy, s * 0.7f, housing);
    // Its feet, lighter than the housing, at either end.
    for (float fx : {w * 0.12f, w * 0.88f})
        for (int y = h - std::max(1, int(s + 0.5f)); y < h; ++y)
            for (int x = int(fx - 2 * s); x <= int(fx + 2 * s); ++x)
                Paint(p, x, y, {100, 125, 150});
}
} // namespace

const char* DecorationKinds()
{
    return "cart trapdoor whale nest part holder golden happy scared angry flyer ball roller yakky "
           "fan";
}

bool Decorate(const std::string& kind, gfx::RgbaPicture& p)
{
    if (kind == "cart")
        Cart(p);
    else if (kind == "trapdoor")
        Trapdoor(p);
    else if (kind == "whale")
        Whale(p);
    else if (kind == "nest")
        Nest(p);
    else if (kind == "part")
        Part(p);
    else if (kind == "holder")
        Holder(p);
    else if (kind == "golden")
        Golden(p);
    else if (kind == "flyer")
        Flyer(p);
    else if (kind == "ball")
        Ball(p);
    else if (kind == "roller")
        Roller(p);
    else if (kind == "yakky")
        Yakky(p);
    else if (kind == "fan")
        Fan(p);
    else if (kind == "happy" || kind == "scared" || kind == "angry")
        Face(p, kind);
    else
        return false;
    return true;
}
