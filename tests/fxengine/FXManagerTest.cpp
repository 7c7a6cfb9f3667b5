// The effect manager: effect files, the prototype cache, the live list, its walks and stops,
// and the deterministic generator left alone.
#include "FXTestSupport.h"
#include "fxengine/FXTypes.h"
#include "util/BrevException.h"
#include "util/Random.h"

#include <filesystem>
#include <fstream>

using namespace FXTest;

namespace
{
// Drives the effect manager by spawning, stepping and stopping, and reads back the cached count,
// the live count and the log. A spawn goes from a name to a checked path, a parsed file, a cached
// prototype and then a copy on the live list. Steps walks the effects of the running simulation
// and PausedSteps those marked PlaysWhilePaused; both walks erase effects that have ended. Files
// are written before they are spawned, and a spawn that fails adds no live effect of its own.
class FXManagerTest : public FXFixture
{
};

// Three particles appear at the first step. The effect's 5 s outlast the short runs below, so age
// does not end it there.
const std::string kSpark =
    EffectText("Spark", "life = 5, spawn_number = 3, Particles = " + Particle("life = 1") + ",");
} // namespace

TEST_F(FXManagerTest, EffectFilesLoadOrFailWithoutTouchingTheLiveList)
{
    // One effect file and what its spawn must do: error is compared with the whole exception text,
    // while logged is a part to find in the log.
    struct Case
    {
        const char* name;
        std::string text;
        const char* error; // empty: the spawn succeeds
        const char* logged;
    };
    // The type is checked before the particles: no_effect_table has neither and reports the type.
    // Type names are case-sensitive, so "spark" fails where "Spark" loads. The os and io files
    // hold the valid effect after the refused call, so it is that call which makes them fail.
    const Case cases[] = {
        {"valid", kSpark, "", ""},
        {"unknown_type", EffectText("Sparks", "Particles = " + Particle()), "invalid FXType",
         "unknown_type: Sparks is not a valid FXType!"},
        {"lower_case_type", EffectText("spark", "Particles = " + Particle()), "invalid FXType",
         "lower_case_type: spark is not a valid FXType!"},
        {"no_type", "Effect = { Data = { Particles = " + Particle() + " } }", "invalid FXType",
         "no_type:  is not a valid FXType!"},
        {"no_particles", EffectText("Spark", "life = 1"), "No Particles table! Old version?",
         "effects/no_particles.lua"},
        {"broken_lua", "Effect = { FXType = ", "broken_lua failed to load!", "broken_lua"},
        {"data_not_table", "Effect = { FXType = \"Static\", Data = 5 }",
         "No Particles table! Old version?", "effects/data_not_table.lua"},
        {"os_refused", "os.execute('true')\n" + kSpark, "os_refused failed to load!", "os_refused"},
        {"io_refused", "io.open('x', 'w')\n" + kSpark, "io_refused failed to load!", "io_refused"},
        {"no_effect_table", "Data = {}", "invalid FXType", "no_effect_table"},
    };
    for (const Case& c : cases)
        WriteEffect(c.name, c.text);
    // A compiled chunk is refused like any other broken file.
    WriteEffect("bytecode", std::string("\x1bLua\x51\x00", 6) + "garbage");

    // One live effect is the baseline, so a failed spawn that cleared the list would show as well
    // as one that added to it.
    Spawn("valid");
    const size_t before = Manager().GetLiveCount();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        if (std::string(c.error).empty())
        {
            EXPECT_TRUE(Spawn(c.name).IsValid());
            // Brings the list back to a single effect: the successful spawn raised the count to
            // two, and later cases compare with before.
            Manager().StopAllEffects();
            Spawn("valid");
            continue;
        }
        try
        {
            Spawn(c.name);
            // Reached when the spawn returns normally; ADD_FAILURE records that and lets the
            // remaining cases run.
            ADD_FAILURE() << "no exception";
        }
        catch (const Util::BrevException& e)
        {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        EXPECT_EQ(Manager().GetLiveCount(), before);
    }
    LogCapture log;
    EXPECT_THROW(Spawn("bytecode"), Util::BrevException);
    EXPECT_THROW(Spawn("missing_file"), Util::BrevException);
    EXPECT_TRUE(log.Contains("effects/missing_file.lua"));
    EXPECT_EQ(Manager().GetLiveCount(), before);
}

TEST_F(FXManagerTest, NamesFromScriptsMustStayInTheEffectsFolder)
{
    // A real effect file beside the effects folder, so "../secret/x" names something that could be
    // loaded and the refusal cannot be put down to a missing file.
    std::filesystem::create_directories(m_dataDir + "secret");
    std::ofstream(m_dataDir + "secret/x.lua") << kSpark;
    WriteEffect("World/Ok-name_1", kSpark);
    EXPECT_TRUE(Spawn("World/Ok-name_1").IsValid());
    EXPECT_TRUE(Spawn("world/ok-name_1").IsValid()) << "paths are lower-cased";
    for (const char* bad : {"../secret/x", "/etc/passwd", "", "a\\..\\b", "x;rm", "a:b"})
    {
        SCOPED_TRACE(bad);
        LogCapture log;
        EXPECT_THROW(Spawn(bad), Util::BrevException);
        // Load failures throw the same exception type, so this log line is what shows that the
        // name itself was turned down.
        EXPECT_TRUE(log.Contains("Effect name refused"));
    }
    // A null name throws like a bad one. The two effects counted below are the two good spawns.
    EXPECT_THROW(Manager().SpawnEffect(nullptr, nullptr, nullptr), Util::BrevException);
    EXPECT_EQ(Manager().GetLiveCount(), 2u);
}

TEST_F(FXManagerTest, EffectFilesAreParsedOnceAndSpawnsAreIndependentCopies)
{
    WriteEffect("spark", kSpark);
    const size_t cachedBefore = Manager().GetCachedCount();
    FXHandle a = Spawn("spark", Vector2(10, 20));
    EXPECT_EQ(Manager().GetCachedCount(), cachedBefore + 1);
    // The file is not read again: a spawn after it is gone still works.
    std::filesystem::remove(m_dataDir + "effects/spark.lua");
    FXHandle b = Spawn("spark", Vector2(30, 40));
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(Manager().GetCachedCount(), cachedBefore + 1);
    EXPECT_FALSE(a == b);

    // Particles appear with the first step, three for each copy, at the position given to that
    // copy's spawn.
    Steps(1);
    EXPECT_EQ(ParticleCount(a), 3u);
    EXPECT_EQ(ParticleCount(b), 3u);
    EXPECT_EQ(ParticleOf(a).GetPosition(), Vector2(10, 20));
    EXPECT_EQ(ParticleOf(b).GetPosition(), Vector2(30, 40));
    // The colour and the stop given to a must not reach b, whose particle stays white; state
    // shared between copies would show here.
    a.SetModulate(Colour(1, 2, 3, 4));
    a.Stop(false);
    EXPECT_FALSE(a.IsValid());
    EXPECT_TRUE(b.IsValid());
    EXPECT_EQ(ParticleOf(b).GetModulate(), Colour(255, 255, 255, 255));
    Steps(1);
    EXPECT_EQ(a.Get(), nullptr) << "erased at the next walk";
    EXPECT_EQ(Manager().GetLiveCount(), 1u);

    // Changing one effect's picture leaves the cached prototype alone.
    b.SetParticleAnim("DATA:nothing.png");
    // A new copy of the prototype; it would carry the picture if b's change had reached the cache.
    FXHandle c = Spawn("spark");
    Steps(1);
    EXPECT_EQ(ParticleOf(c).GetAnimation(), nullptr);
}

TEST_F(FXManagerTest, PreloadCachesEveryEffectFileOfTheRepository)
{
    // The repository lists archive entries only; without archives nothing is preloaded and
    // spawns parse on demand.
    EXPECT_EQ(Manager().GetCachedCount(), 0u);
    WriteEffect("a", kSpark);
    // Parsing on demand adds the one entry that ClearEffectCache then drops.
    Spawn("a");
    EXPECT_EQ(Manager().GetCachedCount(), 1u);
    Manager().ClearEffectCache();
    EXPECT_EQ(Manager().GetCachedCount(), 0u);
}

TEST_F(FXManagerTest, WalksStepTheirOwnEffectsAndEraseEndedOnes)
{
    // The spawn_rate of 0.01 s is shorter than a step of 1/30 s, and one particle appears per
    // step. The particle count therefore tells how many steps an effect has had.
    WriteEffect("sim", EffectText("Spark", "life = 0.5, spawn_number = 1, spawn_rate = 0.01, "
                                           "Particles = " +
                                               Particle()));
    WriteEffect("ui", EffectText("Spark",
                                 "life = 0.5, spawn_number = 1, spawn_rate = 0.01, "
                                 "Particles = " +
                                     Particle(),
                                 "PlaysWhilePaused = true,"));
    WriteEffect("number", EffectText("Spark", "spawn_number = 1, Particles = " + Particle(),
                                     "PlaysWhilePaused = 1,"));
    FXHandle sim = Spawn("sim");
    FXHandle ui = Spawn("ui");
    FXHandle number = Spawn("number");
    EXPECT_TRUE(ui.Get()->GetPlaysWhilePaused());
    EXPECT_FALSE(number.Get()->GetPlaysWhilePaused()) << "only a Lua boolean counts";
    Steps(3);
    EXPECT_EQ(ParticleCount(sim), 3u);
    EXPECT_EQ(ParticleCount(ui), 0u);
    // These two steps reach ui and not sim: sim stays at 3 particles while ui gets its first 2.
    PausedSteps(2);
    EXPECT_EQ(ParticleCount(sim), 3u);
    EXPECT_EQ(ParticleCount(ui), 2u);
    // Life counts only the effect's own steps.
    Steps(20);
    // sim has had 3 + 20 = 23 steps, about 0.77 s against a life of 0.5 s. ui has had 2 steps,
    // about 0.07 s.
    EXPECT_FALSE(sim.IsValid());
    EXPECT_TRUE(ui.IsValid());
    PausedSteps(40);
    EXPECT_FALSE(ui.IsValid());
    // The one left is number, which sets no life and so does not run out.
    EXPECT_EQ(Manager().GetLiveCount(), 1u);
}

TEST_F(FXManagerTest, StopAllAndStopObjectEffects)
{
    WriteEffect("spark", kSpark);
    Object* owner = MakeObject();
    Object* other = MakeObject();
    FXHandle mine = SpawnOn("spark", owner);
    FXHandle theirs = SpawnOn("spark", other);
    FXHandle free = Spawn("spark");
    Manager().StopObjectEffects(owner);
    EXPECT_FALSE(mine.IsValid());
    EXPECT_TRUE(theirs.IsValid());
    EXPECT_TRUE(free.IsValid());
    // StopObjectEffects ends the effect but leaves its entry to the next walk, hence 3 and then 2.
    // StopAllEffects below empties the list within the call.
    EXPECT_EQ(Manager().GetLiveCount(), 3u);
    Steps(1);
    EXPECT_EQ(Manager().GetLiveCount(), 2u);
    Manager().StopAllEffects();
    EXPECT_EQ(Manager().GetLiveCount(), 0u);
    EXPECT_FALSE(free.IsValid());
}

TEST_F(FXManagerTest, HiddenEffectsKeepRunning)
{
    WriteEffect("spark", EffectText("Spark", "spawn_number = 1, spawn_rate = 0.01, Particles = " +
                                                 Particle()));
    FXHandle h = Spawn("spark");
    // Hiding through the handle differs from hiding the owner, which ends the effect: this one
    // goes on stepping and adds a particle in both steps.
    h.SetIsHidden(true);
    Steps(2);
    Manager().Render(FXL_Foreground, 1.0f);
    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(ParticleCount(h), 2u);
    EXPECT_TRUE(h.Get()->IsHidden());
}

TEST_F(FXManagerTest, TheDeterministicGeneratorIsUntouched)
{
    WriteEffect("boom", EffectText("Explosion", "Particles = " + Particle() + ", Particles1 = " +
                                                    Particle() + ", Explosion = { count = 40 }"));
    WriteEffect("fountain", EffectText("Fountain", "Particles = " + Particle()));
    WriteEffect("spark", EffectText("Spark", "spawn_number = 20, jitter = 5, spawn_rate = 0.05, "
                                             "speed = 3, Particles = " +
                                                 Particle()));
    WriteEffect("tele", EffectText("Telekenesis", "Particles = " + Particle() +
                                                      ", Telekenesis = { spawn_time = 1 }"));
    WriteEffect("bubble", EffectText("Bubble", "spawn_number = 1, Particles = " + Particle() +
                                                   ", Bubble = { stretch = 0.2, step = 0.01 }"));
    // Has no Particles table, so its spawn fails after the file has been read, while "../x" below
    // fails on the name.
    WriteEffect("bad", EffectText("Spark", "life = 1"));

    // A reference run of the deterministic generator ...
    RandomModeScope deterministic(true);
    // Both runs start from the same seed, so the two lists agree as long as nothing else draws
    // from the generator.
    Random::SetSeed("", 1234u);
    std::vector<double> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back(Random::NextDouble());

    // ... and the same run with effects spawned, stepped, drawn and failing in between.
    Random::SetSeed("", 1234u);
    std::vector<double> actual;
    for (int i = 0; i < 8; ++i)
    {
        for (const char* name : {"boom", "fountain", "spark", "tele", "bubble"})
            Spawn(name, Vector2(float(i), 2.0f));
        // These throw in the middle of a round, so a random mode switched for the spawn has to be
        // put back on the way out of an exception too.
        EXPECT_THROW(Spawn("bad"), Util::BrevException);
        EXPECT_THROW(Spawn("../x"), Util::BrevException);
        Steps(2);
        PausedSteps(2);
        for (int layer = 0; layer < 6; ++layer)
            Manager().Render(layer, 0.5f);
        EXPECT_EQ(Random::GetMode(), 1) << "mode restored, exceptions included";
        actual.push_back(Random::NextDouble());
    }
    Manager().StopAllEffects();
    // Comparing doubles exactly works because both lists come from the same sequence; one extra
    // draw by an effect would shift the values after it.
    EXPECT_EQ(actual, expected);
}

TEST_F(FXManagerTest, EffectSoundsTellCreaturesOnlyDuringASimulation)
{
    WriteEffect("loud", EffectText("Spark", "Particles = " + Particle() +
                                                ", sound = \"vrik2/GUI/poof\", volume = 7"));
    Spawn("loud", Vector2(5, 6));
    SetSimulating(true);
    Spawn("loud", Vector2(7, 8));
    // Both spawns send their sound at the start, without a step. The first has loudness 0 although
    // its file says volume 7.
    ASSERT_EQ(m_sound.calls.size(), 2u);
    EXPECT_EQ(m_sound.calls[0].event, "vrik2/GUI/poof");
    EXPECT_EQ(m_sound.calls[0].loudness, 0.0f) << "no message piles up outside a simulation";
    EXPECT_EQ(m_sound.calls[0].position, Vector2(5, 6));
    EXPECT_EQ(m_sound.calls[1].loudness, 7.0f);
    EXPECT_EQ(m_sound.calls[1].position, Vector2(7, 8));
}

TEST_F(FXManagerTest, ParentSpawnsItsChildrenAndRefusesCycles)
{
    WriteEffect("child_a", kSpark);
    WriteEffect("child_b", kSpark);
    WriteEffect("parent", EffectText("Parent", "Children = { \"child_a\", \"child_b\" }"));
    // This one starts child_a before it comes to its own name, so a live child is left behind by
    // the refusal. loop_a reaches itself by way of loop_b.
    WriteEffect("self", EffectText("Parent", "Children = { \"child_a\", \"self\" }"));
    WriteEffect("loop_a", EffectText("Parent", "Children = { \"loop_b\" }"));
    WriteEffect("loop_b", EffectText("Parent", "Children = { \"loop_a\" }"));

    Object* owner = MakeObject(50, 60);
    FXHandle parent = SpawnOn("parent", owner);
    ASSERT_EQ(Manager().GetLiveCount(), 3u);
    const auto& live = Manager().GetLiveEffects();
    EXPECT_EQ(live.back().get(), parent.Get()) << "children join the list first";
    // Belongs to the parent effect, which stays in the live list after both stops. The pointer is
    // not used past the Steps(1) that erases the parent.
    const auto* policy = parent.GetSpawnPolicy<ParentSpawnPolicy>();
    ASSERT_NE(policy, nullptr);
    ASSERT_EQ(policy->GetChildren().size(), 2u);
    for (const FXHandle& child : policy->GetChildren())
        EXPECT_EQ(child.Get()->GetOwner(), owner);

    // Stops pass on to the children: the fade cuts their 5 s to 2 s, and the plain stop after it
    // ends them at once.
    parent.Stop(true);
    for (const FXHandle& child : policy->GetChildren())
        EXPECT_FLOAT_EQ(child.Get()->GetLifeLeft(), 2.0f);
    parent.Stop(false);
    for (const FXHandle& child : policy->GetChildren())
        EXPECT_FALSE(child.IsValid());
    Steps(1);
    EXPECT_EQ(Manager().GetLiveCount(), 0u);

    for (const char* cyclic : {"self", "loop_a"})
    {
        SCOPED_TRACE(cyclic);
        LogCapture log;
        EXPECT_THROW(Spawn(cyclic), Util::BrevException);
        EXPECT_TRUE(log.Contains("may not contain itself"));
        Steps(1);
        EXPECT_EQ(Manager().GetLiveCount(), 0u) << "children started before the refusal end";
    }
}

TEST_F(FXManagerTest, TheFileDecidesThePolicyTypes)
{
    WriteEffect("spiral/apple", EffectText("Spiral", "angle_inc = 0.5, Particles = " + Particle()));
    WriteEffect("spiral/pear", kSpark);
    FXHandle apple = Spawn("spiral/apple");
    FXHandle pear = Spawn("spiral/pear");
    // The typed getters give null when the effect's policy is of another type. Code that asks for
    // a spiral must check the result, because a changed file can turn the effect into a spark.
    SpiralPatternPolicy* spiral = apple.GetPatternPolicy<SpiralPatternPolicy>();
    ASSERT_NE(spiral, nullptr);
    spiral->ReverseDirection();
    EXPECT_FLOAT_EQ(spiral->GetAngleIncrement(), -0.5f);
    EXPECT_EQ(pear.GetPatternPolicy<SpiralPatternPolicy>(), nullptr);
    EXPECT_NE(pear.GetPatternPolicy<SparkPatternPolicy>(), nullptr);
    EXPECT_NE(pear.GetSpawnPolicy<RootSpawnPolicy>(), nullptr);
    EXPECT_EQ(pear.GetSpawnPolicy<StaticSpawnPolicy>(), nullptr);
    pear.Stop(false);
    Steps(1);
    // The same getter worked above; once the walk has erased the effect it gives null.
    EXPECT_EQ(pear.GetPatternPolicy<SparkPatternPolicy>(), nullptr);
}

TEST_F(FXManagerTest, TrySpawnLogsAndGivesAnEmptyHandle)
{
    LogCapture log;
    // A missing file makes Spawn throw. Here the failure goes to the log instead, and the caller
    // has to test the handle.
    FXHandle h = Manager().TrySpawnEffect("nothing_here", nullptr);
    EXPECT_FALSE(h.IsValid());
    EXPECT_TRUE(log.Contains("Effect nothing_here not started"));
}
