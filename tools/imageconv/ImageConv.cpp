// vrik_imageconv: writes the engine's image, texture and atlas files from PNG pictures, and
// draws the simple generated pictures the game data uses.
#include "ButtonIcons.h"
#include "ContactSheet.h"
#include "Decorate.h"
#include "Scenery.h"
#include "graphicsengine/Image.h"
#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/Texture.h"
#include "screens/CakeRope.h"
#include "util/AtomicFile.h"
#include "util/BoundedRead.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
int Usage()
{
    std::fprintf(
        stderr,
        "usage:\n"
        "  vrik_imageconv qoxa IN.png OUT [--kind 0-3] [--mips]\n"
        "  vrik_imageconv qoxt IN.png OUT [--kind 0-3] [--mips] [--cell N]\n"
        "                 [--image DATA-relative-name] [--origin X Y]\n"
        "  vrik_imageconv atlas IN OUT        (IN: any image file, kept as it is)\n"
        "  vrik_imageconv checker OUT.png W H  (the default texture)\n"
        "  vrik_imageconv disc OUT.png SIZE R G B [RIM]  (RIM: a dark edge that wide)\n"
        "  vrik_imageconv strip OUT.png FRAME COUNT  (frames of a turning bar)\n"
        "  vrik_imageconv block OUT.png W H R G B    (a solid terrain block)\n"
        "  vrik_imageconv ramp OUT.png W DEGREES BASE R G B\n"
        "                 (a terrain ramp rising to the right, BASE rows under it)\n"
        "  vrik_imageconv particle SHAPE OUT.png WIDTH HEIGHT [R G B]  (effect pictures:\n"
        "                 glow dust star ring cross ray beam beams arrow lock drop swirl)\n"
        "  vrik_imageconv icon NAME OUT.png SIZE  (a round button icon: rotate copy flip\n"
        "                 lock unlock hint hint_off emotion properties forward backward done)\n"
        "  vrik_imageconv panel OUT.png W H RADIUS R G B A [BORDER-R G B]\n"
        "                 (a rounded rectangle with a two-unit border, for the interface)\n"
        "  vrik_imageconv rope OUT.png WIDTH LENGTH  (the title screen's cake rope: a cord in\n"
        "                 the upper half of a picture twice its length, its end at the middle)\n"
        "  vrik_imageconv outline IN.png OUT.png R G B [WIDTH]\n"
        "                 (the edge of a picture's shape, WIDTH pixels wide, in one colour)\n"
        "  vrik_imageconv silhouette IN.png OUT.png R G B [ALPHA]\n"
        "                 (a picture's shape filled with one colour)\n"
        "  vrik_imageconv icon SHAPE OUT.png SIZE  (item pictures: crate hopper reflector)\n"
        "  vrik_imageconv beacon OUT.png SIZE R G B  (a glow drawn behind a small item so it\n"
        "                 reads on any background: a dark disc, a bright rimmed ring, rays)\n"
        "  vrik_imageconv halo IN.png OUT.png R G B [REACH]  (a rim REACH pixels wide around\n"
        "                 a picture's shape, kept below the solid alpha so the hit mask stays)\n"
        "  vrik_imageconv appicon IN.png OUT.png SIZE R G B  (the window icon: the picture\n"
        "                 scaled into a rimmed disc of that colour)\n"
        "  vrik_imageconv badge IN.png OUT.png SIZE R G B  (a rimmed disc SIZE across with the\n"
        "                 picture scaled to fit inside it: an item shown large)\n"
        "  vrik_imageconv scenery KIND OUT.png W H  (a full-screen back: forest desert cave\n"
        "                 peaks bonus editor workshop title)\n"
        "  vrik_imageconv cake OUTPREFIX  (the title screen's hopping cake, one picture per\n"
        "                 frame of its rope's table, written as OUTPREFIX<n>.png)\n"
        "  vrik_imageconv balloon OUT.png SIZE R G B  (a balloon with a shine, knot and string;\n"
        "                 the picture is SIZE wide and twice as tall)\n"
        "  vrik_imageconv decorate KIND IN.png OUT.png  (details inside an item's opaque pixels,\n"
        "                 its shape unchanged: cart trapdoor whale nest part holder golden\n"
        "                 happy scared angry flyer ball roller yakky)\n"
        "  vrik_imageconv label PICTURE.png FONT.ttf PIXELS R G B TEXT  (TEXT written across\n"
        "                 the middle of the picture, in place)\n"
        "  vrik_imageconv sheet OUT.png COLUMNS FONT.ttf NAME TOOLBAR.png LEVEL.png ...\n"
        "                 (a contact sheet: each item's name, toolbar picture and level look)\n");
    return 2;
}

bool ReadPicture(const char* path, gfx::RgbaPicture& out)
{
    std::vector<uint8_t> bytes;
    if (!Util::ReadWholeFile(path, bytes))
    {
        std::fprintf(stderr, "cannot read %s\n", path);
        return false;
    }
    Image image;
    if (!image.Load(bytes.data(), bytes.size(), path) || image.IsCompressed())
    {
        std::fprintf(stderr, "%s is not an RGBA picture\n", path);
        return false;
    }
    out.width = image.GetWidth();
    out.height = image.GetHeight();
    out.pixels.assign(image.GetPixels(), image.GetPixels() + size_t(out.width) * out.height * 4);
    return true;
}

bool Write(const char* path, const std::vector<uint8_t>& bytes)
{
    if (!Util::WriteFileAtomically(path, bytes.data(), bytes.size()))
    {
        std::fprintf(stderr, "cannot write %s\n", path);
        return false;
    }
    return true;
}

const char* Option(int argc, char** argv, const char* name, int index = 1)
{
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0 && i + index < argc)
            return argv[i + index];
    return nullptr;
}

bool Flag(int argc, char** argv, const char* name)
{
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

void Put(gfx::RgbaPicture& p, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* px = &p.pixels[(size_t(y) * p.width + x) * 4];
    px[0] = r;
    px[1] = g;
    px[2] = b;
    px[3] = a;
}

gfx::RgbaPicture Blank(int w, int h)
{
    gfx::RgbaPicture p;
    p.width = w;
    p.height = h;
    p.pixels.assign(size_t(w) * h * 4, 0);
    return p;
}

// A rounded rectangle w x h with a two-unit border over the top-left of the picture, for the
// interface.
void DrawPanel(gfx::RgbaPicture& p, int w, int h, float radius, const uint8_t fill[4],
               const uint8_t edge[3])
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Distance outside the rectangle shrunk by the radius: <= radius is inside.
            const float px = x + 0.5f, py = y + 0.5f;
            const float qx = std::fmax(std::fmax(radius - px, px - (w - radius)), 0.0f);
            const float qy = std::fmax(std::fmax(radius - py, py - (h - radius)), 0.0f);
            const float d = std::sqrt(qx * qx + qy * qy) - radius;
            const float inside = std::fmin(1.0f, std::fmax(0.0f, 0.5f - d));
            const bool border = d > -2.5f;
            const uint8_t* c = border ? edge : fill;
            Put(p, x, y, c[0], c[1], c[2], uint8_t(float(border ? 255 : fill[3]) * inside));
        }
}

// Anti-aliased coverage of a disc of radius r centred at (cx, cy) over one pixel.
uint8_t DiscAlpha(float x, float y, float cx, float cy, float r)
{
    const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    const float a = std::fmin(1.0f, std::fmax(0.0f, r - d + 0.5f));
    return uint8_t(a * 255.0f + 0.5f);
}

// A solid terrain pixel: the colour with a faint grain so slopes and steps read on screen.
void Earth(gfx::RgbaPicture& p, int x, int y, int r, int g, int b)
{
    const float shade = 0.85f + 0.15f * float(((x * 7 + y * 13) % 11)) / 10.0f;
    Put(p, x, y, uint8_t(std::min(255.0f, r * shade)), uint8_t(std::min(255.0f, g * shade)),
        uint8_t(std::min(255.0f, b * shade)), 255);
}

// Coverage (0..1) of an effect picture's shape at the pixel centre (x, y) of a w x h picture.
// Shapes are white by default: effects tint them with their particles' colours.
float ParticleShape(const std::string& shape, float x, float y, int w, int h)
{
    const float cx = w * 0.5f, cy = h * 0.5f;
    const float r = std::fmin(cx, cy) - 1.0f;
    const float dx = x - cx, dy = y - cy;
    const float d = std::sqrt(dx * dx + dy * dy);
    const auto clamp01 = [](float v) { return std::fmin(1.0f, std::fmax(0.0f, v)); };
    // Anti-aliased inside test of a distance against a radius.
    const auto edge = [&](float distance, float radius)
    { return clamp01(radius - distance + 0.5f); };
    if (shape == "glow")
    {
        const float t = clamp01(1.0f - d / r);
        return t * t;
    }
    if (shape == "dust")
    {
        const float t = clamp01(1.0f - d / r);
        const float grain = 0.75f + 0.25f * std::sin(x * 1.7f) * std::cos(y * 2.3f);
        return t * grain * 0.8f;
    }
    if (shape == "star")
    {
        const float core = clamp01(1.0f - d / (r * 0.35f));
        const float ax = std::fabs(dx), ay = std::fabs(dy);
        const float lobeX = clamp01(1.0f - ay / (r * 0.12f)) * clamp01(1.0f - ax / r);
        const float lobeY = clamp01(1.0f - ax / (r * 0.12f)) * clamp01(1.0f - ay / r);
        return std::fmax(core, std::fmax(lobeX, lobeY));
    }
    if (shape == "ring")
        return std::fmin(edge(d, r), 1.0f - edge(d, r - std::fmax(2.0f, r * 0.2f)));
    if (shape == "cross")
    {
        const float a = std::fabs(dx - dy) * 0.70710678f, b = std::fabs(dx + dy) * 0.70710678f;
        const float bar = std::fmax(1.5f, r * 0.18f);
        const float inside = edge(std::fmax(std::fabs(dx), std::fabs(dy)), r * 0.8f);
        return std::fmax(edge(a, bar), edge(b, bar)) * inside;
    }
    if (shape == "beam")
    {
        // A soft beam of light through the middle, along x: widest at the centre, narrowing and
        // fading to nothing at both ends, faint, and clear in the middle itself, where the
        // beams of a wheel meet behind what they light (the title stays readable).
        const float along = std::fabs(x - w * 0.5f) / (w * 0.5f);
        const float half = (h * 0.5f - 0.5f) * (1.0f - 0.7f * along);
        const float fade = (1.0f - along) * (1.0f - along);
        const float clear = clamp01((along - 0.12f) / 0.25f);
        return 0.3f * edge(std::fabs(dy), half) * fade * clear;
    }
    if (shape == "beams")
    {
        // Two beams over each other, as a wheel draws the two slices that lie on one line: one
        // beam's coverage a, as its picture holds it, twice over is 1 - (1 - a)^2.
        const float a = std::round(ParticleShape("beam", x, y, w, h) * 255.0f) / 255.0f;
        return 1.0f - (1.0f - a) * (1.0f - a);
    }
    if (shape == "ray")
    {
        // A beam from the left edge (its origin) that narrows and fades to the right.
        const float along = x / w;
        const float half = (h * 0.5f - 0.5f) * (1.0f - along);
        return edge(std::fabs(dy), half) * (1.0f - along);
    }
    if (shape == "arrow")
    {
        // A triangle pointing down with a short stem.
        const float top = h * 0.15f, tip = h * 0.9f, mid = h * 0.5f;
        if (y >= top && y < mid)
            return edge(std::fabs(dx), w * 0.12f);
        if (y >= mid && y <= tip)
            return edge(std::fabs(dx), (tip - y) / (tip - mid) * w * 0.4f);
        return 0.0f;
    }
    if (shape == "lock")
    {
        const bool body = std::fabs(dx) <= w * 0.32f && y >= h * 0.45f && y <= h * 0.9f;
        const float shackle = std::fmin(edge(std::hypot(dx, y - h * 0.45f), w * 0.28f),
                                        1.0f - edge(std::hypot(dx, y - h * 0.45f), w * 0.16f));
        return body ? 1.0f : (y < h * 0.45f ? shackle : 0.0f);
    }
    if (shape == "drop")
    {
        // A disc in the lower half drawn up into a point.
        const float ry = r * 0.55f, by = cy + r * 0.35f;
        const float disc = edge(std::hypot(dx, y - by), ry);
        const float cone =
            y < by ? edge(std::fabs(dx), (y - (cy - r)) / (by - (cy - r)) * ry) : 0.0f;
        return std::fmax(disc, cone);
    }
    if (shape == "swirl")
    {
        // Three quarters of a ring (a turning hint).
        const float ring = std::fmin(edge(d, r), 1.0f - edge(d, r * 0.7f));
        return dx > 0.0f && dy < 0.0f ? 0.0f : ring;
    }
    return -1.0f;
}

// A round steel plate with a bright arrow pointing right (+x): the way the item sends what it
// turns, so the arrow turns and mirrors with the item.
void DrawReflector(int size, gfx::RgbaPicture& p)
{
    const float c = size * 0.5f, r = c - 0.5f;
    const float tail = size * 0.2f, neck = size * 0.52f, tip = size * 0.84f;
    const float stem = size * 0.09f, head = size * 0.26f;
    const auto arrow = [&](float x, float y, float grow)
    {
        const float dy = std::fabs(y - c);
        if (x >= tail - grow && x < neck)
            return dy <= stem + grow;
        if (x >= neck && x <= tip + grow)
            return dy <= (tip - x) / (tip - neck) * head + grow;
        return false;
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float px = x + 0.5f, py = y + 0.5f;
            const float d = std::hypot(px - c, py - c);
            if (d > r)
                continue;
            const float alpha = std::fmin(1.0f, r - d + 0.5f);
            // A lit upper left and a darker lower right make the plate read as metal.
            const float light = 0.8f + 0.2f * ((c - px) + (c - py)) / size;
            uint8_t red = uint8_t(120 * light), green = uint8_t(175 * light),
                    blue = uint8_t(200 * light);
            if (d > r - 2.5f)
                red = 40, green = 60, blue = 80;
            else if (arrow(px, py, 0.0f))
                red = 255, green = 240, blue = 120;
            else if (arrow(px, py, 1.5f))
                red = 40, green = 60, blue = 80;
            Put(p, x, y, red, green, blue, uint8_t(alpha * 255.0f));
        }
}

// An item picture of SIZE x SIZE: "crate" is a wooden box of planks with a diagonal brace,
// "hopper" the same box with a bright arrow pointing up (the crate that hops when clicked),
// "reflector" a steel plate with an arrow pointing right.
bool DrawIcon(const std::string& shape, int size, gfx::RgbaPicture& p)
{
    if (shape == "reflector")
    {
        p = Blank(size, size);
        DrawReflector(size, p);
        return true;
    }
    if (shape != "crate" && shape != "hopper")
        return false;
    p = Blank(size, size);
    const float plank = size / 4.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const bool border = x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
            // The brace runs from the bottom left corner to the top right one.
            const float brace = std::fabs(float(x) - float(size - 1 - y)) * 0.70710678f;
            const bool seam = (y % int(plank)) == 0;
            const float grain = 0.92f + 0.08f * float((x * 5 + y * 3) % 7) / 6.0f;
            uint8_t r = uint8_t(205 * grain), g = uint8_t(150 * grain), b = uint8_t(85 * grain);
            if (seam)
                r = 150, g = 100, b = 55;
            if (brace < 2.2f && !border)
                r = uint8_t(175 * grain), g = uint8_t(120 * grain), b = uint8_t(65 * grain);
            if (brace >= 2.2f && brace < 3.0f && !border)
                r = 120, g = 78, b = 40;
            if (border)
                r = 100, g = 62, b = 30;
            Put(p, x, y, r, g, b, 255);
        }
    if (shape == "hopper")
    {
        // The arrow: a head over the upper half, a stem below it, with a dark rim.
        const float cx = size * 0.5f, top = size * 0.12f, mid = size * 0.5f, bottom = size * 0.88f;
        const auto inside = [&](float x, float y, float grow)
        {
            if (y >= top - grow && y < mid)
                return std::fabs(x - cx) <= (y - top) / (mid - top) * size * 0.38f + grow;
            if (y >= mid && y <= bottom + grow)
                return std::fabs(x - cx) <= size * 0.13f + grow;
            return false;
        };
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float px = x + 0.5f, py = y + 0.5f;
                if (inside(px, py, 0.0f))
                    Put(p, x, y, 255, 215, 60, 255);
                else if (inside(px, py, 1.6f))
                    Put(p, x, y, 60, 35, 10, 255);
            }
    }
    return true;
}
// A SIZE x SIZE beacon in the colour (R, G, B): a dark translucent disc that sets a small
// bright item off on a light background, a ring in the colour edged in a dark shade that reads
// on a dark one, and eight short rays in the colour around it. Layers blend over each other.
gfx::RgbaPicture DrawBeacon(int size, int r, int g, int b)
{
    gfx::RgbaPicture p = Blank(size, size);
    const float c = size * 0.5f, outer = c - 1.0f;
    const float disc = outer * 0.52f, ring = outer * 0.68f, ringHalf = outer * 0.045f;
    const float rayStart = outer * 0.78f;
    const auto clamp01 = [](float v) { return std::fmin(1.0f, std::fmax(0.0f, v)); };
    const float dark[3] = {r * 0.18f, g * 0.12f, b * 0.25f + 20.0f};
    const float bright[3] = {float(r), float(g), float(b)};
    const float rim[3] = {r * 0.3f, g * 0.2f, b * 0.1f};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            float colour[3] = {0, 0, 0};
            float alpha = 0.0f;
            const auto over = [&](const float* layer, float a)
            {
                const float out = a + alpha * (1.0f - a);
                if (out <= 0.0f)
                    return;
                for (int i = 0; i < 3; ++i)
                    colour[i] = (layer[i] * a + colour[i] * alpha * (1.0f - a)) / out;
                alpha = out;
            };
            // The disc, darkest in the middle, soft at its edge.
            over(dark, 0.6f * clamp01((disc - d) / (disc * 0.35f)));
            // The ring's dark edge, then the ring.
            const float fromRing = std::fabs(d - ring);
            over(rim, 0.85f * clamp01(ringHalf + 2.0f - fromRing + 0.5f));
            over(bright, clamp01(ringHalf - fromRing + 0.5f));
            // Eight rays, narrowing outwards, fading at the picture's edge.
            if (d > rayStart && d < outer)
            {
                const float angle = std::atan2(dy, dx);
                const float step = 6.2831853f / 8.0f;
                const float off = std::fabs(std::remainder(angle, step)) * d;
                const float along = (d - rayStart) / (outer - rayStart);
                const float half = (1.0f - along) * outer * 0.07f + 0.5f;
                const float a = clamp01(half - off + 0.5f) * (1.0f - along * 0.6f);
                over(rim, 0.8f * clamp01(half + 1.2f - off + 0.5f) * (1.0f - along * 0.6f));
                over(bright, a);
            }
            Put(p, x, y, uint8_t(colour[0] + 0.5f), uint8_t(colour[1] + 0.5f),
                uint8_t(colour[2] + 0.5f), uint8_t(alpha * 255.0f + 0.5f));
        }
    return p;
}
} // namespace

// The arguments the disc pictures share (badge, appicon): IN.png OUT.png SIZE R G B.
struct DiscArguments
{
    gfx::RgbaPicture in;
    int size = 0;
    int r = 0, g = 0, b = 0;
};

// Reads them from argv[2] on: 1 when the picture cannot be read, the usage's code when SIZE is
// not from minSize to maxSize or the picture is empty, else 0.
int ReadDiscArguments(char** argv, int minSize, int maxSize, DiscArguments& out)
{
    if (!ReadPicture(argv[2], out.in))
        return 1;
    out.size = std::atoi(argv[4]);
    if (out.size < minSize || out.size > maxSize || out.in.width <= 0 || out.in.height <= 0)
        return Usage();
    out.r = std::atoi(argv[5]);
    out.g = std::atoi(argv[6]);
    out.b = std::atoi(argv[7]);
    return 0;
}

// A rimmed disc of the colour with the picture, scaled to 70% of the disc, laid over it.
void DrawBadge(const DiscArguments& disc, gfx::RgbaPicture& p)
{
    const gfx::RgbaPicture& in = disc.in;
    const int size = disc.size, r = disc.r, g = disc.g, b = disc.b;
    const float c = size * 0.5f, radius = c - 1.0f, rim = std::fmax(2.0f, size / 32.0f);
    // The disc: the colour, a darker rim.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float px = x + 0.5f, py = y + 0.5f;
            const uint8_t a = DiscAlpha(px, py, c, c, radius);
            const bool edge = std::sqrt((px - c) * (px - c) + (py - c) * (py - c)) > radius - rim;
            const float k = edge ? 0.55f : 1.0f;
            Put(p, x, y, uint8_t(r * k), uint8_t(g * k), uint8_t(b * k), a);
        }
    // The picture, scaled (box filtered when it shrinks, nearest when it grows) to fit a
    // square of 70% of the disc, centred, laid over the disc.
    const float fit = size * 0.7f;
    const float scale = std::fmin(fit / float(in.width), fit / float(in.height));
    const int w = std::max(1, int(in.width * scale)), h = std::max(1, int(in.height * scale));
    const int ox = (size - w) / 2, oy = (size - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int x0 = int(x / scale), y0 = int(y / scale);
            const int x1 = std::max(x0 + 1, std::min(in.width, int((x + 1) / scale)));
            const int y1 = std::max(y0 + 1, std::min(in.height, int((y + 1) / scale)));
            float sum[4] = {};
            int n = 0;
            for (int sy = y0; sy < y1 && sy < in.height; ++sy)
                for (int sx = x0; sx < x1 && sx < in.width; ++sx, ++n)
                {
                    const uint8_t* s = &in.pixels[(size_t(sy) * in.width + sx) * 4];
                    const float a = s[3] / 255.0f;
                    for (int k = 0; k < 3; ++k)
                        sum[k] += s[k] * a;
                    sum[3] += a;
                }
            if (n == 0 || sum[3] <= 0.0f)
                continue;
            const float alpha = sum[3] / n;
            uint8_t* d = &p.pixels[(size_t(y + oy) * size + x + ox) * 4];
            for (int k = 0; k < 3; ++k)
                d[k] = uint8_t(std::fmin(255.0f, sum[k] / sum[3] * alpha + d[k] * (1.0f - alpha)));
            d[3] = uint8_t(std::fmin(255.0f, alpha * 255.0f + d[3] * (1.0f - alpha)));
        }
}

// The window icon: a shaded disc of the colour under the picture, which fills 80% of it.
void DrawAppIcon(const DiscArguments& disc, gfx::RgbaPicture& p)
{
    const gfx::RgbaPicture& in = disc.in;
    const int size = disc.size, r = disc.r, g = disc.g, b = disc.b;
    const float c = size * 0.5f, radius = size * 0.5f - 1.0f, rim = size / 16.0f;
    // The picture fills 80% of the disc, kept in proportion and centred.
    const float scale = 0.8f * size / float(std::max(in.width, in.height));
    const float left = c - in.width * scale * 0.5f, top = c - in.height * scale * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            const float shade = d > radius - rim ? 0.45f : 1.0f - 0.25f * d / radius;
            float out[3] = {r * shade, g * shade, b * shade};
            // Box-average the source pixels under this one, weighted by their alpha.
            const float sx0 = (x - left) / scale, sx1 = (x + 1 - left) / scale;
            const float sy0 = (y - top) / scale, sy1 = (y + 1 - top) / scale;
            float sum[3] = {}, alpha = 0.0f;
            int count = 0;
            for (int sy = int(std::floor(sy0)); sy < int(std::ceil(sy1)); ++sy)
                for (int sx = int(std::floor(sx0)); sx < int(std::ceil(sx1)); ++sx)
                {
                    ++count;
                    if (sx < 0 || sy < 0 || sx >= in.width || sy >= in.height)
                        continue;
                    const uint8_t* px = &in.pixels[(size_t(sy) * in.width + sx) * 4];
                    const float a = px[3] / 255.0f;
                    for (int k = 0; k < 3; ++k)
                        sum[k] += px[k] * a;
                    alpha += a;
                }
            if (count > 0 && alpha > 0.0f)
            {
                const float cover = alpha / float(count);
                for (int k = 0; k < 3; ++k)
                    out[k] = out[k] * (1.0f - cover) + (sum[k] / alpha) * cover;
            }
            Put(p, x, y, uint8_t(std::min(255.0f, out[0])), uint8_t(std::min(255.0f, out[1])),
                uint8_t(std::min(255.0f, out[2])), DiscAlpha(x + 0.5f, y + 0.5f, c, c, radius));
        }
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    const int kind = Option(argc, argv, "--kind") ? std::atoi(Option(argc, argv, "--kind")) : 0;
    const bool mips = Flag(argc, argv, "--mips");
    if (kind < 0 || kind > 3)
        return Usage();
    if (command == "scenery" && argc >= 6)
    {
        const int w = std::atoi(argv[4]), h = std::atoi(argv[5]);
        gfx::RgbaPicture p;
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || !DrawScenery(argv[2], w, h, p))
            return Usage();
        return Write(argv[3], gfx::EncodePng(p)) ? 0 : 1;
    }
    if (command == "decorate" && argc >= 5)
    {
        gfx::RgbaPicture p;
        if (!ReadPicture(argv[3], p))
            return 1;
        if (!Decorate(argv[2], p))
            return Usage();
        return Write(argv[4], gfx::EncodePng(p)) ? 0 : 1;
    }
    if (command == "balloon" && argc >= 7)
    {
        const int size = std::atoi(argv[3]);
        if (size <= 4 || size > 512)
            return Usage();
        gfx::RgbaPicture p;
        DrawBalloon(size, std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), p);
        return Write(argv[2], gfx::EncodePng(p)) ? 0 : 1;
    }
    if (command == "cake" && argc >= 3)
    {
        for (int i = 0; i < cakerope::kFrames; ++i)
        {
            gfx::RgbaPicture p;
            DrawCakeFrame(i, p);
            if (!Write((std::string(argv[2]) + std::to_string(i) + ".png").c_str(),
                       gfx::EncodePng(p)))
                return 1;
        }
        return 0;
    }
    if (command == "sheet" && argc >= 5 && (argc - 5) % 3 == 0)
    {
        std::vector<SheetEntry> entries;
        for (int i = 5; i + 2 < argc; i += 3)
        {
            SheetEntry entry;
            entry.name = argv[i];
            if (!ReadPicture(argv[i + 1], entry.toolbar) || !ReadPicture(argv[i + 2], entry.level))
                return 1;
            entries.push_back(std::move(entry));
        }
        gfx::RgbaPicture sheet;
        return DrawContactSheet(entries, std::atoi(argv[3]), argv[4], sheet) &&
                       Write(argv[2], gfx::EncodePng(sheet))
                   ? 0
                   : 1;
    }
    if (command == "label" && argc >= 9)
    {
        gfx::RgbaPicture p;
        if (!ReadPicture(argv[2], p))
            return 1;
        const uint8_t colour[3] = {uint8_t(std::atoi(argv[5])), uint8_t(std::atoi(argv[6])),
                                   uint8_t(std::atoi(argv[7]))};
        return DrawLabel(p, argv[3], argv[8], float(std::atof(argv[4])), colour) &&
                       Write(argv[2], gfx::EncodePng(p))
                   ? 0
                   : 1;
    }
    if (command == "qoxa" && argc >= 4)
    {
        gfx::RgbaPicture p;
        return ReadPicture(argv[2], p) && Write(argv[3], gfx::EncodeQoxa(p, kind, mips)) ? 0 : 1;
    }
    if (command == "qoxt" && argc >= 4)
    {
        gfx::RgbaPicture p;
        if (!ReadPicture(argv[2], p))
            return 1;
        const int cell =
            Option(argc, argv, "--cell") ? std::atoi(Option(argc, argv, "--cell")) : 32;
        TextureMesh mesh;
        gfx::BuildTrimmedMesh(p, cell, mesh);
        HitMask mask = gfx::BuildHitMask(p);
        if (Option(argc, argv, "--origin", 2))
        {
            mask.offsetX = -std::atoi(Option(argc, argv, "--origin", 1));
            mask.offsetY = -std::atoi(Option(argc, argv, "--origin", 2));
        }
        const char* imageName = Option(argc, argv, "--image");
        const std::vector<uint8_t> embedded =
            imageName ? std::vector<uint8_t>() : gfx::EncodeQoxa(p, kind, mips);
        return Write(argv[3],
                     WriteTextureContainer(embedded, imageName ? imageName : "", &mesh, &mask))
                   ? 0
                   : 1;
    }
    if (command == "atlas" && argc >= 4)
    {
        std::vector<uint8_t> bytes;
        if (!Util::ReadWholeFile(argv[2], bytes))
            return 1;
        Image check;
        if (!check.Load(bytes.data(), bytes.size(), argv[2]))
        {
            std::fprintf(stderr, "%s is not an image the engine reads\n", argv[2]);
            return 1;
        }
        return Write(argv[3], gfx::WriteAtlas(bytes)) ? 0 : 1;
    }
    if (command == "checker" && argc >= 5)
    {
        gfx::RgbaPicture p = Blank(std::atoi(argv[3]), std::atoi(argv[4]));
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
            {
                const bool dark = ((x / 8) + (y / 8)) % 2;
                Put(p, x, y, dark ? 120 : 255, 0, dark ? 120 : 255, 255);
            }
        return Write(argv[2], gfx::EncodePng(p)) ? 0 : 1;
    }
    if (command == "disc" && argc >= 7)
    {
        const int size = std::atoi(argv[3]);
        if (size <= 0 || size > 1024)
            return Usage();
        // An optional rim, RIM pixels wide inside the edge, in a dark shade of the colour.
        const float rim = argc >= 8 ? float(std::atof(argv[7])) : 0.0f;
        gfx::RgbaPicture p = Blank(size, size);
        const float c = size * 0.5f, r = size * 0.5f - 1.0f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
                const float shade =
                    rim > 0.0f && d > r - rim ? 0.4f : 1.0f - 0.35f * ((x + y) / float(2 * size));
                Put(p, x, y, uint8_t(std::atoi(argv[4]) * shade),
                    uint8_t(std::atoi(argv[5]) * shade), uint8_t(std::atoi(argv[6]) * shade),
                    DiscAlpha(x + 0.5f, y + 0.5f, c, c, r));
            }
        return Write(argv[2], gfx::EncodePng(p)) ? 0 : 1;
    }
    if (command == "strip" && argc >= 5)
    {
        const int frame = std::atoi(argv[3]), count = std::atoi(argv[4]);
        gfx::RgbaPicture p = Blank(frame * count, frame);
        for (int f = 0; f < count; ++f)
        {
            const float angle = 3.1415927f * f / count;
            const float dx = std::cos(angle), dy = std::sin(angle), c = frame * 0.5f;
            for (int y = 0; y < frame; ++y)
                for (int x = 0; x < frame; ++x)
                {
                    const float px = x + 0.5f - c, py = y + 0.5f - c;
                    const float along = px * dx + py * dy, across = -px * dy + py * dx;
                    const bool on = std::fabs(along) < c - 2 && std::fabs(across) < frame * 0.12f;
                    Put(p, f * frame + x, y, 40, 40, 200, on ? 255 : 0);
                }
        }
        return Write(argv[2], gfx::EncodePng(p)) ? 0 : 1;
    }
    if (command == "block" && argc >= 8)
    {
        const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
            return Usage();
        gfx::RgbaPicture p = Blank(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Earth(p, x, y, std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]));
        return Write(argv[2], gfx::EncodePng(p)) ? 0 : 1;
    }
    if (command == "ramp" && argc >= 9)
    {
        // Hard-edged: every pixel is solid or clear, so the hit mask is the drawn slope.
        const int w = std::atoi(argv[3]), base = std::atoi(argv[5]);
        const double degrees = std::atof(argv[4]);
        if (w <= 0 || w > 4096 || base < 0 || base > 4096 || !(degrees > 0 && degrees < 80))
            return Usage();
        const double slope = std::tan(degrees * 3.14159265358979323846 / 180.0);
        const int rise = int(std::ceil(w * slope));
        const int h = rise + base;
        gfx::RgbaPicture p = Blank(w, h);
        for (int x = 0; x < w; ++x)
        {
            // The surface over the column's centre; the pixel is solid below it.
            const double top = rise - (x + 0.5) * slope;
            for (int y = 0; y < h; ++y)
                if (y + 0.5 >= top)
                    Earth(p, x, y, std::atoi(argv[6]), std::atoi(argv[7]), std::atoi(argv[8]));
        }
        return Write(argv[2], gfx::EncodePng(p)) ? 0 : 1;
    }
    if (command == "particle" && argc >= 6)
    {
        const std::string shape = argv[2];
        const int w = std::atoi(argv[4]), h = std::atoi(argv[5]);
        if (w <= 0 || h <= 0 || w > 1024 || h > 1024 || ParticleShape(shape, 0, 0, w, h) < 0.0f)
            return Usage();
        const int r = argc >= 9 ? std::atoi(argv[6]) : 255;
        const int g = argc >= 9 ? std::atoi(argv[7]) : 255;
        const int b = argc >= 9 ? std::atoi(argv[8]) : 255;
        gfx::RgbaPicture p = Blank(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const float a = ParticleShape(shape, x + 0.5f, y + 0.5f, w, h);
                Put(p, x, y, uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a * 255.0f + 0.5f));
            }
        return Write(argv[3], gfx::EncodePng(p)) ? 0 : 1;
    }
    // Button icons first; any other name is an item picture (below).
    if (command == "icon" && argc >= 5 && IsButtonIcon(argv[2]))
    {
        const int size = std::atoi(argv[4]);
        if (size <= 0 || size > 512)
            return Usage();
        gfx::RgbaPicture p = Blank(size, size);
        DrawButtonIcon(argv[2], size, p.pixels);
        return Write(argv[3], gfx::EncodePng(p)) ? 0 : 1;
    }
    if (command == "panel" && argc >= 10)
    {
        const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
        // Below half a unit the corners are square: every pixel centre is inside (a radius of 0
        // would otherwise leave the whole panel at half coverage).
        const float radius = std::fmax(0.5f, float(std::atof(argv[5])));
        const uint8_t fill[4] = {uint8_t(std::atoi(argv[6])), uint8_t(std::atoi(argv[7])),
                                 uint8_t(std::atoi(argv[8])), uint8_t(std::atoi(argv[9]))};
        uint8_t edge[3] = {fill[0], fill[1], fill[2]};
        if (argc >= 13)
            for (int i = 0; i < 3; ++i)
                edge[i] = uint8_t(std::atoi(argv[10 + i]));
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
            return Usage();
        gfx::RgbaPicture p = Blank(w, h);
        DrawPanel(p, w, h, radius, fill, edge);
        return Write(argv[2], gfx::EncodePng(p)) ? 0 : 1;
    }
    if (command == "rope" && argc >= 5)
    {
        // The title screen's cake rope: a cord in the upper half of a picture twice its length,
        // so the picture's middle, where the menu places it and about which it turns, is the
        // cord's lower end.
        const int w = std::atoi(argv[3]), length = std::atoi(argv[4]);
        if (w <= 0 || length <= 0 || w > 64 || length > 1024)
            return Usage();
        const uint8_t fill[4] = {170, 120, 70, 255}, edge[3] = {110, 70, 40};
        gfx::RgbaPicture p = Blank(w, 2 * length);
        DrawPanel(p, w, length, float(w) / 2.0f, fill, edge);
        return Write(argv[2], gfx::EncodePng(p)) ? 0 : 1;
    }
    if (command == "icon" && argc >= 5)
    {
        const int size = std::atoi(argv[4]);
        gfx::RgbaPicture p;
        if (size < 8 || size > 1024 || !DrawIcon(argv[2], size, p))
            return Usage();
        return Write(argv[3], gfx::EncodePng(p)) ? 0 : 1;
    }
    if (command == "beacon" && argc >= 7)
    {
        const int size = std::atoi(argv[3]);
        if (size < 16 || size > 1024)
            return Usage();
        const gfx::RgbaPicture p =
            DrawBeacon(size, std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
        return Write(argv[2], gfx::EncodePng(p)) ? 0 : 1;
    }
    if (command == "halo" && argc >= 7)
    {
        // Every clear pixel near the shape gets the colour at an alpha that fades at the rim's
        // edge and never reaches the solid alpha, so only what is drawn changes. A pixel that is
        // already more opaque keeps its own colour, so rims laid one after another nest.
        gfx::RgbaPicture in;
        if (!ReadPicture(argv[2], in))
            return 1;
        const uint8_t r = uint8_t(std::atoi(argv[4])), g = uint8_t(std::atoi(argv[5])),
                      b = uint8_t(std::atoi(argv[6]));
        const int reach = argc >= 8 ? std::max(1, std::min(16, std::atoi(argv[7]))) : 4;
        const uint8_t ceiling = HitMask::kSolidAlpha - 1;
        gfx::RgbaPicture p = in;
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
            {
                uint8_t* px = &p.pixels[(size_t(y) * in.width + x) * 4];
                if (px[3] >= HitMask::kSolidAlpha)
                    continue;
                float nearest = float(reach + 1);
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx)
                    {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= in.width || sy >= in.height)
                            continue;
                        if (in.pixels[(size_t(sy) * in.width + sx) * 4 + 3] >= HitMask::kSolidAlpha)
                            nearest = std::fmin(nearest, std::sqrt(float(dx * dx + dy * dy)));
                    }
                if (nearest > float(reach))
                    continue;
                // Full strength up to one pixel short of the reach, half on the last ring.
                const float t = std::fmin(1.0f, (float(reach) + 1.0f - nearest) * 0.5f);
                const uint8_t a = uint8_t(float(ceiling) * std::fmax(t, 0.0f));
                if (a <= px[3])
                    continue;
                px[0] = r;
                px[1] = g;
                px[2] = b;
                px[3] = a;
            }
        return Write(argv[3], gfx::EncodePng(p)) ? 0 : 1;
    }
    if ((command == "badge" || command == "appicon") && argc >= 8)
    {
        const bool badge = command == "badge";
        DiscArguments disc;
        if (const int failed = ReadDiscArguments(argv, badge ? 16 : 8, badge ? 1024 : 256, disc))
            return failed;
        gfx::RgbaPicture p = Blank(disc.size, disc.size);
        if (badge)
            DrawBadge(disc, p);
        else
            DrawAppIcon(disc, p);
        return Write(argv[3], gfx::EncodePng(p)) ? 0 : 1;
    }
    if ((command == "outline" || command == "silhouette") && argc >= 7)
    {
        gfx::RgbaPicture in;
        if (!ReadPicture(argv[2], in))
            return 1;
        const uint8_t r = uint8_t(std::atoi(argv[4])), g = uint8_t(std::atoi(argv[5])),
                      b = uint8_t(std::atoi(argv[6]));
        const int extra = argc >= 8 ? std::atoi(argv[7]) : (command == "outline" ? 2 : 255);
        const auto solid = [&in](int x, int y)
        {
            return x >= 0 && y >= 0 && x < in.width && y < in.height &&
                   in.pixels[(size_t(y) * in.width + x) * 4 + 3] >= 128;
        };
        gfx::RgbaPicture p = Blank(in.width, in.height);
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
            {
                if (command == "silhouette")
                {
                    const uint8_t a = in.pixels[(size_t(y) * in.width + x) * 4 + 3];
                    Put(p, x, y, r, g, b, uint8_t(a * std::min(255, std::max(0, extra)) / 255));
                    continue;
                }
                // A solid pixel within WIDTH of a clear one (or of the picture's edge) is edge.
                if (!solid(x, y))
                    continue;
                bool edge = false;
                for (int dy = -extra; dy <= extra && !edge; ++dy)
                    for (int dx = -extra; dx <= extra && !edge; ++dx)
                        edge = !solid(x + dx, y + dy);
                if (edge)
                    Put(p, x, y, r, g, b, 255);
            }
        return Write(argv[3], gfx::EncodePng(p)) ? 0 : 1;
    }
    return Usage();
}
