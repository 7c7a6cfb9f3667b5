// Sound really comes out: OpenAL Soft's wave driver writes what the game plays to a file, which
// must hold samples that are not silent. A separate program, as the driver is chosen once per
// process when the library starts.
#include "../sound/SoundTestSupport.h"
#include "sound/AudioOutput.h"
#include "sound/SoundBackend.h"
#include "sound/SoundDecoder.h"
#include "sound/SoundInterpreter.h"
#include "support/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

namespace
{
// The peak of the file's samples as a fraction of full scale; -1 when it cannot be decoded.
double PeakOfWaveFile(const std::string& path)
{
    Sound::SoundSamples samples;
    if (!SoundTest::DecodeOrFail(SoundTest::ReadBytes(path), path, samples))
        return -1;
    int peak = 0;
    for (int16_t s : samples.pcm)
        peak = std::max(peak, std::abs(int(s)));
    return peak / 32768.0;
}
} // namespace

TEST(WaveOutput, AnEventPlayedThroughTheInterpreterReachesTheFile)
{
    const SoundTest::WaveDriverScope driver(TestSupport::MakeScratchDir("soundwave"));
    const std::string& wave = driver.GetWaveFile();
    {
        auto output = Sound::OpenOpenALOutput();
        ASSERT_NE(output, nullptr);
        auto files =
            std::make_unique<SoundTest::MemoryFiles>(std::map<std::string, std::vector<uint8_t>>{
                {"DATA:sound/events.lua",
                 SoundTest::Text("Project = { events = { { path = 'vrik2/GUI/tone', "
                                 "files = { 'tone.wav' } } } }")},
                {"DATA:sound/audio.lua", SoundTest::Text("donotpitchshift = {}")},
                {"DATA:sound/tone.wav", SoundTest::MakeToneWav(0.4, 22050, 1, 440.0, 0.8)},
            });
        SoundInterpreter sound(std::move(output), std::move(files));
        sound.PlayPatch("vrik2/GUI/tone", 0, 0.0f, nullptr);
        // The driver's thread mixes and writes in real time, as fast as the machine lets it:
        // the tone has been written once the mixer has played it to its end (the device, closed
        // after, writes what it mixed). The bound only keeps a broken driver from hanging.
        const Sound::SoundEventSystem& events = *sound.GetBackend().GetEventSystem();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (events.GetLiveEventCount() > 0 && std::chrono::steady_clock::now() < giveUp)
        {
            sound.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(events.GetLiveEventCount(), 0u) << "the tone never played to its end";
    }

    const double peak = PeakOfWaveFile(wave);
    EXPECT_GT(peak, 0.1) << wave;
}
