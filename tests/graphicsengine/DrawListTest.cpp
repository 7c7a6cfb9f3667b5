// Recorded frames: comparison, the pixels a draw may touch and the regions where two differ.
#include "graphicsengine/DrawList.h"

#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/RenderMath.h"
#include "graphicsengine/SubBufferPresent.h"
#include "graphicsengine/TextureMesh.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using gfx::DrawCommand;
using gfx::DrawList;
using gfx::PixelRect;

// A 1000 x 600 window whose viewport is the virtual screen letter-boxed at (100, 0, 800, 600).
const PixelRect kWindow{0, 0, 1000, 600};
const ShaderProgram kProgram;

DrawCommand Command(DrawCommand::Kind kind = DrawCommand::kMesh)
{
    DrawCommand c;
    c.kind = kind;
    c.program = kind == DrawCommand::kClear ? nullptr : &kProgram;
    c.viewport[0] = 100;
    c.viewport[2] = 800;
    c.viewport[3] = 600;
    gfx::ToGL(MakeProjection(false), c.projection);
    gfx::ToGL(gfx::kIdentity, c.model);
    c.stride = sizeof(MeshVertex);
    return c;
}

// A quad of virtual units (x0, y0)..(x1, y1), y down as the game draws.
std::vector<MeshVertex> Quad(float x0, float y0, float x1, float y1)
{
    return {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1},
            {x1, y1, 1, 1}, {x0, y1, 0, 1}, {x0, y0, 0, 0}};
}

void AddQuad(DrawList& list, float x0, float y0, float x1, float y1, DrawCommand c = Command())
{
    const std::vector<MeshVertex> v = Quad(x0, y0, x1, y1);
    c.count = int(v.size());
    list.Add(c, v.data(), nullptr);
}

// Lists drawing the background, then the quads given.
DrawList Scene(const std::vector<std::vector<float>>& quads)
{
    DrawList list;
    list.Add(Command(DrawCommand::kClear), nullptr, nullptr);
    AddQuad(list, 0, 0, 1024, 768);
    for (const std::vector<float>& q : quads)
        AddQuad(list, q[0], q[1], q[2], q[3]);
    return list;
}

// True when every pixel of `inner` lies in one of the rectangles.
bool Covered(const std::vector<PixelRect>& rects, const PixelRect& inner)
{
    for (int y = inner.y0; y < inner.y1; ++y)
        for (int x = inner.x0; x < inner.x1; ++x)
        {
            bool in = false;
            for (const PixelRect& r : rects)
                in = in || (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1);
            if (!in)
                return false;
        }
    return true;
}

int64_t TotalArea(const std::vector<PixelRect>& rects)
{
    int64_t area = 0;
    for (const PixelRect& r : rects)
        area += r.Area();
    return area;
}

TEST(DrawListTest, BoundsAreTheWindowPixelsADrawMayTouch)
{
    DrawList list;
    AddQuad(list, 0, 0, 1024, 768);    // the whole virtual screen: the viewport
    AddQuad(list, 512, 384, 640, 480); // 128 x 96 units: 100 x 75 pixels
    AddQuad(list, -500, 0, -100, 768); // left of the screen: clipped away
    list.Add(Command(DrawCommand::kClear), nullptr, nullptr);
    DrawCommand turned = Command();
    gfx::ToGL(Matrix4x3::CreateRotation(0.5f), turned.model);
    AddQuad(list, 100, 100, 200, 120, turned);
    EXPECT_EQ(list.Bounds(0, kWindow), (PixelRect{100, 0, 900, 600}));
    // y up: virtual y 384..480 is rows 600 - 375 = 225 .. 600 - 300 = 300, a pixel more each way.
    EXPECT_EQ(list.Bounds(1, kWindow), (PixelRect{499, 224, 601, 301}));
    EXPECT_TRUE(list.Bounds(2, kWindow).IsEmpty());
    EXPECT_EQ(list.Bounds(3, kWindow), kWindow) << "a clear fills the framebuffer";
    const PixelRect r = list.Bounds(4, kWindow);
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_GE(r.x0, 100);
    EXPECT_LE(r.x1, 900);
}

TEST(DrawListTest, ListsDifferInAnythingThatChangesThePicture)
{
    const DrawList base = Scene({{10, 10, 50, 50}});
    EXPECT_TRUE(base.SameAs(Scene({{10, 10, 50, 50}})));
    struct Case
    {
        const char* what;
        void (*change)(DrawCommand&);
    };
    const Case cases[] = {
        {"colour", [](DrawCommand& c) { c.values[1] = 0.5f; }},
        {"blending", [](DrawCommand& c) { c.blend = true; }},
        {"blend function", [](DrawCommand& c) { c.blendDestination = 1; }},
        {"colour mask", [](DrawCommand& c) { c.colourMask = 8; }},
        {"viewport", [](DrawCommand& c) { c.viewport[0] = 0; }},
        {"model", [](DrawCommand& c) { c.model[12] = 1.0f; }},
        {"picture's pixels", [](DrawCommand& c) { c.imageStamp = 99; }},
        {"program", [](DrawCommand& c) { c.program = nullptr; }},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        DrawList changed;
        changed.Add(Command(DrawCommand::kClear), nullptr, nullptr);
        AddQuad(changed, 0, 0, 1024, 768);
        DrawCommand c = Command();
        k.change(c);
        AddQuad(changed, 10, 10, 50, 50, c);
        EXPECT_FALSE(base.SameAs(changed));
        EXPECT_FALSE(gfx::FindDamage(base, changed, kWindow, 6, 4096).empty());
    }
    // A vertex moved.
    EXPECT_FALSE(base.SameAs(Scene({{10, 10, 50, 51}})));
}

TEST(DrawListTest, DamageCoversWhatChangedAndLittleElse)
{
    const DrawList before = Scene({{10, 10, 50, 50}, {500, 300, 520, 320}, {900, 700, 950, 750}});
    DrawList probe = Scene({{10, 10, 50, 50}, {500, 300, 520, 320}, {900, 700, 950, 750}});
    EXPECT_TRUE(gfx::FindDamage(before, probe, kWindow, 6, 4096).empty()) << "nothing changed";

    struct Case
    {
        const char* what;
        std::vector<std::vector<float>> after;
        std::vector<std::vector<float>> changed; // quads whose old or new place must be covered
    };
    const Case cases[] = {
        {"one moved",
         {{10, 10, 50, 50}, {530, 300, 550, 320}, {900, 700, 950, 750}},
         {{500, 300, 520, 320}, {530, 300, 550, 320}}},
        {"two far apart moved",
         {{12, 10, 52, 50}, {500, 300, 520, 320}, {902, 700, 952, 750}},
         {{10, 10, 52, 50}, {900, 700, 952, 750}}},
        {"one added",
         {{10, 10, 50, 50}, {500, 300, 520, 320}, {600, 100, 620, 120}, {900, 700, 950, 750}},
         {{600, 100, 620, 120}}},
        {"one gone", {{10, 10, 50, 50}, {900, 700, 950, 750}}, {{500, 300, 520, 320}}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        const DrawList after = Scene(k.after);
        const std::vector<PixelRect> damage = gfx::FindDamage(before, after, kWindow, 6, 4096);
        ASSERT_FALSE(damage.empty());
        DrawList places;
        for (const std::vector<float>& q : k.changed)
            AddQuad(places, q[0], q[1], q[2], q[3]);
        for (size_t i = 0; i < places.Size(); ++i)
            EXPECT_TRUE(Covered(damage, places.Bounds(i, kWindow))) << "change " << i;
        EXPECT_LT(TotalArea(damage), kWindow.Area() / 10) << "small changes, small damage";
        for (const PixelRect& r : damage)
            EXPECT_EQ(r.Clipped(kWindow), r) << "within the window";
    }
}

TEST(DrawListTest, ManyScatteredChangesMergeIntoAFewRectangles)
{
    std::vector<std::vector<float>> before, after;
    for (int i = 0; i < 40; ++i)
    {
        const float x = float((i * 97) % 1000), y = float((i * 53) % 740);
        before.push_back({x, y, x + 10, y + 10});
        after.push_back({x + 3, y, x + 13, y + 10});
    }
    const DrawList a = Scene(before), b = Scene(after);
    const std::vector<PixelRect> damage = gfx::FindDamage(a, b, kWindow, 4, 4096);
    EXPECT_LE(damage.size(), 4u);
    for (size_t i = 2; i < b.Size(); ++i)
    {
        EXPECT_TRUE(Covered(damage, a.Bounds(i, kWindow))) << i;
        EXPECT_TRUE(Covered(damage, b.Bounds(i, kWindow))) << i;
    }
    for (size_t i = 0; i < damage.size(); ++i)
        for (size_t j = i + 1; j < damage.size(); ++j)
            EXPECT_FALSE(damage[i].Intersects(damage[j])) << "rectangles overlap";
}
TEST(DrawListTest, ATurnedSpriteTouchesOnlyWhatItsTrianglesCover)
{
    // A thin bar from the top left to the bottom right of the screen (window pixels (100, 600)
    // to (900, 0), GL's way up): its box is all of the screen.
    DrawList list;
    DrawCommand c = Command();
    gfx::ToGL(Matrix4x3::CreateRotation(-0.6435f), c.model); // atan(768 / 1024)
    AddQuad(list, 0, -10, 1280, 10, c);
    const PixelRect bounds = list.Bounds(0, kWindow);
    const struct
    {
        PixelRect rect;
        bool touched;
    } cases[] = {
        {{480, 280, 520, 320}, true},  // the screen's middle, on the bar
        {{780, 480, 860, 560}, false}, // the top right, off the bar
        {{120, 20, 200, 100}, false},  // the bottom left, off the bar
        {{0, 0, 1000, 600}, true},
    };
    for (const auto& k : cases)
        EXPECT_EQ(list.Touches(0, k.rect, bounds), k.touched) << k.rect.x0 << "," << k.rect.y0;
    EXPECT_FALSE(list.Touches(0, {0, 0, 50, 50}, PixelRect{})) << "outside its box";
}

// The tiles a draw may touch hold every pixel its triangles draw (a pixel is drawn when its
// centre lies in a triangle), thin turned slivers and tiny triangles as well as large ones, and
// not much else; a grid that holds them covers the draw, one that lacks a tile does not.
TEST(DrawListTest, TheTilesOfADrawHoldEveryPixelItDraws)
{
    const struct
    {
        const char* what;
        float angle;
        std::vector<MeshVertex> triangles; // virtual units
    } cases[] = {
        {"a large triangle", 0.0f, {{100, 100, 0, 0}, {700, 150, 1, 0}, {300, 600, 0, 1}}},
        {"a thin sliver, turned", 0.37f, {{200, 300, 0, 0}, {900, 310, 1, 0}, {205, 306, 0, 1}}},
        {"a small one", 1.1f, {{512.3f, 384.6f, 0, 0}, {519.1f, 386.2f, 1, 0}, {513, 391, 0, 1}}},
        {"a fan of slivers",
         -0.8f,
         {{400, 400, 0, 0},
          {800, 420, 1, 0},
          {790, 440, 1, 1},
          {400, 400, 0, 0},
          {790, 440, 1, 1},
          {760, 470, 0, 1},
          {400, 400, 0, 0},
          {760, 470, 0, 1},
          {700, 520, 0, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DrawList list;
        DrawCommand command = Command();
        // Turned about the screen's middle.
        std::vector<MeshVertex> centred = c.triangles;
        for (MeshVertex& v : centred)
        {
            v.x -= 512.0f;
            v.y -= 384.0f;
        }
        Matrix4x3 model = Matrix4x3::CreateRotation(c.angle);
        gfx::Multiply(model, gfx::Translation(512.0f, 384.0f));
        gfx::ToGL(model, command.model);
        command.count = int(centred.size());
        list.Add(command, centred.data(), nullptr);
        gfx::DamageGrid grid;
        grid.Reset(kWindow);
        grid.MarkCommand(list, 0);
        EXPECT_TRUE(grid.Covers(list, 0));
        const std::vector<PixelRect> tiles = grid.Rectangles(1000, 0);

        size_t count = 0;
        const float* p = list.WindowPositions(0, &count);
        ASSERT_NE(p, nullptr);
        int64_t drawn = 0;
        for (int y = kWindow.y0; y < kWindow.y1; ++y)
            for (int x = 100; x < 900; ++x) // the viewport
            {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                bool inside = false;
                for (size_t k = 0; k + 5 < count && !inside; k += 6)
                {
                    auto edge = [&](size_t a, size_t b) {
                        return (p[b] - p[a]) * (py - p[a + 1]) -
                               (p[b + 1] - p[a + 1]) * (px - p[a]);
                    };
                    const float e0 = edge(k, k + 2), e1 = edge(k + 2, k + 4), e2 = edge(k + 4, k);
                    inside = (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
                }
                if (!inside)
                    continue;
                ++drawn;
                EXPECT_TRUE(Covered(tiles, {x, y, x + 1, y + 1}))
                    << "pixel " << x << "," << y << " outside the tiles";
            }
        // Little else: a band of tiles along the edges at most.
        const PixelRect box = list.Bounds(0, kWindow);
        EXPECT_LE(TotalArea(tiles), drawn + 80 * int64_t(box.x1 - box.x0 + box.y1 - box.y0) + 1024)
            << drawn << " pixels drawn";

        // A grid lacking some of the tiles does not cover the draw.
        ASSERT_GT(drawn, 0);
        gfx::DamageGrid fewer;
        fewer.Reset(kWindow);
        for (size_t k = 1; k < tiles.size(); ++k)
            fewer.MarkRect(tiles[k]);
        EXPECT_FALSE(fewer.Covers(list, 0));
    }
}

// Parts of frames are presented on their own only where every pixel costs the processor (or no
// vsync paces the swaps): software rasterisers are told by their renderer's name.
TEST(SubBufferPresentTest, SoftwareRenderersAreToldByName)
{
    const struct
    {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gfx::IsSoftwareRenderer(c.renderer), c.software)
            << (c.renderer ? c.renderer : "(null)");
}
} // namespace
