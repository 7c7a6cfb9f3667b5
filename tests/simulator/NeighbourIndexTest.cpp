// The index of where the objects' collision shapes lie: its answers follow the shapes as they
// move, turn and change size, and a dense pile of the game's walkers and crates lands exactly as
// it does when every landing asks the whole list.
#include "simulator/NeighbourIndex.h"

#include "extensions/LuaLibExtensions.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "simulator/InputRecorder.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "support/SimulatorTestSupport.h"

#include <memory>
#include <vector>

using SimulatorTest::SimulatorFixture;

namespace
{
class NeighbourIndexTest : public SimulatorFixture
{
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        InstallLuaLibGame();
        InstallLuaLibExtensions();
    }

    // Floors with a pile of heroes, rollers, jumpers and boxes dropped in close rows on them,
    // run for the steps with the search given; the state hash at the end.
    uint64_t PlayPile(Simulator::NeighbourSearch search, int steps)
    {
        Sim().Clear();
        for (int x = 160; x < 1000; x += 400)
            Add("terrain_floor", Vector2F(Fixed(x), Fixed(620)));
        const char* const kinds[] = {"hero", "box", "roller", "jumper", "box"};
        for (int i = 0; i < 150; ++i)
            Add(kinds[i % 5],
                Vector2F(Fixed(60 + (i % 25) * 36 + (i / 25) % 2 * 9), Fixed(570 - (i / 25) * 40)));
        Sim().SetNeighbourSearch(search);
        auto recorder = std::make_shared<InputRecorder>();
        Sim().StartSimulation(recorder);
        for (int step = 0; step < steps; ++step)
        {
            recorder->NextFrame();
            Sim().Step();
        }
        const uint64_t hash = Sim().ComputeStateHash();
        Sim().StopSimulation();
        Sim().SetNeighbourSearch(Simulator::NeighbourSearch::Index);
        return hash;
    }

    static std::vector<Object*> Near(NeighbourIndex& index, int x0, int y0, int x1, int y1)
    {
        return index.Find(Vector2F(Fixed(x0), Fixed(y0)), Vector2F(Fixed(x1), Fixed(y1)));
    }
};
} // namespace

TEST_F(NeighbourIndexTest, AnswersFollowTheShapesAndKeepTheListOrder)
{
    Object* a = Add("box", Vector2F(Fixed(100), Fixed(100)));
    Object* b = Add("box", Vector2F(Fixed(400), Fixed(100)));
    Object* c = Add("box", Vector2F(Fixed(104), Fixed(104)));
    ASSERT_TRUE(a && b && c);
    NeighbourIndex index;
    index.Build({c, a, b});
    EXPECT_EQ(Near(index, 90, 90, 110, 110), (std::vector<Object*>{c, a})) << "in the list's order";
    EXPECT_EQ(Near(index, 600, 600, 700, 700), (std::vector<Object*>{}));
    // A move is heard and filed at the next question.
    b->ForcePosition(Vector2F(Fixed(650), Fixed(650)));
    EXPECT_EQ(Near(index, 600, 600, 700, 700), (std::vector<Object*>{b}));
    EXPECT_EQ(Near(index, 390, 90, 410, 110), (std::vector<Object*>{}));
    // Far beyond the grid on both sides: filed at its border and still found.
    a->ForcePosition(Vector2F(Fixed(-5000), Fixed(9000)));
    EXPECT_EQ(Near(index, -5010, 8990, -4990, 9010), (std::vector<Object*>{a}));
    EXPECT_EQ(Near(index, 90, 90, 110, 110), (std::vector<Object*>{c}));
    // A box meets a question whose corner touches its edge (the landing test's rule).
    const PixelCollision& shape = c->GetModel()->GetCollision();
    const Vector2F corner = shape.position + shape.GetMask()->origin;
    EXPECT_TRUE(NeighbourIndex::MaskBoxMeets(shape, corner - Vector2F(5, 5), corner));
    EXPECT_FALSE(
        NeighbourIndex::MaskBoxMeets(shape, corner - Vector2F(5, 5), corner - Vector2F(0, 1)));
    index.Clear();
    EXPECT_EQ(Near(index, 90, 90, 110, 110), (std::vector<Object*>{}));
    EXPECT_EQ(ShapeWatcher::Installed(), nullptr);
}

TEST_F(NeighbourIndexTest, ADensePileLandsAsWithTheWholeList)
{
    const uint64_t whole = PlayPile(Simulator::NeighbourSearch::WholeList, 300);
    const int questions = Sim().GetNeighbourQuestions(), misses = Sim().GetNeighbourMisses();
    const uint64_t checked = PlayPile(Simulator::NeighbourSearch::Checked, 300);
    EXPECT_EQ(whole, checked);
    EXPECT_EQ(misses, Sim().GetNeighbourMisses()) << "objects the index left out";
    EXPECT_GT(Sim().GetNeighbourQuestions() - questions, 200) << "the pile's walkers land";
    EXPECT_EQ(whole, PlayPile(Simulator::NeighbourSearch::Index, 300));
}
