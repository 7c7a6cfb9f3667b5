// The shipped hero as the game meets it: loaded through the object manager from its blueprint,
// walking a terrain built from the game's terrain pictures to the cliff and over it, drawn on a
// real window (Xvfb and Mesa) where every drawn pixel lies on its body's collision mask.
#include "ExtensionTestSupport.h"
#include "WalkingScenes.h"
#include "extensions/AltCollisionExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/WalkingExtension.h"
#include "graphicsengine/GLFunctions.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/SpriteManager.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "scenes/ExtensionScene.h"

#include <SDL2/SDL.h>
#include <cstdlib>

using namespace ExtensionTest;

namespace
{
constexpr int kWindowW = 1024, kWindowH = 768; // the virtual screen, one pixel per unit

class ShippedHeroTest : public ExtensionFixture
{
protected:
    void StartRendering() override
    {
        if (!std::getenv("DISPLAY"))
        {
            ExtensionFixture::StartRendering();
            return;
        }
        SetDisplaySettingsStore([] { return DisplaySettings(); }, [](const DisplaySettings&) {});
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        CreateGraphicsEngine(kWindowW, kWindowH, false, nullptr, nullptr);
        SpriteManager::Create();
        m_window = true;
    }
    void StopRendering() override
    {
        if (!m_window)
        {
            ExtensionFixture::StopRendering();
            return;
        }
        SpriteManager::Destroy();
        DestroyGraphicsEngine();
        SetDisplaySettingsStore(nullptr, nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // Draws the object alone on black and reads the window back (bottom row first).
    std::vector<uint8_t> Frame(Object& object)
    {
        IGraphicsEngine& engine = *IGraphicsEngine::GetInstance();
        engine.SetRenderCallback([&] { object.Render(1.0f, 0.0f, 1.0f); });
        engine.RenderFrame();
        const std::vector<uint8_t> window = engine.ReadWindowPixels();
        engine.SetRenderCallback(nullptr);
        return window;
    }
    static const uint8_t* Pixel(const std::vector<uint8_t>& window, int x, int yFromTop)
    {
        return &window[(size_t(kWindowH - 1 - yFromTop) * kWindowW + x) * 4];
    }
    static bool Drawn(const std::vector<uint8_t>& window, int x, int yFromTop)
    {
        const uint8_t* p = Pixel(window, x, yFromTop);
        return p[0] > 24 || p[1] > 24 || p[2] > 24;
    }
    // Pixels drawn and pixels of the body's mask around the object: how many agree and how
    // many differ (pixel centres against the mask).
    struct Overlap
    {
        int both = 0;
        int drawnOnly = 0;
        int maskOnly = 0;
    };
    Overlap Compare(Object& object)
    {
        const std::vector<uint8_t> window = Frame(object);
        const Vector2F at = object.GetPosition();
        Overlap o;
        for (int y = at.y.ToInt() - 45; y <= at.y.ToInt() + 45; ++y)
            for (int x = at.x.ToInt() - 45; x <= at.x.ToInt() + 45; ++x)
            {
                const Vector2F centre(Fixed(x) + Fixed(0.5), Fixed(y) + Fixed(0.5));
                const bool drawn = Drawn(window, x, y);
                const bool solid = object.GetModel()->IsPointSolid(centre);
                o.both += drawn && solid;
                o.drawnOnly += drawn && !solid;
                o.maskOnly += solid && !drawn;
            }
        return o;
    }
    bool m_window = false;
};
} // namespace

TEST_F(ShippedHeroTest, WalksToTheCliffAndFallsWithThePictureOnItsMask)
{
    scenes::ExtensionScene scene;
    walking::AddCourse(scene);
    Object* hero = scene.Add("hero", Vector2F(460, 560));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->GetName(), "hero");
    scene.Start();
    auto& walker = *hero->GetExtension<WalkingExtension>();

    // Up the ramp: the picture and the mask are turned about the frame's origin, which lies
    // above the frame's centre.
    ASSERT_TRUE(walking::RunUntil(
        scene, [&] { return hero->GetPosition().x > Fixed(600); }, 200));
    ASSERT_EQ(walker.GetState(), WES_Walking);
    ASSERT_LT(hero->GetRawFacing().y, Fixed(-0.3)) << "turned up the slope";
    std::vector<Overlap> checks;
    if (m_window)
    {
        checks.push_back(Compare(*hero));
        // Mirrored as well.
        hero->SetFlipped(true);
        hero->GetExtension<PhysicsExtension>()->UpdateCollisionShape();
        checks.push_back(Compare(*hero));
        hero->SetFlipped(false);
        hero->GetExtension<PhysicsExtension>()->UpdateCollisionShape();
    }

    // Along the plateau to the cliff, and over it.
    ASSERT_TRUE(walking::RunUntil(
        scene, [&] { return walker.GetState() == WES_Jumping; }, 200));
    EXPECT_GT(hero->GetPosition().x, Fixed(880)) << "at the cliff's edge";
    ASSERT_TRUE(walking::RunUntil(
        scene, [&] { return walker.GetState() == WES_Falling; }, 20));
    const Fixed edge = hero->GetPosition().y;
    ASSERT_TRUE(walking::RunUntil(
        scene, [&] { return hero->GetPosition().y > edge + Fixed(40); }, 60))
        << "falls";
    // In the air the hero collides curled up (its alternative shape).
    const auto& alt = *hero->GetExtension<AltCollisionExtension>();
    EXPECT_EQ(alt.GetAltCollisionName(), "curl");
    EXPECT_EQ(hero->GetExtension<PhysicsExtension>()->GetCachedImage(), alt.GetCollisionImage());

    if (!m_window)
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run to check the drawn picture";
    for (size_t i = 0; i < checks.size(); ++i)
    {
        const Overlap& o = checks[i];
        const int differ = o.drawnOnly + o.maskOnly;
        EXPECT_GT(o.both, 600) << "check " << i;
        // Rasterising a turned picture and sampling a turned mask differ along the outline.
        EXPECT_LT(differ * 10, o.both) << "check " << i << ": " << o.drawnOnly << " drawn only, "
                                       << o.maskOnly << " mask only";
    }
}

// The level editor's highlight flag reaches the draw call: a highlighted hero is tinted.
TEST_F(ShippedHeroTest, HighlightTintsThePicture)
{
    if (!m_window)
        GTEST_SKIP() << "no DISPLAY: run under xvfb-run";
    Object* hero = Create("hero");
    ASSERT_NE(hero, nullptr);
    hero->ForcePosition(Vector2F(300, 300));
    hero->UpdateInactive(Fixed());
    const auto blue = [&](bool highlight)
    {
        hero->SetHighlight(highlight);
        const std::vector<uint8_t> window = Frame(*hero);
        return int(Pixel(window, 300, 300)[2]); // the body's middle
    };
    const int plain = blue(false), tinted = blue(true);
    EXPECT_GT(plain, 200);
    EXPECT_LT(tinted, 100);
}
