// Motions and motion models: random picks, the motion stack, snapshots and a replayed trace.
#include "AnimTestSupport.h"
#include "animation/MotionModel.h"
#include "script/LuaTable.h"
#include "support/TestSupport.h"
#include "util/Random.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <numeric>

namespace
{
using Anim::Motion;
using Anim::MotionModel;
using animtest::Environment;
// An update by this much moves an undistorted animation on by exactly one frame, so the tests can
// count updates as frames.
constexpr int64_t kFrameRaw = Anim::Animation::kDefaultFrameDurationRaw;

// "standing" has three animations, so its choice is random, while "jump" has one, so its course is
// fixed. The frame counts come from SetUp: idle 3, blink 2, walk 4.
const char* kModel = R"(
MotionModel = {
    Motions = {
        { Name = "standing", Animations = {
            { Path = "DATA:m/idle.anim", Name = "idle", MinFreq = 0, MaxFreq = 1 },
            { Path = "DATA:m/blink.anim", Name = "blink", MinFreq = 2, MaxFreq = 4 },
            { Path = "DATA:m/idle.anim", Name = "sway", MinFreq = 1, MaxFreq = 3,
              PingPong = true } } },
        { Name = "walk", Animations = {
            { Path = "DATA:m/walk.anim", Name = "stride", MinFreq = 0, MaxFreq = 0 },
            { Path = "DATA:m/walk.anim", Name = "back", MinFreq = 0, MaxFreq = 2,
              ReversePlayback = true } } },
        { Name = "jump", Animations = {
            { Path = "DATA:m/walk.anim", Name = "leap", MinFreq = 0, MaxFreq = 0 } } },
    },
    DefaultAnimation = "standing",
}
)";

// Gives each test the same pictures, the same seed and deterministic draws. Members are destroyed
// in reverse order, so the random mode goes first, then the files, and the saved random state is
// put back last.
class MotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.Add("DATA:m/idle.anim", animtest::AddNumberedFrames(env, 3));
        env.Add("DATA:m/walk.anim", animtest::AddNumberedFrames(env, 4));
        env.Add("DATA:m/blink.anim", animtest::AddNumberedFrames(env, 2));
        // Set here, after the members are built, so that each test starts its draws from the same
        // place.
        Random::SetSeed("test", 20261214);
    }
    // Parses the text and loads it. The ASSERT leaves only this helper, so after a parse error the
    // calling test goes on with a model that was never loaded.
    void LoadModel(MotionModel& model, const char* text = kModel)
    {
        LuaTable table;
        ASSERT_TRUE(table.LoadDataBuffer(text, std::strlen(text), "model"));
        model.Load(table);
    }
    TestSupport::RandomStateScope random; // first in, last out
    Environment env;
    RandomModeScope deterministic{true};
};

// The shuffle written out: what ShuffledFirst must match draw for draw.
int ReferenceShuffleFirst(int count)
{
    std::vector<int> list(size_t(std::max(count, 0)));
    std::iota(list.begin(), list.end(), 0);
    RandomIntGenerator generator;
    for (int i = 1; i < count; ++i)
    {
        // Draws count - 1 times, even where j equals i and nothing is swapped. Place 0 changes
        // only when j is 0, and place i still holds i at that moment, so the result is the last i
        // that drew 0, or 0 if none did. For count 3, draws of 0 and 0 give [1, 0, 2], then [2, 0,
        // 1], and 2 is returned.
        const int j = generator(i + 1) % (i + 1);
        if (j != i)
            std::swap(list[size_t(i)], list[size_t(j)]);
    }
    return list.empty() ? 0 : list[0];
}

TEST_F(MotionTest, ShuffledFirstMatchesTheWholeShuffle)
{
    for (int count = 0; count < 60; ++count)
        for (int round = 0; round < 20; ++round)
        {
            // The seed is noted, the reference runs, and the seed is wound back, so both functions
            // see the same draws. Equal seeds afterwards show that the short way uses up as many
            // draws as the full shuffle, which keeps later random picks in step.
            const unsigned seed = Random::GetSeed("test");
            const int expected = ReferenceShuffleFirst(count);
            const unsigned after = Random::GetSeed("test");
            Random::SetSeed("test", seed);
            EXPECT_EQ(Anim::ShuffledFirst(count), expected) << count;
            EXPECT_EQ(Random::GetSeed("test"), after) << "same number of draws, count " << count;
        }
}

TEST_F(MotionTest, DueEntriesAndEqualChances)
{
    int picksOfB = 0;
    // The seed isn't reset between trials, so each one continues the sequence and gets draws of
    // its own.
    for (int trial = 0; trial < 200; ++trial)
    {
        Motion m;
        // With a range of 0 to 0, A is due at every call, so there is always something to pick. B,
        // with 3 to 3, first becomes due at the third.
        m.AddAnimation("A", "DATA:m/idle.anim", 0, 0, 0);
        m.AddAnimation("B", "DATA:m/walk.anim", 3, 3, 0);
        m.Advance();
        EXPECT_STREQ(m.GetCurrentAnimName(), "A");
        m.Advance();
        EXPECT_STREQ(m.GetCurrentAnimName(), "A");
        m.Advance();
        // The third call is the first at which both are due, so this pick measures the chances
        // between them.
        const bool b = std::string(m.GetCurrentAnimName()) == "B";
        picksOfB += b;
        // Keep advancing until B is picked; then A alone is due for the next two calls.
        for (int guard = 0; !b && guard < 100 && std::string(m.GetCurrentAnimName()) != "B";
             ++guard)
            m.Advance();
        ASSERT_STREQ(m.GetCurrentAnimName(), "B");
        m.Advance();
        EXPECT_STREQ(m.GetCurrentAnimName(), "A");
        m.Advance();
        EXPECT_STREQ(m.GetCurrentAnimName(), "A");
    }
    // An even chance gives about 100 of 200, with a standard deviation of about 7. Bounds 40 away
    // on either side catch a lopsided choice without depending on the exact draws.
    EXPECT_GT(picksOfB, 60);
    EXPECT_LT(picksOfB, 140);
}

TEST_F(MotionTest, LoopingSingleAnimationRestarts)
{
    MotionModel model;
    // Passing null adds an empty motion under that name, to be filled through GetMotion.
    model.AddMotion("run", nullptr);
    Motion* run = model.GetMotion("run");
    run->AddAnimation("only", "DATA:m/blink.anim", 0, 0, 0);
    // Nothing has been pushed. After this call the model's only motion is the current one, which
    // the updates below depend on.
    model.ClearMotions();
    model.Update(Fixed::FromRaw(kFrameRaw));
    EXPECT_EQ(run->GetCurrentAnim()->GetCurrentFrame(), 1u);
    EXPECT_FALSE(model.HasAnimationFinished());
    // The second update runs past the last of the two frames. It reports the end and is back at
    // frame 0 in the same step.
    model.Update(Fixed::FromRaw(kFrameRaw));
    EXPECT_TRUE(model.HasAnimationFinished());
    EXPECT_EQ(run->GetCurrentAnim()->GetCurrentFrame(), 0u);
    EXPECT_STREQ(model.GetCurrentMotionName(), "run");
}

TEST_F(MotionTest, LoadWithoutDefaultTakesTheLastMotion)
{
    MotionModel model;
    // "a" has no animations but still counts as a motion, and being first it must not become the
    // default.
    LoadModel(model, "MotionModel = { Motions = { { Name = 'a', Animations = {} }, "
                     "{ Name = 'b', Animations = { { Path = 'DATA:m/idle.anim', Name = 'i', "
                     "MinFreq = 0, MaxFreq = 0 } } } } }");
    EXPECT_STREQ(model.GetDefaultMotionName(), "b");
    EXPECT_STREQ(model.GetCurrentMotionName(), "b");
    EXPECT_EQ(model.GetStack().size(), 1u);
    MotionModel empty;
    // A Motions value that isn't a table leaves the model empty, and updating an empty model has
    // to do nothing.
    LoadModel(empty, "MotionModel = { Motions = 5 }");
    EXPECT_EQ(empty.GetMotions().size(), 0u);
    empty.Update(Fixed(1));
}

TEST_F(MotionTest, LoadStopsAtTheFirstIncompleteAnimation)
{
    MotionModel model;
    // "two" lacks MaxFreq, so loading ends there. "three" is complete but comes later and is
    // dropped as well, while "one" stays.
    LoadModel(model, "MotionModel = { Motions = { { Name = 'm', Animations = { "
                     "{ Path = 'DATA:m/idle.anim', Name = 'one', MinFreq = 0, MaxFreq = 0 }, "
                     "{ Path = 'DATA:m/idle.anim', Name = 'two', MinFreq = 0 }, "
                     "{ Path = 'DATA:m/idle.anim', Name = 'three', MinFreq = 0, MaxFreq = 0 } "
                     "} } } }");
    const Motion* m = model.GetMotion("m");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetEntryCount(), 1u);
    EXPECT_TRUE(m->HasAnimation("one"));
    EXPECT_FALSE(m->HasAnimation("three"));
    EXPECT_EQ(m->GetAnimation("three"), nullptr);
}

TEST_F(MotionTest, PushPopAndHold)
{
    MotionModel model;
    LoadModel(model);
    ASSERT_STREQ(model.GetCurrentMotionName(), "standing");

    // Loop and hold: loops.
    model.PushMotion("walk", true, true);
    // The top of the stack is at the front. When both options are asked for, looping wins and the
    // hold is cleared on the entry.
    EXPECT_TRUE(model.GetStack().front().loop);
    EXPECT_FALSE(model.GetStack().front().holdLastFrame);
    model.PopMotion();

    // An unknown name pushes nothing but the covered motion has moved on.
    const Motion* standing = model.GetMotion("standing");
    // The sum of two counters stands in for the state of the motion. The failed push has to leave
    // the stack alone and still change this sum.
    const int before =
        standing->GetEntries().at("idle")->counter + standing->GetEntries().at("blink")->counter;
    model.PushMotion("fly", false, false);
    EXPECT_EQ(model.GetStack().size(), 1u);
    EXPECT_NE(standing->GetEntries().at("idle")->counter +
                  standing->GetEntries().at("blink")->counter,
              before);

    // A single entry is never popped.
    model.PopMotion();
    EXPECT_EQ(model.GetStack().size(), 1u);

    // A plain push is popped at the update in which its animation ends.
    model.PushMotion("jump", false, false);
    // Read after the push, since covering a motion already picks its next animation. This is the
    // one that has to show once "jump" is gone.
    const std::string coveredAnim = model.GetMotion("standing")->GetCurrentAnimName();
    // "leap" has 4 frames: three updates bring it to its last one, and the fourth ends it.
    for (int i = 0; i < 3; ++i)
    {
        model.Update(Fixed::FromRaw(kFrameRaw));
        EXPECT_FALSE(model.HasAnimationFinished());
        EXPECT_STREQ(model.GetCurrentMotionName(), "jump");
    }
    // One update reports the end and also removes the entry, so HasAnimationFinished speaks of
    // "jump" while the current motion is already "standing".
    model.Update(Fixed::FromRaw(kFrameRaw));
    EXPECT_TRUE(model.HasAnimationFinished());
    EXPECT_STREQ(model.GetCurrentMotionName(), "standing");
    EXPECT_EQ(model.GetMotion("standing")->GetCurrentAnimName(), coveredAnim);
    // The uncovered animation starts at frame 0 and isn't stepped in the update that uncovered it.
    EXPECT_EQ(model.GetMotion("standing")->GetCurrentAnim()->GetCurrentFrame(), 0u);

    // Hold: finished after every update until the stack changes.
    model.PushMotion("jump", false, true);
    // Eight updates are twice the length of the animation, so it has long ended and stays on its
    // last frame, 3.
    for (int i = 0; i < 8; ++i)
        model.Update(Fixed::FromRaw(kFrameRaw));
    EXPECT_TRUE(model.HasAnimationFinished());
    model.Update(Fixed::FromRaw(kFrameRaw));
    EXPECT_TRUE(model.HasAnimationFinished());
    EXPECT_STREQ(model.GetCurrentMotionName(), "jump");
    EXPECT_EQ(model.GetCurrentMotion()->GetCurrentAnim()->GetCurrentFrame(), 3u);
}

TEST_F(MotionTest, BadRepeatRangesNeitherHangNorCrash)
{
    Motion m;
    // The maximum lies below the minimum, so it is raised to meet it: 7 to 2 becomes 7 to 7.
    m.AddAnimation("reversed", "DATA:m/idle.anim", 7, 2, 0);
    EXPECT_EQ(m.GetEntry("reversed")->maxFreq, 7);
    // The maximum is capped, so the number of repeats drawn from the range stays bounded.
    m.AddAnimation("huge", "DATA:m/idle.anim", 0, 2000000000, 0);
    EXPECT_EQ(m.GetEntry("huge")->maxFreq, Motion::kMaxFreq);
    for (int i = 0; i < 5; ++i)
        m.Advance();
    EXPECT_TRUE(m.GetCurrentAnim());

    // Negative numbers in a description arrive as huge unsigned values.
    MotionModel model;
    LoadModel(model, "MotionModel = { Motions = { { Name = 'm', Animations = { "
                     "{ Path = 'DATA:m/idle.anim', Name = 'n', MinFreq = -1, MaxFreq = -5 } "
                     "} } } }");
    // The animation has 3 frames, so 50 updates play it to its end 16 times and give the motion
    // many occasions to choose again.
    for (int i = 0; i < 50; ++i)
        model.Update(Fixed::FromRaw(kFrameRaw));
    EXPECT_LE(model.GetMotion("m")->GetEntry("n")->threshold, Motion::kMaxFreq);
}

TEST_F(MotionTest, ReplacingByNameLeavesNoDanglingPointer)
{
    MotionModel model;
    LoadModel(model);
    model.PushMotion("walk", true, false);
    // Replaces the motion of that name while it is on the stack. The stack entry has to follow to
    // the new object, or the next update would use one that no longer exists.
    model.AddMotion("walk", nullptr);
    EXPECT_EQ(model.GetStack().front().motion, model.GetMotion("walk"));
    model.Update(Fixed::FromRaw(kFrameRaw)); // the new motion has no animation yet: nothing happens
    model.PopMotion();

    Motion* standing = model.GetMotion("standing");
    // A copy, so that the name stays valid whatever happens to the replaced entry's own.
    const std::string current = standing->GetCurrentAnimName();
    standing->AddAnimation(current.c_str(), "DATA:m/walk.anim", 0, 0, 0);
    EXPECT_EQ(standing->GetCurrentAnim(), standing->GetAnimation(current.c_str()));
    // The files used by "standing" have 3 and 2 frames, so 4 shows that the current animation
    // really is the new one.
    EXPECT_EQ(standing->GetCurrentAnim()->FrameCount(), 4u);
    for (int i = 0; i < 20; ++i)
        model.Update(Fixed::FromRaw(kFrameRaw));
    // A restore after both replacements must not reach for the replaced objects either.
    model.RestoreStartState();
}

TEST_F(MotionTest, RestoreKeepsOnlyTheDefaultMotion)
{
    MotionModel model;
    LoadModel(model);
    model.Restart();
    // One step away from the first frame, so that a restore can be told from a plain restart.
    model.Update(Fixed::FromRaw(kFrameRaw));
    model.SaveStartState();
    const Motion* standing = model.GetMotion("standing");
    const std::string anim = standing->GetCurrentAnimName();
    const uint32_t frame = standing->GetCurrentAnim()->GetCurrentFrame();
    // Two motions are stacked on top and played on, so the restore has to drop both as well as put
    // back the animation and frame below them.
    model.PushMotion("walk", true, false);
    model.PushMotion("jump", false, true);
    for (int i = 0; i < 7; ++i)
        model.Update(Fixed::FromRaw(kFrameRaw));
    model.RestoreStartState();
    EXPECT_EQ(model.GetStack().size(), 1u);
    EXPECT_STREQ(model.GetCurrentMotionName(), "standing");
    EXPECT_EQ(standing->GetCurrentAnimName(), anim);
    EXPECT_EQ(standing->GetCurrentAnim()->GetCurrentFrame(), frame);

    // An unknown default leaves the stack empty. The update and the restore that follow have to
    // cope with that, and the restore must not bring the old default back.
    model.SetDefaultMotion("nothing");
    EXPECT_EQ(model.GetStack().size(), 0u);
    model.Update(Fixed::FromRaw(kFrameRaw));
    model.RestoreStartState();
    EXPECT_EQ(model.GetStack().size(), 0u);
}

TEST_F(MotionTest, ReloadSpritesSkipsTheListedMotions)
{
    env.Add("DATA:m/tool.png", animtest::Png(6, 6));
    MotionModel model;
    model.AddMotion("walk", nullptr);
    model.GetMotion("walk")->AddAnimation("w", "DATA:m/walk.anim", 0, 0, 0);
    model.AddMotion("toolbar", nullptr);
    model.GetMotion("toolbar")->AddAnimation("t", "DATA:m/tool.png", 0, 0, 0);
    // Reaches the image behind an animation's first frame. After UnloadSprites that image is
    // evictable, and a reload ends this, which makes the effect visible from outside.
    const auto image = [&](const char* motion, const char* anim) {
        return model.GetMotion(motion)
            ->GetAnimation(anim)
            ->GetFrames()[0]
            ->GetTexture()
            ->GetImage();
    };
    model.GetMotion("walk")->GetAnimation("w")->UnloadSprites();
    model.GetMotion("toolbar")->GetAnimation("t")->UnloadSprites();
    ASSERT_TRUE(image("walk", "w")->IsEvictable());
    ASSERT_TRUE(image("toolbar", "t")->IsEvictable());
    // Matched against the name of the motion, not of the animation "t" inside it.
    const std::vector<std::string> skip = {"toolbar"};
    model.ReloadSprites(&skip);
    EXPECT_FALSE(image("walk", "w")->IsEvictable());
    EXPECT_TRUE(image("toolbar", "t")->IsEvictable());
    // Null means that no motion is left out, so the one skipped before is reloaded now.
    model.ReloadSprites(nullptr);
    EXPECT_FALSE(image("toolbar", "t")->IsEvictable());
}

// One line per update: motion, animation, frame, finished. Pushes at fixed steps.
std::string Trace(MotionModel& model)
{
    std::string trace;
    // The steps cover each kind of stack entry. "walk" loops from 37 until it is popped at 120;
    // "jump", pushed over it at 90, ends by itself at its fourth update, step 93; the "jump" held
    // from 150 stays until the stack is cleared at 170.
    for (int step = 0; step < 200; ++step)
    {
        if (step == 37)
            model.PushMotion("walk", true, false);
        if (step == 90)
            model.PushMotion("jump", false, false);
        if (step == 120)
            model.PopMotion();
        if (step == 150)
            model.PushMotion("jump", false, true);
        if (step == 170)
            model.ClearMotions();
        // Adds 0, 1 or 2 raw units to the frame time, so the updates aren't exact frames and small
        // remainders build up. A change in how leftover time is carried can then alter the trace.
        model.Update(Fixed::FromRaw(kFrameRaw + step % 3));
        const Motion* motion = model.GetCurrentMotion();
        trace += std::string(model.GetCurrentMotionName()) + ":" + motion->GetCurrentAnimName() +
                 ":" + std::to_string(motion->GetCurrentAnim()->GetCurrentFrame()) +
                 (model.HasAnimationFinished() ? "!" : "") + " ";
    }
    return trace;
}

TEST_F(MotionTest, GoldenTraceReplaysAfterSaveAndRestore)
{
    MotionModel model;
    LoadModel(model);
    // Set after loading, so that draws made while loading don't shift the trace.
    Random::SetSeed("test", 777);
    model.Restart();
    model.SaveStartState();
    // Taken after the restart and the save, so it marks the exact point at which the first trace
    // starts to draw.
    const unsigned seed = Random::GetSeed("test");
    const std::string first = Trace(model);
    const unsigned endSeed = Random::GetSeed("test");

    // The seed is set after the restore, so draws made by the restore itself can't move the second
    // run off course.
    model.RestoreStartState();
    Random::SetSeed("test", seed);
    EXPECT_EQ(Trace(model), first);
    EXPECT_EQ(Random::GetSeed("test"), endSeed);

    // The golden record: a change to the draws, their order or the stepping shows here.
    uint32_t hash = 0;
    // Wraps modulo 2^32 by unsigned arithmetic. For "ab" it gives 97 * 31 + 98 = 3105. The cast to
    // uint8_t makes the result independent of whether char is signed.
    for (char c : first)
        hash = hash * 31u + uint8_t(c);
    EXPECT_EQ(hash, 2026294704u) << first;
}
} // namespace

namespace
{
// Returns an empty vector if the file can't be opened, which the callers assert against.
std::vector<uint8_t> ReadDataFile(const std::string& relative)
{
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(
            (std::string(VRIK_SOURCE_DIR "/data/data_common/") + relative).c_str(), "rb"))
    {
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}

TEST(WalkerBlueprint, ShippedMotionsLoadAndPlay)
{
    const TestSupport::RandomStateScope random;
    Environment env;
    for (const char* name : {"idle.anim", "idle0.png", "idle1.png", "blink.anim", "walk_v2.anim",
                             "walk_v3.anim", "jump.png"})
    {
        std::vector<uint8_t> bytes = ReadDataFile(std::string("animations/walker/") + name);
        ASSERT_FALSE(bytes.empty()) << name;
        env.Add(std::string("DATA:animations/walker/") + name, bytes);
    }
    const std::vector<uint8_t> blueprint = ReadDataFile("objects/walker.lua");
    ASSERT_FALSE(blueprint.empty());
    LuaTable table;
    ASSERT_TRUE(table.LoadDataBuffer(reinterpret_cast<const char*>(blueprint.data()),
                                     blueprint.size(), "walker.lua"));
    // The model's description lies inside ObjectData, so that table has to be entered before Load
    // looks for it.
    ASSERT_TRUE(table.PushTable("ObjectData"));
    RandomModeScope deterministic(true);
    Random::SetSeed("test", 5);
    MotionModel model;
    model.Load(table);
    ASSERT_EQ(model.GetMotions().size(), 3u);
    EXPECT_STREQ(model.GetCurrentMotionName(), "walk");
    // Frame counts as loaded from the files, listed by motion and animation. Every picture is also
    // expected to be 48 pixels wide.
    const struct
    {
        const char* motion;
        const char* animation;
        uint32_t frames;
    } expected[] = {{"standing", "breathe", 2}, {"standing", "blink", 3}, {"standing", "sway", 4},
                    {"walk", "stride", 4},      {"walk", "shuffle", 4},   {"jump", "leap", 1}};
    for (const auto& e : expected)
    {
        Anim::Animation* a = model.GetMotion(e.motion)->GetAnimation(e.animation);
        ASSERT_TRUE(a) << e.animation;
        EXPECT_EQ(a->FrameCount(), e.frames) << e.animation;
        EXPECT_EQ(a->GetCurrentWidth(), 48) << e.animation;
    }
    // The striding frames carry masks drawn from the picture.
    EXPECT_TRUE(model.GetMotion("walk")
                    ->GetAnimation("stride")
                    ->GetCurrentSprite()
                    ->GetPixelCollision()
                    ->Get(24, 20));
    model.Restart();
    // Long enough to play the animations through several times and let the motion choose between
    // them before the push.
    for (int i = 0; i < 100; ++i)
        model.Update(Fixed::FromRaw(kFrameRaw));
    model.PushMotion("jump", false, false);
    // "leap" is a single frame, so its first update is also its last: the end is reported and
    // "walk" is uncovered at once.
    model.Update(Fixed::FromRaw(kFrameRaw));
    EXPECT_TRUE(model.HasAnimationFinished());
    EXPECT_STREQ(model.GetCurrentMotionName(), "walk");
}
} // namespace
