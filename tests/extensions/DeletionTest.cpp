// Objects deleted while others still refer to them: held objects, attached objects and their
// holders, claimed and hidden food and the eaters that took it, sucked food and heroes. The
// simulation steps on without touching freed memory (run under scripts/sanitize.sh).
#include "ExtensionTestSupport.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "extensions/CanBeAttachedExtension.h"
#include "extensions/CanHaveThingsAttachedExtension.h"
#include "extensions/EaterExtension.h"
#include "extensions/EdibleExtension.h"
#include "extensions/EmotionManager.h"
#include "extensions/HoldingExtension.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "scenes/ExtensionScene.h"

using namespace ExtensionTest;

namespace
{
class DeletionTest : public ExtensionFixture
{
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        // Both motions show the same frames. "eat" exists because the eaters need a motion of that
        // name to play, and "standing" is what the objects start with.
        const std::string frame = "MotionModel = { Motions = { { Name = \"standing\", Animations "
                                  "= { { Path = \"DATA:images/roller.anim\", Name = \"a\", "
                                  "MinFreq = 0, MaxFreq = 0 } } }, { Name = \"eat\", Animations "
                                  "= { { Path = \"DATA:images/roller.anim\", Name = \"b\", "
                                  "MinFreq = 0, MaxFreq = 0 } } } }, DefaultAnimation = "
                                  "\"standing\" }";
        // The extension text is pasted directly in front of PositionExtension, so each caller must
        // end it with a comma or the Lua table does not parse.
        const auto body = [&](const std::string& extensions)
        {
            return "ObjectData = { Extensions = { " + extensions +
                   " PositionExtension = {}, PhysicsExtension = {} }, " + frame + " }\n";
        };
        WriteBlueprint("bag", body("HoldingExtension = {},"));
        // Both eaters are listed by blueprint name, because food ignores an offer to an eater that
        // is not on its list.
        WriteBlueprint("pebble", body("EdibleExtension = { Eaters = { \"mouth\", \"hoover\" } },"));
        WriteBlueprint("mouth", body("EaterExtension = { radius = 40.0, frames_to_eat = 0, "
                                     "excess_frames = 5 },"));
        // The holding extension makes a sucking eater keep its food in the hold instead of
        // destroying it, so a test can delete food that is being held.
        WriteBlueprint("hoover", body("EaterExtension = { sucks_food = true, radius = 40.0, "
                                      "frames_to_eat = 1 }, HoldingExtension = {},"));
        WriteBlueprint("post", body("CanHaveThingsAttachedExtension = { shape = \"point\" },"));
        WriteBlueprint("bead", body("CanBeAttachedExtension = {},"));
        WriteBlueprint("mood_happy", body("EmotionExtension = { emotion = \"happy\" },"));
        WriteBlueprint("mood_scared", body("EmotionExtension = { emotion = \"scared\" },"));
        WriteBlueprint("mood_angry", body("EmotionExtension = { emotion = \"angry\" },"));
    }
};
} // namespace

TEST_F(DeletionTest, HeldObjectDeleted)
{
    scenes::ExtensionScene scene;
    Object* bag = scene.Add("bag", Vector2F(100, 100));
    Object* pebble = scene.Add("pebble", Vector2F(150, 100));
    scene.Start();
    bag->GetExtension<HoldingExtension>()->HoldObject(pebble);
    scene.Step();
    scene.Remove(pebble);
    // The steps run while the hold may still refer to the deleted pebble, giving the holder the
    // chance to notice and drop it.
    scene.Run(3);
    auto& holding = *bag->GetExtension<HoldingExtension>();
    EXPECT_FALSE(holding.IsHoldingAny());
    // Releasing with nothing left to release must not reach for the pebble that is gone.
    holding.ReleaseAll();
    // And the other way round: the holder goes, the held object stays out of play.
    Object* other = scene.Add("pebble", Vector2F(150, 100));
    holding.HoldObject(other);
    scene.Remove(bag);
    scene.Run(3);
    // Holding hid the object, and deleting the holder is not a release, so nothing makes it
    // visible again.
    EXPECT_FALSE(other->IsVisible());
}

TEST_F(DeletionTest, AttachedObjectAndHolderDeleted)
{
    scenes::ExtensionScene scene;
    Object* post = scene.Add("post", Vector2F(100, 100));
    Object* bead = scene.Add("bead", Vector2F(110, 100));
    ASSERT_TRUE(bead->GetExtension<CanBeAttachedExtension>()->AttachTo(
        post->GetExtension<CanHaveThingsAttachedExtension>()));
    // The highlight is running when the bead goes, so the post has to cope with both the lost bead
    // and the highlight.
    post->GetExtension<CanHaveThingsAttachedExtension>()->StartHighlight();
    scene.Remove(bead);
    // The scene has not been started, so the inactive update is called by hand; the post has let
    // go of the deleted bead after this one call.
    post->UpdateInactive(scene.StepLength);
    EXPECT_FALSE(post->GetExtension<CanHaveThingsAttachedExtension>()->HasAttached());

    Object* bead2 = scene.Add("bead", Vector2F(110, 100));
    ASSERT_TRUE(bead2->GetExtension<CanBeAttachedExtension>()->AttachTo(
        post->GetExtension<CanHaveThingsAttachedExtension>()));
    // The reverse case: the holder is deleted while the bead is still attached, and the simulation
    // then starts with the bead's holder already gone.
    scene.Remove(post);
    scene.Start();
    scene.Run(3);
    // Detaching has to succeed even though there is no holder left to detach from.
    EXPECT_TRUE(bead2->GetExtension<CanBeAttachedExtension>()->AttachTo(nullptr));
}

// Food claimed by an eater that is deleted is free again. An eater whose claimed food is
// deleted carries on.
TEST_F(DeletionTest, ClaimedFoodAndItsEaterDeleted)
{
    {
        scenes::ExtensionScene scene;
        Object* mouth = scene.Add("mouth", Vector2F(100, 100));
        Object* food = scene.Add("pebble", Vector2F(110, 100));
        scene.Start();
        auto& edible = *food->GetExtension<EdibleExtension>();
        // The food lies 10 units from the mouth, well within the radius of 40, so the offer leads
        // to a claim, which the assertion below makes sure of.
        edible.OfferTo(mouth);
        ASSERT_TRUE(edible.IsTaken());
        scene.Remove(mouth);
        // The food gives up the claim during these steps; it is not told directly by the test.
        scene.Run(2);
        EXPECT_FALSE(edible.IsTaken());
        EXPECT_EQ(edible.GetEater(), nullptr);
    }
    scenes::ExtensionScene scene;
    Object* mouth = scene.Add("mouth", Vector2F(100, 100));
    Object* food = scene.Add("pebble", Vector2F(110, 100));
    scene.Start();
    // The claim comes before the "eat" motion because an eater that is already eating makes no new
    // claim.
    food->GetExtension<EdibleExtension>()->OfferTo(mouth);
    mouth->GetMotionModel()->PushMotion("eat", true, false);
    scene.Step();
    scene.Remove(food);
    scene.Run(3);
    EXPECT_FALSE(mouth->IsDead());
}

// Sucked food held by the eater, then deleted; a hero taken into a hold and deleted; the
// emotion manager's heroes deleted from outside.
TEST_F(DeletionTest, SuckedFoodAndHeroesDeleted)
{
    scenes::ExtensionScene scene;
    Object* hoover = scene.Add("hoover", Vector2F(100, 100));
    Object* food = scene.Add("pebble", Vector2F(110, 100));
    // The heroes stand 200 units from the hoover, outside its radius of 40, so the pebble is the
    // only food in play.
    for (const char* mood : {"mood_happy", "mood_scared", "mood_angry"})
        ASSERT_NE(scene.AddHero(mood, Vector2F(300, 100)), nullptr);
    scene.Start();
    hoover->GetMotionModel()->PushMotion("eat", true, false);
    // No offer is made by hand: with "eat" playing, this one step must find the eater and put the
    // pebble in its hold.
    scene.Step();
    ASSERT_TRUE(hoover->GetExtension<HoldingExtension>()->IsHolding(food));
    scene.Remove(food);
    scene.Run(2);
    EXPECT_FALSE(hoover->GetExtension<HoldingExtension>()->IsHoldingAny());

    EmotionManager& emotions = scene.Emotions();
    Object* happy = emotions.GetObject(EMOTION_Happy);
    // The hero is removed through the scene, not through the emotion manager, which must then
    // report no current object instead of a stale pointer.
    scene.Remove(happy);
    EXPECT_EQ(emotions.GetCurrentObject(), nullptr);
    emotions.AddEmotion(EMOTION_Angry, 5000, false);
    EXPECT_EQ(emotions.GetCurrentEmotion(), EMOTION_Happy) << "no hero to change from";
    // The scared hero still exists, yet the change is refused, because it needs a current hero to
    // change from.
    EXPECT_FALSE(emotions.SetEmotion(EMOTION_Scared));
    scene.Run(2);
    emotions.Reset();
    // One of the three heroes is already gone, so the manager has to clean up the other two
    // without touching the deleted one.
    emotions.DestroyObjects();
    EXPECT_EQ(emotions.GetObject(EMOTION_Scared), nullptr);
}
