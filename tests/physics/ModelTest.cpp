// The physics body: placement, facing, the rest test and waking.
#include "physics/Model.h"

#include "physics/Constraint.h"
#include "physics/Contact.h"
#include "physics/Particle.h"
#include "physics/PixelCollision.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
// The constructor alone leaves the body's constraint disabled, so the helper has to switch physics
// on itself. The box gets offset (-4, -4) and size 8 by 8, half its size back on each axis.
std::unique_ptr<Model> AwakeBody(Vector2F at)
{
    auto body = std::make_unique<Model>(1, at);
    body->ForcePosition(at);
    body->EnablePhysics();
    body->GetCollision().SetOffset(Vector2F(-4, -4));
    body->GetCollision().SetSize(8, 8);
    return body;
}

// One object update: synchronise, then the rest test.
void Check(Model& body)
{
    body.SyncCollision();
    body.UpdateRestState();
}

// Compares each axis within 1e-4. It serves the facing results, where the fixed-point direction
// may round in the last digits; plain position sums are compared exactly instead.
void ExpectNear(const Vector2F& a, const Vector2F& b)
{
    EXPECT_NEAR(a.x.ToDouble(), b.x.ToDouble(), 1e-4);
    EXPECT_NEAR(a.y.ToDouble(), b.y.ToDouble(), 1e-4);
}

// Moves every particle of the body by the same amount, so the offset between position and facing
// particle stays as it was and the body shifts without turning.
void Nudge(Model& body, Vector2F by)
{
    for (Particle* p : body.GetParticles())
        p->Move(by);
}
} // namespace

TEST(Model, ConstructionPlacesTheFacingParticleTenToTheRight)
{
    // The first argument comes back as the particles' owner. The facing particle starts 10 units
    // along (1, 0), so a body at (100, 50) has it at (110, 50).
    Model body(7, Vector2F(100, 50));
    EXPECT_EQ(body.GetFacingParticle().GetPosition(), Vector2F(110, 50));
    EXPECT_EQ(body.GetPositionParticle().GetPosition(), Vector2F(100, 50));
    EXPECT_EQ(body.GetFacingParticle().GetOwner(), 7);
    EXPECT_FALSE(body.GetConstraint().enabled);
    EXPECT_EQ(body.GetFacing(), Vector2F(1, 0));
    EXPECT_EQ(body.GetRawMass(), Fixed(10));
}

TEST(Model, QuietBodyFallsAsleepOnItsTenthCheckAndStopsDead)
{
    auto body = AwakeBody(Vector2F(0, 0));
    // The drift adds up to about 0.9 over these nine checks and 1.0 at the tenth, which still
    // counts as quiet, so the body falls asleep although it moved before every check.
    for (int i = 1; i <= 9; ++i)
    {
        Nudge(*body, Vector2F(Fixed(0.1), Fixed()));
        Check(*body);
        EXPECT_EQ(body->GetRestCounter(), i);
        EXPECT_FALSE(body->IsAtRest());
    }
    Nudge(*body, Vector2F(Fixed(0.1), Fixed()));
    Check(*body);
    EXPECT_TRUE(body->IsAtRest());
    EXPECT_FALSE(body->IsPhysicsEnabled());
    // Velocity is position minus previous position, so equal values mean that no leftover motion
    // survives the sleep. The collision box keeps its own pair and must be stopped as well.
    const Particle& p = body->GetPositionParticle();
    EXPECT_EQ(p.GetPosition(), p.GetPreviousPosition());
    EXPECT_EQ(body->GetCollision().position, body->GetCollision().previousPosition);
}

TEST(Model, CreepingBodyRestartsItsCountOncePastTheQuietDistance)
{
    // 0.5 per check: 1.0 (squared 1.0) still quiet, 1.5 (squared 2.25) not.
    auto body = AwakeBody(Vector2F(0, 0));
    // Distance is measured from where the count last restarted, not from the previous check;
    // otherwise steps of 0.5 would stay quiet for good. The third check, at 1.5, gives 0 and
    // becomes the new origin, so 2.0 and 2.5 count 1 and 2, and 3.0 is again 1.5 away and gives 0.
    const int expected[] = {1, 2, 0, 1, 2, 0};
    for (int e : expected)
    {
        Nudge(*body, Vector2F(Fixed(0.5), Fixed()));
        Check(*body);
        EXPECT_EQ(body->GetRestCounter(), e);
    }
}

TEST(Model, SleepingBodyWakesWhenItsSupportMovesFarEnoughOrVanishes)
{
    struct Case
    {
        Fixed platformMove;
        bool wakes;
    };
    // The squared moves are 9, 10.24 and about 10.05, so the waking limit lies between 9 and
    // 10.05. The negative case shows that the direction of the move does not matter.
    const Case cases[] = {{Fixed(3), false}, {Fixed(3.2), true}, {Fixed(-3.17), true}};
    for (const Case& c : cases)
    {
        auto platform = AwakeBody(Vector2F(0, 10));
        auto body = AwakeBody(Vector2F(0, 0));
        // Nine checks leave the body one short of sleep. The contact is added just before the
        // tenth, so the support is known at the moment the body falls asleep.
        for (int i = 0; i < 9; ++i)
            Check(*body);
        body->AddContact(*platform);
        EXPECT_EQ(body->GetContactCount(), 1u);
        Check(*body);
        ASSERT_TRUE(body->IsAtRest());
        // Only the platform moves here. The sleeping body gets no push of its own, so the next
        // check can wake it only by looking at its support.
        platform->SetPosition(platform->GetPosition() + Vector2F(c.platformMove, Fixed()));
        Check(*body);
        EXPECT_EQ(!body->IsAtRest(), c.wakes) << c.platformMove.ToDouble();
        if (c.wakes)
        {
            EXPECT_EQ(body->GetRestCounter(), 0);
            EXPECT_EQ(body->GetWakeCooldown(), 10);
        }
    }
    // The support is deleted while the body sleeps on it: the body wakes, nothing dangles.
    auto platform = AwakeBody(Vector2F(0, 10));
    auto body = AwakeBody(Vector2F(0, 0));
    for (int i = 0; i < 9; ++i)
        Check(*body);
    body->AddContact(*platform);
    Check(*body);
    ASSERT_TRUE(body->IsAtRest());
    // Locals are destroyed in reverse order, so the body would normally go before its platform.
    // The explicit reset turns that round and leaves a sleeper whose support no longer exists when
    // the next check runs.
    platform.reset();
    Check(*body);
    EXPECT_FALSE(body->IsAtRest());
}

TEST(Model, WakeUpAndVelocityTable)
{
    auto body = AwakeBody(Vector2F(0, 0));
    for (int i = 0; i < 3; ++i)
        Check(*body);
    // The argument is an upper limit for the rest count, not a new value: a count of 3 stays 3,
    // while the 9 reached below drops to 7.
    body->WakeUp(7);
    EXPECT_EQ(body->GetRestCounter(), 3);
    for (int i = 0; i < 6; ++i)
        Check(*body);
    ASSERT_EQ(body->GetRestCounter(), 9);
    body->WakeUp(7);
    EXPECT_EQ(body->GetRestCounter(), 7);

    auto sleeper = AwakeBody(Vector2F(0, 0));
    for (int i = 0; i < 10; ++i)
        Check(*sleeper);
    ASSERT_TRUE(sleeper->IsAtRest());
    // A zero velocity must not disturb a sleeper. A nonzero one has to switch physics back on and
    // clear the count, or the body would hold a velocity without moving.
    sleeper->SetVelocity(Vector2F(0, 0));
    EXPECT_TRUE(sleeper->IsAtRest());
    sleeper->SetVelocity(Vector2F(1, 0));
    EXPECT_FALSE(sleeper->IsAtRest());
    EXPECT_TRUE(sleeper->IsPhysicsEnabled());
    EXPECT_EQ(sleeper->GetRestCounter(), 0);
}

TEST(Model, PlacementAndFacing)
{
    auto body = AwakeBody(Vector2F(0, 0));
    // Putting the facing particle on the body's centre leaves an offset of length zero, which has
    // no direction to normalise. The facing must still be a unit vector, here the initial (1, 0).
    body->SetFacingParticle(Vector2F(0, 0));
    EXPECT_EQ(body->GetFacing(), Vector2F(1, 0));

    // ForcePosition: 10-unit spacing along the old facing, no velocity, no spin.
    body->SetFacingParticle(Vector2F(0, 3));
    // The facing offset is only 3 long at this point. Its direction (0, 1) is kept and its length
    // becomes 10 again, which puts the particle at (50, 60).
    body->ForcePosition(Vector2F(50, 50));
    ExpectNear(body->GetFacingParticle().GetPosition(), Vector2F(50, 60));
    EXPECT_EQ(body->GetFacingParticle().GetPreviousPosition(),
              body->GetFacingParticle().GetPosition());
    EXPECT_EQ(body->GetPosition(), Vector2F(50, 50));

    // PlaceAt: the jump becomes velocity.
    body->PlaceAt(Vector2F(53, 46));
    const Particle& p = body->GetPositionParticle();
    // From (50, 50) to (53, 46) is a jump of (3, -4), and the previous position stays behind to
    // hold it. The facing particle comes along at its spacing of 10.
    EXPECT_EQ(p.GetPosition() - p.GetPreviousPosition(), Vector2F(3, -4));
    ExpectNear(body->GetFacingParticle().GetPosition(), Vector2F(53, 56));

    // DrivePosition moves without velocity; SetPosition keeps it.
    body->SetVelocity(Vector2F(2, 0));
    // Keeping the velocity (2, 0) means that the previous position has to shift together with the
    // position, to (-2, 0).
    body->SetPosition(Vector2F(0, 0));
    EXPECT_EQ(p.GetPosition() - p.GetPreviousPosition(), Vector2F(2, 0));
    body->DrivePosition(Vector2F(10, 10));
    EXPECT_EQ(p.GetPosition() - p.GetPreviousPosition(), Vector2F(0, 0));
    EXPECT_EQ(body->GetPosition(), Vector2F(10, 10));

    // SetFacing carries spin, ForceFacing does not.
    body->SetFacing(Vector2F(0, 1));
    ExpectNear(body->GetFacingParticle().GetPosition(), Vector2F(10, 20));
    // A gap between the facing particle's two positions is what integration reads as motion, and
    // on this particle that is spin. ForceFacing below closes the gap.
    EXPECT_NE(body->GetFacingParticle().GetPreviousPosition(),
              body->GetFacingParticle().GetPosition());
    body->ForceFacing(Vector2F(-1, 0));
    ExpectNear(body->GetFacingParticle().GetPosition(), Vector2F(0, 10));
    ExpectNear(body->GetFacingParticle().GetPreviousPosition(), Vector2F(0, 10));
    ExpectNear(body->GetLastFacing(), Vector2F(-1, 0));
}

TEST(Model, SnapshotRestoresStateAndPhysicsSwitch)
{
    auto body = AwakeBody(Vector2F(5, 5));
    body->SetMass(Fixed(3));
    // Everything changed from here to RestoreState has to be undone, including the physics switch
    // and the constraint flag that goes with it. The wake cooldown is expected at 10 afterwards,
    // as after a wake.
    body->SaveState();
    body->SetMass(Fixed(7));
    body->SetVelocity(Vector2F(4, 4));
    body->DisablePhysics();
    body->SetSupportDepth(50);
    body->SetCollectible(true);
    body->RestoreState();
    EXPECT_EQ(body->GetRawMass(), Fixed(3));
    EXPECT_TRUE(body->IsPhysicsEnabled());
    EXPECT_TRUE(body->GetConstraint().enabled);
    EXPECT_EQ(body->GetSupportDepth(), 0);
    EXPECT_FALSE(body->IsCollectible());
    EXPECT_EQ(body->GetPositionParticle().GetPosition(), Vector2F(5, 5));
    EXPECT_EQ(body->GetWakeCooldown(), 10);
    // Mass counts only while the body can move.
    body->DisablePhysics();
    // GetMass reports zero for a body that is neither simulated nor movable in collisions, while
    // the raw mass of 3 stays stored and shows again once the body is movable.
    EXPECT_EQ(body->GetMass(), Fixed());
    body->SetMovableInCollision(true);
    EXPECT_EQ(body->GetMass(), Fixed(3));
}

TEST(Model, PairOfResponsesEqualsTheTwoOneByOne)
{
    // Awake, asleep, physics off and movable, spin off; turning or not: the pair call leaves both
    // bodies exactly as two single calls do.
    struct Case
    {
        bool asleepA, offB, movableB, spinA;
        Fixed angleA, angleB;
    };
    // The zero angles, for the first body in the second row and for the second body in the last,
    // cover pairs in which only one body is asked to turn. The last row also asks for a turn with
    // spin off.
    const Case cases[] = {
        {false, false, false, true, Fixed(0.3), Fixed(-0.2)},
        {false, false, false, true, Fixed(), Fixed(0.1)},
        {true, false, false, true, Fixed(0.05), Fixed(0.05)},
        {false, true, true, true, Fixed(0.2), Fixed(0.4)},
        {false, true, false, false, Fixed(0.7), Fixed()},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<Model> one[2], pair[2];
        // Both array names decay to pointers here, so the loop fills the real arrays. Building
        // both sets by the same steps leaves the way of calling as the only difference between
        // them.
        for (auto* bodies : {one, pair})
        {
            bodies[0] = AwakeBody(Vector2F(Fixed(10.25), Fixed(20.5)));
            bodies[1] = AwakeBody(Vector2F(Fixed(17.75), Fixed(21.125)));
            bodies[0]->SetFacing(Vector2F(Fixed(0.6), Fixed(0.8)));
            bodies[0]->SetSpinEnabled(c.spinA);
            if (c.asleepA)
                for (int i = 0; i < 12; ++i)
                    Check(*bodies[0]);
            if (c.offB)
                bodies[1]->DisablePhysics();
            bodies[1]->SetMovableInCollision(c.movableB);
        }
        CollisionResponse ra{c.angleA, Vector2F(Fixed(9.75), Fixed(20.0)), Vector2F(0, -1),
                             Vector2F(Fixed(0.5), Fixed(-1.25))};
        CollisionResponse rb{c.angleB, Vector2F(Fixed(18.5), Fixed(21.5)), Vector2F(0, -1),
                             Vector2F(Fixed(-0.75), Fixed(0.25))};
        one[0]->HandleCollision(ra);
        one[1]->HandleCollision(rb);
        Model::HandleCollisionPair(*pair[0], ra, *pair[1], rb);
        for (int k = 0; k < 2; ++k)
        {
            for (int i = 0; i < 2; ++i)
            {
                // The comparison is exact on purpose: the pair call may not differ even by
                // rounding. Previous positions are compared too, since a difference there would
                // show up as velocity one step later.
                EXPECT_EQ(pair[k]->GetParticles()[i]->GetPosition(),
                          one[k]->GetParticles()[i]->GetPosition());
                EXPECT_EQ(pair[k]->GetParticles()[i]->GetPreviousPosition(),
                          one[k]->GetParticles()[i]->GetPreviousPosition());
            }
            EXPECT_EQ(pair[k]->GetCollision().position, one[k]->GetCollision().position);
            EXPECT_EQ(pair[k]->GetCollision().previousPosition,
                      one[k]->GetCollision().previousPosition);
            EXPECT_EQ(pair[k]->GetRestCounter(), one[k]->GetRestCounter());
            EXPECT_EQ(pair[k]->IsPhysicsEnabled(), one[k]->IsPhysicsEnabled());
        }
    }
}

TEST(Model, TurnsAlikeWhetherTheFacingWasReadBefore)
{
    // A collision's turn takes the length of the facing offset from the last facing read when
    // the offset is the one read. Bodies read before (both, one or none, the move between taking
    // both particles along) turn exactly as bodies never read.
    const auto make = [](Vector2F at, Vector2F facingOffset)
    {
        auto body = AwakeBody(at);
        // Setting the particle directly keeps the offset as given, with lengths of about 10.04 and
        // 10.25. A remembered spacing of 10 would therefore be wrong for either body.
        body->GetFacingParticle().SetPosition(at + facingOffset);
        return body;
    };
    const Vector2F offsets[2] = {Vector2F(Fixed(9.5), Fixed(3.25)),
                                 Vector2F(Fixed(-2.75), Fixed(9.875))};
    const CollisionResponse ra{Fixed(0.3), Vector2F(Fixed(9.75), Fixed(20.0)), Vector2F(0, -1),
                               Vector2F(Fixed(0.5), Fixed(-1.25))};
    const CollisionResponse rb{Fixed(-0.2), Vector2F(Fixed(18.5), Fixed(21.5)), Vector2F(0, -1),
                               Vector2F(Fixed(-0.75), Fixed(0.25))};
    // Filled by the first run, with nothing read and the bodies handled one by one. The other
    // seven runs are held against it.
    std::vector<Vector2F> never;
    // The two low bits choose which body is read first: 0 is neither, 1 only a, 2 only b, 3 both.
    // Each choice runs one by one and paired.
    for (int read = 0; read < 4; ++read)
        for (bool paired : {false, true})
        {
            auto a = make(Vector2F(Fixed(10.25), Fixed(20.5)), offsets[0]);
            auto b = make(Vector2F(Fixed(17.75), Fixed(21.125)), offsets[1]);
            // The returned facing is dropped; the call is made for what the body remembers from
            // it.
            if (read & 1)
                a->GetFacing();
            if (read & 2)
                b->GetFacing();
            // In the other branch the comma runs its left side first, so a is handled before b, as
            // in the pair's argument order.
            if (paired)
                Model::HandleCollisionPair(*a, ra, *b, rb);
            else
                a->HandleCollision(ra), b->HandleCollision(rb);
            const std::vector<Vector2F> facings = {a->GetFacingParticle().GetPosition(),
                                                   b->GetFacingParticle().GetPosition()};
            if (never.empty())
                never = facings;
            EXPECT_EQ(facings, never) << "read " << read << (paired ? ", paired" : ", one by one");
            // Guards against an empty success: if no collision moved the facing particle, all runs
            // would agree without testing anything.
            EXPECT_FALSE(facings[0] == Vector2F(Fixed(10.25), Fixed(20.5)) + offsets[0]);
        }
}
