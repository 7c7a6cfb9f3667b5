// Hub map and title screen backs, and the title screen's cake.
#include "Scenery.h"

#include "screens/CakeRope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// Paints pictures by arithmetic straight into an RGBA buffer, with no random state, so the same
// arguments give the same pixels. DrawScenery, DrawCakeFrame and DrawBalloon each size and clear
// the picture first, then build it from back to front. The shape helpers work out how much of a
// pixel a shape covers and hand that to Set, which clips and blends, so later shapes cover earlier
// ones. Y grows downwards. The landscapes place their shapes by fractions of the width and height
// and so scale with the picture, while the grid and the planks use fixed pixel sizes.
constexpr float kScenePi = 3.14159265358979f;

// Channels run from 0 to 255 but stay floats, so mixing and shading keep their fractions until Set
// rounds them.
struct SceneRgb
{
    float r, g, b;
};

SceneRgb Mix(SceneRgb a, SceneRgb b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Blends one pixel over what is already there. The alpha doubles as edge coverage: callers may
// pass values below 0 or above 1, which mean fully outside and fully inside the shape.
void Set(gfx::RgbaPicture& p, int x, int y, SceneRgb c, float alpha = 1.0f)
{
    // Shapes may hang over the picture's edges, because this test drops the pixels outside; the
    // drawing loops rely on it instead of clipping for themselves.
    if (x < 0 || y < 0 || x >= p.width || y >= p.height || alpha <= 0.0f)
        return;
    uint8_t* px = &p.pixels[(size_t(y) * p.width + x) * 4];
    const float a = std::min(alpha, 1.0f);
    const float old = px[3] / 255.0f;
    // Half coverage over an opaque pixel gives 0.5 + 1 * 0.5 = 1, so a filled background stays
    // opaque whatever is blended on it.
    const float out = a + old * (1.0f - a);
    const auto blend = [&](uint8_t& channel, float value)
    {
        // Colours are stored without alpha multiplied in, hence the division by the resulting
        // alpha. On an empty pixel the old colour weighs nothing and the new one comes out
        // unchanged, so soft edges on a clear picture get no dark fringe.
        const float v = out > 0.0f ? (value * a + channel * old * (1.0f - a)) / out : 0.0f;
        channel = uint8_t(std::clamp(std::lround(v), 0L, 255L));
    };
    blend(px[0], c.r);
    blend(px[1], c.g);
    blend(px[2], c.b);
    px[3] = uint8_t(std::lround(out * 255.0f));
}

void Gradient(gfx::RgbaPicture& p, SceneRgb top, SceneRgb bottom)
{
    for (int y = 0; y < p.height; ++y)
    {
        // The last row gets exactly the bottom colour; the max keeps a picture one row high from
        // dividing by zero.
        const SceneRgb c = Mix(top, bottom, float(y) / float(std::max(1, p.height - 1)));
        for (int x = 0; x < p.width; ++x)
            Set(p, x, y, c);
    }
}

// Fills below the curve y = height(x) (anti-aliased along it).
template <class F> void Below(gfx::RgbaPicture& p, SceneRgb c, F height)
{
    for (int x = 0; x < p.width; ++x)
    {
        const float top = height(float(x) + 0.5f);
        // With top at 10.3 the loop starts at row 9, whose alpha of -0.3 is skipped; row 10 gets
        // 0.7 and row 11 gets 1.7, which Set caps at 1.
        for (int y = std::max(0, int(top) - 1); y < p.height; ++y)
            Set(p, x, y, c, float(y) + 1.0f - top);
    }
}

// Fills above the curve y = depth(x) (hanging shapes).
template <class F> void Above(gfx::RgbaPicture& p, SceneRgb c, F depth)
{
    for (int x = 0; x < p.width; ++x)
    {
        const float bottom = depth(float(x) + 0.5f);
        // The mirror of Below: with bottom at 10.3, row 10 is the last one drawn and gets 0.3, and
        // the rows above it are full.
        for (int y = 0; y < std::min(p.height, int(bottom) + 1); ++y)
            Set(p, x, y, c, bottom - float(y));
    }
}

void SceneDisc(gfx::RgbaPicture& p, float cx, float cy, float r, SceneRgb c, float alpha = 1.0f)
{
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x)
        {
            // Distance is taken from the pixel's centre. Coverage falls from 1 to 0 across one
            // pixel around the radius, so a pixel centred exactly on the edge gets half.
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            Set(p, x, y, c, std::clamp(r - d + 0.5f, 0.0f, 1.0f) * alpha);
        }
}

// A sawtooth of peaks: `count` across, each rising `rise` above `base`, shifted by `phase`.
float Peaks(float x, float width, int count, float base, float rise, float phase)
{
    const float span = width / float(count);
    // The added 10 keeps the argument of fmod positive for small negative phases, so t stays
    // within 0 to 1.
    const float t = std::fmod(x / span + phase + 10.0f, 1.0f);
    // At t = 0 the result is base and at t = 0.5 it is base - rise, the tip, since a smaller y is
    // higher up. A negative rise turns the teeth to point downwards.
    return base - rise * (1.0f - std::fabs(2.0f * t - 1.0f));
}

// A small deterministic hash for scattering stars and stones.
float Scatter(int i, int salt)
{
    // The unsigned products wrap round, which the mixing counts on. One index with different salts
    // gives unrelated values, so a star's x, y and size each take a salt of their own.
    uint32_t v = uint32_t(i) * 2654435761u + uint32_t(salt) * 40503u;
    v ^= v >> 13;
    v *= 1274126177u;
    v ^= v >> 16;
    // Only the low 16 bits are kept, giving 0 to 1 with both ends included.
    return float(v & 0xffff) / 65535.0f;
}

void Forest(gfx::RgbaPicture& p)
{
    const float w = float(p.width), h = float(p.height);
    Gradient(p, {170, 215, 200}, {60, 120, 70});
    SceneDisc(p, w * 0.8f, h * 0.18f, h * 0.08f, {250, 245, 200}, 0.9f);
    // Three rows of pines, the far ones pale.
    const SceneRgb rows[] = {{110, 160, 110}, {65, 120, 70}, {30, 80, 45}};
    for (int row = 0; row < 3; ++row)
    {
        // Each nearer row stands lower, with fewer and taller trees: the first has 18 with tips at
        // 0.46 of the height, the last has 10 with tips at 0.64. Drawing the far row first lets
        // the near ones overlap it.
        const float base = h * (0.62f + 0.13f * row);
        const int count = 18 - row * 4;
        Below(p, rows[row],
              [&](float x)
              { return Peaks(x, w, count, base, h * (0.16f + 0.04f * row), row * 0.37f); });
    }
}

void Desert(gfx::RgbaPicture& p)
{
    const float w = float(p.width), h = float(p.height);
    Gradient(p, {250, 225, 160}, {235, 150, 80});
    SceneDisc(p, w * 0.22f, h * 0.22f, h * 0.1f, {255, 245, 210});
    const SceneRgb dunes[] = {{225, 180, 110}, {205, 150, 85}, {175, 120, 65}};
    for (int row = 0; row < 3; ++row)
    {
        const float base = h * (0.6f + 0.14f * row);
        Below(p, dunes[row],
              [&](float x) {
                  // The first dune row runs through one full wave across the picture, the second
                  // through one and a half and the third through two; the row's own offset keeps
                  // the crests from lining up.
                  return base - h * 0.06f * std::sin(x / w * kScenePi * (2.0f + row) + row * 1.7f);
              });
    }
}

void Cave(gfx::RgbaPicture& p)
{
    const float w = float(p.width), h = float(p.height);
    Gradient(p, {40, 35, 60}, {75, 65, 95});
    // The negative rise makes Peaks return depths from 0.04 to 0.20 of the height, which Above
    // fills as teeth hanging from the roof.
    Above(p, {25, 22, 38},
          [&](float x) { return h * 0.04f + Peaks(x, w, 23, 0.0f, -h * 0.16f, 0.2f) * 1.0f; });
    Below(p, {30, 26, 45}, [&](float x) { return Peaks(x, w, 17, h, h * 0.15f, 0.55f); });
    // Glowing crystals scattered over the walls.
    for (int i = 0; i < 40; ++i)
    {
        const float x = Scatter(i, 1) * w, y = h * (0.2f + 0.6f * Scatter(i, 2));
        // Every third crystal, starting with the first, is violet and the others are cyan. Each is
        // a faint wide disc with a small bright one on top, which gives the glow.
        const SceneRgb c = i % 3 ? SceneRgb{120, 220, 230} : SceneRgb{200, 140, 240};
        SceneDisc(p, x, y, 6.0f + 8.0f * Scatter(i, 3), c, 0.18f);
        SceneDisc(p, x, y, 2.0f + 2.0f * Scatter(i, 4), c, 0.9f);
    }
}

void Mountains(gfx::RgbaPicture& p)
{
    const float w = float(p.width), h = float(p.height);
    Gradient(p, {90, 150, 220}, {200, 225, 245});
    const SceneRgb ranges[] = {{150, 170, 200}, {95, 110, 140}, {60, 70, 95}};
    for (int row = 0; row < 3; ++row)
    {
        const float base = h * (0.7f + 0.12f * row);
        const int count = 5 + row * 2;
        const float rise = h * (0.45f - 0.1f * row);
        const auto ridge = [&](float x) { return Peaks(x, w, count, base, rise, row * 0.31f); };
        Below(p, ranges[row], ridge);
        // Snow on the tops: the ridge's upper part, white.
        for (int x = 0; x < p.width; ++x)
        {
            const float top = ridge(x + 0.5f);
            // Snow covers the upper 28 percent of the rise: in the first range the tips are at
            // 0.25 of the height and the snow ends at 0.376. Where the ridge lies below that line
            // the loop does not run. The snow goes on before the next range is drawn, so nearer
            // mountains hide it.
            const float snowLine = base - rise * 0.72f;
            for (int y = int(top); y < int(snowLine); ++y)
                Set(p, x, y, {245, 248, 255}, std::min(1.0f, float(y) + 1.0f - top));
        }
    }
}

void Stars(gfx::RgbaPicture& p)
{
    const float w = float(p.width), h = float(p.height);
    Gradient(p, {25, 15, 55}, {95, 40, 110});
    for (int i = 0; i < 160; ++i)
    {
        const float x = Scatter(i, 5) * w, y = Scatter(i, 6) * h;
        // Multiplying two scattered values favours small results, so large stars are rare; the
        // radius stays between 0.8 and 3.
        const float r = 0.8f + 2.2f * Scatter(i, 7) * Scatter(i, 8);
        SceneDisc(p, x, y, r * 3.0f, {255, 215, 90}, 0.12f);
        SceneDisc(p, x, y, r, {255, 235, 150});
    }
    SceneDisc(p, w * 0.82f, h * 0.2f, h * 0.07f, {255, 240, 190});
    // A slightly smaller disc in the sky's top colour, shifted to the right, covers part of the
    // moon and leaves a crescent.
    SceneDisc(p, w * 0.84f, h * 0.19f, h * 0.065f, {25, 15, 55});
}

void Drawing(gfx::RgbaPicture& p)
{
    Gradient(p, {40, 80, 140}, {30, 60, 110});
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const bool major = x % 128 == 0 || y % 128 == 0;
            const bool minor = x % 32 == 0 || y % 32 == 0;
            // Each pixel is blended once, so crossings are no brighter than the lines themselves,
            // and a line at 128 counts as major although it is a multiple of 32 too.
            if (major || minor)
                Set(p, x, y, {200, 225, 255}, major ? 0.35f : 0.12f);
        }
}

void Workbench(gfx::RgbaPicture& p)
{
    for (int y = 0; y < p.height; ++y)
    {
        const int plank = y / 96;
        const SceneRgb base = plank % 2 ? SceneRgb{150, 100, 60} : SceneRgb{135, 90, 52};
        for (int x = 0; x < p.width; ++x)
        {
            // The factor swings between 0.8 and 1. The plank number shifts the pattern so that it
            // breaks at each board, and the inner sine bends the grain from row to row.
            const float grain =
                0.9f + 0.1f * std::sin(x * 0.02f + plank * 2.0f + 0.3f * std::sin(y * 0.15f));
            SceneRgb c = {base.r * grain, base.g * grain, base.b * grain};
            // The first three rows of each 96-row plank become the dark gap between boards.
            if (y % 96 < 3)
                c = {80, 50, 30};
            Set(p, x, y, c);
        }
    }
}

void Title(gfx::RgbaPicture& p)
{
    // Dusk: a blue sky with its first stars and a rising moon over rolling blue hills.
    const float w = float(p.width), h = float(p.height);
    Gradient(p, {30, 50, 110}, {90, 130, 200});
    for (int i = 0; i < 70; ++i)
    {
        const float x = Scatter(i, 11) * w, y = Scatter(i, 12) * h * 0.45f;
        SceneDisc(p, x, y, 0.8f + 1.2f * Scatter(i, 13), {240, 240, 255}, 0.8f);
    }
    SceneDisc(p, w * 0.82f, h * 0.2f, h * 0.09f, {255, 245, 210}, 0.25f);
    SceneDisc(p, w * 0.82f, h * 0.2f, h * 0.065f, {255, 245, 215});
    Below(p, {55, 85, 150},
          [&](float x) { return h * 0.78f - h * 0.05f * std::sin(x / w * kScenePi * 3.0f); });
    Below(p, {35, 60, 115},
          [&](float x)
          { return h * 0.87f - h * 0.04f * std::sin(x / w * kScenePi * 5.0f + 1.0f); });
}
} // namespace

// The names are separated by spaces and must be kept in step with the comparisons in DrawScenery.
// Some differ from the painter they select: "peaks" leads to Mountains and "bonus" to Stars.
const char* SceneryKinds()
{
    return "forest desert cave peaks bonus editor workshop title";
}

// Resizes and clears the picture before looking at the name, so an unknown kind still leaves a
// fully transparent picture of the requested size behind.
bool DrawScenery(const std::string& kind, int w, int h, gfx::RgbaPicture& p)
{
    p.width = w;
    p.height = h;
    p.pixels.assign(size_t(w) * h * 4, 0);
    if (kind == "forest")
        Forest(p);
    else if (kind == "desert")
        Desert(p);
    else if (kind == "cave")
        Cave(p);
    else if (kind == "peaks")
        Mountains(p);
    else if (kind == "bonus")
        Stars(p);
    else if (kind == "editor")
        Drawing(p);
    else if (kind == "workshop")
        Workbench(p);
    else if (kind == "title")
        Title(p);
    else
        return false;
    return true;
}

void DrawCakeFrame(int frame, gfx::RgbaPicture& p)
{
    p.width = kCakeFrameWidth;
    p.height = kCakeFrameHeight;
    p.pixels.assign(size_t(p.width) * p.height * 4, 0);
    // The cake's top centre rides on the rope's lower end; it is squashed as it lands and
    // takes off, stretched in the air.
    const cakerope::Row row = cakerope::RowAt(frame);
    // Row y is negative in the air, so 110 pixels up counts as fully airborne, and any place at or
    // below the rest height counts as landed.
    const float air = std::clamp(-row.y / 110.0f, 0.0f, 1.0f);
    // Landed gives 1.12 and fully airborne 0.88. The square root makes most of the change happen
    // near the ground: at a quarter of the height the factor is already 1.
    const float squash = 1.12f - 0.24f * std::sqrt(air);
    // Width is multiplied and height divided by the same factor, so the cake keeps its area: about
    // 44 by 24 pixels when landed and 35 by 31 at the top.
    const float width = kCakeSize * 0.62f * squash, height = kCakeSize * 0.42f / squash;
    const float cx = kCakeOriginX + row.x, top = kCakeOriginY + row.y + kCakeSize * 0.02f;
    const float left = cx - width / 2, bottom = top + height;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const float fx = x + 0.5f, fy = y + 0.5f;
            if (fx < left || fx > left + width || fy < top || fy > bottom)
                continue;
            const float layer = (fy - top) / height;
            SceneRgb c = layer < 0.5f ? SceneRgb{245, 170, 190} : SceneRgb{150, 85, 50};
            if (layer > 0.47f && layer < 0.56f)
                c = {255, 245, 230};
            // Icing drips over the top tier's edge.
            if (layer < 0.22f + 0.08f * std::sin((fx - left) / width * 6.0f * kScenePi))
                c = {255, 250, 245};
            Set(p, x, y, c);
        }
    // The cherry's centre is above the cake by less than its radius, so it sinks a little into the
    // icing and must be drawn after it.
    SceneDisc(p, cx, top - kCakeSize * 0.06f, kCakeSize * 0.08f, {220, 30, 50});
    SceneDisc(p, cx - kCakeSize * 0.02f, top - kCakeSize * 0.08f, kCakeSize * 0.025f,
              {255, 200, 200});
}

void DrawBalloon(int size, int r, int g, int b, gfx::RgbaPicture& p)
{
    p.width = size;
    p.height = size * 2;
    p.pixels.assign(size_t(p.width) * p.height * 4, 0);
    const float s = float(size), c = s / 2.0f;
    // The string first, curling down from the knot.
    for (int i = 0; i <= 200; ++i)
    {
        const float t = float(i) / 200.0f;
        // The string swings through one and a quarter waves, built from 201 small discs that merge
        // into a line while their spacing stays small.
        const float x = c + s * 0.12f * std::sin(t * 2.5f * kScenePi);
        const float y = s + 2.0f + t * (s - 3.0f);
        SceneDisc(p, x, y, 0.9f, {70, 60, 60});
    }
    // The knot: a small triangle under the balloon.
    for (int y = int(s - 2); y < int(s + 3); ++y)
        for (int x = int(c - 3); x <= int(c + 3); ++x)
            if (std::fabs(x + 0.5f - c) <= (y + 0.5f - (s - 2)) * 0.8f)
                Set(p, x, y, {float(r) * 0.7f, float(g) * 0.7f, float(b) * 0.7f});
    // Drawn after the string and the knot, so the balloon covers the knot's top; the shine must
    // follow it, up and to the left of the centre.
    SceneDisc(p, c, c, c, {float(r), float(g), float(b)});
    SceneDisc(p, c - s * 0.17f, c - s * 0.17f, s * 0.12f, {255, 255, 255}, 0.75f);
}
