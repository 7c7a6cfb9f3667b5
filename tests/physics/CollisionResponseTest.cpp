// Contact search and collision response: head-on outcomes, masses, spin, settling, thresholds.
#include "math/FixedConstants.h"
#include "math/FixedMath.h"
#include "physics/Contact.h"
#include "physics/MaskQueries.h"
#include "physics/Model.h"
#include "physics/ModelCollision.h"
#include "physics/Particle.h"
#include "physics/PixelCollision.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
const Fixed Dt = Fixed(1.0 / 30.0);

// A body with a solid square mask centred on it, moving with v per step and synchronised the
// way an object update leaves it (last position = previous position).
std::unique_ptr<Model> Body(Vector2F at, Vector2F v, int half = 5)
{
    auto body = std::make_unique<Model>(1, at);
    body->ForcePosition(at);
    body->EnablePhysics();
    body->GetCollision().SetOffset(Vector2F(-half, -half));
    body->GetCollision().SetSize(2 * half, 2 * half);
    BitMask& m = *body->GetCollision().GetMask();
    for (int r = 0; r < m.GetHeight(); ++r)
        for (int c = 0; c < m.GetWidth(); ++c)
            m.Put(c, r, true);
    for (Particle* p : body->GetParticles())
        p->SetPreviousPosition(p->GetPosition() - v);
    body->SyncCollision();
    body->SetWakeCooldown(0);
    return body;
}

Vector2F Velocity(const Model& m)
{
    return m.GetPositionParticle().GetPosition() - m.GetPositionParticle().GetPreviousPosition();
}

// A flat static floor whose top row is world y = top.
std::unique_ptr<PixelCollision> Floor(int top)
{
    auto floor = std::make_unique<PixelCollision>();
    floor->SetSize(200, 20);
    floor->position = floor->previousPosition = Vector2F(-100, top);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 200; ++c)
            floor->GetMask()->Put(c, r, true);
    return floor;
}
} // namespace

TEST(Contact, HeadOnBodiesSeparateAlongTheAxisAndEqualiseNormalVelocity)
{
    // Restitution 0, equal masses: the normal components become equal.
    auto a = Body(Vector2F(0, 0), Vector2F(3, 0));
    auto b = Body(Vector2F(9, 0), Vector2F(-3, 0));
    int count;
    Vector2F point, relative;
    ASSERT_TRUE(ResolveModelCollision(*a, *b, count, point, relative, Dt, 0, false));
    EXPECT_EQ(relative, Vector2F(-6, 0));
    EXPECT_GT(count, 0);
    EXPECT_EQ(Velocity(*a).x, Velocity(*b).x);
    EXPECT_EQ(Velocity(*a).y, Fixed());
    EXPECT_FALSE(ModelsOverlap(*a, *b));
    // Straight on: no spin.
    EXPECT_EQ(a->GetFacing(), Vector2F(1, 0));
}

TEST(Contact, FullRestitutionSwapsHeadOnVelocities)
{
    auto a = Body(Vector2F(0, 0), Vector2F(3, 0));
    auto b = Body(Vector2F(9, 0), Vector2F(-3, 0));
    a->SetRestitution(Fixed(1));
    b->SetRestitution(Fixed(1));
    int count;
    Vector2F point, relative;
    ASSERT_TRUE(ResolveModelCollision(*a, *b, count, point, relative, Dt, 0, false));
    EXPECT_EQ(Velocity(*a), Vector2F(-3, 0));
    EXPECT_EQ(Velocity(*b), Vector2F(3, 0));
}

TEST(Contact, ImmovableBodyTakesNoVelocityAndZeroMassesChangeNothing)
{
    auto a = Body(Vector2F(0, 0), Vector2F(3, 0));
    auto wall = Body(Vector2F(9, 0), Vector2F(0, 0));
    wall->DisablePhysics(); // mass 0: not movable, not at rest
    EXPECT_EQ(wall->GetMass(), Fixed());
    int count;
    Vector2F point, relative;
    ASSERT_TRUE(ResolveModelCollision(*a, *wall, count, point, relative, Dt, 0, false));
    EXPECT_EQ(Velocity(*a).x, Fixed(-3) * Fixed(0)); // restitution 0: stops along the normal
    EXPECT_EQ(wall->GetPosition(), Vector2F(9, 0));

    // Both immovable: nothing moves without force; with force the weights are 0.
    auto c = Body(Vector2F(0, 0), Vector2F(3, 0));
    auto d = Body(Vector2F(9, 0), Vector2F(-3, 0));
    c->DisablePhysics();
    d->DisablePhysics();
    ASSERT_TRUE(ResolveModelCollision(*c, *d, count, point, relative, Dt, 0, true));
    EXPECT_EQ(relative, Vector2F(-6, 0));
}

TEST(Contact, ThresholdIgnoresSmallOverlaps)
{
    // Two cells overlap: corner cells of 2x2-cell contact.
    auto a = Body(Vector2F(0, 0), Vector2F(0, 0));
    auto b = Body(Vector2F(9, 9), Vector2F(0, 0));
    int count;
    Vector2F point, relative;
    EXPECT_FALSE(ResolveModelCollision(*a, *b, count, point, relative, Dt, 3, false));
    EXPECT_EQ(count, 1);
    auto c = Body(Vector2F(0, 0), Vector2F(0, 0));
    auto d = Body(Vector2F(9, 8), Vector2F(0, 0));
    EXPECT_FALSE(ResolveModelCollision(*c, *d, count, point, relative, Dt, 3, false));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(ResolveModelCollision(*c, *d, count, point, relative, Dt, 1, false));
}

TEST(Contact, AlreadyOverlappingBodiesArePushedApartWithoutBisection)
{
    auto a = Body(Vector2F(0, 0), Vector2F(0, 0));
    auto b = Body(Vector2F(6, 0), Vector2F(0, 0));
    CollisionResponse ra, rb;
    ASSERT_TRUE(FindContact(a->GetCollision(), b->GetCollision(), ra, rb));
    EXPECT_EQ(ra.normal, Vector2F(1, 0));
    // Half-unit steps each until the masks no longer share a cell.
    EXPECT_EQ(ra.position, Vector2F(-2, 0));
    EXPECT_EQ(rb.position, Vector2F(8, 0));
}

TEST(Contact, BodyFallingOnTheFloorBouncesBySomeRestitution)
{
    auto floor = Floor(10);
    auto body = Body(Vector2F(0, 6), Vector2F(0, 4));
    body->SetRestitution(Fixed(0.5));
    int count;
    Vector2F point, velocity;
    ASSERT_TRUE(ResolveTerrainCollision(*floor, *body, count, point, velocity, Dt, 0, false));
    EXPECT_EQ(velocity, Vector2F(0, 4));
    EXPECT_EQ(Velocity(*body), Vector2F(0, -2));
    EXPECT_LE(body->GetPosition().y, Fixed(5));
    EXPECT_FALSE(MasksShareBit(*floor->GetMask(), *body->GetCollision().GetMask(), floor->position,
                               body->GetPosition()));
}

TEST(Contact, RestingBodyCreepingBackSnapsToItsLastPosition)
{
    // Cooldown zero, moving 0.5 back toward its last position with a small velocity.
    auto floor = Floor(10);
    auto body = Body(Vector2F(0, Fixed(5.5)), Vector2F(Fixed(), Fixed(0.5)));
    int count;
    Vector2F point, velocity;
    ASSERT_TRUE(ResolveTerrainCollision(*floor, *body, count, point, velocity, Dt, 0, false));
    EXPECT_EQ(body->GetPosition(), Vector2F(0, 5));
    EXPECT_EQ(Velocity(*body), Vector2F());
    EXPECT_EQ(body->GetFacing(), Vector2F(1, 0));
}

TEST(Contact, SpinDependsOnTheLeverArmNotTheNormal)
{
    // Falling flat onto the floor: the contact point (the mean of the shared cells' corners)
    // lies straight below the body's position when the body sits half a cell left.
    auto floor = Floor(10);
    auto straight = Body(Vector2F(Fixed(-0.5), Fixed(6)), Vector2F(0, 4));
    int count;
    Vector2F point, velocity;
    straight->SetRestitution(Fixed(1));
    ASSERT_TRUE(ResolveTerrainCollision(*floor, *straight, count, point, velocity, Dt, 0, false));
    EXPECT_EQ(straight->GetFacing(), Vector2F(1, 0)); // moving straight at the contact point

    // Half over the edge of a ledge, falling: the contact point lies to one side.
    auto ledge = std::make_unique<PixelCollision>();
    ledge->SetSize(20, 20);
    ledge->position = ledge->previousPosition = Vector2F(2, 10);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c)
            ledge->GetMask()->Put(c, r, true);
    auto tipping = Body(Vector2F(0, 6), Vector2F(0, 4));
    tipping->SetRestitution(Fixed(1));
    ASSERT_TRUE(ResolveTerrainCollision(*ledge, *tipping, count, point, velocity, Dt, 0, false));
    EXPECT_NE(tipping->GetFacing(), Vector2F(1, 0));
}

TEST(Contact, BoundsTouchCircleOfABody)
{
    auto body = Body(Vector2F(100, 100), Vector2F(0, 0));
    EXPECT_TRUE(body->BoundsTouchCircle(Vector2F(100, 90), Fixed(6)));
    EXPECT_FALSE(body->BoundsTouchCircle(Vector2F(100, 90), Fixed(4)));
    EXPECT_FALSE(body->BoundsTouchCircle(Vector2F(100, 100), Fixed()));
    EXPECT_TRUE(body->IsCircleSolid(Vector2F(100, 90), Fixed(6)));
    EXPECT_TRUE(body->IsPointSolid(Vector2F(104, 104)));
    EXPECT_FALSE(body->IsPointSolid(Vector2F(105, 104)));
    EXPECT_TRUE(body->IsBoxSolid(Vector2F(80, 80), Vector2F(96, 96)));
}

TEST(Contact, SearchHandsOnTheMotionLengthItTookForTheNormal)
{
    // The response reuses this length as |motion A - motion B| (or |motion| against a static
    // shape): it must be that root exactly, and only be claimed when the normal rule took it.
    struct Case
    {
        Vector2F moveA, moveB;
        bool taken;
    };
    const Case cases[] = {
        {Vector2F(-2, 1), Vector2F(0, 0), true}, // A draws back from B: against the normal
        {Vector2F(Fixed(-0.3), Fixed(0.7)), Vector2F(Fixed(0.4), Fixed(0.1)), true},
        {Vector2F(3, 0), Vector2F(-3, 0), false}, // head-on: along the normal
        {Vector2F(0, 0), Vector2F(0, 0), false},  // no motion
    };
    for (const Case& c : cases)
    {
        auto a = Body(Vector2F(0, 0), c.moveA);
        auto b = Body(Vector2F(6, 0), c.moveB);
        CollisionResponse ra, rb;
        MotionLength length;
        ASSERT_TRUE(FindContact(a->GetCollision(), b->GetCollision(), ra, rb, &length));
        EXPECT_EQ(length.known, c.taken) << c.moveA.x.ToDouble() << "," << c.moveA.y.ToDouble();
        const Vector2F relative = c.moveA - c.moveB;
        if (length.known)
        {
            EXPECT_EQ(length.value, fixed_math::sqrt(Fixed::Multiply(relative.x, relative.x) +
                                                     Fixed::Multiply(relative.y, relative.y)));
        }
    }
    // A body rising out of the floor it overlaps: its way back runs against the floor's normal.
    auto floor = Floor(10);
    for (const Vector2F move : {Vector2F(Fixed(0.5), -3), Vector2F(0, 4)})
    {
        auto body = Body(Vector2F(0, 7), move);
        CollisionResponse r;
        MotionLength length;
        ASSERT_TRUE(FindContactWithStatic(*floor, body->GetCollision(), r, &length));
        EXPECT_EQ(length.known, move.y.IsNegative());
        if (length.known)
        {
            EXPECT_EQ(length.value, fixed_math::sqrt(Fixed::Multiply(move.x, move.x) +
                                                     Fixed::Multiply(move.y, move.y)));
        }
    }
}

TEST(Contact, BodyBuriedInTheFloorLeavesByTheNearerSide)
{
    // A body deep enough that a unit's move changes nothing leaves the floor where it is
    // thinnest above it, whatever its own motion: not through the floor along its way back.
    auto floor = Floor(10); // rows 10 to 29 under the body
    for (const Vector2F move : {Vector2F(1, -1), Vector2F(3, 0), Vector2F(0, -2), Vector2F(0, 2)})
    {
        auto body = Body(Vector2F(0, 17), move); // rows 12 to 21
        CollisionResponse r;
        ASSERT_TRUE(FindContactWithStatic(*floor, body->GetCollision(), r));
        EXPECT_EQ(r.position.x, Fixed(0)) << move.x.ToDouble() << "," << move.y.ToDouble();
        EXPECT_EQ(r.position.y, Fixed(5)) << move.x.ToDouble() << "," << move.y.ToDouble();
    }
}
