// The goal with the game's own blueprint: a hero that falls through its star, or beside the star
// through the golden ring drawn round it, reaches it and is held where it caught him; one that
// falls past the ring does not; and the ring the goal reaches is the one its glow draws.
#include "extensions/EmotionManager.h"
#include "graphicsengine/StbDecoder.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "simulator/InputRecorder.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"
#include "support/TestSupport.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
const Vector2F kGoalAt(Fixed(500), Fixed(300));

class GoalTest : public SimulatorTest::ScriptHostFixture
{
protected:
    // The three heroes at the position, the happy one in the level, as a level file gives them.
    Object* AddHero(const Vector2F& at)
    {
        EmotionManager& emotions = Sim().GetEmotions();
        Object* happy = nullptr;
        for (const char* name : {"vrik_happy", "vrik_scared", "vrik_angry"})
        {
            Object* hero = ObjectManager::GetInstance()->CreateObject(name);
            if (!hero || !emotions.AddObject(hero))
                return nullptr;
            hero->ForcePosition(at);
            if (!happy)
                happy = hero;
        }
        if (!emotions.SetEmotion(EMOTION_Happy))
            return nullptr;
        Sim().AddObject(happy);
        Sim().UpdateEditing(0.0f);
        return happy;
    }
};

// Vrik dropped from above the goal, `offset` to its left, falls by it.
TEST_F(GoalTest, AHeroFallingThroughTheStarOrItsRingReachesTheGoalAndIsHeldThere)
{
    struct Case
    {
        const char* what;
        int offset;
        bool touchesStar;
        bool reaches;
    };
    const Case cases[] = {
        {"through the star", 0, true, true},
        {"beside the star, through the ring", 30, false, true},
        {"past the ring", 70, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Sim().Clear();
        Object* goal = Add("goal", kGoalAt);
        Object* vrik = AddHero(kGoalAt - Vector2F(Fixed(c.offset), Fixed(150)));
        ASSERT_TRUE(goal && vrik);
        Sim().StartSimulation(std::make_shared<InputRecorder>());
        bool touched = false;
        int wonAt = 0;
        for (int step = 1; step <= 120 && wonAt == 0; ++step)
        {
            Sim().Step();
            touched |= ModelsOverlap(*vrik->GetModel(), *goal->GetModel());
            if (Sim().IsWinFlagSet())
                wonAt = step;
        }
        EXPECT_EQ(touched, c.touchesStar);
        EXPECT_EQ(wonAt != 0, c.reaches);
        if (wonAt != 0)
        {
            // Held where he was caught, inside the ring, while the win is shown.
            const Vector2F caught = vrik->GetPosition();
            EXPECT_LT((caught - kGoalAt).Length().ToDouble(), 40.0);
            for (int step = 0; step < 30; ++step)
                Sim().Step();
            EXPECT_EQ(vrik->GetPosition(), caught) << "he went on from where the goal caught him";
        }
        Sim().StopSimulation();
    }
}

// The reach the goal's script gives its ring ends where the golden ring of its glow does, on every
// way out from the middle between the glow's rays.
TEST_F(GoalTest, TheRingItReachesIsTheRingItsGlowDraws)
{
    Object* goal = Add("goal", kGoalAt);
    ASSERT_NE(goal, nullptr);
    float reach = 0.0f;
    ASSERT_TRUE(goal->GetScript().GetFloat("RingRadius", &reach));

    const std::string file = TestSupport::ReadFileBytes(
        TestSupport::SourcePath("data/data_common/images/goal_glow.png"));
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(gfx::DecodeStb(file.data(), file.size(), width, height, rgba, 1u << 20));
    const float middle = width * 0.5f;
    for (int way = 0; way < 8; ++way)
    {
        // Halfway between two of the eight rays.
        const float angle = (way + 0.5f) * 3.14159265f / 4.0f;
        float outermost = 0.0f;
        for (float d = 0.0f; d < middle; d += 0.25f)
        {
            const int x = int(middle + d * std::cos(angle)), y = int(middle + d * std::sin(angle));
            const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            const bool gold = p[3] >= 200 && p[0] >= 200 && p[1] >= 170;
            if (gold)
                outermost = d;
        }
        SCOPED_TRACE(way);
        EXPECT_GE(outermost, reach - 2.0f) << "the ring is drawn beyond the goal's reach";
        EXPECT_LE(outermost, reach + 0.5f) << "the goal reaches beyond its ring";
    }
}
} // namespace
