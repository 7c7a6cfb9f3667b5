// A level played with real sound: OpenAL Soft's mixer renders what the game plays, one step's
// worth of samples after each step (its loopback device), so the recording keeps the run's own
// time at any machine speed. Each sound the run starts (the fan's hum, a treat eaten, the hero
// turning scared, balls bouncing near and far from the hero) is found in the recording where
// its step put it, by matching the sound's own samples against it. A bounce far from the hero
// is there, and quieter than the same bounce beside it. The recording is written to the scratch
// folder as a WAV file to listen to.
#include "../sound/SoundTestSupport.h"
#include "object/Object.h"
#include "shell/ReplayRunner.h"
#include "simulator/InputRecorder.h"
#include "simulator/LuaLibGame.h"
#include "simulator/Simulator.h"
#include "sound/AudioOutput.h"
#include "sound/LuaLibSound.h"
#include "sound/SoundBackend.h"
#include "sound/SoundDecoder.h"
#include "sound/SoundInterpreter.h"
#include "support/SimulatorTestSupport.h"
#include "support/TestSupport.h"
#include "util/CommandLine.h"
#include "util/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>

namespace
{
namespace fs = std::filesystem;
constexpr int kStepsPerSecond = 60;
constexpr double kStepSeconds = 1.0 / kStepsPerSecond;
constexpr int kRate = 44100;
static_assert(kRate % kStepsPerSecond == 0, "each step renders whole frames");

// One sound the run started, as the verbose log tells it.
struct Played
{
    std::string event;
    float volume = 0.0f;
    uint32_t step = 0; // the steps done before the one that started it
    // Where it starts in the recording: the step's samples follow those of the steps before.
    double GetSeconds() const { return step * kStepSeconds; }
};

// Collects the "Sound: <event> at volume <v>" lines of the verbose log.
class PlayedSounds : public LogOutputHandler
{
public:
    bool Write(const char* text) override
    {
        const std::string line(text);
        const std::string head = "Sound: ", mid = " at volume ";
        const size_t at = line.find(mid);
        if (line.compare(0, head.size(), head) != 0 || at == std::string::npos)
            return true;
        std::lock_guard<std::mutex> lock(m_mutex);
        Played p;
        p.event = line.substr(head.size(), at - head.size());
        p.volume = std::strtof(line.c_str() + at + mid.size(), nullptr);
        p.step = step;
        played.push_back(p);
        return true;
    }
    std::vector<Played> Get()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return played;
    }
    uint32_t step = 0;

private:
    std::mutex m_mutex;
    std::vector<Played> played;
};

// Mono samples in [-1, 1] at the file's rate.
struct Mono
{
    int rate = 0;
    std::vector<float> samples;
};

Mono Decode(const std::vector<uint8_t>& bytes, const std::string& name)
{
    Sound::SoundSamples decoded;
    Mono out;
    if (!SoundTest::DecodeOrFail(bytes, name, decoded))
        return out;
    out.rate = decoded.rate;
    const size_t frames = decoded.GetFrameCount();
    out.samples.resize(frames);
    for (size_t f = 0; f < frames; ++f)
    {
        float sum = 0.0f;
        for (int c = 0; c < decoded.channels; ++c)
            sum += decoded.pcm[f * decoded.channels + c] / 32768.0f;
        out.samples[f] = sum / float(decoded.channels);
    }
    return out;
}

// The sound brought to another rate by linear interpolation.
std::vector<float> Resample(const Mono& sound, int rate)
{
    std::vector<float> out;
    if (sound.rate <= 0 || rate <= 0 || sound.samples.empty())
        return out;
    const double ratio = double(sound.rate) / rate;
    const size_t count = size_t(double(sound.samples.size()) / ratio);
    out.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        const double at = i * ratio;
        const size_t a = size_t(at);
        const size_t b = std::min(a + 1, sound.samples.size() - 1);
        const double t = at - double(a);
        out[i] = float(sound.samples[a] * (1.0 - t) + sound.samples[b] * t);
    }
    return out;
}

// Where the sound best matches the recording between two times: the normalised correlation
// there (1 for the sound alone, lower with other sounds over it) and the gain that scales the
// sound to what was recorded.
struct Match
{
    double correlation = 0.0;
    double gain = 0.0;
    double seconds = 0.0;
};

Match FindSound(const Mono& recording, const std::vector<float>& sound, double from, double to)
{
    Match best;
    // The sound's first tenth of a second is distinctive enough, and keeps the search cheap.
    const size_t length = std::min(sound.size(), size_t(recording.rate / 10));
    double soundEnergy = 0.0;
    for (size_t i = 0; i < length; ++i)
        soundEnergy += double(sound[i]) * sound[i];
    if (length == 0 || soundEnergy <= 0.0)
        return best;
    const long first = std::max(0L, long(from * recording.rate));
    const long last =
        std::min(long(recording.samples.size()) - long(length), long(to * recording.rate));
    for (long lag = first; lag <= last; ++lag)
    {
        double dot = 0.0, energy = 0.0;
        const float* x = recording.samples.data() + lag;
        for (size_t i = 0; i < length; ++i)
        {
            dot += double(x[i]) * sound[i];
            energy += double(x[i]) * x[i];
        }
        if (energy <= 0.0)
            continue;
        const double correlation = dot / std::sqrt(energy * soundEnergy);
        if (correlation > best.correlation)
        {
            best.correlation = correlation;
            best.gain = dot / soundEnergy;
            best.seconds = double(lag) / recording.rate;
        }
    }
    return best;
}

class SoundLevelTest : public SimulatorTest::SimulatorFixture
{
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        InstallLuaLibGame();
        RegisterLuaLibSound();
    }
    void TearDown() override
    {
        ClearCommandLine();
        SimulatorFixture::TearDown();
    }

    // The game's sound project and its synthesised samples, as the build lays them out.
    static std::unique_ptr<SoundTest::MemoryFiles> GameSoundFiles()
    {
        std::map<std::string, std::vector<uint8_t>> files;
        const fs::path root = fs::path(VRIK_BINARY_DIR) / "game" / "data" / "sound";
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                files["DATA:sound/" + fs::relative(entry.path(), root).generic_string()] =
                    SoundTest::ReadBytes(entry.path());
        return std::make_unique<SoundTest::MemoryFiles>(std::move(files));
    }
};

TEST_F(SoundLevelTest, EverySoundOfTheRunIsInTheRecordingAndFarOnesAreQuieter)
{
    const fs::path samples = fs::path(VRIK_BINARY_DIR) / "game" / "data" / "sound";
    ASSERT_TRUE(fs::exists(samples / "events.lua")) << "build the game data first";
    const std::string wave = TestSupport::MakeScratchDir("soundlevel") + "recording.wav";
    {
        char program[] = "soundlevel", verbose[] = "-verbose";
        char* argv[] = {program, verbose};
        ParseCommandLine(2, argv);
    }

    PlayedSounds log;
    std::vector<Played> played;
    std::vector<int16_t> rendered;
    {
        auto output = Sound::OpenOpenALLoopbackOutput(kRate);
        ASSERT_NE(output, nullptr);
        Sound::RenderedAudioOutput& mixer = *output;
        SoundInterpreterScope sound(
            std::make_unique<SoundInterpreter>(std::move(output), GameSoundFiles()));
        Sound::SoundEventSystem& events = *sound.Get()->GetBackend().GetEventSystem();
        // Fades and layer mixes move by a step's time, and the mixer renders the step's samples.
        const auto step = [&]
        {
            events.Advance(kStepSeconds);
            mixer.Render(kRate / kStepsPerSecond, rendered);
        };
        RegisterOutputHandler(&log);
        // A level over that sound service (the fixture's was made before it, silent).
        TestSupport::LevelScope heard;
        Simulator& simulator = heard.GetSimulator();

        ReplayLevel kept;
        InputRecorder recorder;
        const Filepath::Path level(
            TestSupport::SourcePath("tests/soundlevel/data/fan_treat_emotion.vrk"));
        ASSERT_TRUE(LoadLevelForReplay(level, simulator, &kept));
        ASSERT_TRUE(LoadReplayFile(level, recorder));
        PlayReplay(simulator, recorder, &kept,
                   [&](uint32_t steps)
                   {
                       step();
                       log.step = steps;
                   });
        simulator.Clear();
        // The last sounds play out.
        for (int i = 0; i < kStepsPerSecond; ++i)
            step();
        UnregisterOutputHandler(&log);
        played = log.Get();
    }
    const std::vector<uint8_t> recorded = SoundTest::MakeWav(rendered, kRate, 2);
    std::ofstream(wave, std::ios::binary)
        .write(reinterpret_cast<const char*>(recorded.data()), std::streamsize(recorded.size()));

    // What the run played, by event (the first start of each) and the bounces.
    std::map<std::string, Played> first;
    std::vector<Played> bounces;
    for (const Played& p : played)
    {
        first.emplace(p.event, p);
        if (p.event == "vrik2/Items/General/bounce")
            bounces.push_back(p);
    }
    for (const char* event : {"vrik2/Items/Fan/loop", "vrik2/Vrk/General/eat",
                              "vrik2/Vrk/General/scared", "vrik2/Items/General/bounce"})
    {
        std::string all;
        for (const Played& p : played)
            all += "\n  step " + std::to_string(p.step) + ": " + p.event + " at " +
                   std::to_string(p.volume);
        ASSERT_TRUE(first.count(event)) << event << " never played; the run played:" << all;
    }
    // A bounce beside the hero starts near full volume, one far from it much quieter; each is
    // taken where no other sound (but the hum) started in the half second before it or the
    // quarter second after, so it is heard alone.
    const auto alone = [&played](const Played& p)
    {
        return std::none_of(played.begin(), played.end(),
                            [&p](const Played& o)
                            {
                                return o.event != "vrik2/Items/Fan/loop" &&
                                       (o.step != p.step || o.event != p.event) &&
                                       o.step + kStepsPerSecond / 2 > p.step &&
                                       o.step < p.step + kStepsPerSecond / 4;
                            });
    };
    const auto nearBounce =
        std::find_if(bounces.begin(), bounces.end(),
                     [&](const Played& p) { return p.volume > 0.8f && alone(p); });
    const auto farBounce =
        std::find_if(bounces.begin(), bounces.end(),
                     [&](const Played& p) { return p.volume < 0.3f && alone(p); });
    ASSERT_NE(nearBounce, bounces.end()) << "no bounce beside the hero";
    ASSERT_NE(farBounce, bounces.end()) << "no bounce far from the hero";
    EXPECT_GT(farBounce->volume, 0.0f);

    const Mono recording = Decode(recorded, wave);
    ASSERT_GT(recording.rate, 0);
    ASSERT_GT(recording.samples.size(), size_t(recording.rate) * 5) << "the recording is short";
    const auto soundOf = [&](const char* file)
    { return Resample(Decode(SoundTest::ReadBytes(samples / file), file), recording.rate); };
    // Each sound starts with the samples of the step that started it: it is searched for
    // there, give or take the mixer's resampling (a few samples).
    const auto find = [&](const Played& p, const std::vector<float>& sound)
    { return FindSound(recording, sound, p.GetSeconds() - 0.001, p.GetSeconds() + 0.001); };
    const Played& hum = first.at("vrik2/Items/Fan/loop");
    EXPECT_GT(find(hum, soundOf("items/fan_loop.wav")).correlation, 0.5)
        << "the fan's hum at step " << hum.step << " is not in " << wave;

    const struct
    {
        const char* event;
        const char* file;
    } heard[] = {
        {"vrik2/Vrk/General/eat", "vrk/eat.wav"},
        {"vrik2/Vrk/General/scared", "vrk/scared.wav"},
    };
    for (const auto& h : heard)
    {
        const Played& p = first.at(h.event);
        const Match m = find(p, soundOf(h.file));
        EXPECT_GT(m.correlation, 0.5) << h.event << " at step " << p.step << " (" << p.GetSeconds()
                                      << " s) is not in " << wave;
        EXPECT_GT(m.gain, 0.05) << h.event;
    }

    const std::vector<float> bounce = soundOf("items/bounce.wav");
    const Match nearMatch = find(*nearBounce, bounce);
    const Match farMatch = find(*farBounce, bounce);
    EXPECT_GT(nearMatch.correlation, 0.5) << "near bounce at step " << nearBounce->step;
    EXPECT_GT(farMatch.correlation, 0.3) << "far bounce at step " << farBounce->step;
    EXPECT_GT(farMatch.gain, 0.0) << "the far bounce is heard";
    EXPECT_LT(farMatch.gain, nearMatch.gain * 0.5)
        << "near gain " << nearMatch.gain << ", far gain " << farMatch.gain;
}
// The Simulator installs where the hero is for the sound service: while a run plays, a sound
// placed beside the hero keeps its loudness and one 530 units away loses 0.04 a unit past 30;
// before the run there is no hero, and every sound is heard at 100.
TEST_F(SoundLevelTest, PlacedSoundsAreHeardFromTheHeroWhileARunPlays)
{
    EXPECT_NE(GetSoundHeroLocator(), nullptr);
    ReplayLevel kept;
    InputRecorder recorder;
    const Filepath::Path level(
        TestSupport::SourcePath("tests/soundlevel/data/fan_treat_emotion.vrk"));
    ASSERT_TRUE(LoadLevelForReplay(level, Sim(), &kept));
    ASSERT_TRUE(LoadReplayFile(level, recorder));
    const Vector2 far(5000.0f, 5000.0f);
    EXPECT_FLOAT_EQ(GetSoundVolumeAtPosition(50.0f, &far), 100.0f);
    PlayReplay(Sim(), recorder, &kept,
               [&](uint32_t steps)
               {
                   if (steps != 10)
                       return;
                   const Object* hero = Sim().GetHero();
                   ASSERT_NE(hero, nullptr);
                   const Vector2 at = hero->GetPosition().ToFloats();
                   const Vector2 away(at.x + 530.0f, at.y);
                   EXPECT_FLOAT_EQ(GetSoundVolumeAtPosition(50.0f, &at), 50.0f);
                   EXPECT_NEAR(GetSoundVolumeAtPosition(50.0f, &away), 30.0f, 0.01f);
               });
    EXPECT_FLOAT_EQ(GetSoundVolumeAtPosition(50.0f, &far), 100.0f) << "the run is over";
    Sim().Clear();
}
} // namespace
