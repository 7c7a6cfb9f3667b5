// Holding: taking objects out of play, carrying them, releasing them, the cart's achievement,
// clones, and held objects that are deleted while held.
#include "ExtensionTestSupport.h"
#include "extensions/HoldingExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/WalkingExtension.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "scenes/ExtensionScene.h"

using namespace ExtensionTest;

namespace
{
class HoldingTest : public ExtensionFixture
{
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        WriteBlueprint("bag", Body("HoldingExtension = {},"));
        WriteBlueprint("wagon", Body("HoldingExtension = {}, RollingExtension = {},"));
        WriteBlueprint("pebble", Body(""));
        WriteBlueprint("gem", Body("CollectibleExtension = {},"));
        WriteBlueprint("strider", Body("WalkingExtension = { speed = 2.0, walking_offset = 8.0 },"));
    }
    static std::string Body(const std::string& extra)
    {
        return "ObjectData = { Extensions = { " + extra +
               " PositionExtension = {}, PhysicsExtension = {} }, MotionModel = { Motions = { "
               "{ Name = \"body\", Animations = { { Path = \"DATA:images/roller.anim\", Name = "
               "\"body\", MinFreq = 0, MaxFreq = 0 } } } } } }\n";
    }
    static HoldingExtension& Holding(Object* object) { return *object->GetExtension<HoldingExtension>(); }
};
} // namespace

// A held object leaves play (no collisions, no physics, hidden, not updated) and travels with
// its holder; released, it comes back where the holder is, at rest, into play again.
TEST_F(HoldingTest, HoldCarryRelease)
{
    scenes::ExtensionScene scene;
    scene.SetGravity(Vector2F());
    Object* bag = scene.Add("bag", Vector2F(100, 100));
    Object* pebble = scene.Add("pebble", Vector2F(200, 100));
    scene.Start();
    EXPECT_FALSE(Holding(bag).IsHoldingAny());
    Holding(bag).HoldObject(pebble);
    EXPECT_TRUE(Holding(bag).IsHolding(pebble));
    EXPECT_TRUE(Holding(bag).IsHoldingAny());
    EXPECT_FALSE(pebble->IsVisible() || pebble->GetUpdate());
    EXPECT_FALSE(pebble->GetModel()->IsPhysicsEnabled());
    EXPECT_FALSE(pebble->GetExtension<PhysicsExtension>()->IsCollisionEnabled());
    EXPECT_EQ(Holding(bag).GetHolds(), std::vector<Object*>{pebble});

    bag->GetModel()->EnablePhysics();
    bag->GetModel()->SetVelocity(Vector2F(2, 0));
    scene.Run(5);
    EXPECT_EQ(pebble->GetPosition(), bag->GetPosition());
    Holding(bag).ReleaseAll();
    EXPECT_FALSE(Holding(bag).IsHoldingAny());
    EXPECT_TRUE(pebble->IsVisible() && pebble->GetUpdate());
    EXPECT_TRUE(pebble->GetModel()->IsPhysicsEnabled());
    EXPECT_TRUE(pebble->GetExtension<PhysicsExtension>()->IsCollisionEnabled());
    EXPECT_EQ(pebble->GetVelocity(), Vector2F()) << "placed, not thrown";

    Holding(bag).ReleaseAll(); // nothing held: nothing happens
    EXPECT_FALSE(Holding(bag).IsHoldingAny());
}

// Holding the same object twice warns once and keeps one entry; the object's walking is reset
// both times. A level restart empties the list without touching the objects.
TEST_F(HoldingTest, HoldingTwiceAndReset)
{
    scenes::ExtensionScene scene;
    Object* bag = scene.Add("bag", Vector2F(100, 100));
    Object* strider = scene.Add("strider", Vector2F(200, 100));
    scene.Start();
    auto* walker = strider->GetExtension<WalkingExtension>();
    LogCapture log;
    Holding(bag).HoldObject(strider);
    walker->SetState(WES_Standing);
    Holding(bag).HoldObject(strider);
    EXPECT_EQ(walker->GetState(), WES_Falling) << "reset again";
    EXPECT_EQ(log.Count("Already holding this object!"), 1);
    EXPECT_EQ(Holding(bag).GetHeldCount(), 1u);
    Holding(bag).HoldObject(nullptr);
    EXPECT_EQ(Holding(bag).GetHeldCount(), 1u);
    Holding(bag).Reset();
    EXPECT_FALSE(Holding(bag).IsHoldingAny());
    EXPECT_FALSE(strider->IsVisible()) << "its own restart brings it back";
}

// A collectible carried by a holder that rolls reports "MoveTreatWithCart"; other pairs do not.
TEST_F(HoldingTest, CartAchievement)
{
    scenes::ExtensionScene scene;
    Object* wagon = scene.Add("wagon", Vector2F(100, 100));
    Object* bag = scene.Add("bag", Vector2F(300, 100));
    Object* gem = scene.Add("gem", Vector2F(200, 100));
    Object* gem2 = scene.Add("gem", Vector2F(210, 100));
    Object* pebble = scene.Add("pebble", Vector2F(220, 100));
    scene.Start();
    Holding(wagon).HoldObject(pebble);
    Holding(bag).HoldObject(gem2);
    EXPECT_TRUE(m_requests.achievements.empty());
    Holding(wagon).HoldObject(gem);
    EXPECT_EQ(m_requests.achievements, std::vector<std::string>{"MoveTreatWithCart"});
}

// A clone of a holder holds nothing; a held object deleted meanwhile is forgotten.
TEST_F(HoldingTest, ClonesAndDeletedObjects)
{
    scenes::ExtensionScene scene;
    Object* bag = scene.Add("bag", Vector2F(100, 100));
    Object* pebble = ObjectManager::GetInstance()->CreateObject("pebble");
    ASSERT_NE(pebble, nullptr);
    scene.Start();
    Holding(bag).HoldObject(pebble);
    Object* copy = ObjectManager::GetInstance()->CloneObject(*bag);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(Holding(copy).IsHoldingAny());
    ObjectManager::GetInstance()->RemoveObject(copy);

    ObjectManager::GetInstance()->RemoveObject(pebble);
    EXPECT_FALSE(Holding(bag).IsHoldingAny());
    EXPECT_TRUE(Holding(bag).GetHolds().empty());
    scene.Run(2);
    EXPECT_EQ(Holding(bag).GetHeldCount(), 0u);
    Holding(bag).ReleaseAll();
}
