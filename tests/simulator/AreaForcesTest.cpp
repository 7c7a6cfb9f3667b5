// Area effects and scans over recording bodies: every force, velocity and state change is
// compared in raw Fixed bits.
#include "simulator/AreaForces.h"

#include "util/HashString.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Runs the area effects (wind, vortex, anti-gravity, reflector) and the two scans on a fake scene
// and compares what they did to its bodies. A test adds bodies to the scene, sets their public
// fields to describe the situation, makes one call and then reads the vectors and counters in
// which each body logged the calls it received. Forces are only logged and never move a body, so
// several calls in a row start from the state the test has set. Logs grow from call to call, and a
// test that calls an effect twice clears them or counts on the sum.
Fixed F(double value)
{
    return Fixed(value);
}

Vector2F V(double x, double y)
{
    return Vector2F(Fixed(x), Fixed(y));
}

// Takes the coordinates as bit patterns, for results no short decimal hits exactly. With 32
// fraction bits, 0x7'F333'3333 is 7.95 cut off at the last bit.
Vector2F Raw(Fixed::Raw x, Fixed::Raw y)
{
    return Vector2F(Fixed::FromRaw(x), Fixed::FromRaw(y));
}

// A body that records what the effects do to it.
class RecordingBody : public AreaBody
{
public:
    // The blueprint name is kept only as its hash, the form in which the effects ask for it; that
    // is how a body becomes a "goal" in these tests.
    explicit RecordingBody(Vector2F position, const char* blueprint = "rock")
        : position(position), hash(HashString(blueprint))
    {
    }

    uint32_t GetGuid() const override { return guid; }
    uint32_t GetBlueprintHash() const override { return hash; }
    bool IsVisible() const override { return visible; }
    bool IsDead() const override { return dead; }
    Vector2F GetPosition() const override { return position; }
    Vector2F GetVelocity() const override { return velocity; }
    Vector2F GetFacing() const override { return facing; }
    bool IsBodyMovable() const override { return movable; }
    // Applies the value and logs it as well, so that setting a velocity to what it already was
    // still shows up in a test.
    void SetVelocity(const Vector2F& v) override
    {
        velocity = v;
        velocitySets.push_back(v);
    }
    // Leaves velocity and position alone: turning a force into motion is no part of these tests.
    void ApplyForce(const Vector2F& force) override { forces.push_back(force); }
    void ForcePosition(const Vector2F& p) override
    {
        position = p;
        ++moves;
    }
    bool IsWalker() const override { return walker; }
    int GetWalkerState() const override { return walkerState; }
    void ResetWalking() override { ++resets; }
    void DelayLanding() override { ++delays; }
    // Only logs the request. walkerState stays as it was, so a test that wants an inactive walker
    // has to set that field itself, unlike with SetFlyingState, which does change the state.
    void SetWalkerActive(bool active) override { activations.push_back(active); }
    bool IsFlyer() const override { return flyer; }
    unsigned GetFlyingState() const override { return flyingState; }
    void SetFlyingState(unsigned state) override
    {
        flyingState = state;
        stateSets.push_back(state);
    }
    int32_t GetLastReflector() const override { return lastReflector; }
    void SetLastReflector(int32_t id) override { lastReflector = id; }
    // Zero stands for "edible by nobody"; without the second condition a body left at 0 would
    // match an eater of 0.
    bool IsEdibleBy(uint32_t eater) const override { return edibleBy == eater && eater != 0; }
    bool HasInternalForce() const override { return internalForce; }
    Fixed GetCounteractCoefficient() const override { return counteract; }

    Vector2F position;
    uint32_t hash;
    uint32_t guid = 7;
    bool visible = true;
    bool dead = false;
    Vector2F velocity;
    Vector2F facing = V(1, 0);
    bool movable = true;
    bool walker = false;
    int walkerState = 0;
    bool flyer = false;
    // A flyer starts out enabled; tests of disabled ones set kFlyDisabled themselves.
    unsigned flyingState = AreaBody::kFlyUp;
    int32_t lastReflector = 0;
    uint32_t edibleBy = 0;
    bool internalForce = false;
    Fixed counteract;

    std::vector<Vector2F> forces;
    std::vector<Vector2F> velocitySets;
    std::vector<bool> activations;
    std::vector<unsigned> stateSets;
    int resets = 0;
    int delays = 0;
    int moves = 0;
};

class FakeScene : public AreaScene
{
public:
    // The scene owns the body, and the returned reference stays good while more are added, because
    // the vector holds pointers and growing it does not move the bodies. Every body joins the
    // current list; only those with spawned set join the spawned list too, which is what the
    // reflector test tells apart.
    RecordingBody& Add(Vector2F position, const char* blueprint = "rock", bool spawned = false)
    {
        bodies.push_back(std::make_unique<RecordingBody>(position, blueprint));
        list.push_back(bodies.back().get());
        if (spawned)
            spawnedList.push_back(bodies.back().get());
        return *bodies.back();
    }
    const std::vector<AreaBody*>& GetCurrentList() override { return list; }
    const std::vector<AreaBody*>& GetSpawnedList() override { return spawnedList; }
    Vector2F GetGravity() const override { return gravity; }
    int GetDrawingOrder(uint32_t hash) const override
    {
        auto it = orders.find(hash);
        // A blueprint without an entry has drawing order 0, so only tests that care about the
        // order need to fill the map.
        return it == orders.end() ? 0 : it->second;
    }

    Vector2F gravity = V(0, 10);
    std::map<uint32_t, int> orders;
    // Owns the bodies; the two lists below only point into it, so an entry can be erased from a
    // list while the body itself lives on.
    std::vector<std::unique_ptr<RecordingBody>> bodies;
    std::vector<AreaBody*> list;
    std::vector<AreaBody*> spawnedList;
};

// ---- Wind ----

struct WindCase
{
    const char* name;
    Vector2F position;
    Vector2F velocity;
    // The square of how far outside the box the wind still acts: 100 means 10 units.
    Fixed marginSquared;
    Fixed fade;
    // Shifts the fade outward and is also the highest speed the wind leaves a body.
    Fixed reach;
    std::vector<Vector2F> forces;
    std::vector<Vector2F> velocitySets;
};

class WindTest : public ::testing::TestWithParam<WindCase>
{
};

// Both logs are compared whole, so an empty vector in a case means that the call must not be made
// at all, not that it is made with zero.
TEST_P(WindTest, PushesInsideTheBoxAndCapsSpeeds)
{
    const WindCase& c = GetParam();
    FakeScene scene;
    RecordingBody& body = scene.Add(c.position);
    body.velocity = c.velocity;
    // An axis-aligned box from (-200, -200) to (200, 200), force (10, 0) from the origin.
    AreaForces::CreateWind(scene, V(0, 0), F(0), F(-200), F(200), F(-200), F(200), c.marginSquared,
                           V(10, 0), c.fade, c.reach);
    EXPECT_EQ(body.forces, c.forces);
    EXPECT_EQ(body.velocitySets, c.velocitySets);
}

// The expected push is force * (1 - (distance - reach) / fade). At 50 with fade 100 and reach 0
// that is 10 * 0.5 = 5; at 20 with reach 50 it is 10 * 1.3 = 13, more than the full force. A fade
// of 0 gives no push but still caps: speed 30 becomes 5, the reach. At x = 205 the body is 5
// outside the box, and 25 is below the squared margin of 100, so it gets 10 * 0.795.
const WindCase kWindCases[] = {
    {"NoMarginActsOnNothing", V(50, 0), V(3, 4), F(0), F(100), F(0), {}, {}},
    {"HalfForceHalfwayThroughTheFade", V(50, 0), V(0, 0), F(1), F(100), F(0), {V(5, 0)}, {}},
    {"SpeedLimitOfReachZero", V(50, 0), V(3, 4), F(1), F(100), F(0), {V(5, 0)}, {V(0, 0)}},
    {"NothingAtTheEndOfTheFade", V(100, 0), V(0, 0), F(1), F(100), F(0), {}, {}},
    {"StrongerInsideReach", V(20, 0), V(0, 0), F(1), F(100), F(50), {V(13, 0)}, {}},
    {"ZeroFadeOnlyCaps", V(20, 0), V(0, 30), F(1), F(0), F(5), {}, {V(0, 5)}},
    {"OutsideTheBoxAndMargin", V(250, 0), V(0, 0), F(100), F(1000), F(0), {}, {}},
    {"InsideTheMargin", V(205, 0), V(0, 0), F(100), F(1000), F(0), {Raw(0x7'F333'3333, 0)}, {}},
};
// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WindTest, ::testing::ValuesIn(kWindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindTest, RotatedBoxWalkersAndSkippedObjects)
{
    FakeScene scene;
    // A box along the diagonal: rotated by -pi/4, (30, 30) lies on the u axis at about 42.4.
    RecordingBody& diagonal = scene.Add(V(30, 30));
    // The same rotation puts this one at about (0, -42.4), far outside the strip from -5 to 5 even
    // with the margin of 1.
    RecordingBody& offAxis = scene.Add(V(30, -30));
    RecordingBody& goal = scene.Add(V(30, 30), "goal");
    RecordingBody& hidden = scene.Add(V(30, 30));
    hidden.visible = false;
    RecordingBody& still = scene.Add(V(30, 30));
    still.movable = false;
    RecordingBody& walker = scene.Add(V(30, 30));
    walker.walker = true;
    // A walker is pushed although its body is not movable, while the plain body above with the
    // same setting is skipped.
    walker.movable = false;
    RecordingBody& againstWalker = scene.Add(V(30, 30));
    againstWalker.walker = true;
    againstWalker.velocity = V(-40, -40); // the push does not reach past its velocity
    RecordingBody& fallingWalker = scene.Add(V(30, 30));
    fallingWalker.walker = true;
    fallingWalker.walkerState = AreaBody::kWalkerFalling;
    fallingWalker.velocity = V(-40, -40);
    AreaForces::CreateWind(scene, V(0, 0), F(-0.785398), F(0), F(100), F(-5), F(5), F(1), V(2, 2),
                           F(100), F(50));

    // The distance is about 42.43, so the factor is 1 - (42.43 - 50) / 100 = 1.0757, and 2 *
    // 1.0757 gives 2.1515 on both axes.
    const Vector2F push = Raw(0x2'26C6'DC27, 0x2'26C6'DC27);
    EXPECT_EQ(diagonal.forces, std::vector<Vector2F>{push});
    EXPECT_TRUE(offAxis.forces.empty());
    EXPECT_TRUE(goal.forces.empty());
    EXPECT_TRUE(hidden.forces.empty());
    EXPECT_TRUE(still.forces.empty());
    // A walker pushed along its way starts falling with its speed kept.
    EXPECT_EQ(walker.forces, std::vector<Vector2F>{push});
    EXPECT_EQ(walker.resets, 1);
    EXPECT_EQ(walker.delays, 1);
    EXPECT_EQ(walker.velocitySets, std::vector<Vector2F>{V(0, 0)});
    // Against its motion a walking walker gets nothing; a falling one still does.
    EXPECT_TRUE(againstWalker.forces.empty());
    EXPECT_EQ(againstWalker.resets + againstWalker.delays, 0);
    EXPECT_EQ(fallingWalker.forces, std::vector<Vector2F>{push});
    EXPECT_EQ(fallingWalker.resets, 0);
    EXPECT_EQ(fallingWalker.delays, 0);
}

// ---- Vortex ----

TEST(VortexTest, PullsEdiblesDampedWithLiftAgainstGravity)
{
    FakeScene scene;
    const uint32_t eater = HashString("eater");
    RecordingBody& atCentre = scene.Add(V(0, 0));
    atCentre.edibleBy = eater;
    atCentre.velocity = V(4, 2);
    RecordingBody& flyer = scene.Add(V(0, 0));
    flyer.edibleBy = eater;
    flyer.flyer = true;
    flyer.velocity = V(4, 2);
    RecordingBody& below = scene.Add(V(0, -5));
    below.edibleBy = eater;
    RecordingBody& onEdge = scene.Add(V(6, 8));
    onEdge.edibleBy = eater;
    RecordingBody& notEdible = scene.Add(V(0, 0));
    RecordingBody& disabledFlyer = scene.Add(V(0, -5));
    disabledFlyer.edibleBy = eater;
    disabledFlyer.flyer = true;
    disabledFlyer.flyingState = AreaBody::kFlyDisabled;

    // The 100 is a squared radius: the body at (6, 8) is exactly 10 away and is already left out.
    AreaForces::CreateVortex(scene, V(0, 0), eater, F(100), F(2), F(0.5), F(3));
    // Damping takes half the velocity (4, 2) away, which gives (-2, -1), and the lift of 3 against
    // downward gravity makes it (-2, -4). An enabled flyer gets the damping without the lift.
    EXPECT_EQ(atCentre.forces, std::vector<Vector2F>{V(-2, -4)});
    EXPECT_EQ(flyer.forces, std::vector<Vector2F>{V(-2, -1)});
    // The number fits (5 * 2 - 3) * (1 - 25 / 100) = 5.25: the pull towards the centre less the
    // lift, faded by the squared distance over the squared radius. A disabled flyer is lifted like
    // any other body.
    EXPECT_EQ(below.forces, std::vector<Vector2F>{V(0, 5.25)});
    EXPECT_TRUE(onEdge.forces.empty());
    EXPECT_TRUE(notEdible.forces.empty());
    EXPECT_EQ(disabledFlyer.forces, std::vector<Vector2F>{V(0, 5.25)});

    // The lift follows gravity's sign; with no vertical gravity there is none.
    for (auto [gravityY, liftY] : {std::pair{-10.0, 3.0}, std::pair{0.0, 0.0}})
    {
        scene.gravity = V(0, gravityY);
        atCentre.forces.clear();
        atCentre.velocity = V(0, 0);
        AreaForces::CreateVortex(scene, V(0, 0), eater, F(100), F(2), F(0.5), F(3));
        // Without gravity a force is still applied, with the value zero, so the log holds one
        // entry and is not empty.
        EXPECT_EQ(atCentre.forces, std::vector<Vector2F>{V(0, liftY)}) << gravityY;
    }
    // A zero radius acts on nothing.
    below.forces.clear();
    AreaForces::CreateVortex(scene, V(0, 0), eater, F(0), F(2), F(0.5), F(3));
    EXPECT_TRUE(below.forces.empty());
}

// ---- Anti-gravity ----

TEST(AntigravityTest, PushesAwayFromGravityAndStopsCreatures)
{
    FakeScene scene;
    scene.gravity = V(0, 500);
    RecordingBody& plain = scene.Add(V(0, 0));
    RecordingBody& balloon = scene.Add(V(0, 0));
    balloon.internalForce = true;
    balloon.counteract = F(1);
    RecordingBody& idleBalloon = scene.Add(V(0, 0));
    idleBalloon.internalForce = true;
    RecordingBody& walker = scene.Add(V(0, 0));
    walker.walker = true;
    walker.movable = false;
    RecordingBody& inactiveWalker = scene.Add(V(0, 0));
    inactiveWalker.walker = true;
    inactiveWalker.walkerState = AreaBody::kWalkerInactive;
    RecordingBody& flyer = scene.Add(V(0, 0));
    flyer.flyer = true;
    RecordingBody& stuck = scene.Add(V(0, 0));
    stuck.movable = false;
    RecordingBody& goal = scene.Add(V(0, 0), "goal");

    // Only gravity's sign counts, not its size: with gravity at 500 the push is still the 100
    // passed in.
    AreaForces::CreateAntigravity(scene, F(100));
    const std::vector<Vector2F> up{V(0, -100)};
    EXPECT_EQ(plain.forces, up);
    // A body with a force of its own gets the push times its counteract coefficient, in gravity's
    // direction: 1 * 100 downward. The idle one keeps the default coefficient and gets no call.
    EXPECT_EQ(balloon.forces, std::vector<Vector2F>{V(0, 100)});
    EXPECT_TRUE(idleBalloon.forces.empty());
    EXPECT_EQ(walker.forces, up);
    EXPECT_EQ(walker.activations, std::vector<bool>{false});
    EXPECT_EQ(inactiveWalker.forces, up);
    // A walker that is inactive already is pushed like the others but not switched off a second
    // time.
    EXPECT_TRUE(inactiveWalker.activations.empty());
    EXPECT_EQ(flyer.forces, up);
    EXPECT_EQ(flyer.stateSets, std::vector<unsigned>{AreaBody::kFlyDisabled});
    EXPECT_TRUE(stuck.forces.empty());
    EXPECT_TRUE(goal.forces.empty());

    // Disabled flyers are not set again; the push turns with gravity.
    scene.gravity = V(0, -1);
    flyer.forces.clear();
    AreaForces::CreateAntigravity(scene, F(100));
    EXPECT_EQ(flyer.forces, std::vector<Vector2F>{V(0, 100)});
    EXPECT_EQ(flyer.stateSets.size(), 1u);
}

TEST(AntigravityTest, CancelTurnsFlyersTheWayTheyFace)
{
    struct Case
    {
        Vector2F facing;
        unsigned state;
    };
    // The larger part of the facing decides, and a tie as in (1, 1) goes sideways. Sideways means
    // right only for a positive x, so a facing of (0, 0) ends up as left.
    const Case cases[] = {
        {V(1, 1), AreaBody::kFlyRight}, {V(0, -1), AreaBody::kFlyUp},
        {V(-1, 0), AreaBody::kFlyLeft}, {V(0.5, 1), AreaBody::kFlyDown},
        {V(0, 0), AreaBody::kFlyLeft},
    };
    FakeScene scene;
    for (const Case& c : cases)
    {
        RecordingBody& flyer = scene.Add(V(0, 0), "goal"); // goals are included
        flyer.flyer = true;
        flyer.flyingState = AreaBody::kFlyDisabled;
        flyer.facing = c.facing;
        flyer.velocity = V(3, -2);
    }
    // Added after the flyers, so that the index of a case is also the index of its body in the
    // loop below.
    RecordingBody& walker = scene.Add(V(0, 0));
    walker.walker = true;
    walker.flyer = true; // a walker only walks again
    AreaForces::CancelAntigravity(scene);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(scene.bodies[i]->stateSets, std::vector<unsigned>{cases[i].state}) << i;
        // The velocity from before the cancel is set once more, so a flyer turns without losing
        // its speed.
        EXPECT_EQ(scene.bodies[i]->velocitySets, std::vector<Vector2F>{V(3, -2)}) << i;
    }
    EXPECT_EQ(walker.activations, std::vector<bool>{true});
    EXPECT_TRUE(walker.stateSets.empty());
}

// ---- Reflector ----

TEST(ReflectorTest, TurnsAFlyerOncePerEntry)
{
    FakeScene scene;
    RecordingBody& flyer = scene.Add(V(3, 4), "bird", true);
    flyer.flyer = true;
    RecordingBody& levelFlyer = scene.Add(V(3, 4), "bird", false); // not spawned
    levelFlyer.flyer = true;
    const int32_t id = 42;
    // A squared radius: (3, 4) lies at 25, just inside, and (10, 0) at 100 is well outside.
    const Fixed r2 = F(26);

    EXPECT_TRUE(AreaForces::CreateReflector(scene, V(0, 0), id, r2, AreaBody::kFlyLeft));
    // Turning also moves the flyer onto the reflector's own position, so it leaves from the centre
    // whichever way it came in.
    EXPECT_EQ(flyer.position, V(0, 0));
    EXPECT_EQ(flyer.flyingState, AreaBody::kFlyLeft);
    EXPECT_EQ(flyer.lastReflector, id);
    EXPECT_EQ(levelFlyer.moves, 0);
    // Staying inside: not again.
    EXPECT_FALSE(AreaForces::CreateReflector(scene, V(0, 0), id, r2, AreaBody::kFlyLeft));
    // Disabled inside: not again either.
    flyer.flyingState = AreaBody::kFlyDisabled;
    EXPECT_FALSE(AreaForces::CreateReflector(scene, V(0, 0), id, r2, AreaBody::kFlyLeft));
    // Turned elsewhere while inside: turned back.
    flyer.flyingState = AreaBody::kFlyUp;
    EXPECT_TRUE(AreaForces::CreateReflector(scene, V(0, 0), id, r2, AreaBody::kFlyLeft));
    // Leaving clears the mark; coming back turns it again.
    flyer.position = V(10, 0);
    EXPECT_FALSE(AreaForces::CreateReflector(scene, V(0, 0), id, r2, AreaBody::kFlyLeft));
    EXPECT_EQ(flyer.lastReflector, 0);
    flyer.position = V(1, 0);
    // The flyer is flying left already, so it is the cleared mark and not its direction that lets
    // it be turned again.
    EXPECT_TRUE(AreaForces::CreateReflector(scene, V(0, 0), id, r2, AreaBody::kFlyLeft));
    // The three moves are the first entry, the turn back from flying up, and the return after
    // leaving.
    EXPECT_EQ(flyer.moves, 3);
    // Another reflector's mark is not cleared by this one; a zero radius turns nothing.
    flyer.lastReflector = 9;
    flyer.position = V(10, 0);
    EXPECT_FALSE(AreaForces::CreateReflector(scene, V(0, 0), id, F(0), AreaBody::kFlyLeft));
    EXPECT_EQ(flyer.lastReflector, 9);
}

// ---- Scans ----

TEST(ScanTest, GoalNearbyAndInFront)
{
    FakeScene scene;
    scene.orders[HashString("goal")] = 5;
    scene.orders[HashString("rock")] = 1;
    scene.orders[HashString("cloud")] = 9;
    scene.Add(V(0, 3), "goal");

    // Beside the seeker (dot product 0): only without the front test.
    EXPECT_FALSE(AreaForces::ScanForGoal(scene, V(0, 0), V(1, 0), F(4), true));
    // The 4 is a plain distance, unlike the reflector's radius: the goal is 3 away, and its square
    // 9 would not be below 4.
    EXPECT_TRUE(AreaForces::ScanForGoal(scene, V(0, 0), V(1, 0), F(4), false));
    EXPECT_TRUE(AreaForces::ScanForGoal(scene, V(0, 0), V(0, 1), F(4), true));
    EXPECT_FALSE(AreaForces::ScanForGoal(scene, V(0, 0), V(0, -1), F(4), true));
    EXPECT_FALSE(AreaForces::ScanForGoal(scene, V(0, 0), V(0, 1), F(3), false)); // strictly

    // The walk from the top ends at the first object drawn below the goals.
    scene.Add(V(100, 100), "rock");
    // The walk starts at the body added last. The cloud's order 9 is not below the goals' 5, so it
    // goes on; the rock's 1 is, so it stops before it gets to the goal.
    scene.Add(V(100, 100), "cloud");
    EXPECT_FALSE(AreaForces::ScanForGoal(scene, V(0, 0), V(0, 1), F(4), false));
}

TEST(ScanTest, ClosestEdibleInTheStrip)
{
    FakeScene scene;
    const uint32_t eater = HashString("eater");
    auto add = [&](Vector2F at, bool edible = true) -> RecordingBody&
    {
        RecordingBody& body = scene.Add(at);
        body.edibleBy = edible ? eater : 0;
        return body;
    };
    // Both this body and the next lie about 10.05 away and 1 off the axis, so only their order in
    // the list can decide between them.
    RecordingBody& ahead = add(V(10, 1));
    RecordingBody& tie = add(V(10, -1));
    RecordingBody& behind = add(V(-5, 0));
    add(V(3, 5));             // outside the strip
    add(V(2, 0), false);      // not edible
    add(V(1, 0)).dead = true; // dead
    const Vector2F east = V(1, 0);
    // The widths and ranges stay float here, as the scan takes them, while positions are Fixed.
    auto scan = [&](float halfWidth, float range, bool bothSides)
    {
        return AreaForces::ScanForClosestEdible(scene, V(0, 0), eater, east, halfWidth, range,
                                                bothSides);
    };

    // One side only keeps what lies on or behind the line across the eater.
    EXPECT_EQ(scan(2.9f, 100.f, true), &behind);
    // The bodies at (1, 0) and (2, 0) would be nearer than this one at distance 5, so the result
    // also shows that dead and inedible ones are passed over.
    EXPECT_EQ(scan(2.9f, 100.f, false), &behind);
    // Closer than the range, strictly; range 0 finds nothing.
    EXPECT_EQ(scan(2.9f, 5.f, true), nullptr);
    EXPECT_EQ(scan(2.9f, 0.f, true), nullptr);

    behind.edibleBy = 0;
    EXPECT_EQ(scan(2.9f, 100.f, true), &ahead); // the earlier of two at the same distance
    // What is left lies ahead of the eater, and the one-sided scan does not take it.
    EXPECT_EQ(scan(2.9f, 100.f, false), nullptr);
    // The half width is truncated to Fixed; a strip too narrow for (10, +-1) takes neither.
    EXPECT_EQ(scan(0.5f, 100.f, true), nullptr);
    // Takes the first body off the list only; the scene still owns it, so the references above
    // stay valid.
    scene.list.erase(scene.list.begin());
    EXPECT_EQ(scan(2.9f, 100.f, true), &tie);
}
} // namespace
