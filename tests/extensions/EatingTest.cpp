// Eating: the zone and its edge, the side an ordinary eater eats on, the path test over the
// terrain and solid objects, the eating window, claiming and the bite, sucking food in, and
// the edible's lists and states.
#include "ExtensionTestSupport.h"
#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "extensions/EaterExtension.h"
#include "extensions/EdibleExtension.h"
#include "extensions/HoldingExtension.h"
#include "extensions/PhysicsExtension.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/BitMask.h"
#include "physics/Model.h"
#include "scenes/ExtensionScene.h"
#include "script/LuaTable.h"
#include "util/HashString.h"

#include <filesystem>
#include <fstream>

using namespace ExtensionTest;

namespace
{
class EatingTest : public ExtensionFixture
{
protected:
    void SetUp() override
    {
        ExtensionFixture::SetUp();
        // A 16 x 16 body, and an eat motion of five frames.
        WritePicture("t/body.png", 16, 16, [](int, int) { return true; });
        WritePicture("t/crumb.png", 6, 6, [](int, int) { return true; });
        WriteFrameList("t/body.anim", {{"t/body.png", 8, 8}});
        WriteFrameList("t/crumb.anim", {{"t/crumb.png", 3, 3}});
        WriteFrameList("t/eat.anim", {{"t/body.png", 8, 8},
                                      {"t/body.png", 8, 8},
                                      {"t/body.png", 8, 8},
                                      {"t/body.png", 8, 8},
                                      {"t/body.png", 8, 8}});
        WriteBlueprint("muncher", Eater("radius = 10.0, windup_frames = 1, frames_to_eat = 2, "
                                        "excess_frames = 2"));
        WriteBlueprint("slurper", Eater("sucks_food = true, radius = 40.0, windup_frames = 1, "
                                        "frames_to_eat = 3, excess_frames = 0"));
        WriteBlueprint("crumb", R"(
ObjectData = {
    DoesNotAnimate = true,
    Extensions = {
        EdibleExtension = { Eaters = { "muncher", "slurper" }, emotion_name = "angry",
                            emotion_value = 100, eaten_sound = "crunch" },
        PositionExtension = {},
        PhysicsExtension = {},
    },
    MotionModel = { Motions = { { Name = "crumb", Animations = {
        { Path = "DATA:t/crumb.anim", Name = "crumb", MinFreq = 0, MaxFreq = 0 } } } } },
}
function OnInit() end
)");
        WriteBlueprint("crate", Solid("PositionExtension = {},"));
        WriteBlueprint("backdrop", Solid("PositionExtension = { foreground = false, "
                                         "background = true },"));
        std::filesystem::create_directories(m_dataDir + "effects/spiral");
        std::ofstream(m_dataDir + "effects/spiral/crumb.lua")
            << "Effect = { FXType = \"Spiral\", Data = { life = 0.8, spawn_number = 1, "
               "angle_inc = 0.35, shrinking_coeff = 0.04, Particles = { animation = "
               "\"DATA:effects/glow.anim\", life = 0.8 } } }\n";
    }
    static std::string Eater(const std::string& params)
    {
        return R"(
ObjectData = {
    DoesNotAnimate = true,
    Extensions = {
        EaterExtension = { )" +
               params + R"( },
        PositionExtension = {},
        PhysicsExtension = {},
    },
    MotionModel = { Motions = {
        { Name = "standing", Animations = {
            { Path = "DATA:t/body.anim", Name = "body", MinFreq = 0, MaxFreq = 0 } } },
        { Name = "eat", Animations = {
            { Path = "DATA:t/eat.anim", Name = "eat", MinFreq = 0, MaxFreq = 0 } } } },
        DefaultAnimation = "standing" },
}
eaten = 0
function OnEat(guid) eaten = guid end
)";
    }
    static std::string Solid(const std::string& extra)
    {
        return R"(
ObjectData = {
    DoesNotAnimate = true,
    Extensions = { )" +
               extra + R"( PhysicsExtension = {} },
    MotionModel = { Motions = { { Name = "body", Animations = {
        { Path = "DATA:t/body.anim", Name = "body", MinFreq = 0, MaxFreq = 0 } } } } },
}
)";
    }
    // Plays the eat motion on its frame `frame`.
    static void EatAt(Object* eater, uint32_t frame)
    {
        Anim::MotionModel* model = eater->GetMotionModel();
        if (std::string(model->GetCurrentMotionName()) != "eat")
            model->PushMotion("eat", false, true);
        ASSERT_TRUE(model->GetCurrentMotion()->GetCurrentAnim()->SetCurrentFrame(frame));
    }
    static EaterExtension& Eating(Object* object) { return *object->GetExtension<EaterExtension>(); }
    static EdibleExtension& Edible(Object* object) { return *object->GetExtension<EdibleExtension>(); }
    // Marks the terrain solid over the box [x0, x1] x [y0, y1] (world units).
    static void Wall(scenes::ExtensionScene& scene, int x0, int y0, int x1, int y1)
    {
        BitMask& mask = *scene.Terrain().GetMask();
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                mask.Put(x + 50, y + 200, true);
    }
};
} // namespace

// Food exactly on the eating radius is inside; one raw unit further is not. An ordinary eater
// eats on one side only: under downward gravity an unflipped eater to its right and a flipped
// one to its left, and the other way round under upward gravity.
TEST_F(EatingTest, RadiusAndSideTable)
{
    for (const bool flipped : {false, true})
        for (const bool down : {true, false})
            for (const int side : {1, -1})
                for (const bool outside : {false, true})
                {
                    SCOPED_TRACE(testing::Message() << "flipped " << flipped << ", gravity "
                                                    << (down ? "down" : "up") << ", side " << side
                                                    << (outside ? ", outside" : ", on the edge"));
                    scenes::ExtensionScene scene;
                    scene.SetGravity(Vector2F(0, down ? 500 : -500));
                    Object* eater = scene.Add("muncher", Vector2F(300, 300), flipped);
                    Fixed dx = Fixed(10) + (outside ? Fixed::FromRaw(1) : Fixed());
                    Object* food = scene.Add("crumb", Vector2F(Fixed(300) + dx * Fixed(side), 300));
                    scene.Start();
                    bool claimed = true;
                    const bool taken = Eating(eater).TryEat(food, claimed);
                    const bool expected = !outside && down != (flipped == (side > 0));
                    EXPECT_EQ(taken, expected);
                    EXPECT_EQ(claimed, expected);
                    EXPECT_EQ(Eating(eater).IsPending(), expected);
                }
}

// The zone's centre lies length_forward ahead along the stored facing and length_sideways
// along the facing turned a quarter.
TEST_F(EatingTest, ZoneAheadAndToTheSide)
{
    WriteBlueprint("reacher", Eater("length_forward = 30.0, length_sideways = 20.0, radius = 5.0,"
                                    " frames_to_eat = 2, excess_frames = 2"));
    scenes::ExtensionScene scene;
    Object* eater = scene.Add("reacher", Vector2F(300, 300));
    Object* near = scene.Add("crumb", Vector2F(330, 320));
    Object* far = scene.Add("crumb", Vector2F(330, 300));
    scene.Start();
    bool claimed = false;
    EXPECT_TRUE(Eating(eater).TryEat(near, claimed));
    Eating(eater).Reset();
    EXPECT_FALSE(Eating(eater).TryEat(far, claimed));
}

// The path test walks the segment one x unit at a time and moves y at most one unit per x
// unit: a steep segment is followed only as far as its slope of one, so a wall beside the
// true segment further down is not seen.
TEST_F(EatingTest, PathBlockedClearAndSteep)
{
    struct Case
    {
        const char* name;
        Vector2F from, to;
        int wall[4]; // terrain box, or x0 > x1 for none
        bool blocked;
    };
    const Case cases[] = {
        {"clear", {300, 300}, {340, 300}, {1, 0, 0, 0}, false},
        {"wall across", {300, 300}, {340, 300}, {320, 290, 321, 310}, true},
        {"wall across, walked backwards", {340, 300}, {300, 300}, {320, 290, 321, 310}, true},
        {"wall below the line", {300, 300}, {340, 300}, {320, 302, 321, 310}, false},
        {"diagonal", {300, 300}, {340, 340}, {320, 320, 320, 320}, true},
        {"steep, on the walked points", {300, 300}, {310, 340}, {305, 305, 305, 305}, true},
        {"steep, beside the walked points", {300, 300}, {310, 340}, {307, 328, 308, 332}, false},
        {"vertical: the first point only", {300, 300}, {300, 340}, {299, 320, 301, 320}, false},
        {"vertical, solid start", {300, 300}, {300, 340}, {300, 300, 300, 300}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        scenes::ExtensionScene scene;
        Object* a = scene.Add("crumb", c.from);
        Object* b = scene.Add("crumb", c.to);
        if (c.wall[0] <= c.wall[2])
            Wall(scene, c.wall[0], c.wall[1], c.wall[2], c.wall[3]);
        EXPECT_EQ(EaterExtension::IsPathBlocked(*a, *b), c.blocked);
    }
}

// Solid foreground objects between the two block the path; objects in the background, hidden
// ones, platforms and the two ends themselves do not.
TEST_F(EatingTest, PathBlockedByObjects)
{
    struct Case
    {
        const char* blueprint;
        bool visible;
        bool blocked;
    };
    const Case cases[] = {
        {"crate", true, true}, {"crate", false, false}, {"backdrop", true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blueprint);
        scenes::ExtensionScene scene;
        Object* a = scene.Add("crumb", Vector2F(300, 300));
        Object* b = scene.Add("crumb", Vector2F(360, 300));
        Object* between = scene.Add(c.blueprint, Vector2F(330, 300));
        between->SetVisibility(c.visible);
        EXPECT_EQ(EaterExtension::IsPathBlocked(*a, *b), c.blocked);
    }
    scenes::ExtensionScene scene;
    Object* a = scene.Add("crumb", Vector2F(300, 300));
    Object* b = scene.Add("crate", Vector2F(305, 300));
    EXPECT_FALSE(EaterExtension::IsPathBlocked(*a, *b)) << "the end object itself";
}

// The eating window is [windup_frames, frames_to_eat + excess_frames + slack) of the "eat"
// motion; no other motion counts.
TEST_F(EatingTest, EatingWindow)
{
    scenes::ExtensionScene scene;
    Object* eater = scene.Add("muncher", Vector2F(300, 300));
    EXPECT_FALSE(Eating(eater).IsEating(0)) << "not playing eat";
    const bool window[5] = {false, true, true, true, false};
    for (uint32_t frame = 0; frame < 5; ++frame)
    {
        EatAt(eater, frame);
        EXPECT_EQ(Eating(eater).IsEating(0), window[frame]) << frame;
        EXPECT_EQ(Eating(eater).IsEating(-1), window[frame] && frame < 3) << frame;
    }
}

// An ordinary eater claims the food; the food is hidden at the bite (after frames_to_eat) only
// when it touched the eater, and eaten when the window closes. Food that never touched it is
// free again, and a claim is not made while the eater already eats.
TEST_F(EatingTest, ClaimBiteAndRelease)
{
    scenes::ExtensionScene scene;
    Object* eater = scene.Add("muncher", Vector2F(300, 300));
    Object* food = scene.Add("crumb", Vector2F(308, 300));
    // Near enough, but off the line between the eater and the first food.
    Object* other = scene.Add("crumb", Vector2F(306, 306));
    scene.Start();
    Edible(food).OfferTo(eater);
    EXPECT_TRUE(Edible(food).IsTaken() && Edible(food).IsClaimed());
    EXPECT_EQ(Edible(food).GetEater(), eater);
    EatAt(eater, 2);
    Edible(other).OfferTo(eater);
    EXPECT_FALSE(Edible(other).IsTaken()) << "no claim while eating";

    WorldCollisionReport touch;
    touch.id_1 = uint32_t(eater->GetID());
    touch.id_2 = uint32_t(food->GetID());
    food->GetExtension<PhysicsExtension>()->AddCollisionReport(touch);
    Edible(food).Update(scene.StepLength);
    EXPECT_FALSE(Edible(food).IsHidden()) << "not after the bite frame yet";
    EatAt(eater, 3);
    Edible(food).Update(scene.StepLength);
    EXPECT_TRUE(Edible(food).IsHidden());
    EXPECT_FALSE(food->IsVisible());
    EXPECT_FALSE(food->GetExtension<PhysicsExtension>()->IsCollisionEnabled());
    EatAt(eater, 4);
    Edible(food).Update(scene.StepLength);
    EXPECT_TRUE(Edible(food).GetEaten());
    EXPECT_TRUE(food->IsDead());
    EXPECT_TRUE(m_requests.sounds.empty()) << "only a hero's eating plays the eaten sound";

    // A claimed food that never touched the eater is free again when the window closes.
    Eating(eater).Reset();
    eater->GetMotionModel()->ClearMotions();
    Edible(other).OfferTo(eater);
    ASSERT_TRUE(Edible(other).IsTaken());
    EatAt(eater, 3);
    Edible(other).Update(scene.StepLength);
    EatAt(eater, 4);
    Edible(other).Update(scene.StepLength);
    EXPECT_FALSE(Edible(other).IsTaken() || Edible(other).IsClaimed() || Edible(other).GetEaten());
    EXPECT_TRUE(other->IsVisible());
}

// A sucking eater takes food only inside its window before frames_to_eat, and never while it
// holds something; sucked food vanishes (no OnDestroy), spirals in and the eater hears OnEat.
TEST_F(EatingTest, SuckingWindowAndOnEat)
{
    const bool sucks[4] = {false, true, true, false};
    for (uint32_t frame = 0; frame < 4; ++frame)
    {
        SCOPED_TRACE(frame);
        scenes::ExtensionScene scene;
        Object* eater = scene.Add("slurper", Vector2F(300, 300));
        Object* food = scene.Add("crumb", Vector2F(330, 300));
        scene.Start();
        EatAt(eater, frame);
        bool claimed = true;
        EXPECT_EQ(Eating(eater).TryEat(food, claimed), sucks[frame]);
        EXPECT_FALSE(claimed);
        EXPECT_EQ(food->IsDead(), sucks[frame]);
        if (!sucks[frame])
            continue;
        EXPECT_FALSE(food->IsVisible() || food->GetUpdate());
        EXPECT_FALSE(food->GetExtension<PhysicsExtension>()->IsCollisionEnabled());
        int eaten = 0;
        EXPECT_TRUE(eater->GetScript().GetInt("eaten", &eaten));
        EXPECT_EQ(eaten, food->GetID());
        EXPECT_EQ(RequestLog::Count(m_requests.effects, "Spiral/crumb"), int(frame))
            << "one spiral per food sucked in";
        ASSERT_EQ(Eating(eater).GetSuckedCount(), 1u);
        // The spiral closes on the eater by 0.8 per update.
        Eating(eater).Update(scene.StepLength);
        const Vector2F p = Eating(eater).GetSuckedPositions().front();
        EXPECT_EQ(p, eater->GetPosition() + (Vector2F(330, 300) - eater->GetPosition()) *
                             EaterExtension::SuckFactor);
    }
}

// With a holding extension the sucked food is held, not destroyed, and nothing more is sucked
// while it is held. Without one, a sucked hero starts the long hero-dead countdown.
TEST_F(EatingTest, SuckingIntoHoldAndSuckingTheHero)
{
    std::string text = Eater("sucks_food = true, radius = 40.0, frames_to_eat = 3");
    text.replace(text.find("PositionExtension"), 0, "HoldingExtension = {}, ");
    WriteBlueprint("hoover", text);
    scenes::ExtensionScene scene;
    Object* eater = scene.Add("hoover", Vector2F(300, 300));
    Object* first = scene.Add("crumb", Vector2F(320, 300));
    Object* second = scene.Add("crumb", Vector2F(280, 300));
    scene.Start();
    EatAt(eater, 1);
    bool claimed = false;
    ASSERT_TRUE(Eating(eater).TryEat(first, claimed));
    EXPECT_FALSE(first->IsDead());
    EXPECT_TRUE(eater->GetExtension<HoldingExtension>()->IsHolding(first));
    EXPECT_FALSE(Eating(eater).TryEat(second, claimed)) << "already holding";

    scenes::ExtensionScene other;
    Object* slurper = other.Add("slurper", Vector2F(300, 300));
    Object* hero = other.Add("crumb", Vector2F(310, 300));
    other.SetHero(hero);
    other.Start();
    EatAt(slurper, 1);
    ASSERT_TRUE(Eating(slurper).TryEat(hero, claimed));
    EXPECT_EQ(other.HeroDeadDelays(), 1);
    EXPECT_TRUE(hero->IsDead());
}

// Eaters are matched by blueprint: the lists of the default file and of the blueprint add up.
// "emotion_value" is 0 unless the object's own table gives it; "emotion_name" keeps nine
// characters.
TEST_F(EatingTest, EdibleParameters)
{
    WriteExtensionDefaults("EdibleExtension", "EdibleExtension = { Eaters = { \"gobbler\" }, "
                                              "emotion_value = 50, emotion_name = \"scared\" }");
    WriteBlueprint("morsel", R"(
ObjectData = { Extensions = {
    EdibleExtension = { Eaters = { "muncher" }, emotion_name = "happyhappyhappy" } } }
)");
    Object* morsel = Create("morsel");
    ASSERT_NE(morsel, nullptr);
    const EdibleExtension& edible = Edible(morsel);
    EXPECT_TRUE(edible.IsEatenBy(HashString("muncher")));
    EXPECT_TRUE(edible.IsEatenBy(HashString("gobbler")));
    EXPECT_FALSE(edible.IsEatenBy(HashString("slurper")));
    EXPECT_EQ(edible.GetEmotionValue(), 0);
    EXPECT_EQ(edible.GetEmotionName(), "happyhapp");

    // An eater that is not listed is never let try.
    scenes::ExtensionScene scene;
    Object* slurper = scene.Add("slurper", Vector2F(300, 300));
    Object* food = scene.Add("morsel", Vector2F(310, 300));
    scene.Start();
    EatAt(slurper, 1);
    Edible(food).OfferTo(slurper);
    EXPECT_FALSE(Edible(food).IsTaken());
    EXPECT_FALSE(food->IsDead());
}
