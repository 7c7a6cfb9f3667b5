// Frame animations: the Fixed update, playback order, frame sharing and every file format.
#include "animation/Animation.h"

#include "AnimTestSupport.h"
#include "graphicsengine/SpriteManager.h"

#include <gtest/gtest.h>

namespace
{
using Anim::Animation;
using animtest::Environment;
// Checks Animation against in-memory files from an Environment, mostly by comparing the widths of
// its frames, since numbered frame i is i + 1 pixels wide. The table-driven test covers timing in
// exact raw units, and the tests after it cover playback order, frames shared between animations
// of one path, replaced frames, clearing and saved state. Sprites and the registry of loaded paths
// are shared by the animations, so several tests also check how many are registered.
constexpr int64_t D = Animation::kDefaultFrameDurationRaw;
// The raw value of 1.0: a Fixed has 32 fractional bits.
constexpr int64_t kOne = int64_t(1) << 32;

// A frame without a sprite shows as -1, so it cannot be mistaken for a picture's width.
std::vector<int> Widths(const Animation& a)
{
    std::vector<int> out;
    for (const SpritePtr& s : a.GetFrames())
        out.push_back(s ? s->GetWidth() : -1);
    return out;
}

struct UpdateCase
{
    const char* name;
    int frames;
    // 0 plays forwards, 1 backwards and 2 forwards then backwards, which doubles the frame count.
    int playback;
    int64_t dtRaw;
    // A distortion (first, last, time raw) when time is not 0.
    uint32_t first, last;
    int64_t timeRaw;
    // The frame index after each Update; its length also sets how many calls are made.
    std::vector<uint32_t> frameAfter;
    std::vector<int> finishedAfter; // 1 finished
    // Raw time left over after the last call, which shows that no time is lost or rounded away.
    int64_t accumulatorAtEnd;
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of its
// raw bytes.
void PrintTo(const UpdateCase& c, std::ostream* os)
{
    *os << c.name;
}

class AnimationUpdate : public ::testing::TestWithParam<UpdateCase>
{
};

TEST_P(AnimationUpdate, StepsFramesInFixedTime)
{
    const UpdateCase& c = GetParam();
    Environment env;
    env.Add("DATA:a.anim", animtest::AddNumberedFrames(env, c.frames));
    Animation a("DATA:a.anim", c.playback);
    if (c.timeRaw)
    {
        ASSERT_TRUE(a.AddDistortion(c.first, c.last, Fixed::FromRaw(c.timeRaw)));
    }
    // The loop indexes both lists by the first one's size, so a mismatched case must stop here.
    ASSERT_EQ(c.frameAfter.size(), c.finishedAfter.size());
    for (size_t i = 0; i < c.frameAfter.size(); ++i)
    {
        a.Update(Fixed::FromRaw(c.dtRaw));
        EXPECT_EQ(a.GetCurrentFrame(), c.frameAfter[i]) << "call " << i + 1;
        EXPECT_EQ(a.IsFinished(), c.finishedAfter[i] != 0) << "call " << i + 1;
    }
    EXPECT_EQ(a.GetAccumulator().GetRaw(), c.accumulatorAtEnd);
}

// One call steps at most one frame unless a distortion covers it, and whatever is not used stays
// in the accumulator. With 2 * D per call, three calls add 6 * D and use 3 * D, so 3 * D remains.
// With D - 1, the first call falls short, the second reaches 2 * D - 2 and steps leaving D - 2,
// and the third steps leaving D - 3. Three frames in playback 2 make six, so index 5 comes on the
// fifth call and the finish on the sixth. The lengthened last frame is reached on call 9 and
// finishes on call 15.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimationUpdate,
    ::testing::Values(
        UpdateCase{"OneDurationStepsOncePerCall", 3, 0, D, 0, 0, 0, {1, 2, 2, 2}, {0, 0, 1, 1}, 0},
        UpdateCase{"TwoDurationsStillStepOnce", 3, 0, 2 * D, 0, 0, 0, {1, 2, 2}, {0, 0, 1}, 3 * D},
        UpdateCase{"JustBelowOneDuration", 3, 0, D - 1, 0, 0, 0, {0, 1, 2}, {0, 0, 0}, D - 3},
        UpdateCase{"PingPongFinishesAfterLastA",
                   3,
                   2,
                   D,
                   0,
                   0,
                   0,
                   {1, 2, 3, 4, 5, 5},
                   {0, 0, 0, 0, 0, 1},
                   0},
        UpdateCase{"HalfPaceDistortion",
                   10,
                   0,
                   D,
                   0,
                   9,
                   10 * kOne,
                   {0, 1, 1, 2, 2, 3, 3, 4},
                   {0, 0, 0, 0, 0, 0, 0, 0},
                   0},
        UpdateCase{"LastFrameLengthened",
                   10,
                   0,
                   D,
                   9,
                   9,
                   5 * kOne,
                   {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9, 9, 9},
                   {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                   0},
        UpdateCase{"HugeStepEndsAtTheLastFrame", 4, 0, D, 0, 3, kOne / 1024, {3, 3}, {1, 1}, 0},
        UpdateCase{"NegativeTimeNeverAdvancesTheRange", 3, 0, D, 0, 2, -kOne, {0, 0}, {0, 0}, 0},
        UpdateCase{"ZeroDtNeverSteps", 3, 0, 0, 0, 0, 0, {0, 0}, {0, 0}, 0}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return info.param.name; });

TEST(Animation, DistortionStepIsFixedDivide)
{
    Animation a;
    ASSERT_TRUE(a.AddDistortion(9, 9, Fixed(5)));
    // One frame over a time of 5 is 2^32 / 5 = 858993459.2 in raw units, cut to a whole number;
    // five such steps add up to one raw unit less than 1.0.
    EXPECT_EQ(a.GetDistortions()[0].step.GetRaw(), 858993459);
    // A time of zero is accepted and gives a step of 0 rather than a division by zero.
    ASSERT_TRUE(a.AddDistortion(0, 3, Fixed()));
    EXPECT_EQ(a.GetDistortions()[1].step.GetRaw(), 0);
    // A range whose last frame lies before its first is refused and not stored, so the count stays
    // at 2.
    EXPECT_FALSE(a.AddDistortion(4, 3, Fixed(1)));
    EXPECT_EQ(a.GetDistortions().size(), 2u);
}

// With no file behind the path there are no frames: the first Update finishes the animation, and
// the accessors return 0 or null instead of indexing an empty list.
TEST(Animation, NoFramesFinishesAtOnceAndAccessorsAreNeutral)
{
    Environment env;
    Animation a("DATA:missing.anim");
    EXPECT_EQ(a.FrameCount(), 0u);
    a.Update(Fixed::FromRaw(D));
    EXPECT_TRUE(a.IsFinished());
    EXPECT_EQ(a.GetCurrentFrame(), 0u);
    EXPECT_EQ(a.GetCurrentSprite(), nullptr);
    EXPECT_EQ(a.GetCurrentWidth(), 0);
    EXPECT_FALSE(a.SetCurrentFrame(0));
    // There is nothing to wrap around to, so the index has to stay at 0.
    a.StepFrame();
    EXPECT_EQ(a.GetCurrentFrame(), 0u);
}

TEST(Animation, FrameIndexChecksAndManualStepping)
{
    Environment env;
    env.Add("DATA:a.anim", animtest::AddNumberedFrames(env, 3));
    Animation a("DATA:a.anim");
    EXPECT_TRUE(a.SetCurrentFrame(2));
    // 3 equals the frame count, one past the last index; the refusal leaves the current frame at
    // 2.
    EXPECT_FALSE(a.SetCurrentFrame(3));
    EXPECT_EQ(a.GetCurrentFrame(), 2u);
    // A manual step from the last frame wraps to the first, where Update would finish instead.
    a.StepFrame();
    EXPECT_EQ(a.GetCurrentFrame(), 0u);
    a.StepFrame();
    EXPECT_EQ(a.GetCurrentWidth(), 2);
}

struct PlaybackCase
{
    int from, to;
    std::vector<int> widths;
};

// Each case loads in one order and switches to another, so the result must depend on the order
// asked for and not on the one before. The last two cases pass values outside 0 to 2, which keep
// the current order: 0 to 3 stays forwards, and 2 to -1 stays forwards then backwards.
TEST(Animation, PlaybackOrderTable)
{
    const PlaybackCase cases[] = {
        {0, 0, {1, 2, 3}}, {0, 1, {3, 2, 1}},           {0, 2, {1, 2, 3, 3, 2, 1}},
        {1, 0, {1, 2, 3}}, {1, 1, {3, 2, 1}},           {1, 2, {1, 2, 3, 3, 2, 1}},
        {2, 0, {1, 2, 3}}, {2, 1, {3, 2, 1}},           {2, 2, {1, 2, 3, 3, 2, 1}},
        {0, 3, {1, 2, 3}}, {2, -1, {1, 2, 3, 3, 2, 1}},
    };
    Environment env;
    env.Add("DATA:abc.anim", animtest::AddNumberedFrames(env, 3));
    for (const PlaybackCase& c : cases)
    {
        Animation a("DATA:abc.anim", c.from);
        a.SetPlayback(c.to);
        EXPECT_EQ(Widths(a), c.widths) << c.from << " -> " << c.to;
    }
    // Going from backwards through the doubled list to forwards must bring back exactly the three
    // original frames.
    Animation round("DATA:abc.anim", 1);
    round.SetPlayback(2);
    round.SetPlayback(0);
    EXPECT_EQ(Widths(round), (std::vector<int>{1, 2, 3}));
}

TEST(Animation, SamePathSharesFramesWithOwnPlayState)
{
    Environment env;
    env.Add("DATA:frames/one.png", animtest::Png(5, 3));
    Animation a("DATA:frames/one.png");
    const size_t sprites = SpriteManager::GetInstance()->GetCount();
    // Differs from the first path in case and separator only, so it must resolve to the same file
    // and add no sprite.
    Animation b("DATA:Frames\\One.png", 1);
    EXPECT_EQ(SpriteManager::GetInstance()->GetCount(), sprites);
    ASSERT_EQ(b.FrameCount(), 1u);
    EXPECT_EQ(a.GetFrames()[0], b.GetFrames()[0]);
    EXPECT_EQ(Animation::RegisteredCount(Animation::HashPath(a.GetPath())), 2u);
    // A single frame finishes after one duration; b has the same sprite but its own play state, so
    // it stays unfinished.
    a.Update(Fixed::FromRaw(D));
    EXPECT_TRUE(a.IsFinished());
    EXPECT_FALSE(b.IsFinished());

    // An "ANIM" file is read once; the second animation copies the first.
    env.Add("DATA:abc.anim", animtest::AddNumberedFrames(env, 3));
    Animation c("DATA:abc.anim");
    // Taken after the first load, so any file access made for d would show as a difference.
    const int reads = env.reads;
    Animation d("DATA:abc.anim", 2);
    EXPECT_EQ(env.reads, reads);
    // d is in another playback order than the animation it copied from, and neither order affects
    // the other.
    EXPECT_EQ(Widths(d), (std::vector<int>{1, 2, 3, 3, 2, 1}));
    EXPECT_EQ(Widths(c), (std::vector<int>{1, 2, 3}));
    {
        // The inner scope destroys the clone before the count below, which therefore covers c and
        // d alone.
        std::unique_ptr<Animation> clone = c.Clone();
        EXPECT_EQ(clone->GetFrames(), c.GetFrames());
    }
    EXPECT_EQ(Animation::RegisteredCount(Animation::HashPath(c.GetPath())), 2u);
}

// A replaced frame stays with its animation: later loads of the path, and the animation's
// clones' loads, show the file's frames; animations loaded before keep theirs.
TEST(Animation, ReplacedFramesAreNeverLentToLaterLoads)
{
    Environment env;
    env.Add("DATA:abc.anim", animtest::AddNumberedFrames(env, 3));
    env.Add("DATA:frames/other.png", animtest::Png(9, 2));
    const SpritePtr other = SpriteManager::GetInstance()->GetSprite("DATA:frames/other.png");
    Animation before("DATA:abc.anim");
    Animation replaced("DATA:abc.anim");
    // Replaces the current frame, here index 0, so the widths go from 1, 2, 3 to 9, 2, 3.
    replaced.ReplaceSprite(other);
    EXPECT_EQ(Widths(replaced), (std::vector<int>{9, 2, 3}));
    EXPECT_EQ(Widths(before), (std::vector<int>{1, 2, 3}));
    std::unique_ptr<Animation> clone = replaced.Clone();
    EXPECT_EQ(Widths(*clone), (std::vector<int>{9, 2, 3}));
    for (int i = 0; i < 3; ++i)
    {
        // Loaded while the changed animation and its clone are still alive, and destroyed at the
        // end of each pass, so every pass is a fresh load.
        Animation later("DATA:abc.anim");
        EXPECT_EQ(Widths(later), (std::vector<int>{1, 2, 3})) << "load " << i;
    }
    // Loading again makes the animation show (and lend) its file's frames.
    replaced.Load("DATA:abc.anim", 0, false);
    EXPECT_EQ(Widths(replaced), (std::vector<int>{1, 2, 3}));
    // Three animations are alive here but two are registered: the clone that was made with a
    // replaced frame is not counted.
    EXPECT_EQ(Animation::RegisteredCount(Animation::HashPath(replaced.GetPath())), 2u);
}

// Frames may be shared only when the paths themselves match, not just their hashes. From "a~" to
// "b_" the first character rises by 1 and the second falls by 31, which cancel out in a hash that
// multiplies by 31 per character.
TEST(Animation, PathsWithEqualHashesNeverShareFrames)
{
    Environment env;
    const std::string p1 = "DATA:x/a~.anim";
    const std::string p2 = "DATA:x/b_.anim";
    // The test means nothing unless the two paths really collide, so that is checked first.
    ASSERT_EQ(Animation::HashPath(p1), Animation::HashPath(p2));
    env.Add("DATA:frames/wide.png", animtest::Png(7, 2));
    env.Add("DATA:frames/narrow.png", animtest::Png(1, 2));
    env.Add(p1, Anim::WriteAnimFile({{{0, 0, "frames/wide.png"}}, {}, 0}));
    env.Add(p2, Anim::WriteAnimFile(
                    {{{0, 0, "frames/narrow.png"}, {0, 0, "frames/narrow.png"}}, {}, 0}));
    Animation a(p1);
    Animation b(p2);
    EXPECT_EQ(Widths(a), (std::vector<int>{7}));
    EXPECT_EQ(Widths(b), (std::vector<int>{1, 1}));
    // Both animations count under the one hash, although they share no frames.
    EXPECT_EQ(Animation::RegisteredCount(Animation::HashPath(p1)), 2u);
}

TEST(Animation, ClearLeavesTheRegistryAndKeepsDistortions)
{
    Environment env;
    env.Add("DATA:abc.anim", animtest::AddNumberedFrames(env, 3));
    // The third argument makes the animation keep its frame names, which Clear must then empty.
    Animation a("DATA:abc.anim", 0, true);
    EXPECT_EQ(a.GetFrameNames().size(), 3u);
    a.AddDistortion(0, 1, Fixed(1));
    a.SetCurrentFrame(2);
    // Taken before Clear, which empties the path the hash is made from.
    const uint32_t hash = Animation::HashPath(a.GetPath());
    a.Clear();
    EXPECT_EQ(Animation::RegisteredCount(hash), 0u);
    EXPECT_EQ(a.FrameCount(), 0u);
    EXPECT_TRUE(a.GetFrameNames().empty());
    EXPECT_EQ(a.GetCurrentFrame(), 0u);
    // The distortion outlives the frames it was set for.
    EXPECT_EQ(a.GetDistortions().size(), 1u);
    EXPECT_TRUE(a.GetPath().empty());
}

TEST(Animation, ReplaceSpriteRefusesNull)
{
    Environment env;
    env.Add("DATA:abc.anim", animtest::AddNumberedFrames(env, 3));
    Animation a("DATA:abc.anim");
    // Had null been taken, the first width would read -1.
    a.ReplaceSprite(nullptr);
    EXPECT_EQ(Widths(a), (std::vector<int>{1, 2, 3}));
    a.SetCurrentFrame(1);
    // Frame 1 receives the sprite of frame 2, so the width 3 appears twice.
    a.ReplaceSprite(a.GetFrames()[2]);
    EXPECT_EQ(Widths(a), (std::vector<int>{1, 3, 3}));
}

TEST(Animation, SaveAndRestoreState)
{
    Environment env;
    env.Add("DATA:abc.anim", animtest::AddNumberedFrames(env, 3));
    Animation a("DATA:abc.anim");
    // One step uses D and leaves 5, so the saved state is frame 1 with a remainder of 5, not yet
    // finished.
    a.Update(Fixed::FromRaw(D + 5));
    a.SaveState();
    a.Update(Fixed::FromRaw(3 * D));
    // The first long update steps to frame 2 and this one finishes, so restoring has to undo the
    // frame, the accumulator and the finished flag.
    a.Update(Fixed::FromRaw(3 * D));
    EXPECT_TRUE(a.IsFinished());
    a.RestoreState();
    EXPECT_EQ(a.GetCurrentFrame(), 1u);
    EXPECT_EQ(a.GetAccumulator().GetRaw(), 5);
    EXPECT_FALSE(a.IsFinished());
}

// The path is 309 characters long; its refusal leaves the stored path empty as well as the frames.
TEST(Animation, OverlongPathIsRefused)
{
    Environment env;
    Animation a("DATA:" + std::string(300, 'x') + ".png");
    EXPECT_EQ(a.FrameCount(), 0u);
    EXPECT_TRUE(a.GetPath().empty());
}
} // namespace
