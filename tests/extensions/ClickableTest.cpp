// Clickables: clicks and hot keys reaching "OnClick1", hot keys taken from the step's input
// rather than the live keyboard, the highlight and pointer effects, and the parameters.
#include "ExtensionTestSupport.h"
#include "extensions/ClickableExtension.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "scenes/ExtensionScene.h"
#include "script/LuaTable.h"

using namespace ExtensionTest;

namespace
{
class ClickableTest : public ExtensionFixture
{
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        WriteBlueprint("button", Button("use_zone_one = true"));
        WriteBlueprint("dud", Button("use_zone_one = false"));
        WriteBlueprint("lopsided", Button("use_zone_one = true, highlight_offset_x = 5.0"));
        WriteBlueprint("offset", Button("use_zone_one = true, highlight_offset_x = 5.0, "
                                        "highlight_offset_y = -7.0, zone_two_left = 3.0"));
    }
    static std::string Button(const std::string& params)
    {
        return "ObjectData = { Extensions = { ClickableExtension = { " + params +
               " }, PositionExtension = {}, PhysicsExtension = {} } }\n"
               "clicks = 0\n"
               "function OnClick1() clicks = clicks + 1 end\n";
    }
    static ClickableExtension& Clickable(Object* object)
    {
        return *object->GetExtension<ClickableExtension>();
    }
    static int Clicks(Object* object)
    {
        int clicks = -1;
        object->GetScript().GetInt("clicks", &clicks);
        return clicks;
    }
};
} // namespace

// Holding the hot key calls "OnClick1" once; releasing and pressing again calls it again. The
// key comes from the step's input (the view), so the live keyboard plays no part.
TEST_F(ClickableTest, HotKeyOncePerPress)
{
    scenes::ExtensionScene scene;
    Object* button = scene.Add("button", Vector2F(100, 100));
    scene.Start();
    ASSERT_TRUE(Clickable(button).SetHotkey(KEY_LShift));
    const bool held[] = {false, true, true, true, false, false, true, false, true};
    const int expected[] = {0, 1, 1, 1, 1, 1, 2, 2, 3};
    for (size_t step = 0; step < std::size(held); ++step)
    {
        scene.SetKeyDown(KEY_LShift, held[step]);
        scene.SetKeyDown(KEY_RShift, true); // another key does nothing
        scene.Step();
        EXPECT_EQ(Clicks(button), expected[step]) << step;
    }
}

// Without use_zone_one neither clicks nor the hot key reach the script.
TEST_F(ClickableTest, ZoneOneGatesClicks)
{
    scenes::ExtensionScene scene;
    Object* button = scene.Add("button", Vector2F(100, 100));
    Object* dud = scene.Add("dud", Vector2F(200, 100));
    scene.Start();
    Clickable(button).OnClick();
    Clickable(dud).OnClick();
    Clickable(dud).SetHotkey(KEY_LControl);
    scene.SetKeyDown(KEY_LControl, true);
    scene.Step();
    EXPECT_EQ(Clicks(button), 1);
    EXPECT_EQ(Clicks(dud), 0);
    EXPECT_TRUE(Clickable(dud).IsHotkeyDown()) << "the key state is still followed";
}

// Hot keys are keys of the InputKey table, 0 to 100.
TEST_F(ClickableTest, HotKeyRange)
{
    Object* button = Create("button");
    LogCapture log;
    for (const int key : {0, 10, 13, 67, 100})
        EXPECT_TRUE(Clickable(button).SetHotkey(key)) << key;
    for (const int key : {-1, 101, 1000000})
    {
        EXPECT_FALSE(Clickable(button).SetHotkey(key)) << key;
        EXPECT_EQ(Clickable(button).GetHotkey(), 100) << key;
    }
    EXPECT_EQ(log.Count("SetHotkey"), 3);
}

// While visible the clickable shows its highlight and pointer at its position plus the
// offset (the pointer with the key's picture); hidden, it shows nothing and forgets the key.
// A clone has no hot key.
TEST_F(ClickableTest, EffectsFollowVisibility)
{
    scenes::ExtensionScene scene;
    Object* button = scene.Add("offset", Vector2F(100, 100));
    scene.Start();
    Clickable(button).SetHotkey(KEY_RControl);
    scene.SetKeyDown(KEY_RControl, true);
    scene.Step();
    EXPECT_EQ(RequestLog::Count(m_requests.effects, "world/clickable_highlight"), 1);
    EXPECT_EQ(RequestLog::Count(m_requests.effects, "world/clickable_pointer"), 1);
    ASSERT_TRUE(Clickable(button).GetHighlightEffect().IsValid());
    ASSERT_TRUE(Clickable(button).GetPointerEffect().IsValid());
    const Vector2 at = Clickable(button).GetHighlightEffect().GetEffectPosition();
    EXPECT_NEAR(at.x, button->GetPosition().x.ToFloat() + 5.0f, 1e-3);
    EXPECT_NEAR(at.y, button->GetPosition().y.ToFloat() - 7.0f, 1e-3);
    scene.Step();
    EXPECT_EQ(m_requests.effects.size(), 2u) << "running effects are moved, not spawned again";
    EXPECT_TRUE(Clickable(button).IsHotkeyDown());

    Clickable(button).SetHighlightActive();
    EXPECT_TRUE(Clickable(button).IsHovered());
    Clickable(button).SetHighlightNormal();
    EXPECT_FALSE(Clickable(button).IsHovered());

    button->SetVisibility(false);
    scene.Step();
    EXPECT_FALSE(Clickable(button).GetHighlightEffect().IsValid());
    EXPECT_FALSE(Clickable(button).GetPointerEffect().IsValid());
    EXPECT_FALSE(Clickable(button).IsHotkeyDown());

    Object* copy = ObjectManager::GetInstance()->CloneObject(*button);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Clickable(copy).GetHotkey(), KEY_Null);
    EXPECT_EQ(Clickable(copy).GetHighlightOffset(), Vector2F(5, -7));
    EXPECT_EQ(Clickable(copy).GetZone(1).left, Fixed(3));
    ObjectManager::GetInstance()->RemoveObject(copy);
}

// A highlight offset given with only one of its two keys is ignored.
TEST_F(ClickableTest, HalfAnOffsetIsIgnored)
{
    Object* lopsided = Create("lopsided");
    EXPECT_EQ(Clickable(lopsided).GetHighlightOffset(), Vector2F());
    EXPECT_TRUE(Clickable(lopsided).UsesZoneOne());
}

// Switched off, the effects stop; the object going both hidden and idle resets the clickable.
TEST_F(ClickableTest, ShowSwitches)
{
    scenes::ExtensionScene scene;
    Object* button = scene.Add("button", Vector2F(100, 100));
    scene.Start();
    scene.Step();
    Clickable(button).SetShowHighlightEffect(false);
    Clickable(button).SetShowPointerEffect(false);
    scene.Step();
    EXPECT_FALSE(Clickable(button).GetHighlightEffect().IsValid());
    EXPECT_FALSE(Clickable(button).GetPointerEffect().IsValid());
    Clickable(button).SetShowClickEffect(false);
    EXPECT_FALSE(Clickable(button).GetShowClickEffect());
    EXPECT_EQ(ClickableExtension::KeyPicture(KEY_LShift),
              std::string("DATA:animations/gui/tooltip/keyboard/key_shift_l.anim"));
    EXPECT_EQ(ClickableExtension::KeyPicture(67), nullptr);
}
