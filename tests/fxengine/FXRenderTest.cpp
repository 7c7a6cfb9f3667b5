// Effects on a real window (Xvfb + Mesa): an explosion read back from the frame in the layer
// asked for, drawing interpolation, picture changes and the screen shake's camera.
#include "FXTestSupport.h"
#include "animation/Animation.h"
#include "animation/AnimationFormat.h"
#include "fxengine/FXSpriteBatch.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ImageWriter.h"
#include "graphicsengine/ResourceAccess.h"
#include "graphicsengine/SpriteManager.h"
#include "util/BoundedRead.h"
#include "util/Filepath.h"

#include <SDL2/SDL.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

using namespace FXTest;

namespace
{
// Draws effects into a window of fixed size and judges them by the pixels read back. The suite
// opens the window and graphics engine once, while each test gets new script, object and effect
// managers from FXFixture. Pictures come from an in-memory map first and from disk second. A test
// spawns an effect, moves it on with Steps and calls Frame, which draws one layer in the engine's
// render callback and returns bytes for At, IsRed and CountRed. The engine and its camera offset
// outlive a test, so tests that move the camera set it back to zero.
constexpr int kWindowW = 1024, kWindowH = 768; // the virtual screen at scale 1

// Encoded files by path. Writers and the file source must both pass the key through
// gfx::NormalisePath, or the lookup misses. The function-local static is built at first use, so it
// does not depend on initialisation order.
std::map<std::string, std::vector<uint8_t>>& Files()
{
    static std::map<std::string, std::vector<uint8_t>> files;
    return files;
}

gfx::RgbaPicture Solid(int size, uint8_t r, uint8_t g, uint8_t b)
{
    gfx::RgbaPicture p{size, size, std::vector<uint8_t>(size_t(size) * size * 4)};
    for (size_t i = 0; i < p.pixels.size(); i += 4)
    {
        p.pixels[i] = r;
        p.pixels[i + 1] = g;
        p.pixels[i + 2] = b;
        p.pixels[i + 3] = 255;
    }
    return p;
}

// A one-frame animation of a solid square with its origin in the middle.
void AddDot(const std::string& name, uint8_t r, uint8_t g, uint8_t b)
{
    // Stored as PNG and animation file bytes rather than handed over decoded, so the tests also
    // run the loading code.
    Files()[gfx::NormalisePath("DATA:fx/" + name + ".png")] = gfx::EncodePng(Solid(8, r, g, b));
    Anim::AnimFileLayout layout;
    // The origin (4, 4) is the centre of the 8 by 8 square, so the pixel at a particle's own
    // position lies inside the dot and can be sampled directly.
    layout.standard.push_back({4, 4, "fx/" + name + ".png"});
    Files()[gfx::NormalisePath("DATA:fx/" + name + ".anim")] = Anim::WriteAnimFile(layout);
}

class FXRenderTest : public FXFixture
{
protected:
    static void SetUpTestSuite()
    {
        // Leaving early keeps s_open false, which makes SetUp skip each test and TearDownTestSuite
        // do nothing.
        if (!std::getenv("DISPLAY"))
            return;
        AddDot("red", 255, 0, 0);
        AddDot("blue", 0, 0, 255);
        // The left four columns stay red and the right four become blue. With two different
        // halves, a wrong flip or direction changes the picture, which a solid square would hide.
        gfx::RgbaPicture half = Solid(8, 255, 0, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 4; x < 8; ++x)
            {
                // For x = 4, y = 0 the pixel starts at byte 16: byte 16 (red) goes to 0 and byte
                // 18 (blue) to 255, while green is already 0.
                half.pixels[(size_t(y) * 8 + x) * 4] = 0;
                half.pixels[(size_t(y) * 8 + x) * 4 + 2] = 255;
            }
        Files()[gfx::NormalisePath("DATA:fx/half.png")] = gfx::EncodePng(half);
        gfx::FileSource source;
        source.getFile = [](const std::string& path, std::vector<uint8_t>& out)
        {
            auto it = Files().find(gfx::NormalisePath(path));
            // The map is asked first, so a generated picture wins over a file of the same path on
            // disk.
            if (it != Files().end())
            {
                out = it->second;
                return true;
            }
            // The game's own pictures from the source tree (the shipped-effects case).
            return Util::ReadWholeFile(Filepath::Path(path).ToSystemPath(), out);
        };
        // Installed before the engine and the sprite manager are created, so it is in place for
        // whatever they load.
        gfx::SetFileSource(source);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SetGraphicsWindowTitle("effects test");
        CreateGraphicsEngine(kWindowW, kWindowH, false, nullptr, nullptr);
        SpriteManager::Create();
        // Set even if no engine came up; SetUp tells that case apart by testing the instance, and
        // fails instead of skipping.
        s_open = true;
    }
    static void TearDownTestSuite()
    {
        if (!s_open)
            return;
        // Taken down in the reverse order of creation: sprites, then the engine, then the video
        // subsystem under it.
        SpriteManager::Destroy();
        DestroyGraphicsEngine();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        gfx::ResetFileSource();
        s_open = false;
    }
    void SetUp() override
    {
        if (!s_open)
            GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
        ASSERT_TRUE(IGraphicsEngine::GetInstance()) << "the window or GL context could not be made";
        FXFixture::SetUp();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp too, and in that case the base SetUp has
        // not run and must not be undone.
        if (s_open)
            FXFixture::TearDown();
    }
    IGraphicsEngine& Engine() { return *IGraphicsEngine::GetInstance(); }

    // One frame drawing the layer with the factor, read back before the swap.
    std::vector<uint8_t> Frame(int layer, float factor = 1.0f)
    {
        // The lambda holds layer and factor by reference. That works because RenderFrame runs it
        // before this method returns.
        Engine().SetRenderCallback([&] { Manager().Render(layer, factor); });
        Engine().RenderFrame();
        const std::vector<uint8_t> window = Engine().ReadWindowPixels();
        // Cleared before returning, since the callback refers to parameters that are about to go
        // out of scope.
        Engine().SetRenderCallback(nullptr);
        return window;
    }
    static const uint8_t* At(const std::vector<uint8_t>& w, int x, int y)
    {
        // The rows are stored bottom up, so y counted from the top is mirrored: y = 200 is row 767
        // - 200 = 567, and the pixel (200, 200) starts at byte (567 * 1024 + 200) * 4.
        return &w[(size_t(kWindowH - 1 - y) * kWindowW + x) * 4];
    }
    static bool IsRed(const uint8_t* p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; }
    static bool IsBlue(const uint8_t* p) { return p[2] > 200 && p[0] < 60 && p[1] < 60; }
    // Red pixels inside and outside a circle around the point.
    static void CountRed(const std::vector<uint8_t>& w, float cx, float cy, float radius,
                         int* inside, int* outside)
    {
        *inside = *outside = 0;
        // Looks at every second pixel in both directions, a quarter of the window, so an unscaled
        // 8 by 8 dot counts about 16. A pixel exactly on the radius is inside.
        for (int y = 0; y < kWindowH; y += 2)
            for (int x = 0; x < kWindowW; x += 2)
                if (IsRed(At(w, x, y)))
                    (std::hypot(x - cx, y - cy) <= radius ? *inside : *outside) += 1;
    }

    static bool s_open;
    FXSpriteBatch m_batch;
};
bool FXRenderTest::s_open = false;
} // namespace

TEST_F(FXRenderTest, AnExplosionIsDrawnAroundItsSpawnPointInItsLayer)
{
    // White modulate with no change per step keeps the dots pure red for IsRed; the default
    // explosion colours darken with each step.
    WriteEffect("boom", EffectText("Explosion",
                                   "Particles = " +
                                       Particle("animation = 'DATA:fx/red.anim', "
                                                "particle_placement = FXParticle.MIDGROUND") +
                                       ", Explosion = { count = 12, range = 20, "
                                       "modulate_begin = { 255, 255, 255, 255 }, "
                                       "modulate_delta = { 0, 0, 0, 0 }, scale = 1, "
                                       "min_angular_velocity = 0, max_angular_velocity = 0 }"));
    FXHandle h = Spawn("boom", Vector2(300, 400));
    Steps(1);
    ASSERT_EQ(ParticleCount(h), 12u);

    int inside = 0, outside = 0;
    // Radius 40 leaves room: a particle starts at most 20 away, moves 2 in the first step, and its
    // square reaches under 6 further, about 28 in all.
    CountRed(Frame(FXL_Midground), 300, 400, 40, &inside, &outside);
    EXPECT_GT(inside, 12) << "the particles are drawn";
    EXPECT_EQ(outside, 0) << "and only around the spawn point";
    for (int layer : {FXL_Background, FXL_Goal, FXL_Foreground, FXL_GUIForeground})
    {
        CountRed(Frame(layer), 300, 400, 40, &inside, &outside);
        EXPECT_EQ(inside + outside, 0) << "layer " << layer;
    }
    // No step runs between the change and the frame, so hiding has to act on drawing at once. The
    // same goes for SetLayer below, which must move particles that already exist.
    h.SetIsHidden(true);
    CountRed(Frame(FXL_Midground), 300, 400, 40, &inside, &outside);
    EXPECT_EQ(inside, 0) << "hidden";
    h.SetIsHidden(false);
    h.SetLayer(FXL_Foreground);
    CountRed(Frame(FXL_Foreground), 300, 400, 40, &inside, &outside);
    EXPECT_GT(inside, 12);
}

TEST_F(FXRenderTest, DrawingInterpolatesBetweenSteps)
{
    WriteEffect("dot",
                EffectText("Static", "Particles = " + Particle("animation = 'DATA:fx/red.anim'")));
    FXHandle h = Spawn("dot", Vector2(200, 200));
    Steps(1);
    h.SetEffectPosition(Vector2(600, 200)); // the one particle follows at its next step
    Steps(1);
    // Drawing does not advance the effect, so the three frames show the same pair of positions.
    // Factor 0 gives the previous one, 1 the current one, and 0.5 gives 200 + 0.5 * 400 = 400.
    const std::vector<uint8_t> before = Frame(FXL_Foreground, 0.0f);
    const std::vector<uint8_t> after = Frame(FXL_Foreground, 1.0f);
    const std::vector<uint8_t> middle = Frame(FXL_Foreground, 0.5f);
    EXPECT_TRUE(IsRed(At(before, 200, 200)));
    EXPECT_FALSE(IsRed(At(before, 600, 200)));
    EXPECT_TRUE(IsRed(At(after, 600, 200)));
    EXPECT_FALSE(IsRed(At(after, 200, 200)));
    EXPECT_TRUE(IsRed(At(middle, 400, 200)));
}

TEST_F(FXRenderTest, ParticlePicturesChangeAndKeepTheirFrame)
{
    WriteEffect("dot",
                EffectText("Static", "Particles = " + Particle("animation = 'DATA:fx/red.anim'")));
    FXHandle h = Spawn("dot", Vector2(100, 100));
    Steps(1);
    FXParticle& p = *h.Get()->GetParticles().front();
    Anim::Animation* before = p.GetAnimation();
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->FrameCount(), 1u);
    p.SetAnimation(before->GetPath().c_str());
    EXPECT_EQ(p.GetAnimation(), before) << "the same path keeps the playing animation";
    // Again no step follows, so the live particle itself must change its picture, not just later
    // ones.
    h.SetParticleAnim("DATA:fx/blue.anim");
    const std::vector<uint8_t> frame = Frame(FXL_Foreground);
    EXPECT_TRUE(IsBlue(At(frame, 100, 100)));
    // Spawns after the change show the file's picture again.
    FXHandle other = Spawn("dot", Vector2(500, 100));
    Steps(1);
    EXPECT_TRUE(IsRed(At(Frame(FXL_Foreground), 500, 100)));
}

TEST_F(FXRenderTest, ScreenShakePlaysItsOffsetsAndPutsTheCameraBack)
{
    WriteEffect("shake",
                EffectText("ScreenShake", "life = 1, ScreenShake = { { offset = { 4, 0 } }, "
                                          "{ offset = { -4, 2 } }, { } }"));
    FXHandle h = Spawn("shake");
    // The empty third entry counts as an offset of (0, 0), which is why three are expected.
    ASSERT_EQ(h.GetPatternPolicy<ScreenShakePatternPolicy>()->GetOffsets().size(), 3u);
    const Vector2 expected[] = {{4, 0}, {-4, 2}, {0, 0}};
    for (const Vector2& offset : expected)
    {
        Steps(1);
        EXPECT_EQ(Engine().GetCameraOffset(), offset);
    }
    // A value the list does not contain: if the policy still wrote to the camera after its last
    // entry, (9, 9) would be overwritten.
    Engine().SetCameraOffset(Vector2(9, 9));
    Steps(1);
    EXPECT_EQ(Engine().GetCameraOffset(), Vector2(9, 9)) << "left alone after the list";

    FXHandle killed = Spawn("shake");
    Steps(1);
    EXPECT_EQ(Engine().GetCameraOffset(), Vector2(4, 0));
    // The camera is checked after one more step. It returns to zero, not to the (9, 9) that was
    // set when this effect started.
    killed.Stop(false);
    Steps(1);
    EXPECT_EQ(Engine().GetCameraOffset(), Vector2(0, 0)) << "back when killed";

    FXHandle ended = Spawn("shake");
    Steps(1);
    // 41 steps of 1/30 s make about 1.37 s, past the life of 1.
    Steps(40);
    EXPECT_FALSE(ended.IsValid());
    EXPECT_EQ(Engine().GetCameraOffset(), Vector2(0, 0)) << "back when its life ends";
    Engine().SetCameraOffset(Vector2(0, 0));
}

TEST_F(FXRenderTest, ShippedEffectsShowTheirPictures)
{
    // Points DATA at the source tree instead of the scratch folder, so Spawn finds the real effect
    // files and the file source's disk fallback finds their pictures.
    Filepath::RegisterAlias("DATA", TestSupport::SourcePath("data/data_common/"));
    const std::filesystem::path root = TestSupport::SourcePath("data/data_common/effects");
    LogCapture log;
    int pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        if (entry.path().extension() != ".lua")
            continue;
        // The effect name is the path below the effects folder without its extension, so a file in
        // a subfolder keeps the folder in its name.
        const std::string name = entry.path().lexically_relative(root).replace_extension().string();
        SCOPED_TRACE(name);
        FXHandle h = Spawn(name, Vector2(512, 384));
        PausedSteps(3);
        Steps(3);
        for (const ParticlePtr& p : h.Get()->GetParticles())
        {
            if (!p->GetAnimation())
                continue;
            EXPECT_GE(p->GetAnimation()->FrameCount(), 1u);
            ++pictures;
        }
        // Layers 0 to 5 are all the layer constants. The pixels are ignored; drawing is there to
        // make missing pictures show up in the log checked after the loop.
        for (int layer = 0; layer < 6; ++layer)
            Frame(layer, 0.5f);
        Manager().StopAllEffects();
    }
    // Guards against a pass in which the folder held no effects or no particle got an animation.
    EXPECT_GT(pictures, 50);
    EXPECT_FALSE(log.Contains("does not exist"));
    Engine().SetCameraOffset(Vector2(0, 0));
}

TEST_F(FXRenderTest, BatchedSpritesLookLikeSingleDraws)
{
    SpritePtr sprite = SpriteManager::GetInstance()->GetSpriteWithOrigin("DATA:fx/half.png", 4, 4);
    ASSERT_TRUE(sprite);
    struct Case
    {
        Vector2 direction, scale;
        float alpha;
        bool flip;
        Colour colour;
    };
    // Covers a turned sprite, a negative and a zero scale, flipping, alphas from 0.25 to 2 and
    // tinted or translucent colours. The zero scale must still draw, as each case has to reach
    // more than 100 pixels.
    const Case cases[] = {
        {{1, 0}, {4, 4}, 1.0f, false, Colour(255, 255, 255, 255)},
        {{0.6f, 0.8f}, {5, -3}, 0.5f, true, Colour(200, 100, 50, 200)},
        {{-1, 0}, {0, 0}, 2.0f, true, Colour(255, 255, 255, 128)},
        {{0, -1}, {3, 6}, 0.25f, false, Colour(90, 255, 90, 255)},
    };
    // A camera away from zero makes a path that ignored the offset differ from the other.
    Engine().SetCameraOffset(Vector2(7, -5));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y);
        std::vector<uint8_t> direct(size_t(kWindowW) * kWindowH * 4), batched = direct;
        // Renders the same three sprites twice; the pointer chooses both the drawing path and the
        // buffer that receives the pixels.
        for (std::vector<uint8_t>* out : {&direct, &batched})
        {
            Engine().SetRenderCallback(
                [&]
                {
                    for (int i = 0; i < 3; ++i)
                    {
                        const Vector2 at(200.0f + 60.0f * float(i), 300.0f);
                        if (out == &direct)
                            Engine().DrawSpriteDirected(at, *sprite, c.direction, c.scale, c.alpha,
                                                        c.flip, c.colour);
                        else
                            m_batch.Add(at, *sprite, c.direction, c.scale, c.alpha, c.flip,
                                        c.colour);
                    }
                    // Must run inside the callback, while the frame is being drawn, because Add
                    // alone only collects. In the direct pass nothing has been added.
                    m_batch.Flush();
                });
            Engine().RenderFrame();
            *out = Engine().ReadWindowPixels();
        }
        Engine().SetRenderCallback(nullptr);
        int drawn = 0, different = 0;
        for (size_t i = 0; i < direct.size(); i += 4)
        {
            drawn += direct[i] + direct[i + 1] + direct[i + 2] > 0 ? 1 : 0;
            // A channel may differ by up to 3 of 255 for rounding. The break counts a pixel once
            // even if several channels differ.
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(direct[i + k]) - int(batched[i + k])) > 3)
                {
                    ++different;
                    break;
                }
        }
        EXPECT_GT(drawn, 100);
        // Integer division allows one differing pixel per full 50 drawn: 1000 drawn pixels permit
        // 20, and 149 permit 2.
        EXPECT_LE(different, drawn / 50) << "at most a few edge pixels differ";
    }
    Engine().SetCameraOffset(Vector2(0, 0));
}
