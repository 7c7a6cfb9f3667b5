// Alternative collision images, layers and the collision filter, flipping and collectibles.
#include "ExtensionTestSupport.h"
#include "animation/MotionModel.h"
#include "extensions/AltCollisionExtension.h"
#include "extensions/CollisionRules.h"
#include "extensions/FlippableExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/PositionExtension.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "physics/PixelCollision.h"
#include "scenes/ExtensionScene.h"
#include "script/LuaTable.h"

using namespace ExtensionTest;

namespace
{
// "morph" shows eight frames of one picture; its "alt_collision" motion holds "bars", five
// frames 10, 11, ... 14 units wide, and "spare".
class CollisionShapeTest : public ExtensionFixture
{
protected:
    // The fixture makes its own pictures, so the widths and heights asserted below come from the
    // numbers given here rather than from shipped art.
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        WritePicture("pics/shown.png", 20, 20, [](int, int) { return true; });
        // Eight frames against the five of "bars": shown frames 5 to 7 have no bar of their own,
        // which is what lets a test check that the last bar is held.
        WriteFrameList("pics/shown.anim", std::vector<Frame>(8, Frame{"pics/shown.png", 10, 10}));
        std::vector<Frame> bars;
        for (int i = 0; i < 5; ++i)
        {
            const std::string name = "pics/bar" + std::to_string(i) + ".png";
            // The width encodes the frame number, so a test can tell from the image width alone
            // which bar is active: bar 0 is 10 wide, bar 3 is 13 and bar 4 is 14. None is as wide
            // as the 20 x 20 shown picture, so the two cannot be mistaken for each other.
            WritePicture(name, 10 + i, 4, [](int, int) { return true; });
            bars.push_back({name, (10 + i) / 2, 2});
        }
        WriteFrameList("pics/bars.anim", bars);
        // "bars" and "spare" sit in the same motion, so one motion offers two alternatives to
        // choose between by name. "spare" reuses the shown frames because the tests look only at
        // its name.
        WriteBlueprint("morph", R"(
ObjectData = {
    DoesNotAnimate = true,
    Extensions = { AltCollisionExtension = {}, PositionExtension = {}, PhysicsExtension = {} },
    MotionModel = {
        Motions = {
            { Name = "show", Animations = {
                { Path = "DATA:pics/shown.anim", Name = "shown", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "alt_collision", Animations = {
                { Path = "DATA:pics/bars.anim", Name = "bars", MinFreq = 0, MaxFreq = 0 },
                { Path = "DATA:pics/shown.anim", Name = "spare", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
}
)");
    }
    static Anim::Animation* Shown(Object* object)
    {
        // The chain is followed without null checks, so the object must have a motion model with a
        // motion playing. The tests set the frame through this pointer by hand to decide which bar
        // is expected.
        return object->GetMotionModel()->GetCurrentMotion()->GetCurrentAnim();
    }
    static int ImageWidth(const AltCollisionExtension& alt)
    {
        // No image gives -1, a width no picture has, so a lost alternative fails the width
        // comparison instead of crashing the test on a null pointer.
        const SpritePtr image = alt.GetCollisionImage();
        return image ? image->GetWidth() : -1;
    }
};
} // namespace

// The alternative follows the shown animation frame by frame, holding its last frame.
TEST_F(CollisionShapeTest, AlternativeFramesFollowTheShownFrame)
{
    Object* morph = Create("morph");
    ASSERT_NE(morph, nullptr);
    auto& alt = *morph->GetExtension<AltCollisionExtension>();
    EXPECT_EQ(alt.GetCollisionImage(), nullptr);
    alt.SetAltCollision("bars");
    // Frames 0 and 3 map one to one, 4 is the last bar, and 7 runs past the end: min(7, 4) = 4, so
    // the width stays 10 + 4 = 14.
    for (uint32_t frame : {0u, 3u, 4u, 7u})
    {
        Shown(morph)->SetCurrentFrame(frame);
        EXPECT_EQ(ImageWidth(alt), 10 + int(std::min(frame, 4u))) << "shown frame " << frame;
    }
    // The physics extension stamps the alternative, not the picture.
    morph->GetExtension<PhysicsExtension>()->UpdateCollisionShape();
    // The loop left the shown animation on frame 7, so the stamped mask has to be the held last
    // bar, 14 x 4. Stamping the shown picture would give 20 x 20.
    EXPECT_EQ(morph->GetModel()->GetCollision().GetMask()->GetWidth(), 14);
    EXPECT_EQ(morph->GetModel()->GetCollision().GetMask()->GetHeight(), 4);
}

TEST_F(CollisionShapeTest, MissingNamesAndMotionsAreReported)
{
    Object* morph = Create("morph");
    auto& alt = *morph->GetExtension<AltCollisionExtension>();
    // A valid alternative is set first, so the null image after the bad name proves that the
    // failed call clears the old choice rather than keeping it.
    alt.SetAltCollision("bars");
    {
        LogCapture log;
        alt.SetAltCollision("plank");
        EXPECT_TRUE(log.Contains("plank animation does not exist!"));
        EXPECT_EQ(alt.GetCollisionImage(), nullptr) << "no alternative left active";
    }
    // This object has the extension but only a "show" motion, which is a different failure from
    // the one above: there the motion existed and the animation name was missing.
    WriteBlueprint("plain", R"(
ObjectData = { Extensions = { AltCollisionExtension = {}, PositionExtension = {} },
    MotionModel = { Motions = { { Name = "show", Animations = {
        { Path = "DATA:pics/shown.anim", Name = "shown", MinFreq = 0, MaxFreq = 0 } } } } } }
)");
    Object* plain = Create("plain");
    LogCapture log;
    plain->GetExtension<AltCollisionExtension>()->SetAltCollision("bars");
    EXPECT_TRUE(log.Contains("Object plain has no alt_collision motion!"));
    // The refused name is not stored either, so the extension does not report an alternative it
    // could not find.
    EXPECT_EQ(plain->GetExtension<AltCollisionExtension>()->GetAltCollisionName(), "");
}

// The alternative is kept by name: replacing the motion model's "alt_collision" motion (its
// animations deleted and loaded anew) leaves it pointing at the new frames.
TEST_F(CollisionShapeTest, AlternativeSurvivesAReloadOfTheMotions)
{
    Object* morph = Create("morph");
    auto& alt = *morph->GetExtension<AltCollisionExtension>();
    alt.SetAltCollision("bars");
    // Bar 2 is 10 + 2 = 12 wide. The shown animation is not touched again, so 12 is the right
    // answer after each of the two reloads below.
    Shown(morph)->SetCurrentFrame(2);
    ASSERT_EQ(ImageWidth(alt), 12);

    LuaTable table;
    table.CreateState({});
    ASSERT_TRUE(table.RunString("m = { Animations = { { Path = 'DATA:pics/bars.anim', "
                                "Name = 'bars', MinFreq = 0, MaxFreq = 0 } } }"));
    // AddMotion reads its description from the table pushed here, so the push must succeed first
    // and is matched by the PopTable after the call.
    ASSERT_TRUE(table.PushTable("m"));
    morph->GetMotionModel()->AddMotion("alt_collision", &table);
    table.PopTable();
    // The old "bars" animation is gone by now. An alternative held as a pointer would refer to
    // deleted frames, while one looked up by name finds the replacement.
    EXPECT_EQ(ImageWidth(alt), 12);
    morph->GetMotionModel()->ReloadSprites(nullptr);
    EXPECT_EQ(ImageWidth(alt), 12);
}

TEST_F(CollisionShapeTest, RestartDropsAnAlternativeSetDuringPlay)
{
    Object* morph = Create("morph");
    auto& alt = *morph->GetExtension<AltCollisionExtension>();
    // The snapshot is taken before any alternative is set, so it records that there is none and
    // Reset has to return to that.
    morph->SaveStartState();
    alt.SetAltCollision("bars");
    morph->Reset();
    EXPECT_EQ(alt.GetCollisionImage(), nullptr);
    // Now the opposite case: the snapshot holds "spare", play clears it, and Reset has to bring it
    // back. Together the two halves show that Reset restores the saved choice rather than just
    // clearing.
    alt.SetAltCollision("spare");
    morph->SaveStartState();
    alt.ClearAltCollision();
    morph->Reset();
    EXPECT_EQ(alt.GetAltCollisionName(), "spare");
}

// The shipped shifter looks like a crate and collides as a plank from its first update on
// (its script chooses the "flat" frames).
TEST_F(CollisionShapeTest, ShifterCollidesAsAPlank)
{
    scenes::ExtensionScene scene;
    Object* shifter = scene.Add("shifter", Vector2F(300, 300));
    scene.Start();
    scene.Step();
    const BitMask& mask = *shifter->GetModel()->GetCollision().GetMask();
    EXPECT_EQ(mask.GetWidth(), 64);
    EXPECT_EQ(mask.GetHeight(), 8);
    EXPECT_EQ(shifter->GetCurrentFrame()->GetWidth(), 32) << "it still shows the crate";
    // A point 28 units to the side tells the two shapes apart: a crate 32 wide centred on the
    // position reaches 16 units, a plank 64 wide reaches 32.
    EXPECT_TRUE(shifter->GetModel()->IsPointSolid(shifter->GetPosition() + Vector2F(28, 0)));
}

// Only objects sharing a layer collide; an object without a position extension counts as
// foreground and is reported on every query.
TEST_F(CollisionShapeTest, LayerMatrixOfTheCollisionFilter)
{
    Object* a = Create("morph");
    Object* b = Create("morph");
    auto& pa = *a->GetExtension<PositionExtension>();
    auto& pb = *b->GetExtension<PositionExtension>();
    struct Layers
    {
        bool foreground, background;
    };
    // The four combinations are tried for both objects, 16 pairs in all. An object in neither
    // layer collides with nothing, and one in both collides with whatever is in at least one.
    const Layers layers[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Layers& la : layers)
        for (const Layers& lb : layers)
        {
            pa.SetIsForeground(la.foreground);
            pa.SetIsBackground(la.background);
            pb.SetIsForeground(lb.foreground);
            pb.SetIsBackground(lb.background);
            const bool expected =
                (la.foreground && lb.foreground) || (la.background && lb.background);
            EXPECT_EQ(CollisionFilter::CanCollide(a, b), expected)
                << la.foreground << la.background << " vs " << lb.foreground << lb.background;
            // The filter has to give the same answer whichever object comes first.
            EXPECT_EQ(CollisionFilter::CanCollide(b, a), expected);
        }
    // The loop ended with both flags set on the object, so it shares layers with itself. The
    // refusal therefore comes from the pair being one object.
    EXPECT_FALSE(CollisionFilter::CanCollide(a, a));

    WriteBlueprint("nolayer", R"(ObjectData = { Extensions = { PhysicsExtension = {} } })");
    Object* c = Create("nolayer");
    pa.SetIsForeground(true);
    LogCapture log;
    EXPECT_TRUE(CollisionFilter::CanCollide(a, c));
    // With only the background flag left, the object shares nothing with the other one, which
    // counts as foreground, so the answer turns from true to false.
    pa.SetIsForeground(false);
    pa.SetIsBackground(true);
    EXPECT_FALSE(CollisionFilter::CanCollide(c, a));
    // One report for each of the two queries, with the incomplete object second in the first and
    // first in the other.
    EXPECT_EQ(log.Count("The item nolayeris missing the PositionExtension"), 2);

    // Collisions switched off take an object out of every pair.
    pb.SetIsBackground(true);
    // Both are in the background here, so the pair collides. Without this check the false below
    // could be put down to the layers instead of the switch.
    EXPECT_TRUE(CollisionFilter::CanCollide(a, b));
    b->GetExtension<PhysicsExtension>()->SetCollisionsEnabled(false);
    EXPECT_FALSE(CollisionFilter::CanCollide(a, b));
}

TEST_F(CollisionShapeTest, LayerFlagsComeBackAtARestart)
{
    Object* morph = Create("morph");
    auto& position = *morph->GetExtension<PositionExtension>();
    EXPECT_TRUE(position.IsForeground()) << "the default file puts objects in front";
    position.SetIsForeground(false);
    // The snapshot is taken with the foreground flag already off, so it differs from the default
    // file. Reset must return to the snapshot, not to the defaults.
    morph->SaveStartState();
    position.SetIsForeground(true);
    position.SetIsBackground(true);
    morph->Reset();
    EXPECT_FALSE(position.IsForeground());
    EXPECT_FALSE(position.IsBackground());
}

TEST_F(CollisionShapeTest, FlipTwiceRebuildsTheShapeEachTime)
{
    Object* hero = Create("hero");
    auto& flippable = *hero->GetExtension<FlippableExtension>();
    // The counter is static and so not tied to this hero; only the difference from this starting
    // value says anything about the flips.
    const uint64_t before = PhysicsExtension::GetShapeBuildCount();
    flippable.Flip();
    EXPECT_TRUE(flippable.IsFlipped());
    EXPECT_EQ(PhysicsExtension::GetShapeBuildCount(), before + 1);
    flippable.Flip();
    EXPECT_FALSE(hero->GetFlipped());
    // The second flip returns to the original facing but still costs a build, giving two in total.
    EXPECT_EQ(PhysicsExtension::GetShapeBuildCount(), before + 2);
}

// A restarted collectible has spin off and the collectible mark, whatever its snapshot held;
// while simulating it never touches the hero.
TEST_F(CollisionShapeTest, CollectiblesAtRestartAndWithTheHero)
{
    WriteBlueprint("gem", R"(
ObjectData = { Extensions = { CollectibleExtension = {}, PositionExtension = {},
    PhysicsExtension = {} },
    MotionModel = { Motions = { { Name = "show", Animations = {
        { Path = "DATA:pics/shown.anim", Name = "shown", MinFreq = 0, MaxFreq = 0 } } } } } }
)");
    scenes::ExtensionScene scene;
    Object* gem = scene.Add("gem", Vector2F(300, 300));
    Object* hero = scene.Add("hero", Vector2F(400, 300));
    scene.SetHero(hero);
    // The hero is already set, so it is the scene not having started that lets the pair collide.
    // The same query after Start gives the opposite answer.
    EXPECT_TRUE(CollisionFilter::CanCollide(gem, hero)) << "not simulating";
    scene.Start();
    EXPECT_FALSE(gem->GetModel()->IsSpinEnabled());
    EXPECT_TRUE(gem->GetModel()->IsCollectible());
    EXPECT_FALSE(CollisionFilter::CanCollide(gem, hero));
    EXPECT_FALSE(CollisionFilter::CanCollide(hero, gem));
    // The gem and the other object stay as they are; only the scene's hero is taken away. That the
    // pair collides again shows the exception hangs on who is the hero, not on the blueprint.
    scene.SetHero(nullptr);
    EXPECT_TRUE(CollisionFilter::CanCollide(gem, hero));
}
