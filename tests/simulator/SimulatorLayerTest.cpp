// The platforms layer on a real window (Xvfb and Mesa): the static platforms drawn once into
// the layer's image, the image drawn as one sprite, holes carved by explosions and the redraw
// that brings the platforms back when the run stops.
#include "extensions/LevelEditorExtension.h"
#include "fxengine/FXConstants.h"
#include "fxengine/FXManager.h"
#include "fxengine/LuaLibFX.h"
#include "graphicsengine/GLFunctions.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/Sprite.h"
#include "graphicsengine/SpriteManager.h"
#include "graphicsengine/Texture.h"
#include "graphicsengine/TextureManager.h"
#include "object/Object.h"
#include "simulator/InputRecorder.h"
#include "simulator/LevelRenderer.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
constexpr int kWindowW = 1024, kWindowH = 768; // one layer pixel per world unit

class SimulatorLayerTest : public SimulatorTest::SimulatorFixture
{
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
        SimulatorTest::OpenTestWindow(kWindowW, kWindowH);
        m_window = true;
        ASSERT_NE(nullptr, IGraphicsEngine::GetInstance());
        ASSERT_EQ(kWindowW, IGraphicsEngine::GetInstance()->GetViewport().width);
        ASSERT_EQ(kWindowH, IGraphicsEngine::GetInstance()->GetViewport().height);
    }
    void TearDown() override
    {
        if (m_window)
        {
            Sim().Clear();
            Sim().DestroyPlatformsLayer();
            SimulatorTest::CloseTestWindow();
        }
        SimulatorFixture::TearDown();
    }

    // The layer image's pixel at a world point (rows from the top).
    const uint8_t* LayerPixel(int x, int y) const
    {
        const Simulator::PlatformsLayer* layer = Sim().GetPlatformsLayer();
        return layer->Pixels() + (size_t(y) * size_t(layer->width) + size_t(x)) * 4;
    }
    // The level drawn on black at a fraction, read back from the window (bottom row first).
    std::vector<uint8_t> Frame(float fraction = 1.0f)
    {
        IGraphicsEngine& engine = *IGraphicsEngine::GetInstance();
        engine.SetRenderCallback([&] { LevelRenderer(Sim()).Render(fraction); });
        engine.RenderFrame();
        const std::vector<uint8_t> window = engine.ReadWindowPixels();
        engine.SetRenderCallback(nullptr);
        return window;
    }
    // Pixels whose colour differs between two frames.
    static size_t CountDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        size_t differing = 0;
        for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
            differing += !std::equal(&a[i], &a[i] + 3, &b[i]);
        return differing + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) / 4;
    }
    static bool Lit(const std::vector<uint8_t>& window, int x, int yFromTop)
    {
        const uint8_t* p = &window[(size_t(kWindowH - 1 - yFromTop) * kWindowW + x) * 4];
        return p[0] > 40 || p[1] > 40 || p[2] > 40;
    }
    const Simulator& Sim() const { return *m_simulator; }
    Simulator& Sim() { return *m_simulator; }

    bool m_window = false;
};
} // namespace

TEST_F(SimulatorLayerTest, PlatformsAreDrawnIntoTheLayerAndHolesCarvedOutOfIt)
{
    // Plain platforms: 200 x 24 pictures centred on their positions, fixed parts of the level
    // (locked, as a level read from its file has them): only those are drawn into the layer.
    for (const Vector2F& at : {Vector2F(Fixed(300), Fixed(300)), Vector2F(Fixed(700), Fixed(500))})
        Add("platform", at)->GetExtension<LevelEditorExtension>()->SetLocked(true);
    Sim().SetUsePlatformsLayer(true);
    ASSERT_NE(nullptr, Sim().GetPlatformsLayer());
    EXPECT_EQ(1, Sim().GetLayerRedrawCount());
    struct Probe
    {
        int x, y;
        bool solid;
    };
    const Probe probes[] = {{300, 300, true},  {210, 295, true},  {700, 500, true},
                            {300, 330, false}, {500, 400, false}, {10, 10, false}};
    for (const Probe& p : probes)
    {
        const uint8_t* pixel = LayerPixel(p.x, p.y);
        EXPECT_EQ(p.solid, pixel[3] > 200) << p.x << "," << p.y << " alpha " << int(pixel[3]);
        if (p.solid)
        {
            EXPECT_TRUE(pixel[0] > pixel[2]) << "the ledge's brown at " << p.x << "," << p.y;
        }
    }
    // The level draws the layer's image in place of the platforms.
    const std::vector<uint8_t> shown = Frame();
    for (const Probe& p : probes)
        EXPECT_EQ(p.solid, Lit(shown, p.x, p.y)) << "drawn " << p.x << "," << p.y;

    // An explosion clears its hole in the image; the stop draws the platforms again.
    Sim().StartSimulation(std::make_shared<InputRecorder>());
    const int atStart = Sim().GetLayerRedrawCount();
    ASSERT_TRUE(Sim().CreateExplosion(Vector2F(Fixed(300), Fixed(300)), Fixed(10), Fixed(0),
                                      Fixed(0), Fixed(0)));
    EXPECT_EQ(0, LayerPixel(300, 300)[3]) << "the hole is carved";
    EXPECT_EQ(0, LayerPixel(308, 300)[3]);
    EXPECT_GT(LayerPixel(330, 300)[3], 200) << "outside the hole the ledge stays";
    EXPECT_FALSE(Lit(Frame(), 300, 300)) << "the hole shows";
    Sim().StopSimulation();
    EXPECT_EQ(atStart + 1, Sim().GetLayerRedrawCount());
    EXPECT_GT(LayerPixel(300, 300)[3], 200) << "the stop restores the ledge";
    EXPECT_TRUE(Lit(Frame(), 300, 300));
}

TEST_F(SimulatorLayerTest, TheNextLevelRedrawsTheSameTextureInPlace)
{
    Add("platform", Vector2F(Fixed(300), Fixed(300)))
        ->GetExtension<LevelEditorExtension>()
        ->SetLocked(true);
    Sim().SetUsePlatformsLayer(true);
    ASSERT_TRUE(Frame().size() > 0 && Sim().GetPlatformsLayer()->sprite);
    const TexturePtr first = Sim().GetPlatformsLayer()->sprite->GetTexture();
    ASSERT_NE(nullptr, first);
    const GLuint name = first->GetImage()->GetGLTexture();
    ASSERT_NE(0u, name) << "the first frame uploaded the layer";

    // The next level, with its ledge elsewhere: the layer's memory and texture are kept, and
    // what is drawn is the new level's alone.
    Sim().Clear();
    Add("platform", Vector2F(Fixed(700), Fixed(500)))
        ->GetExtension<LevelEditorExtension>()
        ->SetLocked(true);
    Sim().SetUsePlatformsLayer(true);
    EXPECT_EQ(first, Sim().GetPlatformsLayer()->sprite->GetTexture());
    EXPECT_EQ(name, first->GetImage()->GetGLTexture());
    EXPECT_EQ(0, LayerPixel(300, 300)[3]);
    EXPECT_GT(LayerPixel(700, 500)[3], 200);
    const std::vector<uint8_t> shown = Frame();
    EXPECT_FALSE(Lit(shown, 300, 300)) << "the last level's ledge is gone";
    EXPECT_TRUE(Lit(shown, 700, 500));
}

TEST_F(SimulatorLayerTest, WithoutTheLayerPlatformsAreDrawnOneByOne)
{
    Add("platform", Vector2F(Fixed(300), Fixed(300)));
    EXPECT_FALSE(Sim().GetUsePlatformsLayer());
    const std::vector<uint8_t> shown = Frame();
    EXPECT_TRUE(Lit(shown, 300, 300));
    EXPECT_FALSE(Lit(shown, 300, 330));
    EXPECT_EQ(0, Sim().GetLayerRedrawCount());
}

TEST_F(SimulatorLayerTest, ItemsThePlayerPlacedAreDrawnWhileTheLevelRuns)
{
    // Two fans (pale blue bars): one the player placed (unlocked), one fixed by the level.
    Object* placed = Add("fan", Vector2F(Fixed(500), Fixed(400)));
    Add("fan", Vector2F(Fixed(700), Fixed(400)))
        ->GetExtension<LevelEditorExtension>()
        ->SetLocked(true);
    ASSERT_FALSE(placed->GetExtension<LevelEditorExtension>()->IsLocked());
    const std::vector<uint8_t> editing = Frame();
    EXPECT_TRUE(Lit(editing, 500, 400));
    EXPECT_TRUE(Lit(editing, 700, 400));
    Sim().StartSimulation(std::make_shared<InputRecorder>());
    const std::vector<uint8_t> running = Frame();
    EXPECT_TRUE(Lit(running, 500, 400)) << "the placed item is drawn while the level runs";
    EXPECT_TRUE(Lit(running, 700, 400)) << "and so is the level's own";
    EXPECT_FALSE(Lit(running, 600, 400));
    Sim().StopSimulation();
}

// The Builder draws the level as the editor does: the items the player placed look like the
// level's own (they stand apart by their glow, not by anything drawn round them).
TEST_F(SimulatorLayerTest, TheBuilderDrawsPlacedItemsAsTheLevelsOwn)
{
    ASSERT_TRUE(Sim().SetBackgroundPicture("forest_meadow.png"));
    Add("fan", Vector2F(Fixed(500), Fixed(100)));
    Add("fan", Vector2F(Fixed(700), Fixed(100)))
        ->GetExtension<LevelEditorExtension>()
        ->SetLocked(true);
    auto& kind = LevelEditorServices::Get().creatorKind;
    const auto saved = kind;
    kind = [] { return CreatorKind::kLevelEditor; };
    const std::vector<uint8_t> editing = Frame();
    kind = [] { return CreatorKind::kBuilder; };
    const std::vector<uint8_t> building = Frame();
    kind = saved;
    ASSERT_TRUE(Sim().SetBackgroundPicture(""));
    EXPECT_TRUE(editing == building) << CountDiffering(editing, building) << " pixels differ";
}

// With the draw-level flag cleared (a new item's box stands for the level) only the background
// picture is drawn: the whole frame is the picture's alone, objects and all left out.
TEST_F(SimulatorLayerTest, WithoutTheDrawLevelFlagOnlyTheBackgroundPictureIsDrawn)
{
    ASSERT_TRUE(Sim().SetBackgroundPicture("forest_meadow.png"));
    Add("platform", Vector2F(Fixed(300), Fixed(300)));
    Object* fan = Add("fan", Vector2F(Fixed(600), Fixed(200)));
    const std::vector<uint8_t> level = Frame();
    Sim().SetDrawLevel(false);
    const std::vector<uint8_t> hidden = Frame();
    Sim().SetDrawLevel(true);
    // The picture alone: the same level with its objects out of sight.
    for (Object* object : Sim().GetCurrentObjects())
        object->SetVisibility(false);
    const std::vector<uint8_t> picture = Frame();
    for (Object* object : Sim().GetCurrentObjects())
        object->SetVisibility(true);
    ASSERT_TRUE(Sim().SetBackgroundPicture(""));
    ASSERT_NE(fan, nullptr);
    EXPECT_GT(CountDiffering(level, picture), 1000u) << "the level's objects are drawn";
    EXPECT_EQ(CountDiffering(hidden, picture), 0u);
}

// Objects of the background layer are drawn at the frame's fraction, between the places of the
// last two steps, as the others are: a falling one is drawn where it was at fraction 0 and where
// it is at fraction 1.
TEST_F(SimulatorLayerTest, BackgroundObjectsAreDrawnAtTheFramesFraction)
{
    WriteBlueprint("drifter", R"(ObjectData = {
        Extensions = { PositionExtension = { background = true }, PhysicsExtension = {} },
        MotionModel = { Motions = { { Name = "show", Animations = {
            { Path = "DATA:images/fan.anim", Name = "fan", MinFreq = 0, MaxFreq = 0 } } } },
            DefaultAnimation = "show" } })");
    Object* drifter = Add("drifter", Vector2F(Fixed(500), Fixed(200)));
    ASSERT_NE(drifter, nullptr);
    Sim().StartSimulation(std::make_shared<InputRecorder>());
    for (int step = 0; step < 8; ++step)
        Sim().Step();
    const float last = drifter->GetLastPosition().y.ToFloat();
    const float now = drifter->GetPosition().y.ToFloat();
    ASSERT_GT(now - last, 2.0f) << "the drifter falls";
    // The rows the picture covers, by where the frame differs from one without it.
    drifter->SetVisibility(false);
    const std::vector<uint8_t> bare = Frame(1.0f);
    drifter->SetVisibility(true);
    const auto drawnMiddle = [&](float fraction)
    {
        const std::vector<uint8_t> shown = Frame(fraction);
        int top = kWindowH, bottom = -1;
        for (int y = 0; y < kWindowH; ++y)
            for (int x = 0; x < kWindowW; ++x)
            {
                const size_t i = (size_t(kWindowH - 1 - y) * kWindowW + x) * 4;
                if (!std::equal(&shown[i], &shown[i] + 3, &bare[i]))
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        return (top + bottom) / 2.0f;
    };
    const float atLast = drawnMiddle(0.0f), atNow = drawnMiddle(1.0f);
    Sim().StopSimulation();
    EXPECT_NEAR(atNow - atLast, now - last, 1.0f);
    EXPECT_GT(atNow, atLast);
}

TEST_F(SimulatorLayerTest, BackgroundPictureFillsTheWholeScreen)
{
    // The meadow picture: sky blue along the top, grass green along the bottom.
    ASSERT_TRUE(Sim().SetBackgroundPicture("forest_meadow.png"));
    const std::vector<uint8_t> shown = Frame();
    ASSERT_TRUE(Sim().SetBackgroundPicture(""));
    const struct
    {
        int x, y;
        bool sky;
    } probes[] = {{10, 10, true},     {1013, 10, true}, {10, 757, false},
                  {1013, 757, false}, {768, 60, true},  {768, 700, false}};
    for (const auto& p : probes)
    {
        const uint8_t* pixel = &shown[(size_t(kWindowH - 1 - p.y) * kWindowW + p.x) * 4];
        if (p.sky)
        {
            EXPECT_TRUE(pixel[2] > 200 && pixel[2] > pixel[0] + 60)
                << "sky at " << p.x << "," << p.y << ": " << int(pixel[0]) << " " << int(pixel[1])
                << " " << int(pixel[2]);
        }
        else
        {
            EXPECT_TRUE(pixel[1] > 140 && pixel[1] > pixel[2] + 40)
                << "grass at " << p.x << "," << p.y << ": " << int(pixel[0]) << " " << int(pixel[1])
                << " " << int(pixel[2]);
        }
    }
}

TEST_F(SimulatorLayerTest, OnlyTheLayersCellsThatHoldPlatformsAreDrawn)
{
    Add("platform", Vector2F(Fixed(300), Fixed(300)))
        ->GetExtension<LevelEditorExtension>()
        ->SetLocked(true);
    Sim().SetUsePlatformsLayer(true);
    const Simulator::PlatformsLayer* layer = Sim().GetPlatformsLayer();
    ASSERT_TRUE(layer && layer->sprite);
    // The cells of 32 x 32 layer pixels that hold anything visible.
    int cells = 0;
    for (int y0 = 0; y0 < layer->height; y0 += 32)
        for (int x0 = 0; x0 < layer->width; x0 += 32)
        {
            bool any = false;
            for (int y = y0; y < std::min(layer->height, y0 + 32) && !any; ++y)
                for (int x = x0; x < std::min(layer->width, x0 + 32) && !any; ++x)
                    any = LayerPixel(x, y)[3] > 0;
            cells += any;
        }
    ASSERT_GT(cells, 0);
    const TextureMeshPtr mesh = layer->sprite->GetTexture()->GetMesh();
    const int vertices = (mesh->Opaque() ? mesh->Opaque()->Count() : 0) +
                         (mesh->Translucent() ? mesh->Translucent()->Count() : 0);
    EXPECT_EQ(vertices, cells * 6);
    // A 200 x 24 platform spans a few cells of the 768 of the whole layer.
    EXPECT_LT(cells, 40);
    // What is drawn is still the whole platform and nothing around it.
    const std::vector<uint8_t> shown = Frame();
    EXPECT_TRUE(Lit(shown, 300, 300));
    EXPECT_TRUE(Lit(shown, 210, 295));
    EXPECT_FALSE(Lit(shown, 300, 330));
    EXPECT_FALSE(Lit(shown, 10, 10));
}

// Effects between the level's layers: those of the goal's layer are drawn where they are (at
// fraction 1), just before the first goal, the others between their places of the last two
// steps; without a goal the goal's layer is not drawn.
class LevelEffectLayersTest : public SimulatorLayerTest
{
protected:
    void SetUp() override
    {
        SimulatorLayerTest::SetUp();
        if (IsSkipped())
            return;
        // The level draws the effects it was handed: made before it, as the game makes them.
        InstallLuaLibFX();
        ASSERT_TRUE(InitFXEngine(nullptr));
        m_level.reset();
        m_level.emplace();
        m_simulator = &m_level->GetSimulator();
        ASSERT_EQ(FXManager::GetInstance(), Sim().GetEffects());
        // Effect files are found under lower-case names.
        for (const char* layer : {"GOAL", "MIDGROUND"})
            WriteData("effects/test/" + Lower(layer) + ".lua",
                      std::string("Effect = { FXType = \"Static\", Data = { Particles = { "
                                  "animation = \"DATA:effects/click.anim\", fade = \"none\", "
                                  "particle_placement = FXParticle.") +
                          layer + " } } }\n");
    }
    void TearDown() override
    {
        if (m_window)
        {
            Sim().Clear();
            m_level.reset();
            FXManager::Destroy();
            m_level.emplace();
            m_simulator = &m_level->GetSimulator();
        }
        SimulatorLayerTest::TearDown();
    }
    static std::string Lower(std::string text)
    {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    // The middle column of the pixels where the frame differs from the bare one, in a band of
    // rows; -1 when none differ.
    static float DrawnColumn(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& bare,
                             int top, int bottom)
    {
        int left = kWindowW, right = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < kWindowW; ++x)
            {
                const size_t i = (size_t(kWindowH - 1 - y) * kWindowW + x) * 4;
                if (!std::equal(&frame[i], &frame[i] + 3, &bare[i]))
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        return right < 0 ? -1.0f : (left + right) / 2.0f;
    }
};

TEST_F(LevelEffectLayersTest, TheGoalsLayerIsDrawnWhereItsEffectsAre)
{
    Object* goal = Add("goal", Vector2F(Fixed(800), Fixed(600)));
    ASSERT_NE(goal, nullptr);
    FXManager& effects = *FXManager::GetInstance();
    // The goal's effect moves along the row y 150, the other along y 350, each from x 200 to 600
    // over the last step.
    const Vector2 goalStart(200, 150), otherStart(200, 350);
    FXHandle onGoal = effects.SpawnEffect("test/goal", nullptr, &goalStart);
    FXHandle other = effects.SpawnEffect("test/midground", nullptr, &otherStart);
    ASSERT_TRUE(onGoal.IsValid() && other.IsValid());
    effects.Update(1.0f / 30.0f);
    onGoal.SetEffectPosition(600, 150);
    other.SetEffectPosition(600, 350);
    effects.Update(1.0f / 30.0f);

    onGoal.SetIsHidden(true);
    other.SetIsHidden(true);
    const std::vector<uint8_t> bare = Frame(0.0f);
    onGoal.SetIsHidden(false);
    other.SetIsHidden(false);
    const std::vector<uint8_t> atLast = Frame(0.0f), atNow = Frame(1.0f);
    EXPECT_NEAR(DrawnColumn(atLast, bare, 100, 200), 600.0f, 2.0f) << "at fraction 0";
    EXPECT_NEAR(DrawnColumn(atNow, bare, 100, 200), 600.0f, 2.0f) << "at fraction 1";
    EXPECT_NEAR(DrawnColumn(atLast, bare, 300, 400), 200.0f, 2.0f);
    EXPECT_NEAR(DrawnColumn(atNow, bare, 300, 400), 600.0f, 2.0f);

    // Without a goal in the level its layer is not drawn at all.
    Sim().RemoveObject(goal);
    onGoal.SetIsHidden(true);
    const std::vector<uint8_t> noGoalBare = Frame(0.0f);
    onGoal.SetIsHidden(false);
    EXPECT_EQ(DrawnColumn(Frame(0.0f), noGoalBare, 100, 200), -1.0f);
}
