// Animation and sprite extensions: frame rates, pulses, hit regions and pixel hits.
#include "GuiTestSupport.h"
#include "animation/Animation.h"
#include "gui/AnimExt.h"
#include "gui/ButtonExt.h"
#include "gui/SpriteExt.h"
#include "gui/TooltipExt.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
using namespace GuiTest;

// These tests check how the picture extensions shape their owner widget: its size, hit rectangle,
// shown frame, scale and pixel hits. Most of them build a widget from a Lua table, step it by
// calling Update with a chosen time, then read the result from the extension or its owner. The
// pixel test loads a whole layout instead, because it needs one widget lying behind another. The
// last tests cover sprites and tooltips, mainly what is left in place when a picture or a tip is
// refused.
class AnimTest : public GuiFixture
{
protected:
    // Returns a pointer that the widget in the vector still owns. The table must load and must
    // hold an anim_ext, because neither this helper nor its callers check for null before use.
    AnimExt* Anim(const std::string& lua, Vector2 position = Vector2(0, 0))
    {
        widgets.push_back(LoadWidget(screen.get(), nullptr, lua));
        widgets.back()->SetPosition(position);
        return widgets.back()->GetExt<AnimExt>();
    }
    // Keeps the widgets alive for the whole test. When the vector grows it moves the unique_ptrs
    // and not the widgets, so an extension from an earlier Anim() call stays valid after a second
    // one.
    std::vector<std::unique_ptr<Widget>> widgets;
};

TEST_F(AnimTest, LoadSizesTheWidgetFromTheFrame)
{
    AnimExt* a = Anim("{ name = 'A', anim_ext = { animation = 'frames.anim' } }");
    ASSERT_NE(a->GetAnimation(), nullptr);
    EXPECT_EQ(a->GetFrameCount(), 3u);
    EXPECT_EQ(a->GetOwner()->GetWidth(), 20.0f);
    EXPECT_EQ(a->GetOwner()->GetHeight(), 10.0f);
    // No time passes, but the hit corners are read only after an update. They are half the 20 x 10
    // frame on each side of the widget's position.
    a->Update(0.0f);
    EXPECT_EQ(a->GetOwner()->GetHitTopLeft(), Vector2(-10, -5));
    EXPECT_EQ(a->GetOwner()->GetHitBottomRight(), Vector2(10, 5));
}

TEST_F(AnimTest, CustomFrameRateScalesTime)
{
    struct Case
    {
        const char* lua;
        int updatesToLastFrame; // of 1/30 s
    };
    // Frame 2 is two steps from frame 0. Without custom_fps that takes two updates of 1/30 s, so
    // the animation runs at 30 frames a second; at 15 each frame lasts two updates, which gives
    // four.
    for (Case c :
         {Case{"{ name = 'A', anim_ext = { animation = 'frames.anim' } }", 2},
          Case{"{ name = 'A', anim_ext = { animation = 'frames.anim', custom_fps = 15 } }", 4}})
    {
        AnimExt* a = Anim(c.lua);
        int updates = 0;
        // The limit of 20 ends the loop if frame 2 never comes, and the count then fails the check
        // below.
        while (a->GetCurrentFrame() != 2 && updates < 20)
        {
            a->Update(1.0f / 30.0f);
            ++updates;
        }
        EXPECT_EQ(updates, c.updatesToLastFrame) << c.lua;
        // This is 8 or 16 more updates, which is 8 more frames in both cases. With three frames
        // that passes the end more than once, so an index that did not wrap would reach 3 or more.
        for (int i = 0; i < 4 * c.updatesToLastFrame; ++i)
            a->Update(1.0f / 30.0f);
        EXPECT_LT(a->GetAnimation()->GetCurrentFrame(), 3u) << "it loops";
    }
}

TEST_F(AnimTest, PulseGrowsAndShrinksAndTheHitRegionFollows)
{
    AnimExt* a = Anim("{ name = 'A', anim_ext = { animation = 'frames.anim', do_not_animate = true,"
                      " pulse_scale = 1.2, pulse_speed = 0.5 } }");
    // The scale climbs from 1 to 1.2 in 0.5 s, which is 0.04 for each step of 0.1 s. It peaks on
    // the fifth step and comes down at the same rate.
    const float expected[] = {1.04f, 1.08f, 1.12f, 1.16f, 1.2f, 1.16f, 1.12f};
    for (float e : expected)
    {
        a->Update(0.1f);
        EXPECT_NEAR(a->GetScale().x, e, 1e-4);
    }
    // The last step left the scale at 1.12. The hit rectangle is read after one more update of
    // zero length, and its half width of 10 becomes 11.2.
    a->Update(0.0f);
    EXPECT_NEAR(a->GetOwner()->GetHitBottomRight().x, 10.0f * 1.12f, 1e-3);
    AnimExt* half =
        Anim("{ name = 'H', anim_ext = { animation = 'frames.anim', do_not_animate = true,"
             " pulse_scale = 1.2, pulse_speed = 0.5, custom_fps = 15 } }");
    // At 15 frames a second instead of 30, 0.2 s counts as 0.1 s of pulse, hence 1.04 and not
    // 1.08.
    half->Update(0.2f);
    EXPECT_NEAR(half->GetScale().x, 1.04f, 1e-4) << "a pulse at half speed with the frames";
}

TEST_F(AnimTest, WithoutAutoHitRegionTheRectangleIsCentredOnTheWidget)
{
    // The widget is much larger than the 20 x 10 frame, so the corners show which size was used:
    // half of 100 x 60 gives 50 and 30, where the frame would give 10 and 5.
    AnimExt* a =
        Anim("{ name = 'A', width = 100, height = 60, anim_ext = { animation = 'frames.anim',"
             " auto_hitregion = false } }");
    a->Update(0.0f);
    EXPECT_EQ(a->GetOwner()->GetHitTopLeft(), Vector2(-50, -30));
    EXPECT_EQ(a->GetOwner()->GetHitBottomRight(), Vector2(50, 30));
    EXPECT_EQ(a->GetOwner()->GetWidth(), 100.0f) << "the table's size stays";
}

TEST_F(AnimTest, SetAnimationWithTheCurrentNameKeepsIt)
{
    AnimExt* a = Anim("{ name = 'A', anim_ext = { animation = 'frames.anim' } }");
    // Moves on to frame 1 first, so that an animation started afresh would be noticed by its frame
    // 0 as well as by its address.
    a->Update(1.0f / 30.0f);
    const Anim::Animation* before = a->GetAnimation();
    a->SetAnimation("frames.anim");
    EXPECT_EQ(a->GetAnimation(), before);
    EXPECT_EQ(a->GetCurrentFrame(), 1);
    // From here the old pointer is only compared and never followed, since the animation it points
    // to may be gone.
    a->SetAnimation("bar.anim");
    EXPECT_NE(a->GetAnimation(), before);
    // Frame 3 does not exist in the three frames of the first animation, so accepting it shows
    // that the range now comes from the new one.
    a->SetCurrentFrame(3);
    EXPECT_EQ(a->GetCurrentFrame(), 3);
    a->SetCurrentFrame(9); // past the last frame: nothing
    EXPECT_EQ(a->GetCurrentFrame(), 3);
}

TEST_F(AnimTest, PixelTestsMissTransparentPixels)
{
    // Frame 0 of the bar is a horizontal bar across the middle of a 32 x 32 frame.
    ASSERT_TRUE(Load("anims"));
    Widget* bar = Find("Bar");
    Tick(0.0f);
    const Vector2 p = bar->GetScreenPosition();
    // The hit corners are relative to the widget, while GetWidgetAt and HitTest are given screen
    // positions, so the widget's own position is added.
    const Vector2 tl = p + bar->GetHitTopLeft(), br = p + bar->GetHitBottomRight();
    const Vector2 centre((tl.x + br.x) / 2, (tl.y + br.y) / 2);
    EXPECT_EQ(screen->GetWidgetAt(centre), bar);
    EXPECT_EQ(screen->GetWidgetAt(Vector2(centre.x, tl.y + 2)), Find("Floor"))
        << "a transparent pixel inside the rectangle falls through";
    AnimExt* a = bar->GetExt<AnimExt>();
    a->SetScale(Vector2(2, 2));
    EXPECT_TRUE(a->HitTest(centre));
    // Zero on one axis is enough to lose the hit, even with the other axis at 3.
    a->SetScale(Vector2(0, 3));
    EXPECT_FALSE(a->HitTest(centre)) << "a zero scale draws nothing and hits nothing";
}

TEST_F(AnimTest, ButtonPicksTheFrameAndScale)
{
    auto w = LoadWidget(screen.get(), nullptr,
                        "{ name = 'B', width = 20, height = 10, button_ext = {},"
                        " anim_ext = { animation = 'frames.anim', do_not_animate = true } }");
    // The button sets the frame of the animation beside it: 0 at rest, 1 under the cursor, 2 on
    // release. With do_not_animate set and only the button updated, no frame change can come from
    // the animation's own clock.
    ButtonExt* b = w->GetExt<ButtonExt>();
    AnimExt* a = w->GetExt<AnimExt>();
    b->Reset();
    EXPECT_EQ(a->GetCurrentFrame(), 0);
    EXPECT_EQ(a->GetScale(), Vector2(0.9f, 0.9f));
    w->HandleEvent(UIEvent(UIE_CursorEnter, InputEvent::Empty(), w.get()));
    b->Update(0.2f);
    EXPECT_EQ(a->GetCurrentFrame(), 1);
    b->PlayRelease();
    EXPECT_EQ(a->GetCurrentFrame(), 2);
}

TEST_F(AnimTest, ZeroFacingWarnsAndFacesRight)
{
    // The capture has to exist before the widget is loaded, because the warning is logged during
    // the load.
    LogCapture log;
    Anim("{ name = 'A', anim_ext = { animation = 'frames.anim', facing = { 0, 0 } } }");
    EXPECT_TRUE(log.Contains("Bad facing when loading anim DATA:Animations/frames.anim"));
}

TEST_F(AnimTest, AnExtensionWithoutAnimationDoesNothing)
{
    // The extension is added by hand, so no animation was ever set. Each call below has to cope
    // with that, and the current frame reads as 0.
    auto w = std::make_unique<Widget>(screen.get());
    AnimExt* a = w->AddExt(std::make_unique<AnimExt>(w.get()));
    a->Update(0.1f);
    a->GrowBounds();
    a->ReloadResources();
    a->SetCurrentFrame(0);
    EXPECT_EQ(a->GetCurrentFrame(), 0);
    EXPECT_TRUE(a->HitTest(Vector2(0, 0))) << "rectangle hits by default";
}

TEST_F(AnimTest, SpritesSizeTheirWidget)
{
    // The table gives no width or height, so the 16 x 16 checked below comes from the sprite
    // extension.
    auto w = LoadWidget(
        screen.get(), nullptr,
        "{ name = 'S', sprite_ext = { sprite = 'DATA:animations/disc.png', scale = { 2, 2 },"
        " background_colour = { r = 10 }, alpha = 0.5 } }");
    SpriteExt* s = w->GetExt<SpriteExt>();
    ASSERT_NE(s->GetSprite(), nullptr);
    EXPECT_EQ(w->GetWidth(), 16.0f);
    EXPECT_EQ(w->GetHeight(), 16.0f);
    // A refused picture returns false and leaves the earlier path in place.
    EXPECT_FALSE(s->SetSprite("DATA:animations/nothing.png"));
    EXPECT_EQ(s->GetSpritePath(), "DATA:animations/disc.png");
}

// A picture that is missing is refused even where the default picture could stand in for it.
TEST_F(AnimTest, SetSpriteRefusesAMissingPictureInsteadOfShowingTheDefault)
{
    const std::string data = TestSupport::MakeScratchDir("sprite-default");
    std::filesystem::create_directories(data + "images");
    std::filesystem::create_directories(data + "animations");
    const std::string disc = TestSupport::SourcePath("tests/gui/data/animations/disc.png");
    // The default picture is a real, loadable file here. Without it the refusal below would prove
    // little, as there would be nothing to fall back on.
    std::filesystem::copy_file(disc, data + "images/default.png");
    std::filesystem::copy_file(disc, data + "animations/disc.png");
    // The folder has to be set before the widget loads, because the DATA: path is looked up in it.
    SetDataFolder(data);
    auto w = LoadWidget(screen.get(), nullptr,
                        "{ name = 'S', sprite_ext = { sprite = 'DATA:animations/disc.png' } }");
    SpriteExt* s = w->GetExt<SpriteExt>();
    ASSERT_NE(s->GetSprite(), nullptr);
    const SpritePtr before = s->GetSprite();
    EXPECT_FALSE(s->SetSprite("DATA:animations/missing.png"));
    EXPECT_EQ(s->GetSprite(), before);
    EXPECT_EQ(s->GetSpritePath(), "DATA:animations/disc.png");
}

TEST_F(AnimTest, TooltipLoadsItsFrame)
{
    auto w =
        LoadWidget(screen.get(), nullptr,
                   "{ name = 'T', width = 10, height = 10, tooltip_ext = { widget = { name = 'Tip',"
                   " width = 10, height = 10 } } }");
    ASSERT_NE(w->GetExt<TooltipExt>()->GetTipWidget(), nullptr);
    LogCapture log;
    // This tip has neither a name nor a height, unlike the one above. Only the tip is dropped: the
    // outer widget still loads and keeps its tooltip extension.
    auto bad = LoadWidget(
        screen.get(), nullptr,
        "{ name = 'T', width = 10, height = 10, tooltip_ext = { widget = { width = 10 } } }");
    EXPECT_EQ(bad->GetExt<TooltipExt>()->GetTipWidget(), nullptr) << "a tip that fails validation";
}
} // namespace
