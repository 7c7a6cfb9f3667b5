// Objects in a physics world: joining it, leaving it, a world that ends before its objects, random
// scopes that outlive their object, and the same run twice giving the same bits.
#include "ObjectTestSupport.h"
#include "object/GuidPool.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "object/ObjectRandomScope.h"
#include "physics/Force.h"
#include "physics/Model.h"
#include "physics/Particle.h"
#include "physics/PhysicsWorld.h"
#include "util/Random.h"

#include <algorithm>

using namespace ObjectTest;

namespace
{
// The objects' world, as a level gives it to the objects that join it.
class ObjectPhysicsTest : public ObjectFixture
{
protected:
    bool WorldHolds(const Particle* particle) const
    {
        const auto& all = m_world.GetParticles();
        return std::find(all.begin(), all.end(), particle) != all.end();
    }
    // As a member of the fixture it is destroyed after TearDown, so the managers end while this
    // world still exists.
    PhysicsWorld m_world;
};
} // namespace

// An object is made in no world: its body joins the world of the level it joins (a fixture's
// never, it does not move), and leaves it when the object goes or joins another.
TEST_F(ObjectPhysicsTest, MovingObjectsJoinAndLeaveTheirLevelsWorld)
{
    WriteBlueprint("mover", "ObjectData = {}\n");
    WriteBlueprint("fixture", "ObjectData = { DoesNotMove = true }\n");
    Object* mover = ObjectManager::GetInstance()->CreateObject("mover");
    Object* fixture = ObjectManager::GetInstance()->CreateObject("fixture");
    ASSERT_TRUE(mover && fixture);
    EXPECT_FALSE(mover->IsInPhysicsWorld()) << "made for no level yet";
    EXPECT_EQ(mover->GetPhysicsWorld(), nullptr);
    mover->SetPhysicsWorld(&m_world);
    fixture->SetPhysicsWorld(&m_world);
    EXPECT_TRUE(mover->IsInPhysicsWorld());
    EXPECT_FALSE(fixture->IsInPhysicsWorld());
    EXPECT_EQ(fixture->GetPhysicsWorld(), &m_world) << "its forces still act through the world";
    const std::vector<Particle*> particles = mover->GetModel()->GetParticles();
    for (const Particle* particle : particles)
    {
        EXPECT_TRUE(WorldHolds(particle));
        EXPECT_EQ(mover->GetID(), particle->GetOwner());
    }
    // Both particles are the mover's; the fixture was given the same world but adds none.
    EXPECT_EQ(2u, m_world.GetParticles().size());
    mover->SetPhysicsWorld(&m_world);
    EXPECT_EQ(2u, m_world.GetParticles().size()) << "joined once";
    {
        // The block makes this world end while the mover is still in it. Joining it must first
        // take the two particles out of m_world, so the counts go from 2 and 0 to 0 and 2.
        PhysicsWorld other;
        mover->SetPhysicsWorld(&other);
        EXPECT_TRUE(m_world.GetParticles().empty());
        EXPECT_EQ(2u, other.GetParticles().size());
    }
    EXPECT_EQ(mover->GetPhysicsWorld(), nullptr) << "the other world has ended";
    // The end of the other world must leave the body fit to join again, not tied to a world that
    // is gone.
    mover->SetPhysicsWorld(&m_world);
    EXPECT_EQ(2u, m_world.GetParticles().size());
    ObjectManager::GetInstance()->RemoveObject(mover);
    EXPECT_TRUE(m_world.GetParticles().empty());
    ObjectManager::GetInstance()->RemoveObject(fixture);
}

// The object is deleted with two scopes open on it, so both scopes close after it is gone. The
// generator must still return to 1234, the seed it had before the outer scope.
TEST_F(ObjectPhysicsTest, ScopeThatOutlivesItsObjectRestoresTheGenerator)
{
    WriteBlueprint("brief", "ObjectData = {}\n");
    // Made with new and not through the manager, so the test itself has to release the GUID and
    // delete the object.
    auto* object = new Object(GuidPool::TakeHead());
    RandomModeScope deterministic(true);
    Random::SetSeed("test", 1234u);
    {
        ObjectRandomScope outer(object);
        {
            ObjectRandomScope inner(object);
            EXPECT_EQ(2, ObjectRandomScope::GetDepth(object));
            // The draw moves the generator on, so the last check cannot pass just because nothing
            // happened.
            Random::NextDouble();
            GuidPool::Release(object->GetID());
            delete object;
        }
    }
    EXPECT_EQ(1234u, Random::GetSeed("test"));
}

// Opening the outermost scope of an object loads its seed into the generator; closing it stores
// the seed reached in the object and puts back what was there before. Here the generator goes from
// 1234 to 11, then to 22, and comes back the same way. A second scope on an object that already
// has one open only raises its depth.
TEST_F(ObjectPhysicsTest, ScopesOfTwoObjectsNestAndKeepTheirSequences)
{
    auto* a = new Object(GuidPool::TakeHead());
    auto* b = new Object(GuidPool::TakeHead());
    a->SetSeed(11u);
    b->SetSeed(22u);
    RandomModeScope deterministic(true);
    Random::SetSeed("test", 1234u);
    uint32_t aAfter = 0, bAfter = 0;
    {
        ObjectRandomScope outerA(a);
        EXPECT_EQ(11u, Random::GetSeed("test"));
        Random::NextDouble();
        // Where a's sequence stands after one draw. The generator must be here again when b's
        // scope closes, and a must keep this value at the end.
        aAfter = Random::GetSeed("test");
        {
            ObjectRandomScope outerB(b);
            EXPECT_EQ(22u, Random::GetSeed("test"));
            {
                // a's scope is open already: the sequence stays b's.
                ObjectRandomScope innerA(a);
                EXPECT_EQ(2, ObjectRandomScope::GetDepth(a));
                EXPECT_EQ(22u, Random::GetSeed("test"));
                Random::NextDouble();
            }
            EXPECT_EQ(1, ObjectRandomScope::GetDepth(a));
            // Read after innerA has closed, so it includes the draw made there: that draw advanced
            // b's sequence, although the scope was a's.
            bAfter = Random::GetSeed("test");
        }
        EXPECT_EQ(0, ObjectRandomScope::GetDepth(b));
        EXPECT_EQ(bAfter, b->GetSeed());
        EXPECT_EQ(aAfter, Random::GetSeed("test"));
    }
    EXPECT_EQ(aAfter, a->GetSeed());
    EXPECT_EQ(1234u, Random::GetSeed("test"));

    // An object deleted while a later one's scope is open inside its own.
    {
        // The outer object goes first this time. Deleting a must not disturb b's depth, and
        // closing both scopes must still lead back to 1234.
        ObjectRandomScope outerA(a);
        {
            ObjectRandomScope outerB(b);
            // The GUID is read from the object, so it has to be released before the delete.
            GuidPool::Release(a->GetID());
            delete a;
            EXPECT_EQ(1, ObjectRandomScope::GetDepth(b));
        }
        EXPECT_EQ(0, ObjectRandomScope::GetDepth(b));
    }
    EXPECT_EQ(1234u, Random::GetSeed("test"));
    GuidPool::Release(b->GetID());
    delete b;
}

TEST_F(ObjectPhysicsTest, SameRunTwiceGivesTheSameBits)
{
    // Only x is random. The y impulse is a fixed -50 on each call, which lets the check on y below
    // hold whatever is drawn.
    WriteBlueprint("jitter", "ObjectData = {}\nfunction Update()\n"
                             " local r = fixed_math.random()\n"
                             " this:ApplyImpulse(Vector2(r * 100, fixed_float(-50)))\nend\n");
    // Each run sets the same seed and makes its own five objects, but the world is shared, so a
    // run has to leave it empty for the next.
    auto run = [&]()
    {
        RandomModeScope deterministic(true);
        Random::SetSeed("test", Random::kInitialSeed);
        std::vector<Object*> objects;
        for (int i = 0; i < 5; ++i)
        {
            Object* object = ObjectManager::GetInstance()->CreateObject("jitter");
            object->SetPhysicsWorld(&m_world);
            object->ForcePosition(Vector2F(i * 20, 0));
            object->OnInit(false);
            object->SetUpdate(true);
            objects.push_back(object);
        }
        // Each value is xored in and the result multiplied by an odd number, which can be undone
        // modulo 2^64. If a single mixed value differs between the runs, the hashes are therefore
        // sure to differ.
        uint64_t hash = 1469598103934665603ull;
        auto mix = [&hash](Fixed value)
        { hash = (hash ^ static_cast<uint64_t>(value.GetRaw())) * 1099511628211ull; };
        // Sixty steps of 1/30 cover about 2 units of time. Stepping, ticking and the rest check
        // are separate passes in creation order, so both runs do the same work in the same order.
        for (int step = 0; step < 60; ++step)
        {
            m_world.Step(Fixed(1) / 30);
            for (Object* object : objects)
                object->Tick(Fixed(1) / 30);
            for (Object* object : objects)
                object->CheckAtRest();
        }
        for (Object* object : objects)
        {
            // Without this the test would prove little: objects that never moved would also give
            // equal hashes.
            EXPECT_LT(object->GetPosition().y, Fixed(-1)) << "the impulses moved nothing";
            mix(object->GetPosition().x);
            mix(object->GetPosition().y);
            mix(object->GetRawFacing().x);
            // The seed shows a different number of draws even where the positions agree. FromRaw
            // only carries its bits into the type that mix takes.
            mix(Fixed::FromRaw(object->GetSeed()));
            // Also takes the body out of m_world, so the second run does not start among the first
            // run's particles.
            ObjectManager::GetInstance()->RemoveObject(object);
        }
        return hash;
    };
    const uint64_t first = run();
    const uint64_t second = run();
    EXPECT_EQ(first, second);
}
