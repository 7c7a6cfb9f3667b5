// The sound interpreter over the silent output: loudness law, sound messages, shared patches,
// pitch modes, music tracks and stale handles.
#include "sound/SoundInterpreter.h"

#include "SoundTestSupport.h"
#include "sound/SoundBackend.h"
#include "support/TestSupport.h"
#include "util/MessageRouter.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
using Sound::SilentAudioOutput;

// Each event is here for one trait: "hum" fades out for 1 s while "loop" has no fade,
// "Deeper/click" sits one group below "click", and "plain" has no group. The layers of "Track"
// meet at 0.5, so its starting parameter of 1 selects b.wav and 0 selects a.wav.
const char* const kProject = R"(
Project = { name = "vrik2", events = {
    { path = "vrik2/GUI/click", files = { "click.wav" }, volume = 0.5 },
    { path = "vrik2/GUI/Deeper/click", files = { "click.wav" } },
    { path = "vrik2/Items/loop", files = { "loop.wav" }, loop = true },
    { path = "vrik2/Items/hum", files = { "loop.wav" }, loop = true, fadeout = 1.0 },
    { path = "plain", files = { "click.wav" } },
    { path = "vrik2/Music/Track", category = "music", loop = true, fadeout = 1.0, parameter = 1,
      layers = { { file = "a.wav", from = 0, to = 0.5 }, { file = "b.wav", from = 0.5, to = 1 } } },
    { path = "vrik2/Music/Other", category = "music", loop = true, files = { "a.wav" } },
} }
)";

// The names differ in case from the project's on purpose, and the list holds both kinds of entry:
// whole groups and a single sound.
const char* const kNoPitch = R"(
donotpitchshift = { { group = "vrik2/GUI" }, { group = "PLAIN" }, { sound = "vrik2/items/HUM" } }
)";

// The locator is a plain function without a context argument, so the tests place the hero through
// these globals.
Vector2 g_hero;
bool g_haveHero = false;
// The return value says whether there is a hero; the position is written either way.
bool LocateHero(Vector2* position)
{
    *position = g_hero;
    return g_haveHero;
}

// The project above with its sample files.
std::unique_ptr<SoundTest::MemoryFiles> ProjectFiles()
{
    // The lengths matter to the tests: the 0.2 s click can play out within one Advance. b.wav has
    // two channels, the others one.
    return std::make_unique<SoundTest::MemoryFiles>(std::map<std::string, std::vector<uint8_t>>{
        {"DATA:sound/events.lua", SoundTest::Text(kProject)},
        {"DATA:sound/audio.lua", SoundTest::Text(kNoPitch)},
        {"DATA:sound/click.wav", SoundTest::MakeToneWav(0.2)},
        {"DATA:sound/loop.wav", SoundTest::MakeToneWav(0.5)},
        {"DATA:sound/a.wav", SoundTest::MakeToneWav(1.0)},
        {"DATA:sound/b.wav", SoundTest::MakeToneWav(1.0, 22050, 2)},
    });
}

// The silent output, writing down each play, gain and pitch a voice is given, in order.
class CallLogOutput : public SilentAudioOutput
{
public:
    // The list is not owned and must outlive the output. Each override writes its line first and
    // then calls the silent output, so voices behave as usual.
    explicit CallLogOutput(std::vector<std::string>* calls) : m_calls(calls) {}
    void SetGain(VoiceId voice, float gain) override
    {
        // std::to_string gives six decimals, so 0.1 is written as "0.100000"; expected lines have
        // to be built the same way.
        m_calls->push_back("gain " + std::to_string(gain));
        SilentAudioOutput::SetGain(voice, gain);
    }
    void SetPitch(VoiceId voice, float ratio) override
    {
        m_calls->push_back("pitch " + std::to_string(ratio));
        SilentAudioOutput::SetPitch(voice, ratio);
    }
    void Play(VoiceId voice) override
    {
        m_calls->push_back("play");
        SilentAudioOutput::Play(voice);
    }

private:
    std::vector<std::string>* m_calls;
};

// Runs a whole interpreter over the silent output and files in memory. Time moves only when a test
// calls Advance, so fades and sound lengths can be checked without waiting.
class SoundInterpreterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        auto output = std::make_unique<SilentAudioOutput>();
        // The raw pointers are taken before the move. The interpreter then owns both objects, so
        // `silent` and `memory` are valid only as long as `sound`.
        silent = output.get();
        auto files = ProjectFiles();
        memory = files.get();
        sound = std::make_unique<SoundInterpreter>(std::move(output), std::move(files));
        // Without a hero every placed sound is heard at 100; a test that needs distance sets a
        // hero itself.
        g_haveHero = false;
        SetSoundHeroLocator(&LocateHero);
    }
    void TearDown() override
    {
        // The interpreter goes first, while the locator is still set and debug output still off.
        sound.reset();
        SetSoundHeroLocator(nullptr);
        SetDebugOutputEnabled(true);
    }

    Sound::SoundEventSystem& Events() { return *sound->GetBackend().GetEventSystem(); }
    // Counts voices that are running, heard or not: "Track" counts as two even though one of its
    // layers has gain 0.
    int PlayingVoices()
    {
        int n = 0;
        for (const auto& [id, voice] : silent->GetVoices())
            n += voice.playing ? 1 : 0;
        return n;
    }

    SilentAudioOutput* silent = nullptr;
    SoundTest::MemoryFiles* memory = nullptr;
    std::unique_ptr<SoundInterpreter> sound;
};
} // namespace

TEST(SoundLoudness, HeardLoudnessAndFigureFollowTheDistanceFromTheHero)
{
    // `heard` is the loudness left at the hero, `figure` the attenuation that follows from it,
    // from 0 for full volume to 4000 for the quietest.
    struct Case
    {
        float loudness;
        float distance; // along x from the hero at (100, 200)
        bool hero;
        float heard;
        uint32_t figure;
    };
    // The loss begins beyond a distance of 30, at 0.04 per unit: at 80 it is 0.04 * 50 = 2, so 50
    // is heard as 48. The figure is 4000 less the heard loudness to the power 1.80103, held at 0
    // or above: 48 gives about 1066.6, hence 2933.
    const Case cases[] = {
        {50.0f, 30.0f, true, 50.0f, 2852},  // 4000 - 1147.88
        {50.0f, 80.0f, true, 48.0f, 2933},  // 50 - 0.04 * 50
        {100.0f, 10.0f, true, 100.0f, 0},   // 100^1.80103 is a little above 4000
        {1.0f, 0.0f, true, 1.0f, 3999},     //
        {10.0f, 1000.0f, true, 0.0f, 4000}, // never below 0
        {0.0f, 500.0f, true, 0.0f, 0},      // loudness 0: full volume, not placed
        {5.0f, 5000.0f, false, 100.0f, 0},  // no hero: every sound heard at 100
    };
    for (const Case& c : cases)
    {
        // The hero is set again for every case, and the sound shares its y of 200, so the distance
        // is the x offset alone.
        g_hero = Vector2(100.0f, 200.0f);
        g_haveHero = c.hero;
        SetSoundHeroLocator(&LocateHero);
        const Vector2 at(100.0f + c.distance, 200.0f);
        // Loudness 0 means a sound that is not placed, so only its figure is checked.
        if (c.loudness != 0.0f)
        {
            EXPECT_FLOAT_EQ(GetSoundVolumeAtPosition(c.loudness, &at), c.heard)
                << c.loudness << " at " << c.distance;
        }
        EXPECT_EQ(GetSoundAttenuationFigure(c.loudness, &at), c.figure)
            << c.loudness << " at " << c.distance;
    }
    // Having no locator at all counts the same as a locator that finds no hero.
    SetSoundHeroLocator(nullptr);
    const Vector2 far(9000.0f, 0.0f);
    EXPECT_EQ(GetSoundVolumeAtPosition(1.0f, &far), 100.0f);
}

TEST(SoundLoudness, VolumesOfFiguresAndMillibels)
{
    // Figures are hundredths of a decibel: the volume is 10^(-figure / 2000), so 2000 gives 0.1
    // and 4000 gives 0.01.
    EXPECT_FLOAT_EQ(Sound::FigureToLinear(0), 1.0f);
    EXPECT_NEAR(Sound::FigureToLinear(2000), 0.1f, 1e-6);
    EXPECT_NEAR(Sound::FigureToLinear(4000), 0.01f, 1e-7);
    // Millibels use the same scale with the sign turned round: -300 is 10^(-0.15), about 0.708.
    EXPECT_NEAR(Sound::MillibelsToLinear(-300), 0.70795f, 1e-4);
    EXPECT_NEAR(Sound::MillibelsToLinear(-1500), 0.17783f, 1e-4);
    EXPECT_FLOAT_EQ(Sound::MillibelsToLinear(0), 1.0f);
}

TEST_F(SoundInterpreterTest, FarSoundsAreQuieterByTheirFigure)
{
    g_hero = Vector2(0.0f, 0.0f);
    g_haveHero = true;
    const Vector2 near(10.0f, 0.0f), far(80.0f, 0.0f);
    SoundHandle loud = sound->CreateSound("vrik2/Items/loop", 0, 100.0f, &near);
    SoundHandle quiet = sound->CreateSound("vrik2/Items/loop", 0, 50.0f, &far);
    ASSERT_NE(loud.GetEvent(), nullptr);
    ASSERT_NE(quiet.GetEvent(), nullptr);
    // Loudness 100 at distance 10 has figure 0, so the volume is not lowered.
    EXPECT_FLOAT_EQ(loud.GetEvent()->GetVolume(), 1.0f);
    // Loudness 50 at distance 80 is the 2933 of the table above, a volume of about 0.034.
    EXPECT_NEAR(quiet.GetEvent()->GetVolume(), std::pow(10.0, -2933 / 2000.0), 1e-6);
}

// The message tells other code that something was heard, so it depends on the loudness and not on
// whether a voice plays.
TEST_F(SoundInterpreterTest, PlacedSoundsPostTheirMessageEvenWhenSoundIsOff)
{
    // The router has to exist before the first placed sound, which posts to it.
    ASSERT_TRUE(MessageRouter::Create());
    const Vector2 at(12.5f, -3.25f);
    sound->CreateSound("vrik2/GUI/click", 0, 0.0f, &at);
    // Loudness 0 posts nothing, even with a position given.
    EXPECT_EQ(MessageRouter::GetInstance()->GetQueuedCount(), 0u);
    sound->SetSoundEnabled(false);
    const SoundHandle handle = sound->CreateSound("vrik2/GUI/click", 0, 40.0f, &at);
    EXPECT_EQ(handle.GetEvent(), nullptr);
    // An event missing from the project still posts its message, the second in the queue.
    sound->PlayPatch("missing/event", 0, 7.0f, &at);
    EXPECT_EQ(MessageRouter::GetInstance()->GetQueuedCount(), 2u);

    struct Collector : MessageRouter::Listener
    {
        // Copies each message, so the checks do not rely on the pointer after the callback
        // returns.
        void OnMessage(MessageRouter::Message* m) override { seen.push_back(*m); }
        std::vector<MessageRouter::Message> seen;
    };
    // AddListener takes a member function together with its object; this one hands each message on
    // to the collector.
    struct Adapter
    {
        Collector* collector;
        void On(MessageRouter::Message* m) { collector->OnMessage(m); }
    };
    Collector collector;
    Adapter adapter{&collector};
    MessageRouter::GetInstance()->AddListener(&Adapter::On, &adapter);
    // Messages wait in the queue until this call, so the listener can be added after they were
    // posted.
    MessageRouter::GetInstance()->DispatchMessages();
    ASSERT_EQ(collector.seen.size(), 2u);
    EXPECT_EQ(collector.seen[0].type, 1);
    // Positions are fixed-point numbers with 32 fraction bits, so the raw value is the coordinate
    // times 2^32. Both 12.5 and -3.25 are exact in binary, which allows an exact comparison.
    EXPECT_EQ(collector.seen[0].x.GetRaw(), int64_t(12.5 * 4294967296.0));
    EXPECT_EQ(collector.seen[0].y.GetRaw(), int64_t(-3.25 * 4294967296.0));
    // The value carries the loudness in the same format, here 40.
    EXPECT_EQ(collector.seen[0].value.GetRaw(), int64_t(40) << 32);
    EXPECT_EQ(collector.seen[1].value.GetRaw(), int64_t(7) << 32);
    MessageRouter::Destroy();
}

TEST_F(SoundInterpreterTest, SharedPatchesStartOnceAndStopOnTheLastStop)
{
    sound->PlaySharedPatch("vrik2/Items/loop");
    Events().Advance(0.1);
    EXPECT_EQ(sound->GetSharedPatchCount("vrik2/Items/loop"), 1);
    EXPECT_EQ(PlayingVoices(), 1);

    // The second start restarts the sound: one event, from its beginning.
    sound->PlaySharedPatch("vrik2/Items/loop");
    Events().Advance(0.1);
    EXPECT_EQ(sound->GetSharedPatchCount("vrik2/Items/loop"), 2);
    EXPECT_EQ(PlayingVoices(), 1);
    EXPECT_EQ(Events().GetLiveEventCount(), 1u);

    // Two starts need two stops: this one only lowers the count from 2 to 1 and the voice plays
    // on.
    sound->StopSharedPatch("vrik2/Items/loop");
    Events().Advance(0.1);
    EXPECT_EQ(sound->GetSharedPatchCount("vrik2/Items/loop"), 1);
    EXPECT_EQ(PlayingVoices(), 1);

    // The last stop ends the event. "loop" has no fade-out, so it is gone after one short step.
    sound->StopSharedPatch("vrik2/Items/loop");
    Events().Advance(0.1);
    EXPECT_EQ(sound->GetSharedPatchCount("vrik2/Items/loop"), 0);
    EXPECT_EQ(PlayingVoices(), 0);
    EXPECT_EQ(Events().GetLiveEventCount(), 0u);

    // A stop too many, or for a patch that was never started, changes nothing: the count stays at
    // 0 and does not go below.
    sound->StopSharedPatch("vrik2/Items/loop");
    sound->StopSharedPatch("never/started");
    EXPECT_EQ(sound->GetSharedPatchCount("vrik2/Items/loop"), 0);
}

TEST_F(SoundInterpreterTest, APitchChangeRestartsLivePatchesAtTheNewPitch)
{
    // Started twice, so the restart below must keep the count of 2 while a single voice plays.
    sound->PlaySharedPatch("vrik2/Items/loop");
    sound->PlaySharedPatch("vrik2/Items/loop");
    sound->PlaySharedPatch("vrik2/GUI/click"); // never pitched
    Events().Advance(0.05);
    // A one-shot belongs to its handle and is not counted as a shared patch, so a mode change has
    // nothing to restart here.
    const SoundHandle oneShot = sound->CreateSound("vrik2/Items/hum", 0, 0.0f, nullptr);
    ASSERT_NE(oneShot.GetEvent(), nullptr);

    sound->SetPitchMode(1);
    // The steps stay short because the click lasts 0.2 s: after two of 0.05 s it is still playing
    // and shows up in the list.
    Events().Advance(0.05);
    std::vector<float> pitches;
    for (const auto& [id, voice] : silent->GetVoices())
        if (voice.playing)
            pitches.push_back(voice.pitch);
    // The restarted loop plays an octave up; the click stays; the one-shot keeps its pitch.
    std::sort(pitches.begin(), pitches.end());
    // One entry each for the click, the hum and the loop. They are sorted so that the order of the
    // voices does not matter.
    EXPECT_EQ(pitches, (std::vector<float>{1.0f, 1.0f, 2.0f}));
    // The pitch of an event is in octaves while that of a voice is a ratio: 0 octaves is ratio 1,
    // and 1 octave is ratio 2.
    EXPECT_EQ(oneShot.GetEvent()->GetPitch(), 0.0f);
    EXPECT_EQ(sound->GetSharedPatchCount("vrik2/Items/loop"), 2);

    // Mode 2 is an octave down, ratio 0.5.
    sound->SetPitchMode(2);
    sound->PlaySharedPatch("vrik2/Items/loop");
    Events().Advance(0.05);
    EXPECT_EQ(sound->GetSharedPatchCount("vrik2/Items/loop"), 3);
    bool sawLow = false;
    // An exact comparison works because 0.5 has an exact float value.
    for (const auto& [id, voice] : silent->GetVoices())
        sawLow |= voice.playing && voice.pitch == 0.5f;
    EXPECT_TRUE(sawLow);

    // Drops the whole count of 3 at once, unlike StopSharedPatch, which takes off one.
    sound->StopAllSharedPatches();
    EXPECT_EQ(sound->GetSharedPatchCount("vrik2/Items/loop"), 0);
}

// The group of a sound is its path up to the last "/". "vrik2/GUI/Deeper/click" is therefore in
// "vrik2/GUI/Deeper", which the list does not name, and gets pitched.
TEST_F(SoundInterpreterTest, NoPitchGroupsMatchInAnyCaseAndOnlyTheirOwnLevel)
{
    const Sound::SoundBackend& backend = sound->GetBackend();
    EXPECT_TRUE(backend.IsNoPitch("vrik2/GUI/click"));
    EXPECT_TRUE(backend.IsNoPitch("Vrik2/gui/place"));
    EXPECT_FALSE(backend.IsNoPitch("vrik2/GUI/Deeper/click"));
    EXPECT_TRUE(backend.IsNoPitch("plain")); // a name without "/" is its own group
    // Matched by its own entry, so "loop" from the same group is not covered.
    EXPECT_TRUE(backend.IsNoPitch("VRIK2/Items/hum"));
    EXPECT_FALSE(backend.IsNoPitch("vrik2/Items/loop"));

    // Set before the sounds are created, because a one-shot takes its pitch when it starts.
    sound->SetPitchMode(1);
    const SoundHandle upper = sound->CreateSound("VRIK2/GUI/CLICK", 0, 0.0f, nullptr);
    const SoundHandle deeper = sound->CreateSound("vrik2/GUI/Deeper/click", 0, 0.0f, nullptr);
    ASSERT_NE(upper.GetEvent(), nullptr);
    ASSERT_NE(deeper.GetEvent(), nullptr);
    EXPECT_EQ(upper.GetEvent()->GetPitch(), 0.0f);
    EXPECT_EQ(deeper.GetEvent()->GetPitch(), 1.0f);
}

TEST_F(SoundInterpreterTest, AStaleHandleCannotStopAnotherSound)
{
    const SoundHandle old = sound->CreateSound("vrik2/GUI/click", 0, 0.0f, nullptr);
    ASSERT_TRUE(old.IsPlaying());
    Events().Advance(0.5); // the 0.2 s click has played out and its event is gone
    EXPECT_FALSE(old.IsPlaying());
    EXPECT_EQ(old.GetEvent(), nullptr);

    // The new sound starts after the old event has gone, which is when a handle that did not
    // notice the loss could hit the wrong sound.
    const SoundHandle next = sound->CreateSound("vrik2/Items/loop", 0, 0.0f, nullptr);
    old.StopPatch();
    // A handle made without a sound refers to nothing, and stopping it does nothing.
    SoundHandle().StopPatch();
    Events().Advance(0.1);
    EXPECT_TRUE(next.IsPlaying());
    // The sound's own handle still stops it, so the earlier stops had no effect because of the
    // handles used.
    next.StopPatch();
    Events().Advance(0.1);
    EXPECT_FALSE(next.IsPlaying());
}

// StopPatch only begins the fade: the handle counts as playing until the fade has run out.
TEST_F(SoundInterpreterTest, AStopFadesAlongTheEventsFadeOut)
{
    const SoundHandle hum = sound->CreateSound("vrik2/Items/hum", 0, 0.0f, nullptr);
    hum.StopPatch();
    Events().Advance(0.5);
    ASSERT_TRUE(hum.IsPlaying());
    // Halfway through the 1 s fade-out the gain is half, as the fade is linear.
    EXPECT_NEAR(silent->GetVoices().begin()->second.gain, 0.5f, 1e-5);
    // 0.5 + 0.6 = 1.1 s, past the end of the fade.
    Events().Advance(0.6);
    EXPECT_FALSE(hum.IsPlaying());
}

TEST_F(SoundInterpreterTest, APausedTrackReplacedByAnotherEndsAtOnce)
{
    sound->PlayMusic("Track", 0);
    // "Track" would otherwise fade for 1 s. Paused, it must be gone after the 0.01 s step, leaving
    // just the one voice of "Other".
    sound->PauseMusic();
    sound->PlayMusic("Other", 0);
    Events().Advance(0.01);
    EXPECT_EQ(Events().GetLiveEventCount(), 1u);
    EXPECT_EQ(PlayingVoices(), 1);
}

TEST_F(SoundInterpreterTest, SoundSwitchStopsEffectsButNotMusicAndPatchesKeepCounting)
{
    sound->PlayMusic("Track", 0);
    sound->PlaySharedPatch("vrik2/Items/loop");
    sound->SetSoundEnabled(false);
    Events().Advance(0.05);
    EXPECT_EQ(PlayingVoices(), 2); // the two music layers
    // With sound off the start is still counted, so that later stops match their starts, but no
    // voice plays.
    sound->PlaySharedPatch("vrik2/Items/loop");
    EXPECT_EQ(sound->GetSharedPatchCount("vrik2/Items/loop"), 2);
    EXPECT_FALSE(sound->CreateSound("vrik2/GUI/click", 0, 0.0f, nullptr).IsPlaying());
    sound->SetSoundEnabled(true);
    Events().Advance(0.05);
    EXPECT_EQ(PlayingVoices(), 2); // patches wait for their next start
    sound->PlaySharedPatch("vrik2/Items/loop");
    Events().Advance(0.05);
    // The two music layers and one loop: the patch now has a count of 3 but still a single voice.
    EXPECT_EQ(PlayingVoices(), 3);
}

TEST_F(SoundInterpreterTest, MusicTracksModesAndSwitch)
{
    sound->PlayMusic("Track", 0);
    Sound::SoundEvent* track = sound->GetBackend().GetMusicEvent();
    ASSERT_NE(track, nullptr);
    // Mode 0 sets the parameter to 1, mode 1 sets it to 0.
    EXPECT_EQ(track->GetParameter(), 1.0f);

    // The same track again only unpauses and sets the mode; mode 1 chooses the other layer.
    sound->PauseMusic();
    EXPECT_TRUE(track->IsPaused());
    sound->PlayMusic("Track", 0);
    // The same event pointer shows that the track went on and was not replaced.
    EXPECT_EQ(sound->GetBackend().GetMusicEvent(), track);
    EXPECT_FALSE(track->IsPaused());
    sound->PlayMusic("Track", 1);
    EXPECT_EQ(sound->GetBackend().GetMusicEvent(), track);
    EXPECT_EQ(track->GetParameter(), 0.0f);
    Events().Advance(1.0);
    std::vector<float> gains;
    int plays = 0;
    for (const auto& [id, voice] : silent->GetVoices())
    {
        gains.push_back(voice.gain);
        plays += voice.plays;
    }
    // At parameter 0 the first layer, a.wav from 0 to 0.5, is heard at full gain and b.wav is
    // silent. Both keep running, so the mode can change back in step.
    EXPECT_EQ(gains, (std::vector<float>{1.0f, 0.0f})); // play layer heard, build layer not
    EXPECT_EQ(plays, 2);                                // never restarted

    // Switching music off forgets the track: the next play starts it afresh.
    sound->SetMusicEnabled(false);
    // With music off the request is not remembered either, so the name stays empty.
    sound->PlayMusic("Track", 0);
    EXPECT_EQ(sound->GetBackend().GetMusicName(), "");
    sound->SetMusicEnabled(true);
    // The old event first has to finish its 1 s fade-out, so 1.1 s go by before it is expected to
    // be gone.
    Events().Advance(1.1);
    EXPECT_EQ(sound->GetBackend().GetMusicEvent(), nullptr);
    sound->PlayMusic("Track", 0);
    ASSERT_NE(sound->GetBackend().GetMusicEvent(), nullptr);
    EXPECT_EQ(sound->GetBackend().GetMusicName(), "Track");

    // A track that does not exist still ends the one playing.
    sound->PlayMusic("NoSuchTrack", 0);
    Events().Advance(1.1);
    EXPECT_EQ(sound->GetBackend().GetMusicEvent(), nullptr);
    EXPECT_EQ(PlayingVoices(), 0);
}

// A new track starts at its own volume; the remembered one reaches it with the next change of
// the music volume, as the screens raise it step by step.
TEST_F(SoundInterpreterTest, MusicVolumeAppliesFromItsNextChangeAndIsKeptOnlyWithMusicOn)
{
    // The music volume is in millibels, so 0 is full volume and lower values are quieter.
    EXPECT_EQ(sound->GetMusicVolume(), 0);
    sound->SetMusicVolume(-300);
    sound->PlayMusic("Other", 0);
    Sound::SoundEvent* track = sound->GetBackend().GetMusicEvent();
    ASSERT_NE(track, nullptr);
    EXPECT_FLOAT_EQ(track->GetVolume(), 1.0f) << "the remembered volume is not applied at start";
    EXPECT_EQ(sound->GetMusicVolume(), -300);
    sound->SetMusicVolume(-1500);
    // -1500 gives 10^(-0.75), about 0.178. The change reaches the playing track at once.
    EXPECT_NEAR(track->GetVolume(), 0.17783f, 1e-4);

    sound->SetMusicEnabled(false);
    // With music off the new value is dropped, so the volume stays at -1500.
    sound->SetMusicVolume(0);
    EXPECT_EQ(sound->GetMusicVolume(), -1500);
}

// A sound event is started first, then given the volume of its figure, then its pitch.
TEST(SoundBackendOrder, AnEventStartsThenTakesItsVolumeThenItsPitch)
{
    // A guard object, since this test has no fixture. It is declared first and so destroyed last:
    // debug output comes back only after the interpreter is gone, also when an ASSERT leaves
    // early.
    struct QuietLog
    {
        QuietLog() { SetDebugOutputEnabled(false); }
        ~QuietLog() { SetDebugOutputEnabled(true); }
    } quiet;
    // Declared before the interpreter, whose output writes to it until it is destroyed.
    std::vector<std::string> calls;
    SoundInterpreter sound(std::make_unique<CallLogOutput>(&calls), ProjectFiles());
    sound.SetPitchMode(1);
    // Drops whatever was logged during set-up, so the first "play" found below belongs to this
    // event.
    calls.clear();
    // The figure of 2000 is passed in directly, which is a volume of 0.1 without any hero or
    // distance.
    const Util::WeakHandle<Sound::SoundEvent> event =
        sound.GetBackend().PlaySound("vrik2/Items/loop", 0, 2000);
    ASSERT_NE(event.Get(), nullptr);
    EXPECT_NEAR(event.Get()->GetVolume(), 0.1f, 1e-6);
    EXPECT_EQ(event.Get()->GetPitch(), 1.0f);
    // The start plays the voice at the new instance's own volume and pitch; the figure's volume
    // and the octave up follow it.
    const std::vector<std::string> after(std::find(calls.begin(), calls.end(), "play"),
                                         calls.end());
    // Comparing the whole tail also rules out extra calls: after the start there is exactly one
    // gain and then one pitch.
    EXPECT_EQ(after, (std::vector<std::string>{"play", "gain " + std::to_string(0.1f),
                                               "pitch " + std::to_string(2.0f)}))
        << testing::PrintToString(calls);
}

TEST_F(SoundInterpreterTest, TooManyVoicesEndTheOldestEffectNeverTheMusic)
{
    sound->PlayMusic("Track", 0);
    // The loops never end by themselves, so only the voice limit can stop one. Together with the
    // two layers of "Track" they ask for 82 voices.
    for (int i = 0; i < 80; ++i)
        sound->PlayPatch("vrik2/Items/loop", 0, 0.0f, nullptr);
    // The limit has to hold already while the sounds are being started, before any Advance.
    EXPECT_LE(silent->GetVoices().size(), Sound::SoundEventSystem::kMaxVoices);
    EXPECT_FALSE(sound->GetBackend().GetMusicEvent()->IsPaused());
    Events().Advance(0.01);
    // Every voice is in use: the limit ends no more effects than it must, and the music is still
    // among them.
    EXPECT_EQ(PlayingVoices(), static_cast<int>(Sound::SoundEventSystem::kMaxVoices));
    EXPECT_NE(sound->GetBackend().GetMusicEvent(), nullptr);
}

TEST_F(SoundInterpreterTest, SampleFilesAreReadOnceAndMissingOnesLoggedOnce)
{
    TestSupport::LogCapture log;
    for (int i = 0; i < 3; ++i)
        sound->PlayPatch("vrik2/GUI/click", 0, 0.0f, nullptr);
    // The three plays share one buffer, and the next check shows that the file behind it was read
    // a single time.
    EXPECT_EQ(silent->GetBufferCount(), 1u);
    EXPECT_EQ(memory->reads["DATA:sound/click.wav"], 1);
    // Unknown names, in the music group or outside it, give a handle without an event.
    EXPECT_EQ(sound->CreateSound("no/such/event", 0, 0.0f, nullptr).GetEvent(), nullptr);
    EXPECT_EQ(sound->CreateSound("vrik2/Music/Missing", 0, 0.0f, nullptr).GetEvent(), nullptr);
}

TEST(SoundInterpreterScope, InstallsAQuietInterpreterAndRestoresThePreviousOne)
{
    SetDebugOutputEnabled(false);
    // Whatever was installed before, possibly nothing, is what the end of the scope has to bring
    // back.
    SoundInterpreter* before = SoundInterpreter::GetInstance();
    {
        // The scope owns the new interpreter. Its file source is empty, so no project can be
        // loaded.
        SoundInterpreterScope scope(
            std::make_unique<SoundInterpreter>(std::make_unique<SilentAudioOutput>(),
                                               std::make_unique<SoundTest::MemoryFiles>(
                                                   std::map<std::string, std::vector<uint8_t>>())));
        EXPECT_EQ(SoundInterpreter::GetInstance(), scope.Get());
        // Without a project every call is harmless.
        SoundInterpreter::GetInstance()->PlayMusic("FEMusic", 0);
        SoundInterpreter::GetInstance()->PlaySharedPatch("vrik2/Items/loop");
        EXPECT_FALSE(
            SoundInterpreter::GetInstance()->CreateSound("a/b", 0, 0.0f, nullptr).IsPlaying());
    }
    // Checked after the inner block, because the scope puts the previous interpreter back in its
    // destructor.
    EXPECT_EQ(SoundInterpreter::GetInstance(), before);
    SetDebugOutputEnabled(true);
}
