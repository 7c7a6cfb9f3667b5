// The engine on a real window (Xvfb + Mesa): programs, state cache, uploads and drawn pixels.
#include "GfxTestSupport.h"
#include "graphicsengine/GLFunctions.h"
#include "graphicsengine/GLGraphicsEngine.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/RenderGlobals.h"
#include "graphicsengine/ShaderPrograms.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/StateManager.h"
#include "graphicsengine/TextPrinter.h"
#include "graphicsengine/TextureManager.h"
#include "graphicsengine/Thumbnail.h"
#include "support/TestSupport.h"
#include "util/AtomicFile.h"
#include "util/BoundedRead.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
using gfxtest::Solid;

// The virtual screen is 1024 x 768, a 4:3 shape, so the window's height sets its size: 600 * 4 / 3
// = 800 pixels wide, which leaves (1000 - 800) / 2 = 100 pixels of bar on each side. One virtual
// unit is 800 / 1024 = 0.78125 pixels on both axes.
constexpr int kWindowW = 1000, kWindowH = 600; // viewport (100, 0, 800, 600)

// The whole suite shares one window, engine and set of in-memory files, made once by
// SetUpTestSuite. A test therefore inherits the GL state, frame counter and cached textures left
// by the ones before it: counters are compared with a value read beforehand, pictures go under
// paths of their own, and listeners or callbacks that refer to locals are cleared before the test
// ends.
class DrawTest : public ::testing::Test
{
protected:
    // Without a DISPLAY this returns before anything is made and leaves files null, which SetUp
    // turns into a skip and TearDownTestSuite into a plain return. When the engine cannot be made
    // files is set all the same, so SetUp fails the tests instead of skipping them.
    static void SetUpTestSuite()
    {
        if (!std::getenv("DISPLAY"))
            return;
        files = new gfxtest::MemoryFiles();
        files->Add(TextureManager::kDefaultPath, gfx::EncodePng(Solid(2, 2, 9, 9, 9, 255)));
        files->Add("DATA:green.png", gfx::EncodePng(Solid(64, 64, 0, 255, 0, 255)));
        files->Add("DATA:fonts/plain.png", gfx::EncodePng(Solid(32, 32, 255, 255, 255, 255)));
        // The page holds 255 in red and 0 in the other channels, alpha included. Drawn like a
        // plain page it would be clear, so its glyph shows only if coverage is taken from the
        // colour channel.
        files->Add("DATA:fonts/packed.font.png", gfx::EncodePng(Solid(32, 32, 255, 0, 0, 0)));
        // Ids 88 and 89 are the codes of "X" and "Y". Each glyph fills its 32 x 32 cell
        // completely, so a printed letter is a solid square and a sample 16 units in from its
        // corner hits the middle.
        const char* plain = R"(<font><common lineHeight="32" base="28"/>
            <pages><page file="plain.png"/></pages>
            <chars><char id="88" x="0" y="0" width="32" height="32" xadvance="32"/></chars></font>)";
        const char* packed = R"(<font><common lineHeight="32" base="28"/>
            <pages><page file="packed.font.png"/></pages>
            <chars><char id="89" x="0" y="0" width="32" height="32" xadvance="32"/></chars></font>)";
        files->Add("DATA:fonts/plain.fnt", std::vector<uint8_t>(plain, plain + strlen(plain)));
        files->Add("DATA:fonts/packed.fnt", std::vector<uint8_t>(packed, packed + strlen(packed)));
        files->Add("DATA:fonts/fonts.lua", FontList());
        // Loading gives default settings and saving only counts the call and keeps the last value,
        // so the tests read and write no settings on disk.
        SetDisplaySettingsStore([] { return DisplaySettings(); },
                                [](const DisplaySettings& s) { ++saves, saved = s; });
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SetGraphicsWindowTitle("rendering test");
        CreateGraphicsEngine(kWindowW, kWindowH, false, nullptr, nullptr);
        SpriteManager::Create();
        // The engine makes the printer without fonts; the game loads them with its packs.
        if (TextPrinter* printer = TextPrinter::GetInstance())
            printer->Load(GetFontListPath(false));
    }
    // The sprites go before the engine, as they were created after it, and the files are deleted
    // last. SDL counts how often a subsystem is initialised, so the quit here matches the one init
    // in SetUpTestSuite.
    static void TearDownTestSuite()
    {
        if (!files)
            return;
        SpriteManager::Destroy();
        DestroyGraphicsEngine();
        SetDisplaySettingsStore(nullptr, nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        delete files;
        files = nullptr;
    }
    void SetUp() override
    {
        if (!files)
            GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
        ASSERT_TRUE(IGraphicsEngine::GetInstance()) << "the window or GL context could not be made";
    }
    // Dereferences without a check: the fatal assertion in SetUp keeps a test body from running
    // when there is no engine.
    IGraphicsEngine& Engine() { return *IGraphicsEngine::GetInstance(); }

    // The suite's font list: the fonts "plain" and "packed" that the text tests draw with.
    static std::vector<uint8_t> FontList()
    {
        // This is built by a function and not stored once because it is needed twice: for the
        // suite's own setup, and by BundledData to put the list back after the game's fonts have
        // replaced it. The bytes carry no terminating zero.
        const char* list = R"(fonts = { { name = "plain", filepath = "fonts/plain.fnt" },
                                       { name = "packed", filepath = "fonts/packed.fnt" } })";
        return std::vector<uint8_t>(list, list + strlen(list));
    }

    // Runs one frame, reading the whole window inside the callback (before the swap).
    std::vector<uint8_t> Frame(const std::function<void()>& draw)
    {
        Engine().SetRenderCallback([&] { draw(); });
        Engine().RenderFrame();
        // The read comes after RenderFrame has returned, so it sees the finished frame and works
        // the same whether the engine drew all of it, a part of it or nothing new.
        const std::vector<uint8_t> window = Engine().ReadWindowPixels();
        // The callback refers to draw, which belongs to the caller, so it must not stay set after
        // this call. It also means that between calls the engine has no callback.
        Engine().SetRenderCallback(nullptr);
        return window;
    }
    // The pixel shown at a virtual position.
    static const uint8_t* At(const std::vector<uint8_t>& w, float vx, float vy)
    {
        // Rows are stored bottom up, as GL reads them, while virtual y runs down. For (512, 384):
        // x = 100 + 400 = 500 and row = 599 - 300 = 299. Positions must stay below 1024 and 768: x
        // 1024 would land in the right bar, and y 768 gives row -1, outside the buffer.
        const int x = 100 + int(vx * 800.0f / 1024.0f);
        const int row = kWindowH - 1 - int(vy * 600.0f / 768.0f);
        return &w[(size_t(row) * kWindowW + x) * 4];
    }
    static const uint8_t* Window(const std::vector<uint8_t>& w, int x, int yFromTop)
    {
        // Takes window pixels and not virtual units, which is how the letter-box bars are reached.
        // Row 0 from the top is row 599 of the buffer.
        return &w[(size_t(kWindowH - 1 - yFromTop) * kWindowW + x) * 4];
    }

    static gfxtest::MemoryFiles* files;
    // Counts the saves of the whole suite and is not reset between tests, so a test compares it
    // with a value taken before its own action.
    static int saves;
    static DisplaySettings saved;
};
gfxtest::MemoryFiles* DrawTest::files = nullptr;
int DrawTest::saves = 0;
DisplaySettings DrawTest::saved;

// The argument is evaluated once, into a name no caller should use itself. Two steps of tolerance
// per channel allow for rounding in blending and filtering; alpha is not compared. The do-while
// makes the macro a single statement, so it can stand after an if without braces.
#define EXPECT_RGB(p, R, G, B)                                                                     \
    do                                                                                             \
    {                                                                                              \
        const uint8_t* px_ = (p);                                                                  \
        EXPECT_NEAR(px_[0], R, 2);                                                                 \
        EXPECT_NEAR(px_[1], G, 2);                                                                 \
        EXPECT_NEAR(px_[2], B, 2);                                                                 \
    } while (0)

TEST_F(DrawTest, WindowProgramsAndViewport)
{
    int w = 0, h = 0;
    SDL_GetWindowSize(Engine().GetWindow(), &w, &h);
    EXPECT_EQ(w, kWindowW);
    EXPECT_EQ(h, kWindowH);
    EXPECT_TRUE(HaveGLEntryPoints());
    for (const ShaderProgram* p : {&g_texturedProgram, &g_alphaThresholdProgram,
                                   &g_vertexColouredProgram, &g_packedAlphaProgram, &g_flatProgram})
    {
        // GL never names a program 0, so 0 means that the program was not built.
        EXPECT_NE(p->program, 0u);
        EXPECT_GE(p->P, 0);
        EXPECT_GE(p->VM, 0);
    }
    EXPECT_GE(g_packedAlphaProgram.Modulation, 0); // TexScale
    EXPECT_EQ(Engine().GetViewport().x, 100);
    EXPECT_EQ(Engine().GetViewport().width, 800);
    EXPECT_FALSE(Engine().IsHighResolution());
    EXPECT_TRUE(Engine().IsWindowed());
}

// Everything is drawn in one frame and then sampled in pairs, one point that must be lit and one
// near it, or where a wrong camera offset would put the shape, that must stay black.
TEST_F(DrawTest, FrameWithSpritesTextAndPrimitives)
{
    SpritePtr green = SpriteManager::GetInstance()->GetSprite("DATA:green.png");
    CachedFontPtr plain = TextPrinter::GetInstance()->GetFont("plain");
    CachedFontPtr packed = TextPrinter::GetInstance()->GetFont("packed");
    // A font whose page failed to load ends the test here, before it could show up as puzzling
    // black pixels further down.
    ASSERT_TRUE(plain->GetPage());
    ASSERT_TRUE(packed->GetPage());
    const int32_t frame = Engine().GetFrameCounter();
    const std::vector<uint8_t> w = Frame(
        [&]
        {
            Engine().SetCameraOffset({256, 0});
            Engine().DrawRect({0, 0}, {128, 128}, Colour(255, 0, 0, 255));
            Engine().DrawSprite({512, 384}, *green, 0, {0, 0}, 1.0f, false, gfx::White());
            Engine().DrawLine({0, 600}, {1024, 600}, Colour(0, 0, 255, 255), 20);
            Engine().DrawCircle({200, 300}, 60, Colour(255, 255, 0, 255), true, 24);
            Engine().DrawCircle({900, 100}, 60, Colour(255, 255, 255, 255), false, 24);
            plain->PrintString("X", Colour(255, 0, 255, 255), {100, 650}, false, false, {1, 0},
                               {1, 1});
            packed->PrintString("Y", Colour(0, 255, 255, 255), {400, 650}, false, false, {1, 0},
                                {1, 1});
            // Alpha factor 2 on alpha 200 saturates at 255 instead of wrapping to 144.
            Engine().DrawSprite({128, 450}, *green, 0, {0, 0}, 2.0f, false,
                                Colour(255, 255, 255, 200));
            Engine().SetCameraOffset({0, 0});
        });
    EXPECT_EQ(Engine().GetFrameCounter(), frame + 1);
    // Letter-box bars.
    EXPECT_RGB(Window(w, 50, 300), 0, 0, 0);
    EXPECT_RGB(Window(w, 950, 300), 0, 0, 0);
    // Primitives ignore the camera offset; the sprite is moved by it.
    EXPECT_RGB(At(w, 64, 64), 255, 0, 0);
    EXPECT_RGB(At(w, 64 + 256, 64), 0, 0, 0);
    // The sprite is 64 units wide about x 512 + 256 = 768, so it spans 736 to 800. The sample at
    // 740 is inside and the one at 728 outside, which checks its size, while 512 would be green if
    // the camera offset were ignored.
    EXPECT_RGB(At(w, 768, 384), 0, 255, 0);
    EXPECT_RGB(At(w, 768 - 28, 384 + 28), 0, 255, 0);
    EXPECT_RGB(At(w, 768 - 40, 384), 0, 0, 0);
    EXPECT_RGB(At(w, 512, 384), 0, 0, 0);
    // The line runs along y 600 and is 20 units thick, so the next sample, at 620, is a whole
    // thickness away from it.
    EXPECT_RGB(At(w, 60, 600), 0, 0, 255);
    EXPECT_RGB(At(w, 60, 620), 0, 0, 0);
    EXPECT_RGB(At(w, 200, 300), 255, 255, 0);
    // The filled circle has radius 60 and this point is 80 units below its centre.
    EXPECT_RGB(At(w, 200, 380), 0, 0, 0);
    EXPECT_RGB(At(w, 900, 100), 0, 0, 0); // inside the outline
    // The background here is black, so the two outcomes differ clearly: an alpha wrapped to 144
    // would leave green near 144, a saturated one leaves it at 255.
    EXPECT_RGB(At(w, 128 + 256, 450), 0, 255, 0);
    // Text is moved by the camera offset; plain pages modulate, packed pages mask by channel.
    EXPECT_RGB(At(w, 100 + 256 + 16, 650 + 16), 255, 0, 255);
    EXPECT_RGB(At(w, 400 + 256 + 16, 650 + 16), 0, 255, 255);
    EXPECT_RGB(At(w, 100 + 16, 650 + 16), 0, 0, 0);
}

// The mesh lists say how the picture itself is made up, but the draw colour can make an opaque
// picture translucent. If blending were chosen by the list alone, the half-alpha sprite would
// replace the red behind it.
TEST_F(DrawTest, OpaqueListsBlendOnlyWhenTranslucent)
{
    // A texture with an opaque list only, drawn at half alpha over red, blends.
    const gfx::RgbaPicture blue = Solid(16, 16, 0, 0, 255, 255);
    TextureMesh mesh;
    gfx::BuildTrimmedMesh(blue, 16, mesh);
    ASSERT_TRUE(mesh.Opaque());
    ASSERT_FALSE(mesh.Translucent());
    const std::vector<uint8_t> container =
        WriteTextureContainer(gfx::EncodePng(blue), "", &mesh, nullptr);
    std::shared_ptr<Texture> texture = Texture::FromContainer(container.data(), container.size());
    ASSERT_TRUE(texture);
    const std::vector<uint8_t> w = Frame(
        [&]
        {
            Engine().DrawRect({0, 0}, {1024, 768}, Colour(255, 0, 0, 255));
            Engine().RenderSpriteAt(*texture, Colour(255, 255, 255, 128),
                                    gfx::Translation(300, 300), Engine().GetProjection());
            Engine().RenderSpriteAt(*texture, Colour(255, 255, 255, 255),
                                    gfx::Translation(500, 300), Engine().GetProjection());
        });
    const uint8_t* half = At(w, 300, 300);
    // Alpha 128 keeps 127 / 255 of the red behind, 127, and adds 128 of the blue. Without blending
    // red would be 0 and blue 255.
    EXPECT_NEAR(half[0], 127, 3);
    EXPECT_NEAR(half[2], 128, 3);
    EXPECT_RGB(At(w, 500, 300), 0, 0, 255);
}

// A mostly clear picture drawn turned and scaled: its fitted mesh (the hull of each part that
// shows) changes the same pixels as its whole quad, and covers less.
TEST_F(DrawTest, FittedMeshDrawsWhatTheQuadDrew)
{
    // Two soft lenses, clear at both ends and in the middle, like a beam of light.
    gfx::RgbaPicture lens = Solid(200, 40, 0, 0, 0, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
        {
            // Distance from the middle column, from nearly 0 at the centre to nearly 1 at both
            // ends, measured at pixel centres. The limits 0.2 and 0.95 leave columns 80 to 119 and
            // five columns at each end clear, which makes two separate lenses.
            const float along = std::fabs(x + 0.5f - 100.0f) / 100.0f;
            // The lens narrows outwards: its half height goes from about 16.3 pixels at 0.2 to
            // about 6.4 at 0.95. Alpha falls from about 160 to 47 over the same stretch, so no
            // pixel is opaque and the fitted mesh has only a translucent list.
            const float half = 19.0f * (1.0f - 0.7f * along);
            if (along > 0.2f && along < 0.95f && std::fabs(y + 0.5f - 20.0f) < half)
                gfxtest::SetPixel(lens, x, y, 250, 240, 120, uint8_t(40 + 150 * (1.0f - along)));
        }
    // The same picture goes in under two paths to get two textures, since fitting changes a
    // texture's own mesh and the untouched one is needed for comparison.
    files->Add("DATA:lens_quad.png", gfx::EncodePng(lens));
    files->Add("DATA:lens_fitted.png", gfx::EncodePng(lens));
    files->Add("DATA:solid_quad.png", gfx::EncodePng(Solid(64, 32, 10, 20, 30, 128)));
    TextureManager* textures = TextureManager::GetInstance();
    const TexturePtr quad = textures->GetTexture("DATA:lens_quad.png");
    const TexturePtr fitted = textures->GetTexture("DATA:lens_fitted.png");
    ASSERT_TRUE(quad && fitted);
    ASSERT_TRUE(fitted->FitMeshToPicture());
    EXPECT_FALSE(fitted->FitMeshToPicture()) << "fitted once";
    EXPECT_FALSE(textures->GetTexture("DATA:solid_quad.png")->FitMeshToPicture())
        << "a picture that shows everywhere keeps its quad";
    const MeshList* triangles = fitted->GetMesh()->Translucent();
    ASSERT_TRUE(triangles);
    EXPECT_FALSE(fitted->GetMesh()->Opaque());
    // Whole triangles only, and more vertices than the six of a quad, which shows that the mesh
    // was really replaced.
    EXPECT_EQ(triangles->Count() % 3, 0);
    EXPECT_GT(triangles->Count(), 6);

    // Radians: 0, then 22.5, 67.5 and 157.5 degrees, so that the edges of the mesh cross the pixel
    // grid at different slants.
    const float angles[] = {0.0f, 0.3927f, 1.1781f, 2.7489f};
    for (float angle : angles)
    {
        auto draw = [&](const TexturePtr& texture)
        {
            return Frame(
                [&]
                {
                    Engine().DrawRect({0, 0}, {1024, 768}, Colour(40, 60, 150, 255));
                    Matrix4x3 model = Matrix4x3::CreateRotation(angle);
                    // The turn comes first and the move second; the other way round the picture
                    // would swing about the screen's corner. The fractions in the position keep
                    // the texels from lining up with the pixels.
                    gfx::Multiply(model, gfx::Translation(512.3f, 384.6f));
                    Engine().RenderSpriteAt(*texture, gfx::White(), model,
                                            Engine().GetProjection());
                });
        };
        const std::vector<uint8_t> a = draw(quad), b = draw(fitted);
        ASSERT_EQ(a.size(), b.size());
        // The largest difference found in any channel of any pixel. One step is allowed for
        // rounding, as the two meshes interpolate their texture coordinates over different
        // triangles.
        int worst = 0;
        size_t lit = 0;
        for (size_t i = 0; i < a.size(); ++i)
        {
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
            lit += i % 4 == 2 && a[i] != a[(size_t(kWindowH / 2) * kWindowW + 110) * 4 + 2];
        }
        EXPECT_LE(worst, 1) << "angle " << angle;
        EXPECT_GT(lit, 2000u) << "the lenses show at angle " << angle;
    }
}

TEST_F(DrawTest, ScrolledSpritesWrapAround)
{
    gfx::RgbaPicture p = Solid(64, 64, 0, 255, 0, 255);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 16; ++x)
            gfxtest::SetPixel(p, x, y, 255, 0, 0, 255); // red left quarter
    files->Add("DATA:stripe.png", gfx::EncodePng(p));
    SpritePtr s = SpriteManager::GetInstance()->GetSprite("DATA:stripe.png");
    MeshVertex cut[24];
    // An opaque picture: its quad is the opaque list.
    const MeshList* list = s->GetTexture()->GetMesh()->Opaque();
    ASSERT_TRUE(list);
    // Points into the vertex list owned by the texture's mesh, so the sprite has to stay alive
    // while the cuts are made.
    const MeshVertex* quad = list->vertices.data();
    // The result is a vertex count, six for each piece. A scroll along one axis splits the quad in
    // two (12), along both axes in four (24, which fills the array exactly), and no scroll leaves
    // it whole (6).
    EXPECT_EQ(CutScrolledQuad(quad, 0, 0, 0.25f, 0, cut), 12);
    EXPECT_EQ(CutScrolledQuad(quad, 0, 0, 0.25f, 0.5f, cut), 24);
    EXPECT_EQ(CutScrolledQuad(quad, 0, 0, 0, 0, cut), 6);
    // Gap as wide as the quad: a scroll past the content gives one moved piece.
    EXPECT_EQ(CutScrolledQuad(quad, 64, 0, 0.75f, 0, cut), 6);
    const std::vector<uint8_t> w = Frame(
        [&]
        {
            // Scroll 2.25 behaves as 0.25: the red quarter has moved out on the left and comes back
            // at the right edge.
            Engine().DrawSpriteUV(*s, {256, 256}, {2, 2}, {0, 0}, {2.25f, 0}, gfx::White());
            Engine().DrawSpriteUV(*s, {640, 256}, {2, 2}, {0, 0}, {0, 0}, gfx::White());
        });
    // The first vertex (bottom left of the quad) is at the position: the quad spans
    // x 256..384 and y 128..256.
    EXPECT_RGB(At(w, 260, 200), 0, 255, 0);
    // At scale 2 the picture is 128 units wide and its red quarter 32. A scroll of 0.25 moves the
    // picture left by 32, so red leaves 256..288 and returns at 352..384, where 380 lies.
    EXPECT_RGB(At(w, 380, 200), 255, 0, 0);
    // The unscrolled copy is the control: red stays at 640..672 on the left and the right edge is
    // green.
    EXPECT_RGB(At(w, 644, 200), 255, 0, 0);
    EXPECT_RGB(At(w, 764, 200), 0, 255, 0);
}

TEST_F(DrawTest, LinesCirclesAndMasksThatDrawNothing)
{
    // The return value tells whether anything was there to draw. A single point makes no segment,
    // so it is refused like a line whose two ends coincide.
    EXPECT_FALSE(Engine().DrawLines({{5, 5}}, gfx::White(), 2));
    EXPECT_FALSE(Engine().DrawLine({5, 5}, {5, 5}, gfx::White(), 2));
    // Very short lines count as nothing: 0.3 units is refused and 0.4 is drawn, so the limit lies
    // between the two.
    EXPECT_FALSE(Engine().DrawLine({5, 5}, {5.3f, 5}, gfx::White(), 2));
    EXPECT_TRUE(Engine().DrawLine({5, 5}, {5.4f, 5}, gfx::White(), 2));
    // A filled circle is made of straight segments and needs at least three of them to enclose an
    // area.
    EXPECT_FALSE(Engine().DrawCircle({5, 5}, 3, gfx::White(), true, 2));
    EXPECT_TRUE(Engine().DrawCircle({5, 5}, 3, gfx::White(), true, 3));
    EXPECT_FALSE(Engine().DrawCircle({5, 5}, 3, gfx::White(), false, 0));
    CollisionBitmap mask;
    mask.width = 4;
    mask.height = 2;
    // Bits run along the rows, index x + width * y, so 0x81 sets bit 0 for (0, 0) and bit 7 = 3 +
    // 4 * 1 for (3, 1).
    mask.bits = {0x81u}; // (0, 0) and (3, 1)
    const std::vector<uint8_t> w = Frame(
        [&]
        {
            // A camera offset is set although the samples ignore it: masks are placed on the
            // screen like the other primitives, and one moved by 100 units would leave the sampled
            // cells dark.
            Engine().SetCameraOffset({100, 100});
            Engine().DrawBitMask({512, 384}, mask, Colour(255, 255, 255, 255), {0, 0}, {0, 0},
                                 {32, 32}, false);
            Engine().DrawBitMask({512, 600}, mask, Colour(255, 255, 255, 255), {0, 0}, {0, 0},
                                 {32, 32}, true);
            Engine().SetCameraOffset({0, 0});
        });
    EXPECT_RGB(At(w, 512 + 16, 384 + 16), 255, 255, 255);
    // Cells are 32 units wide and the position is the corner of cell (0, 0). Cell (3, 1) therefore
    // starts at x 512 + 96 = 608 and y 384 + 32 = 416, and the extra 16 reaches its middle.
    EXPECT_RGB(At(w, 512 + 3 * 32 + 16, 384 + 32 + 16), 255, 255, 255);
    EXPECT_RGB(At(w, 512 + 32 + 16, 384 + 16), 0, 0, 0);
    // Flipped: mirrored about the position.
    EXPECT_RGB(At(w, 512 - 16, 600 + 16), 255, 255, 255);
    EXPECT_RGB(At(w, 512 + 16, 600 + 16), 0, 0, 0);
}

TEST_F(DrawTest, StateCacheSkipsRedundantCalls)
{
    const std::vector<uint8_t> w = Frame(
        [&]
        {
            // The count below holds only from a known start: unit 0 active and no texture bound to
            // it.
            ActiveTU(0);
            SetTU_Texture(0);
            GLuint textures[1];
            glGenTextures(1, textures);
            const unsigned long before = StateManager::GetGLCallCount();
            SetTU_Texture(textures[0]);
            SetTU_Texture(textures[0]);
            EXPECT_EQ(StateManager::GetGLCallCount(), before + 1);
            // The texture is unbound through the cache before it is deleted. GL may give the freed
            // name out again, and a cache that still held it would skip the bind of the new
            // texture.
            SetTU_Texture(0);
            glDeleteTextures(1, textures);
            // Switching blending on again does not touch another blend function set in between.
            StateManager::SetBlendEnabled(true);
            StateManager::SetBlendFunc(GL_ONE, GL_ONE);
            StateManager::SetBlendEnabled(true);
            GLint src = 0;
            glGetIntegerv(GL_BLEND_SRC_RGB, &src);
            EXPECT_EQ(src, GL_ONE);
            // Only a real change from off to on sets the usual blend function again. Code that
            // wants another function must therefore set it after enabling blending, and the next
            // off and on discards it.
            StateManager::SetBlendEnabled(false);
            StateManager::SetBlendEnabled(true);
            glGetIntegerv(GL_BLEND_SRC_RGB, &src);
            EXPECT_EQ(src, GL_SRC_ALPHA);
        });
    // An unlisted code gives a text and not a null pointer, so the result can go straight into a
    // message.
    EXPECT_STREQ(GLErrorName(1286), "UNKNOWN");
    EXPECT_STREQ(GLErrorName(1282), "GL_INVALID_OPERATION");
}

TEST_F(DrawTest, DrawsLeaveTheirProgramInUseAndANewContextStartsWithout)
{
    SpritePtr green = SpriteManager::GetInstance()->GetSprite("DATA:green.png");
    Frame([&] { Engine().DrawSprite({300, 384}, *green, 0, {0, 0}, 1.0f, false, gfx::White()); });
    GLint used = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &used);
    EXPECT_NE(0, used) << "the next sprite needs no switch";
    EXPECT_EQ(GLuint(used), StateManager::GetCurrentProgram());
    // A context made afresh uses no program, whatever the last draw left.
    glfn::UseProgram(0);
    // Both steps are needed to imitate a fresh context. The direct call changes GL behind the
    // cache's back; without the reset the cache would still believe the old program in use, skip
    // the switch and draw with none.
    StateManager::Reset();
    EXPECT_EQ(0u, StateManager::GetCurrentProgram());
    const std::vector<uint8_t> w = Frame(
        [&]
        {
            Engine().DrawSprite({300, 384}, *green, 0, {0, 0}, 1.0f, false, gfx::White());
            // The first sprite has to switch the program on and the second finds it in use, so
            // together they cover both paths.
            Engine().DrawSprite({700, 384}, *green, 0, {0, 0}, 1.0f, false, gfx::White());
        });
    EXPECT_RGB(At(w, 300, 384), 0, 255, 0);
    EXPECT_RGB(At(w, 700, 384), 0, 255, 0);
}

// Unloading every texture while packs change keeps what the frame on show drew (the loading
// screen's picture, drawn again on its next tick) until it idles; everything else goes.
TEST_F(DrawTest, UnloadingAllTexturesKeepsTheFrameOnShow)
{
    TextureManager* textures = TextureManager::GetInstance();
    ASSERT_NE(textures, nullptr);
    // The global counter is set by hand below and put back at the end. The fatal assertions come
    // before its first change, as one that ended the test later would leave the counter altered
    // for the other tests.
    const int32_t savedCounter = gfx::g_frameCounter;
    const std::vector<uint8_t> png = gfx::EncodePng(Solid(8, 8, 1, 2, 3, 255));
    ImagePtr shown = textures->AddImageFromMemory(png.data(), png.size(), "DATA:unload/shown.png");
    ImagePtr earlier =
        textures->AddImageFromMemory(png.data(), png.size(), "DATA:unload/earlier.png");
    ImagePtr never = textures->AddImageFromMemory(png.data(), png.size(), "DATA:unload/never.png");
    ASSERT_TRUE(shown && earlier && never);
    // Binding stamps an image with the current frame. 501 is the latest frame, so shown belongs to
    // the picture on show, earlier is one frame too old, and never was not uploaded at all.
    gfx::g_frameCounter = 500;
    earlier->Bind();
    gfx::g_frameCounter = 501;
    shown->Bind();
    textures->UnloadAllTextures();
    EXPECT_NE(shown->GetGLTexture(), 0u);
    EXPECT_EQ(earlier->GetGLTexture(), 0u);
    EXPECT_EQ(never->GetGLTexture(), 0u);
    // Every image is evictable now: the kept one goes once idle like any other.
    EXPECT_TRUE(shown->IsEvictable());
    // Exactly kIdleFrames after the last bind is already idle enough to be released.
    gfx::g_frameCounter = 501 + Image::kIdleFrames;
    textures->ReleaseIdleImages();
    EXPECT_EQ(shown->GetGLTexture(), 0u);
    // The images are held by the texture manager under their paths and would otherwise stay there
    // for the rest of the suite.
    for (const char* path :
         {"DATA:unload/shown.png", "DATA:unload/earlier.png", "DATA:unload/never.png"})
        textures->RemoveImage(path);
    gfx::g_frameCounter = savedCounter;
}

TEST_F(DrawTest, UploadsMipLevelsAndReleasesIdleTextures)
{
    std::vector<gfx::QoxaLevel> levels;
    // Three levels of 16, 8 and 4 pixels. The format number 2 given to the compressor must be the
    // one written into the container, or the blocks would be read as another format.
    for (const gfx::RgbaPicture& l : gfx::BuildMipChain(Solid(16, 16, 1, 2, 3, 255), 3))
        levels.push_back({l.width, l.height, gfx::CompressDxt(l, 2)});
    const std::vector<uint8_t> qoxa = gfx::WriteQoxa(2, levels);
    Image image;
    ASSERT_TRUE(image.Load(qoxa.data(), qoxa.size(), "mips"));
    gfx::g_frameCounter = 100;
    image.Bind();
    ASSERT_NE(image.GetGLTexture(), 0u);
    GLint minFilter = 0, maxLevel = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    // Levels count from 0, so three levels end at 2. By default GL expects the chain to go on down
    // to 1 x 1 and treats a mipmapped texture without those levels as incomplete, so the limit has
    // to be set. The queries read whatever texture is bound, hence they follow straight after
    // Bind.
    EXPECT_EQ(maxLevel, 2);
    GLint compressed = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_COMPRESSED, &compressed);
    EXPECT_EQ(compressed, GL_TRUE);
    // Last bound at 100: 32 frames later the texture is kept, 33 frames later it is released.
    gfx::g_frameCounter = 132;
    image.ReleaseIfIdle();
    EXPECT_NE(image.GetGLTexture(), 0u);
    gfx::g_frameCounter = 133;
    image.ReleaseIfIdle();
    EXPECT_EQ(image.GetGLTexture(), 0u);
    // Bound again, it comes back; a resident image is never released.
    image.Bind();
    image.SetEvictable(false);
    gfx::g_frameCounter = 1000;
    image.ReleaseIfIdle();
    EXPECT_NE(image.GetGLTexture(), 0u);

    Image one;
    const std::vector<uint8_t> png = gfx::EncodePng(Solid(4, 4, 1, 2, 3, 255));
    ASSERT_TRUE(one.Load(png.data(), png.size(), "one"));
    one.Bind();
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    // With a single level a mipmap filter would leave the texture incomplete, so plain linear
    // filtering is used.
    EXPECT_EQ(minFilter, GL_LINEAR);
}

TEST_F(DrawTest, ThumbnailAndLayerReadBack)
{
    // Without a place to put the file the capture is refused.
    EXPECT_FALSE(Engine().CaptureThumbnail([] {}, nullptr));
    std::vector<uint8_t> file;
    ASSERT_TRUE(Engine().CaptureThumbnail(
        [&] {
            Engine().DrawRect({0, 0}, {512, 768}, Colour(0, 0, 255, 255));
        },
        &file));
    ASSERT_EQ(file.size(), size_t(gfx::kThumbnailFileSize));
    Image thumb;
    ASSERT_TRUE(thumb.Load(file.data(), file.size(), "thumb"));
    EXPECT_EQ(thumb.GetWidth(), 189);
    // The picture is 189 pixels wide, so its middle is near column 94. Column 10 falls in the half
    // drawn blue and column 180 in the half left empty, which must be opaque black and not clear.
    const uint8_t* left = thumb.GetPixels() + (70 * 189 + 10) * 4;
    const uint8_t* right = thumb.GetPixels() + (70 * 189 + 180) * 4;
    EXPECT_RGB(left, 0, 0, 255);
    EXPECT_RGB(right, 0, 0, 0);
    EXPECT_EQ(right[3], 255);

    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    // A window without alpha bits reads back as opaque everywhere, so the clear part of the layer
    // could not be told apart. The thumbnail checks above have run by then.
    if (alphaBits == 0)
        GTEST_SKIP() << "the visual has no alpha channel";
    // The layer has the size of the viewport, 800 x 600, not of the window. The engine gets only a
    // pointer, so the caller must provide all 800 * 600 * 4 bytes.
    std::vector<uint8_t> layer(size_t(800) * 600 * 4);
    Engine().ReadFramebuffer(
        [&] {
            Engine().DrawRect({0, 0}, {512, 768}, Colour(0, 255, 0, 255));
        },
        layer.data());
    const uint8_t* drawn = &layer[(size_t(300) * 800 + 100) * 4];
    const uint8_t* empty = &layer[(size_t(300) * 800 + 700) * 4];
    EXPECT_RGB(drawn, 0, 255, 0);
    EXPECT_EQ(drawn[3], 255);
    // Where nothing was drawn the layer holds magenta with alpha 0, so a reader has to go by alpha
    // and not by colour.
    EXPECT_RGB(empty, 255, 0, 255);
    EXPECT_EQ(empty[3], 0);
}

TEST_F(DrawTest, WindowEventsWriteSettingsOnlyWhenWindowed)
{
    ViewportRecord record;
    // The listener writes to a local variable by reference and is therefore cleared before the
    // test returns.
    Engine().SetViewportListener([&](const ViewportRecord& r) { record = r; });
    const int before = saves;
    Engine().OnWindowMoved(12, 34);
    EXPECT_EQ(saves, before + 1);
    EXPECT_EQ(saved.screenX, 12);
    Engine().OnWindowResized();
    EXPECT_EQ(record.viewportX, 100);
    EXPECT_EQ(record.viewportWidth, 800);
    EXPECT_EQ(saved.screenWidth, kWindowW);
    Engine().SetViewportListener(nullptr);
    // Before a callback is set a frame presents nothing.
    const int32_t frame = Engine().GetFrameCounter();
    // Frame has cleared its callback, so there is nothing to draw here and the frame is not
    // counted.
    Engine().RenderFrame();
    EXPECT_EQ(Engine().GetFrameCounter(), frame);
}

// The game's own fonts replace the suite's font list and its atlas joins the texture manager
// for this test only; the guard puts the suite's files, fonts and atlases back, even when an
// assertion ends the test early.
class BundledData
{
public:
    // Both the test, which adds these files, and the destructor, which removes them, go through
    // this list. A file added without being named here would stay for the tests that follow.
    static constexpr const char* kNames[] = {"fonts/fonts.lua",          "fonts/sans_18.fnt",
                                             "fonts/sans_18_0.font.png", "fonts/bold_30.fnt",
                                             "fonts/bold_30_0.font.png", "images/ball.qoxt",
                                             "images/bubble.qoxa",       "images/spinner.atlas"};
    BundledData(gfxtest::MemoryFiles& files, std::vector<uint8_t> suiteFontList)
        : m_files(files), m_suiteFontList(std::move(suiteFontList))
    {
    }
    // The order matters: fonts.lua is in the list of names, so the suite's version can go back
    // only after the loop has removed the game's, and the printer reloads last to read the
    // restored list. After an early failure some of the names removed here were never added.
    ~BundledData()
    {
        TextureManager::GetInstance()->UnloadAtlases(nullptr);
        for (const char* name : kNames)
            m_files.Remove(std::string("DATA:") + name);
        m_files.Add("DATA:fonts/fonts.lua", m_suiteFontList);
        TextPrinter::GetInstance()->Load("DATA:fonts/fonts.lua");
    }
    BundledData(const BundledData&) = delete;
    BundledData& operator=(const BundledData&) = delete;

private:
    gfxtest::MemoryFiles& m_files;
    std::vector<uint8_t> m_suiteFontList;
};

TEST_F(DrawTest, BundledFontsAndImagesRender)
{
    // Made before the first file is replaced, so a failed read in the loop below is undone as
    // well.
    const BundledData restore(*files, FontList());
    for (const char* name : BundledData::kNames)
    {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(
            Util::ReadWholeFile(std::string(VRIK_SOURCE_DIR) + "/data/data_common/" + name, bytes))
            << name;
        files->Add(std::string("DATA:") + name, bytes);
    }
    TextPrinter::GetInstance()->Load("DATA:fonts/fonts.lua");
    CachedFontPtr title = TextPrinter::GetInstance()->GetFont("title");
    CachedFontPtr body = TextPrinter::GetInstance()->GetFont("body");
    ASSERT_TRUE(title->GetPage());
    // Both names must lead to the same cached font object, not just to equal ones.
    ASSERT_EQ(body, TextPrinter::GetInstance()->GetFont("default"));
    EXPECT_GT(title->GetTextWidth(u"Vrik"), 40.0f);
    SpritePtr ball = SpriteManager::GetInstance()->GetSprite("DATA:images/ball.qoxt");
    SpritePtr bubble = SpriteManager::GetInstance()->GetSprite("DATA:images/bubble.qoxa");
    ASSERT_EQ(ball->GetWidth(), 64);
    ASSERT_TRUE(ball->GetTexture()->GetMesh()->Opaque());
    TextureManager::GetInstance()->LoadAtlases(nullptr);
    ImagePtr strip = TextureManager::GetInstance()->FindImage("DATA:images/spinner.atlas");
    ASSERT_EQ(strip->GetWidth(), 128);
    const std::vector<uint8_t> w = Frame(
        [&]
        {
            Engine().DrawRect({0, 0}, {1024, 768}, Colour(40, 40, 60, 255));
            title->PrintString("Hello, Vrik", Colour(255, 255, 255, 255), {512, 200}, true, true,
                               {1, 0}, {1, 1});
            body->PrintString(
                "The quick brown fox jumps over the lazy dog. \u00c4\u00d6\u00dc \u20ac",
                Colour(255, 220, 120, 255), {40, 300}, false, false, {1, 0}, {1, 1});
            Engine().DrawSprite({300, 500}, *ball, 0, {0, 0}, 1, false, gfx::White());
            Engine().DrawSprite({400, 500}, *bubble, 0.5f, {2, 2}, 1, false, gfx::White());
        });
    // The ball's centre is its colour; text lit pixels exist on the title line.
    const uint8_t* centre = At(w, 300, 500);
    EXPECT_GT(centre[0], 150);
    EXPECT_LT(centre[2], 80);
    // Counts samples, not pixels: steps of one unit are smaller than a pixel, so neighbours may
    // hit the same one. The background's red is 40, so only the white title passes 200.
    int lit = 0;
    for (float x = 400; x < 624; x += 1)
        for (float y = 180; y < 215; y += 1)
            lit += At(w, x, y)[0] > 200;
    EXPECT_GT(lit, 200);
    // Kept for a look: the frame as a picture.
    gfx::RgbaPicture shot{kWindowW, kWindowH, {}};
    // PNG rows run from the top and the buffer's from the bottom, so row 0 of the picture is
    // copied from the last row of the buffer, 599.
    for (int row = 0; row < kWindowH; ++row)
        shot.pixels.insert(shot.pixels.end(), w.begin() + size_t(kWindowH - 1 - row) * kWindowW * 4,
                           w.begin() + size_t(kWindowH - row) * kWindowW * 4);
    const std::vector<uint8_t> png = gfx::EncodePng(shot);
    EXPECT_TRUE(Util::WriteFileAtomically(TestSupport::MakeScratchDir("gfx-frame") + "frame.png",
                                          png.data(), png.size()));
}
// A lopsided shape, so that any slip, mirror or turn of the picture shows.
bool Lopsided(int x, int y)
{
    // Meant for x 0..5 and y 0..4, where it holds for 11 cells: 5 in the left column, 3 more in
    // the top row, 2 more in the middle row and the single one at (5, 4). It has no bounds of its
    // own, as x 0 is set for any y.
    return x == 0 || (y == 0 && x < 4) || (y == 2 && x < 3) || (x == 5 && y == 4);
}

gfx::RgbaPicture LopsidedPicture(int width, int height, int left, int top)
{
    // The shape takes 6 x 5 pixels from (left, top), so the picture must reach at least left + 6
    // and top + 5. Everything else stays clear.
    gfx::RgbaPicture p = Solid(width, height, 0, 0, 0, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            if (Lopsided(x, y))
                gfxtest::SetPixel(p, left + x, top + y, 0, 255, 0, 255);
    return p;
}

// Objects draw their frames with DrawImage and collide with the frames' masks: every mask cell
// (and the ring of cells around the mask) must be lit exactly when its bit is set, with the
// mask placed at the drawn position and scaled, mirrored and turned like the picture.
TEST_F(DrawTest, FramesPlacedByTheirOriginCoverTheirHitMasks)
{
    // Whole pictures of even size: a centred quad of an odd size is one unit short.
    files->Add("DATA:frames/shape.png", gfx::EncodePng(LopsidedPicture(6, 6, 0, 0)));
    files->Add("DATA:frames/shape4.png", gfx::EncodePng(LopsidedPicture(6, 6, 0, 0)));
    files->Add("DATA:frames/centred.png", gfx::EncodePng(LopsidedPicture(6, 6, 0, 0)));
    files->Add("DATA:frames/atlas.png", gfx::EncodePng(LopsidedPicture(16, 8, 8, 1)));
    // Atlas frames take the atlas image from the cache, where the animation reader puts it.
    ASSERT_TRUE(TextureManager::GetInstance()->GetImage("DATA:frames/atlas.png"));
    // One word is enough: 6 * 5 = 30 cells, with (5, 4) at bit 5 + 6 * 4 = 29.
    std::vector<uint32_t> bits(1, 0u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            if (Lopsided(x, y))
                bits[0] |= 1u << (x + 6 * y);
    SpriteManager& sprites = *SpriteManager::GetInstance();
    struct Case
    {
        const char* what;
        SpritePtr sprite;
        Vector2 position, direction;
        bool flip;
    };
    const Case cases[] = {
        {"origin 0",
         sprites.GetSpriteWithOrigin("DATA:frames/shape.png", 0, 0),
         {150, 150},
         {1, 0},
         false},
        {"origin, flipped",
         sprites.GetSpriteWithOrigin("DATA:frames/shape4.png", 4, 1),
         {450, 150},
         {1, 0},
         true},
        {"centred", sprites.GetSprite("DATA:frames/centred.png"), {800, 150}, {1, 0}, false},
        {"atlas, turned",
         sprites.GetAtlasSprite("DATA:frames/atlas.png", &bits, 8, 14, 6, 1, 2, 1, 3, -2, 10, 8),
         {300, 500},
         {0, 1},
         false},
        {"atlas, flipped",
         sprites.GetAtlasSprite("DATA:frames/atlas.png", &bits, 8, 14, 6, 1, 2, 1, -1, 2, 10, 8),
         {700, 500},
         {1, 0},
         true},
    };
    // Large enough to sample without doubt: a cell is 8 units or 6.25 pixels wide, so its centre
    // lies about three pixels from the nearest edge and filtering there does not change the
    // result.
    const float scale = 8.0f;
    const std::vector<uint8_t> w = Frame(
        [&]
        {
            for (const Case& c : cases)
                Engine().DrawImage(c.position, *c.sprite, c.direction, {scale, scale}, 1.0f, c.flip,
                                   false, gfx::White());
        });
    for (const Case& c : cases)
    {
        const CollisionBitmap* mask = c.sprite->GetPixelCollision();
        ASSERT_TRUE(mask) << c.what;
        int lit = 0;
        // Starts one cell before the mask and ends one after it, so a picture shifted or drawn too
        // large lights the ring. Get has to answer false for these cells outside the mask.
        for (int cy = -1; cy <= mask->height; ++cy)
            for (int cx = -1; cx <= mask->width; ++cx)
            {
                // The cell's centre in the picture's frame, then scaled, mirrored and turned.
                float lx = float(mask->OffsetX() + cx + 0.5) * scale;
                const float ly = float(mask->OffsetY() + cy + 0.5) * scale;
                if (c.flip)
                    lx = -lx;
                // A rotation by the direction, with (1, 0) changing nothing; (0, 1) takes (44, 36)
                // to (-36, 44). The mirroring has to come before it, otherwise a flipped picture
                // that is also turned would be mirrored about the wrong axis.
                const float vx = c.position.x + lx * c.direction.x - ly * c.direction.y;
                const float vy = c.position.y + lx * c.direction.y + ly * c.direction.x;
                const bool shown = At(w, vx, vy)[1] > 128;
                lit += shown;
                EXPECT_EQ(shown, mask->Get(cx, cy)) << c.what << ": cell " << cx << "," << cy;
            }
        // An empty mask with an empty picture would agree in every cell, so the number of lit
        // cells is checked as well.
        EXPECT_EQ(lit, 11) << c.what;
    }
}
} // namespace

// The retained frame: a frame that draws what is on show is neither drawn nor swapped, a
// change is drawn only where it lands, and what is presented is always the picture a whole
// redraw gives; drawn in the window's back buffer (where parts of it can be presented, as under
// Xvfb) and off screen alike.
TEST_F(DrawTest, FramesAreDrawnOnlyWhereTheyChange)
{
    auto& engine = static_cast<GLGraphicsEngine&>(Engine());
    SpritePtr green = SpriteManager::GetInstance()->GetSprite("DATA:green.png");
    // Returns the drawing function for one frame. The position and colour are copied into it
    // because they are parameters of this call and gone when it returns; the rest is held by
    // reference and outlives the loop.
    auto scene = [&](float x, const Colour& rect)
    {
        return [&, x, rect]
        {
            Engine().DrawRect({0, 0}, {1024, 768}, Colour(40, 40, 90, 255));
            // A band under the sprite: the part of the picture copied back where the sprite
            // was is not the same upside down.
            Engine().DrawRect({0, 490}, {1024, 530}, Colour(90, 140, 60, 255));
            Engine().DrawRect({100, 100}, {300, 200}, rect);
            Engine().DrawSprite({x, 500}, *green, 0.3f, {0, 0}, 1.0f, false, gfx::White());
            // A translucent band over the sprite that reaches far out of where it changes:
            // drawn only within the changed rectangles, never blended twice outside them.
            Engine().DrawRect({0, 470}, {1024, 520}, Colour(250, 250, 250, 90));
        };
    };
    struct Step
    {
        const char* what;
        float x;
        Colour rect;
        bool invalidate;
        int skipped, partial, whole; // counts added by the frame
    };
    // A row is judged against the picture on show, which is that of the row before it, and its
    // three counts add up to one: a frame is either skipped, drawn in part or drawn whole. The
    // exposed window repeats the previous picture on purpose, so only the invalidation can cause
    // the whole redraw.
    const Step steps[] = {
        {"the same frame", 300, Colour(200, 0, 0, 255), false, 1, 0, 0},
        {"the same again", 300, Colour(200, 0, 0, 255), false, 1, 0, 0},
        {"the sprite moved", 340, Colour(200, 0, 0, 255), false, 0, 1, 0},
        {"the rectangle's colour", 340, Colour(0, 200, 0, 128), false, 0, 1, 0},
        {"the window exposed", 340, Colour(0, 200, 0, 128), true, 0, 0, 1},
        {"back as it was", 300, Colour(200, 0, 0, 255), false, 0, 1, 0},
    };
    for (const bool inWindow : {true, false})
    {
        SCOPED_TRACE(inWindow ? "drawn in the window" : "drawn off screen");
        engine.AllowDrawingInTheWindow(inWindow);
        // Puts a known picture on show in the mode just chosen. The counts are read only
        // afterwards, so it does not matter how this frame was drawn.
        Frame(scene(300, Colour(200, 0, 0, 255)));
        if (inWindow && !engine.IsDrawingInTheWindow())
            ADD_FAILURE() << "Xvfb's GL presents parts of the window: frames are drawn in it";
        using Counts = IGraphicsEngine::FrameCounts;
        Counts before = Engine().GetFrameCounts();
        for (const Step& step : steps)
        {
            SCOPED_TRACE(step.what);
            if (step.invalidate)
                Engine().InvalidateFrame();
            const std::vector<uint8_t> shown = Frame(scene(step.x, step.rect));
            const Counts after = Engine().GetFrameCounts();
            EXPECT_EQ(after.recorded, before.recorded + 1);
            EXPECT_EQ(after.skipped, before.skipped + uint64_t(step.skipped));
            EXPECT_EQ(after.partial, before.partial + uint64_t(step.partial));
            EXPECT_EQ(after.whole, before.whole + uint64_t(step.whole));
            if (step.partial)
            {
                // The limit is a quarter of the window, 150000 pixels. The changed rectangle is
                // about 156 x 78 pixels and the sprite smaller still, so a frame that exceeds it
                // has redrawn far more than the change.
                EXPECT_LT(after.partialPixels - before.partialPixels,
                          uint64_t(kWindowW * kWindowH / 4))
                    << "a small change is drawn small";
            }
            // The same frame drawn whole gives the same picture.
            Engine().InvalidateFrame();
            // The reference is drawn by the same engine in the same mode, so the two must match
            // byte for byte, with no tolerance. This frame is counted too, which is why the counts
            // are read again before the next step.
            const std::vector<uint8_t> whole = Frame(scene(step.x, step.rect));
            EXPECT_TRUE(shown == whole) << "the picture differs from the frame drawn whole";
            before = Engine().GetFrameCounts();
        }
        const std::vector<uint8_t> last = Frame(scene(300, Colour(200, 0, 0, 255)));
        // The middle of the red rectangle, away from both bands. It makes sure that the equal
        // pictures above were not simply empty.
        EXPECT_RGB(At(last, 200, 150), 200, 0, 0);
    }
    // The engine is shared, so later tests get back the window mode.
    engine.AllowDrawingInTheWindow(true);
}

// Thumbnails and layers draw at once into the window's buffer, also from within a frame being
// recorded, and that frame still shows what it drew.
TEST_F(DrawTest, ReadingLayersWithinARecordedFrameDrawsThemAtOnce)
{
    std::vector<uint8_t> layer(size_t(800) * 600 * 4);
    std::vector<uint8_t> thumbnail;
    // Forgets what earlier tests left on show, so this frame is drawn whole.
    Engine().InvalidateFrame();
    const std::vector<uint8_t> w = Frame(
        [&]
        {
            Engine().DrawRect({0, 0}, {512, 768}, Colour(0, 0, 255, 255));
            Engine().ReadFramebuffer(
                [&] {
                    Engine().DrawRect({0, 0}, {1024, 768}, Colour(255, 0, 0, 255));
                },
                layer.data());
            ASSERT_TRUE(Engine().CaptureThumbnail(
                [&] {
                    Engine().DrawRect({0, 0}, {1024, 768}, Colour(0, 255, 0, 255));
                },
                &thumbnail));
            // Drawn after both read-backs to show that recording goes on. Had the red or green
            // fill slipped into the frame, it would cover the blue half drawn before them.
            Engine().DrawRect({512, 0}, {1024, 768}, Colour(255, 255, 0, 255));
        });
    EXPECT_RGB(&layer[(size_t(300) * 800 + 400) * 4], 255, 0, 0);
    EXPECT_FALSE(thumbnail.empty());
    EXPECT_RGB(At(w, 200, 384), 0, 0, 255);
    EXPECT_RGB(At(w, 800, 384), 255, 255, 0);
}
