// Verlet integration, its speed clamp, the stick solve's random draws and the world's step.
#include "math/FixedMath.h"
#include "physics/Constraint.h"
#include "physics/Force.h"
#include "physics/Particle.h"
#include "physics/PhysicsWorld.h"
#include "support/TestSupport.h"
#include "util/Random.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace
{
const Fixed StepDt = Fixed(1.0 / 30.0);

Vector2F Velocity(const Particle& p)
{
    return p.GetPosition() - p.GetPreviousPosition();
}

// A fresh world per test; solves draw from the deterministic generator, which is put back.
struct WorldFixture : ::testing::Test
{
    PhysicsWorld& World() { return m_world; }
    PhysicsWorld m_world;
    TestSupport::RandomStateScope random;
};
} // namespace

TEST(Particle, VerletStepAddsAccelerationTimesDtSquaredInThatOrder)
{
    Particle p(1, Vector2F(10, 20));
    p.SetPreviousPosition(Vector2F(9, 20));
    p.AddForce(Vector2F(0, 500));
    p.Integrate(StepDt);
    const Fixed expectedY = Fixed(20) + (Fixed(500) * StepDt) * StepDt;
    EXPECT_EQ(p.GetPosition(), Vector2F(Fixed(11), expectedY));
    EXPECT_EQ(p.GetPreviousPosition(), Vector2F(10, 20));
    EXPECT_EQ(p.GetAcceleration(), Vector2F());
}

TEST(Particle, InactiveKeepsPositionsButLosesAcceleration)
{
    Particle p(1, Vector2F(5, 5));
    p.SetPreviousPosition(Vector2F(4, 4));
    p.AddForce(Vector2F(3, 3));
    p.SetActive(false);
    p.Integrate(StepDt);
    EXPECT_EQ(p.GetPosition(), Vector2F(5, 5));
    EXPECT_EQ(p.GetPreviousPosition(), Vector2F(4, 4));
    EXPECT_EQ(p.GetAcceleration(), Vector2F());
}

TEST(Particle, SpeedClampTable)
{
    const Fixed limit = Fixed::Multiply(StepDt, Fixed(6000));
    struct Case
    {
        Vector2F velocity;
        bool clamped;
    };
    const Case cases[] = {
        {Vector2F(limit, Fixed()), false}, // exactly the limit: not rescaled
        {Vector2F(Fixed(), limit - Fixed::FromRaw(1)), false},
        {Vector2F(Fixed(150), Fixed(150)), true}, // 212 units per step
        {Vector2F(Fixed(-300), Fixed(40)), true},
        {Vector2F(Fixed(50000), Fixed(-50000)), true}, // would wrap the squared length
    };
    for (const Case& c : cases)
    {
        Particle p(1, Vector2F(100, 100));
        p.SetPreviousPosition(Vector2F(100, 100) - c.velocity);
        p.Integrate(StepDt);
        const Vector2F v = Velocity(p);
        if (!c.clamped)
        {
            EXPECT_EQ(v, c.velocity);
            continue;
        }
        // Along the same direction, at the clamped length to Fixed precision.
        const Fixed length = fixed_math::sqrt(v.LengthSqr());
        EXPECT_LE(fixed_math::abs(length - limit), Fixed(0.001)) << length.ToDouble();
        const Fixed cross = Fixed::Multiply(v.x, c.velocity.y) - Fixed::Multiply(v.y, c.velocity.x);
        EXPECT_LE(fixed_math::abs(cross),
                  fixed_math::abs(c.velocity.x) + fixed_math::abs(c.velocity.y));
        EXPECT_EQ(v.x.Sign(), c.velocity.x.Sign());
        EXPECT_EQ(v.y.Sign(), c.velocity.y.Sign());
    }
}

TEST(StickConstraint, EverySolveDrawsTwoNumbersAndCoincidentParticlesJitter)
{
    const TestSupport::RandomStateScope keep;
    RandomModeScope scope(true);
    for (unsigned seed : {1u, 2u, 12345u, 91648253u, 4000000000u})
    {
        // The expected jitter from the same two draws.
        Random::SetSeed("test", seed);
        const int jx = Random::GetIntRange("test", -5, 5) / 2;
        const int jy = Random::GetIntRange("test", -5, 5) / 2;
        const unsigned after = Random::GetSeed("test");

        Random::SetSeed("test", seed);
        Particle a(1, Vector2F(50, 50)), b(1, Vector2F(50, 50));
        StickConstraint::SolveStick(a, b, Fixed(10));
        const Vector2F correction = (Vector2F(jx, jy) * Fixed(10)) / Fixed(2);
        EXPECT_EQ(a.GetPosition(), Vector2F(50, 50) + correction);
        EXPECT_EQ(b.GetPosition(), Vector2F(50, 50) - correction);
        EXPECT_LE(std::abs(jx), 2);
        EXPECT_EQ(Random::GetSeed("test"), after);

        // At the rest length nothing moves, but the two draws still happen.
        Random::SetSeed("test", seed);
        Particle c(1, Vector2F(0, 0)), d(1, Vector2F(10, 0));
        StickConstraint::SolveStick(c, d, Fixed(10));
        EXPECT_EQ(c.GetPosition(), Vector2F(0, 0));
        EXPECT_EQ(d.GetPosition(), Vector2F(10, 0));
        EXPECT_EQ(Random::GetSeed("test"), after);
    }
}

TEST(StickConstraint, PullsTowardRestLengthByHalfTheErrorEach)
{
    const TestSupport::RandomStateScope keep;
    RandomModeScope scope(true);
    Particle a(1, Vector2F(0, 0)), b(1, Vector2F(20, 0));
    StickConstraint::SolveStick(a, b, Fixed(10));
    EXPECT_EQ(a.GetPosition(), Vector2F(5, 0));
    EXPECT_EQ(b.GetPosition(), Vector2F(15, 0));
}

TEST_F(WorldFixture, RelaxationSolvesEachEnabledConstraintItsIterationCount)
{
    RandomModeScope scope(true);
    Random::SetSeed("test", 7);
    Particle a(1, Vector2F(0, 0)), b(1, Vector2F(30, 0));
    RigidBodyConstraint once({&a, &b}, Fixed(10));
    RigidBodyConstraint thrice({&a, &b}, Fixed(10));
    RigidBodyConstraint disabled({&a, &b}, Fixed(10));
    once.enabled = thrice.enabled = true;
    thrice.iterations = thrice.remaining = 3;
    World().AddConstraint(&once);
    World().AddConstraint(&thrice);
    World().AddConstraint(&disabled);
    World().RelaxConstraints();
    // Four solves of two draws each.
    Random::SetSeed("test", 7);
    for (int i = 0; i < 8; ++i)
        Random::NextDouble();
    const unsigned expected = Random::GetSeed("test");
    Random::SetSeed("test", 7);
    Particle c(1, Vector2F(0, 0)), d(1, Vector2F(30, 0));
    for (int i = 0; i < 4; ++i)
        StickConstraint::SolveStick(c, d, Fixed(10));
    EXPECT_EQ(Random::GetSeed("test"), expected);
    EXPECT_EQ(once.remaining, 1);
    EXPECT_EQ(thrice.remaining, 3);
    EXPECT_EQ(disabled.remaining, 1);
    World().RemoveConstraint(&once);
    World().RemoveConstraint(&thrice);
    World().RemoveConstraint(&disabled);
}

// The world solves neighbouring sticks on other particles side by side; the result must be the
// one of relaxing each constraint in turn. A mix of bodies' sticks, chains that share
// particles, sticks with coincident ends (whose moves come from the draws), inactive particles,
// disabled constraints, several iteration counts and one constraint registered twice.
TEST_F(WorldFixture, RelaxationGivesWhatRelaxingEachConstraintInTurnGives)
{
    RandomModeScope scope(true);
    struct Set
    {
        std::vector<std::unique_ptr<Particle>> particles;
        std::vector<std::unique_ptr<StickConstraint>> sticks;
        std::vector<Constraint*> order;
    };
    const auto build = [](Set& set)
    {
        std::mt19937 rng(11);
        const auto any = [&rng](int lo, int hi)
        { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        const auto point = [&] {
            return Vector2F(Fixed::FromRaw(any(-1 << 30, 1 << 30)) * any(0, 600),
                            Fixed(any(0, 99)));
        };
        for (int i = 0; i < 60; ++i)
        {
            Particle* a = set.particles.emplace_back(std::make_unique<Particle>(i, point())).get();
            const int kind = any(0, 9);
            Particle* b = kind == 0 && i > 0 ? set.particles[set.particles.size() - 2]
                                                   .get() // shares the last stick's particle
                                             : set.particles
                                                   .emplace_back(std::make_unique<Particle>(
                                                       i, kind == 1 ? a->GetPosition() : point()))
                                                   .get();
            a->SetActive(kind != 2);
            auto stick = std::make_unique<RigidBodyConstraint>(std::vector<Particle*>{a, b},
                                                               Fixed(any(1, 20)));
            stick->enabled = kind != 3;
            stick->iterations = stick->remaining = any(1, 3);
            set.order.push_back(stick.get());
            if (kind == 4)
                set.order.push_back(stick.get());
            set.sticks.push_back(std::move(stick));
        }
    };
    Set world, reference;
    build(world), build(reference);
    for (Constraint* c : world.order)
        World().AddConstraint(c);
    Random::SetSeed("test", 3);
    World().RelaxConstraints();
    const unsigned afterWorld = Random::GetSeed("test");
    for (Constraint* c : world.order)
        World().RemoveConstraint(c);
    Random::SetSeed("test", 3);
    bool solvedAny;
    do
    {
        solvedAny = false;
        for (Constraint* c : reference.order)
            solvedAny = c->Relax() || solvedAny;
    } while (solvedAny);
    EXPECT_EQ(afterWorld, Random::GetSeed("test"));
    for (size_t i = 0; i < world.particles.size(); ++i)
        ASSERT_EQ(world.particles[i]->GetPosition(), reference.particles[i]->GetPosition()) << i;
}

TEST_F(WorldFixture, RegistrationListsFollowTheirRules)
{
    Particle p(1, Vector2F(0, 0)), q(2, Vector2F(0, 0));
    World().AddParticle(&p);
    World().AddParticle(&q);
    World().AddParticle(&p);
    World().RemoveParticle(&p);
    ASSERT_EQ(World().GetParticles().size(), 2u);
    EXPECT_EQ(World().GetParticles()[0], &q);
    EXPECT_EQ(World().GetParticles()[1], &p);
    World().RemoveParticle(&p);
    World().RemoveParticle(&q);
    EXPECT_FALSE(World().RemoveParticle(&q));

    GravityForce g(Vector2F(0, 500));
    World().AddForce(&g);
    World().AddForce(&g);
    World().RemoveForce(&g);
    EXPECT_TRUE(World().GetForces().empty());
}

TEST_F(WorldFixture, GravityActsOneStepLaterAndApplyToRepeatsTheLastStep)
{
    GravityForce g(Vector2F(0, 500));
    World().AddForce(&g);
    Particle late(1, Vector2F(0, 0));
    g.ApplyTo(World(), {&late});
    EXPECT_EQ(late.GetAcceleration(), Vector2F()); // nothing applied yet

    Particle p(1, Vector2F(0, 0));
    World().AddParticle(&p);
    World().Step(StepDt);
    EXPECT_EQ(p.GetPosition(), Vector2F(0, 0)); // forces applied at the end of the step
    EXPECT_EQ(p.GetAcceleration(), Vector2F(0, 500));
    World().ApplyForce({&p}, Vector2F(100, 0)); // a push between steps
    World().Step(StepDt);
    EXPECT_EQ(p.GetPosition(), (Vector2F(100, 500) * StepDt) * StepDt);

    g.SetGravity(Vector2F(0, -500));
    g.ApplyTo(World(), {&late});
    EXPECT_EQ(late.GetAcceleration(), Vector2F(0, 500)); // what the others got this step
    World().RemoveParticle(&p);
    World().RemoveForce(&g);
}

TEST_F(WorldFixture, FiltersVetoForcesAndAllStillRun)
{
    Particle p(1, Vector2F(0, 0)), q(2, Vector2F(0, 0));
    int calls = 0;
    World().AddForceFilter(
        [&](Particle* particle, const Vector2F&)
        {
            ++calls;
            return particle == &p;
        });
    World().AddForceFilter(
        [&](Particle*, const Vector2F&)
        {
            ++calls;
            return false;
        });
    World().ApplyForce({&p, &q}, Vector2F(1, 1));
    EXPECT_EQ(p.GetAcceleration(), Vector2F());
    EXPECT_EQ(q.GetAcceleration(), Vector2F(1, 1));
    EXPECT_EQ(calls, 4);
}

TEST_F(WorldFixture, DeletedParticlesAndConstraintsLeaveTheWorld)
{
    auto p = std::make_unique<Particle>(1, Vector2F(0, 0));
    auto q = std::make_unique<Particle>(1, Vector2F(10, 0));
    auto c =
        std::make_unique<RigidBodyConstraint>(std::vector<Particle*>{p.get(), q.get()}, Fixed(10));
    World().AddConstraint(c.get());
    World().AddParticle(p.get());
    World().AddParticle(p.get());
    c.reset();
    EXPECT_TRUE(p->GetConstraints().empty());
    EXPECT_TRUE(World().GetConstraints().empty());
    p.reset();
    EXPECT_TRUE(World().GetParticles().empty());
    World().Step(StepDt); // nothing dangling to integrate

    // A particle deleted before its constraint leaves the constraint's list.
    auto r = std::make_unique<Particle>(1, Vector2F(0, 0));
    RigidBodyConstraint stick({r.get(), q.get()}, Fixed(10));
    stick.enabled = true;
    World().AddConstraint(&stick);
    r.reset();
    EXPECT_EQ(stick.GetParticles().size(), 1u);
    World().RelaxConstraints(); // a stick without two particles does nothing
    World().RemoveConstraint(&stick);
}

// A particle or a constraint is in one world at a time and knows which; a world that ends first
// lets its entries go, so they are deleted later without reaching it.
TEST_F(WorldFixture, EachEntryIsInOneWorldAtATime)
{
    Particle p(1, Vector2F(0, 0)), q(1, Vector2F(10, 0));
    RigidBodyConstraint c({&p, &q}, Fixed(10));
    World().AddParticle(&p);
    World().AddConstraint(&c);
    {
        PhysicsWorld other;
        TestSupport::LogCapture log;
        other.AddParticle(&p);
        other.AddConstraint(&c);
        EXPECT_TRUE(other.GetParticles().empty());
        EXPECT_TRUE(other.GetConstraints().empty());
        EXPECT_EQ(log.Count("stays in its own"), 2);
    }
    EXPECT_EQ(p.GetWorld(), &World());
    EXPECT_EQ(c.GetWorld(), &World());
    World().RemoveParticle(&p);
    World().RemoveConstraint(&c);
    EXPECT_EQ(p.GetWorld(), nullptr);
    EXPECT_EQ(c.GetWorld(), nullptr);
    {
        PhysicsWorld brief;
        brief.AddParticle(&q);
        brief.AddConstraint(&c);
        EXPECT_EQ(q.GetWorld(), &brief);
    }
    EXPECT_EQ(q.GetWorld(), nullptr);
    EXPECT_EQ(c.GetWorld(), nullptr);
    World().AddParticle(&q);
    EXPECT_EQ(World().GetParticles().size(), 1u) << "free to join another world";
    World().RemoveParticle(&q);
}

// Removals leave the rest in registration order, whatever was removed and however often an
// entry was registered: a particle goes one registration at a time (the first entry), a
// constraint with every registration.
TEST_F(WorldFixture, RemovalsKeepTheRegistrationOrder)
{
    std::vector<std::unique_ptr<Particle>> particles;
    std::vector<std::unique_ptr<StickConstraint>> sticks;
    for (int i = 0; i < 6; ++i)
    {
        particles.push_back(std::make_unique<Particle>(i, Vector2F(i, 0)));
        sticks.push_back(std::make_unique<StickConstraint>(Fixed(1)));
    }
    const auto add = [&](int i)
    {
        World().AddParticle(particles[i].get());
        World().AddConstraint(sticks[i].get());
    };
    for (int i : {0, 1, 2, 3, 4, 5, 2})
        add(i);
    const auto particleOrder = [&]
    {
        std::vector<int> order;
        for (const Particle* p : World().GetParticles())
            order.push_back(p->GetOwner());
        return order;
    };
    const auto stickOrder = [&]
    {
        std::vector<int> order;
        for (const Constraint* c : World().GetConstraints())
            for (int i = 0; i < 6; ++i)
                if (c == sticks[i].get())
                    order.push_back(i);
        return order;
    };
    EXPECT_TRUE(World().RemoveParticle(particles[4].get()));
    World().RemoveConstraint(sticks[4].get());
    EXPECT_EQ(particleOrder(), (std::vector<int>{0, 1, 2, 3, 5, 2}));
    // The twice-registered particle loses its first entry, the constraint both.
    EXPECT_TRUE(World().RemoveParticle(particles[2].get()));
    World().RemoveConstraint(sticks[2].get());
    EXPECT_EQ(particleOrder(), (std::vector<int>{0, 1, 3, 5, 2}));
    EXPECT_EQ(stickOrder(), (std::vector<int>{0, 1, 3, 5}));
    // Removed without a look at the list in between, then added again: at the end.
    EXPECT_TRUE(World().RemoveParticle(particles[0].get()));
    EXPECT_TRUE(World().RemoveParticle(particles[5].get()));
    EXPECT_FALSE(World().RemoveParticle(particles[4].get()));
    World().RemoveConstraint(sticks[0].get());
    World().RemoveConstraint(sticks[0].get());
    add(0);
    EXPECT_EQ(particleOrder(), (std::vector<int>{1, 3, 2, 0}));
    EXPECT_EQ(stickOrder(), (std::vector<int>{1, 3, 5, 0}));
    // Every entry knows its place again: removing the last registration of each empties the
    // lists.
    for (int i : {1, 3, 2, 0})
        EXPECT_TRUE(World().RemoveParticle(particles[i].get()));
    for (int i : {1, 3, 5, 0})
        World().RemoveConstraint(sticks[i].get());
    EXPECT_TRUE(World().GetParticles().empty());
    EXPECT_TRUE(World().GetConstraints().empty());
}
