// The physics extension: its three configuration layers, the collision shape and when it is
// rebuilt, collision reports, sleep, clones, restarts, and the objects' hit test.
#include "extensions/PhysicsExtension.h"

#include "ExtensionTestSupport.h"
#include "extensions/AltCollisionExtension.h"
#include "object/ExtensionRegistry.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/PlaceholderExtension.h"
#include "physics/Fixed16.h"
#include "physics/Model.h"
#include "physics/PhysicsWorld.h"
#include "physics/PixelCollision.h"
#include "scenes/ExtensionScene.h"

#include <vector>

using namespace ExtensionTest;

namespace
{
// A 20 x 10 picture, solid but for a notch in its top-right corner, whose origin (2, 5) is
// left of its centre; and a 6 x 30 alternative shape.
class PhysicsExtensionTest : public ExtensionFixture
{
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        WritePicture("pics/plate.png", 20, 10, [](int x, int y) { return !(x >= 16 && y < 3); });
        WriteFrameList("pics/plate.anim", {{"pics/plate.png", 2, 5}});
        WritePicture("pics/post.png", 6, 30, [](int, int) { return true; });
        WriteBlueprint("plate", R"(
ObjectData = {
    DoesNotAnimate = true,
    Extensions = {
        PhysicsExtension = { mass = 5.0 },
        AltCollisionExtension = {},
        PositionExtension = {},
    },
    MotionModel = {
        Motions = {
            { Name = "show", Animations = {
                { Path = "DATA:pics/plate.anim", Name = "plate", MinFreq = 0, MaxFreq = 0 } } },
            { Name = "alt_collision", Animations = {
                { Path = "DATA:pics/post.png", Name = "post", MinFreq = 0, MaxFreq = 0 } } },
        },
        DefaultAnimation = "show",
    },
}
)");
    }
    static WorldCollisionReport Report(uint32_t count)
    {
        WorldCollisionReport report;
        report.collision_count = count;
        report.id_1 = 1;
        report.id_2 = TerrainCollisionId;
        return report;
    }
};
} // namespace

TEST_F(PhysicsExtensionTest, RegistryHoldsTheRealClasses)
{
    const ExtensionRegistry& registry = *ExtensionRegistry::GetInstance();
    EXPECT_NE(dynamic_cast<const PhysicsExtension*>(registry.FindPrototype("PhysicsExtension")),
              nullptr);
    struct Case
    {
        const char* name;
        int type;
    };
    for (const Case& c :
         {Case{"PhysicsExtension", ET_Physics}, Case{"WalkingExtension", ET_Walking},
          Case{"FlippableExtension", ET_Flippable},
          Case{"InternalForceExtension", ET_InternalForce},
          Case{"AltCollisionExtension", ET_AltCollision}, Case{"RollingExtension", ET_Rolling},
          Case{"FlyingExtension", ET_Flying}, Case{"PositionExtension", ET_Position},
          Case{"CollectibleExtension", ET_Collectible}})
    {
        const ObjectExtensionBase* prototype = registry.FindPrototype(c.name);
        ASSERT_NE(prototype, nullptr) << c.name;
        EXPECT_EQ(prototype->GetType(), c.type) << c.name;
        EXPECT_EQ(prototype->GetOwner(), nullptr) << c.name;
    }
}

// The one table of extension classes names every class the game installs: each gets its real
// prototype, of its own type, not the placeholder.
TEST_F(PhysicsExtensionTest, EveryClassOfTheTableHasItsRealPrototype)
{
    const ExtensionRegistry& registry = *ExtensionRegistry::GetInstance();
    for (const ExtensionClassInfo& info : ExtensionClasses)
    {
        const ObjectExtensionBase* prototype = registry.FindPrototype(info.name);
        ASSERT_NE(prototype, nullptr) << info.name;
        EXPECT_EQ(dynamic_cast<const PlaceholderExtension*>(prototype), nullptr) << info.name;
        EXPECT_EQ(prototype->GetType(), info.type) << info.name;
    }
}

TEST_F(PhysicsExtensionTest, ParametersComeFromThreeLayers)
{
    // The blueprint gives only the mass; the default file gives the frictions.
    Object* plate = Create("plate");
    ASSERT_NE(plate, nullptr);
    const auto& params = plate->GetExtension<PhysicsExtension>()->GetParams();
    EXPECT_EQ(params.mass, Fixed(5));
    EXPECT_EQ(params.staticFriction, Fixed(0.5));
    EXPECT_EQ(params.kineticFriction, Fixed(0.3));
    EXPECT_TRUE(params.sleepEnabled);
    EXPECT_EQ(plate->GetModel()->GetRawMass(), Fixed(5));
    EXPECT_EQ(plate->GetModel()->GetStaticFriction(), Fixed(0.5));

    // Without the default file the constructor's values stand.
    WriteExtensionDefaults("PhysicsExtension", "PhysicsExtension = { restitution = 0.25 }\n");
    Object* second = Create("plate");
    const auto& fresh = second->GetExtension<PhysicsExtension>()->GetParams();
    EXPECT_EQ(fresh.restitution, Fixed(0.25));
    EXPECT_EQ(fresh.staticFriction, Fixed());
    EXPECT_EQ(fresh.mass, Fixed(5));
}

// The body's mask is the frame's mask turned about the frame's origin, as the picture is drawn:
// every solid cell of the frame, turned and mirrored about the position, is solid in the body.
TEST_F(PhysicsExtensionTest, ShapeTurnsAboutTheFrameOrigin)
{
    Object* plate = Create("plate");
    ASSERT_NE(plate, nullptr);
    const Vector2F at(Fixed(300), Fixed(200));
    plate->ForcePosition(at);
    const CollisionBitmap& frame = *plate->GetCurrentFrame()->GetPixelCollision();
    ASSERT_EQ(frame.width, 20);
    struct Case
    {
        Vector2F facing;
        bool flipped;
    };
    const Case cases[] = {{Vector2F(1, 0), false},
                          {Vector2F(0, 1), false},
                          {Vector2F(-1, 0), false},
                          {Vector2F(0, -1), true},
                          {Vector2F(1, 0), true}};
    for (const Case& c : cases)
    {
        plate->ForceFacing(c.facing);
        plate->SetFlipped(c.flipped);
        plate->GetExtension<PhysicsExtension>()->UpdateCollisionShape();
        int solid = 0, missed = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
            {
                Fixed lx = frame.Offset().x + Fixed(x) + Fixed(0.5);
                const Fixed ly = frame.Offset().y + Fixed(y) + Fixed(0.5);
                if (c.flipped)
                    lx = -lx;
                const Vector2F world(at.x + lx * c.facing.x - ly * c.facing.y,
                                     at.y + lx * c.facing.y + ly * c.facing.x);
                const bool inFrame = frame.Get(x, y);
                solid += inFrame;
                missed += inFrame != plate->GetModel()->IsPointSolid(world);
            }
        EXPECT_EQ(missed, 0) << "facing " << c.facing << (c.flipped ? " flipped" : "");
        EXPECT_EQ(solid, 20 * 10 - 4 * 3);
    }
}

namespace
{
// A plate alone in a scene without gravity, started and stepped once.
Object* StartWithPlate(scenes::ExtensionScene& scene)
{
    scene.SetGravity(Vector2F());
    Object* plate = scene.Add("plate", Vector2F(Fixed(300), Fixed(200)));
    if (plate)
        scene.Start(), scene.Step();
    return plate;
}
} // namespace

TEST_F(PhysicsExtensionTest, ShapeIsRebuiltOnlyWhenImageFacingOrFlipChange)
{
    scenes::ExtensionScene scene;
    Object* plate = StartWithPlate(scene);
    ASSERT_NE(plate, nullptr);
    const auto builds = [] { return PhysicsExtension::GetShapeBuildCount(); };
    uint64_t before = builds();
    scene.Run(5);
    EXPECT_EQ(builds(), before) << "nothing changed";

    // A turn rebuilds on the step it happens, and not again while the facing stays.
    plate->ForceFacing(Vector2F(0, 1));
    before = builds();
    scene.Step();
    EXPECT_EQ(builds(), before + 1);
    scene.Run(3);
    EXPECT_EQ(builds(), before + 1);

    plate->SetFlipped(true);
    scene.Step();
    EXPECT_EQ(builds(), before + 2);

    // A switch to the alternative image is a change of image.
    plate->GetExtension<AltCollisionExtension>()->SetAltCollision("post");
    scene.Step();
    EXPECT_EQ(builds(), before + 3);
    EXPECT_EQ(plate->GetModel()->GetCollision().GetMask()->GetWidth(), 30)
        << "the 6 x 30 post, turned to face down";
}

// A turn too small to show at the mask's 16.16 precision keeps the mask and moves only its
// offset: what it leaves is, bit for bit, the shape built afresh at that facing (here after a
// flip there and back).
TEST_F(PhysicsExtensionTest, ATurnBelowTheMaskPrecisionKeepsTheMaskTheFreshBuildWouldMake)
{
    scenes::ExtensionScene scene;
    Object* plate = StartWithPlate(scene);
    ASSERT_NE(plate, nullptr);
    struct Shape
    {
        int width = 0, height = 0;
        std::vector<bool> bits;
        Vector2F offset;
        bool operator==(const Shape& o) const
        {
            return width == o.width && height == o.height && bits == o.bits && offset == o.offset;
        }
    };
    const auto shapeOf = [plate]
    {
        const PixelCollision& shape = plate->GetModel()->GetCollision();
        Shape made{
            shape.GetMask()->GetWidth(), shape.GetMask()->GetHeight(), {}, shape.GetOffset()};
        for (int row = 0; row < made.height; ++row)
            for (int col = 0; col < made.width; ++col)
                made.bits.push_back(shape.GetMask()->Get(col, row));
        return made;
    };
    const auto builds = [] { return PhysicsExtension::GetShapeBuildCount(); };
    // Its particles held where the turns put them.
    plate->GetModel()->DisablePhysics();
    const Vector2F turned(Fixed(0.8), Fixed(0.6));
    plate->ForceFacing(turned);
    scene.Step();
    const Vector2F first = plate->GetRawFacing();
    const Shape before = shapeOf();

    uint64_t count = builds();
    plate->ForceFacing(Vector2F(Fixed::FromRaw(turned.x.GetRaw() + 4096), turned.y));
    scene.Step();
    const Vector2F second = plate->GetRawFacing();
    ASSERT_FALSE(second == first) << "the facing turned";
    ASSERT_EQ(fixed16::FromFixed(second.x), fixed16::FromFixed(first.x));
    ASSERT_EQ(fixed16::FromFixed(second.y), fixed16::FromFixed(first.y));
    EXPECT_EQ(builds(), count) << "the mask is kept";
    const Shape kept = shapeOf();
    EXPECT_EQ(kept.bits, before.bits);
    EXPECT_FALSE(kept.offset == before.offset) << "the offset follows the full facing";

    plate->SetFlipped(true);
    scene.Step();
    plate->SetFlipped(false);
    scene.Step();
    ASSERT_TRUE(plate->GetRawFacing() == second);
    EXPECT_EQ(builds(), count + 2);
    EXPECT_TRUE(shapeOf() == kept) << "the kept shape is the one a fresh build makes";
}

TEST_F(PhysicsExtensionTest, KeptReportsHoldTheNewestTenUntilAScriptReadsThem)
{
    Object* plate = Create("plate");
    auto& physics = *plate->GetExtension<PhysicsExtension>();
    for (uint32_t i = 1; i <= 12; ++i)
        physics.AddCollisionReport(Report(i));
    EXPECT_EQ(physics.GetStepCollisionReports().size(), 12u);
    ASSERT_EQ(physics.GetKeptCollisionReports().size(), 10u);
    EXPECT_EQ(physics.GetKeptCollisionReports().front().collision_count, 3u);
    EXPECT_EQ(physics.GetKeptCollisionReports().back().collision_count, 12u);

    // Unread, they stay across steps (the step's own reports do not).
    physics.ClearCollisionReports();
    EXPECT_TRUE(physics.GetStepCollisionReports().empty());
    EXPECT_EQ(physics.GetKeptCollisionReports().size(), 10u);

    EXPECT_EQ(physics.ReadCollisionReports().size(), 10u);
    // Many more than ten: the newest ten, oldest first, whichever slot the oldest is in.
    for (uint32_t i = 13; i <= 37; ++i)
        physics.AddCollisionReport(Report(i));
    std::vector<uint32_t> kept;
    for (const WorldCollisionReport& report : physics.GetKeptCollisionReports())
        kept.push_back(report.collision_count);
    EXPECT_EQ(kept, (std::vector<uint32_t>{28, 29, 30, 31, 32, 33, 34, 35, 36, 37}));
    physics.ClearCollisionReports();
    EXPECT_TRUE(physics.GetKeptCollisionReports().empty()) << "read: emptied at the next step";
    physics.AddCollisionReport(Report(14));
    physics.ClearCollisionReports();
    EXPECT_EQ(physics.GetKeptCollisionReports().size(), 1u) << "and kept again until read";
}

TEST_F(PhysicsExtensionTest, SleepDisabledKeepsTheBodyAwake)
{
    WriteBlueprint("restless", R"(
ObjectData = { Extensions = { PhysicsExtension = { sleep_enabled = false }, PositionExtension = {} },
    MotionModel = { Motions = { { Name = "show", Animations = {
        { Path = "DATA:pics/plate.anim", Name = "plate", MinFreq = 0, MaxFreq = 0 } } } } } }
)");
    scenes::ExtensionScene scene;
    scene.SetGravity(Vector2F());
    Object* restless = scene.Add("restless", Vector2F(Fixed(200), Fixed(200)));
    Object* plate = scene.Add("plate", Vector2F(Fixed(400), Fixed(200)));
    scene.Start();
    scene.Run(40);
    EXPECT_TRUE(plate->GetModel()->IsAtRest()) << "a still body falls asleep";
    EXPECT_FALSE(restless->GetModel()->IsAtRest());
    EXPECT_TRUE(restless->GetModel()->IsPhysicsEnabled());
}

TEST_F(PhysicsExtensionTest, CloneStartsWithCollisionsOnAndResetRestoresTheStart)
{
    Object* plate = Create("plate");
    auto& physics = *plate->GetExtension<PhysicsExtension>();
    physics.SetCollisionsEnabled(false);
    physics.AddCollisionReport(Report(4));
    Object* clone = ObjectManager::GetInstance()->CloneObject(*plate);
    m_created.push_back(clone);
    const auto& copy = *clone->GetExtension<PhysicsExtension>();
    EXPECT_TRUE(copy.IsCollisionEnabled());
    EXPECT_TRUE(copy.GetKeptCollisionReports().empty());
    EXPECT_EQ(copy.GetParams().mass, Fixed(5));
    EXPECT_EQ(clone->GetModel()->GetRawMass(), Fixed(5));
    EXPECT_EQ(copy.GetOwner(), clone);

    // A restart brings back what was saved at the start, whatever play changed.
    physics.SetCollisionsEnabled(true);
    plate->SaveStartState();
    physics.SetCollisionsEnabled(false);
    plate->Reset();
    EXPECT_TRUE(physics.IsCollisionEnabled());
    EXPECT_TRUE(physics.GetKeptCollisionReports().empty());
    EXPECT_EQ(physics.GetCachedImage(), plate->GetCurrentFrame()) << "shape rebuilt";
}

TEST_F(PhysicsExtensionTest, TakeOverRenamesTheReportsOfBothSides)
{
    scenes::ExtensionScene scene;
    Object* oldHero = scene.Add("plate", Vector2F(Fixed(100), Fixed(100)));
    Object* newHero = scene.Add("plate", Vector2F(Fixed(100), Fixed(100)));
    Object* other = scene.Add("plate", Vector2F(Fixed(200), Fixed(100)));
    const auto guid = [](const Object* o) { return static_cast<uint32_t>(o->GetID()); };
    WorldCollisionReport mine;
    mine.id_1 = guid(oldHero);
    mine.id_2 = guid(other);
    WorldCollisionReport theirs = mine;
    std::swap(theirs.id_1, theirs.id_2);
    oldHero->GetExtension<PhysicsExtension>()->AddCollisionReport(mine);
    other->GetExtension<PhysicsExtension>()->AddCollisionReport(theirs);
    oldHero->GetExtension<PhysicsExtension>()->SetCollisionsEnabled(false);

    auto& taker = *newHero->GetExtension<PhysicsExtension>();
    taker.TakeOverFrom(*oldHero->GetExtension<PhysicsExtension>());
    EXPECT_FALSE(taker.IsCollisionEnabled());
    ASSERT_EQ(taker.GetStepCollisionReports().size(), 1u);
    EXPECT_EQ(taker.GetStepCollisionReports()[0].id_1, guid(newHero));
    EXPECT_EQ(taker.GetKeptCollisionReports()[0].id_1, guid(newHero));
    const auto& seen = *other->GetExtension<PhysicsExtension>();
    EXPECT_EQ(seen.GetStepCollisionReports()[0].id_2, guid(newHero));
    EXPECT_EQ(seen.GetKeptCollisionReports()[0].id_2, guid(newHero));
}

// The hit test reads the body's mask only while it matches the picture: collisions on and no
// alternative collision image; otherwise the frame's own mask.
TEST_F(PhysicsExtensionTest, HitTestUsesTheBodyOnlyWhileItShowsTheFrame)
{
    Object* plate = Create("plate");
    const Vector2F at(Fixed(300), Fixed(200));
    plate->ForcePosition(at);
    plate->ForceFacing(Vector2F(0, 1));
    auto& physics = *plate->GetExtension<PhysicsExtension>();
    physics.UpdateCollisionShape();
    // A point right of the position: inside the frame drawn unturned, outside when turned.
    const Vector2F right = at + Vector2F(10, 0);
    const Vector2F below = at + Vector2F(0, 10);
    EXPECT_TRUE(plate->ContainsPoint(below, Fixed()));

    auto& alt = *plate->GetExtension<AltCollisionExtension>();
    alt.SetAltCollision("post");
    physics.UpdateCollisionShape();
    EXPECT_FALSE(plate->GetModel()->IsPointSolid(below)) << "the body is the turned post";
    EXPECT_TRUE(plate->GetModel()->IsPointSolid(at + Vector2F(-12, 0)));
    // With the alternative active the frame decides, turned with the object.
    EXPECT_TRUE(plate->ContainsPoint(below, Fixed()));
    EXPECT_FALSE(plate->ContainsPoint(right, Fixed()));

    alt.ClearAltCollision();
    physics.UpdateCollisionShape();
    physics.SetCollisionsEnabled(false);
    plate->ForceFacing(Vector2F(1, 0));
    // The body still holds the turned shape, but with collisions off the frame answers.
    EXPECT_TRUE(plate->ContainsPoint(right, Fixed()));
    EXPECT_FALSE(plate->ContainsPoint(below + Vector2F(0, 5), Fixed()));
}

// Bodies showing one picture turn it from one shared mask: each keeps its own turned shape,
// whatever the others show or how they face, and a body made later builds the same shape.
TEST_F(PhysicsExtensionTest, BodiesShowingOnePictureKeepTheirOwnShapes)
{
    const auto shapeOf = [](Object* object)
    {
        const BitMask& mask = *object->GetModel()->GetCollision().GetMask();
        std::vector<bool> bits{false, false};
        bits[0] = mask.GetWidth() & 1, bits[1] = mask.GetHeight() & 1;
        for (int row = 0; row < mask.GetHeight(); ++row)
            for (int col = 0; col < mask.GetWidth(); ++col)
                bits.push_back(mask.Get(col, row));
        return bits;
    };
    const auto face = [](Object* object, const Vector2F& facing, bool flipped)
    {
        object->ForceFacing(facing);
        object->SetFlipped(flipped);
        object->GetExtension<PhysicsExtension>()->UpdateCollisionShape();
    };
    Object* a = Create("plate");
    Object* b = Create("plate");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const Vector2F tilted(Fixed(0.8), Fixed(0.6));
    face(a, tilted, true);
    face(b, Vector2F(0, 1), false);
    const std::vector<bool> tiltedShape = shapeOf(a), upShape = shapeOf(b);
    EXPECT_NE(tiltedShape, upShape);

    // One of them shows the alternative image and turns; the other's shape stays.
    a->GetExtension<AltCollisionExtension>()->SetAltCollision("post");
    face(a, Vector2F(0, 1), false);
    EXPECT_GT(a->GetModel()->GetCollision().GetMask()->GetWidth(), 20)
        << "the 30-long post, turned (the plate is 20 long)";
    EXPECT_EQ(shapeOf(b), upShape);

    Object* c = Create("plate");
    ASSERT_NE(c, nullptr);
    face(c, tilted, true);
    EXPECT_EQ(shapeOf(c), tiltedShape);
    face(b, tilted, true);
    EXPECT_EQ(shapeOf(b), tiltedShape);
}
