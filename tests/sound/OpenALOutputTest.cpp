// The OpenAL Soft output on its null driver: buffers, voices and their states; and on its
// loopback device, where voices play only as frames are rendered.
#include "sound/AudioOutput.h"
#include "sound/SoundDecoder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Sets an environment variable for the scope's life.
class EnvScope
{
public:
    EnvScope(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value, 1);
    }
    ~EnvScope()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

Sound::SoundSamples Tone(double seconds)
{
    Sound::SoundSamples samples;
    samples.channels = 1;
    samples.rate = 22050;
    samples.pcm.resize(static_cast<size_t>(seconds * samples.rate));
    for (size_t i = 0; i < samples.pcm.size(); ++i)
        samples.pcm[i] = static_cast<int16_t>((i / 25) % 2 ? 8000 : -8000);
    return samples;
}
} // namespace

TEST(OpenALOutput, VoicesPlayPauseAndEndOnTheNullDriver)
{
    // The driver list is read when the library starts, once per process.
    EnvScope drivers("ALSOFT_DRIVERS", "null");
    std::unique_ptr<Sound::AudioOutput> output = Sound::OpenOpenALOutput();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->CreateBuffer(Sound::SoundSamples()), 0u);

    const auto buffer = output->CreateBuffer(Tone(0.05));
    ASSERT_NE(buffer, 0u);
    const auto loop = output->CreateVoice(buffer, true);
    const auto once = output->CreateVoice(buffer, false);
    ASSERT_NE(loop, 0u);
    ASSERT_NE(once, 0u);
    EXPECT_TRUE(output->IsStopped(loop)); // made, not started
    output->SetGain(loop, 0.5f);
    output->SetPitch(loop, 2.0f);
    output->Play(loop);
    output->Play(once);
    EXPECT_FALSE(output->IsStopped(loop));
    output->Pause(loop);
    EXPECT_FALSE(output->IsStopped(loop));
    output->Play(loop);

    // The short one-shot ends by itself, as soon as the driver's thread gets to it (the bound
    // only keeps a broken driver from hanging); the loop goes on until stopped.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!output->IsStopped(once) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(output->IsStopped(once));
    EXPECT_FALSE(output->IsStopped(loop));
    output->Stop(loop);
    EXPECT_TRUE(output->IsStopped(loop));
    output->DestroyVoice(loop);
    output->DestroyVoice(once);
    output->DestroyBuffer(buffer);
}

// A voice started on the loopback device sounds from the first frame rendered after it, goes
// on only as frames are rendered, however long the caller takes, and ends with its buffer.
// Silence is what the library's dither leaves of 16-bit zeros: a step or two.
TEST(OpenALOutput, ALoopbackVoicePlaysOnlyAsFramesAreRendered)
{
    // A loopback device starts the library too, which reads its driver list then: the list the
    // other test of this program needs, whichever runs first.
    EnvScope drivers("ALSOFT_DRIVERS", "null");
    const int rate = 22050;
    const auto heard = [](int16_t sample) { return std::abs(int(sample)) > 2; };
    std::unique_ptr<Sound::RenderedAudioOutput> output = Sound::OpenOpenALLoopbackOutput(rate);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->GetRate(), rate);
    const Sound::SoundSamples tone = Tone(0.05);
    const auto buffer = output->CreateBuffer(tone);
    const auto voice = output->CreateVoice(buffer, false);
    ASSERT_NE(voice, 0u);
    std::vector<int16_t> rendered;
    output->Render(100, rendered);
    EXPECT_TRUE(std::none_of(rendered.begin(), rendered.end(), heard)) << "nothing plays yet";

    output->Play(voice);
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // longer than the tone
    EXPECT_FALSE(output->IsStopped(voice)) << "no frame was rendered since it started";
    const size_t frames = tone.GetFrameCount();
    output->Render(frames / 2, rendered);
    EXPECT_FALSE(output->IsStopped(voice));
    EXPECT_GT(std::abs(int(rendered[200])), 1000)
        << "the tone starts on the first frame after Play";
    output->Render(frames, rendered);
    EXPECT_TRUE(output->IsStopped(voice));
    ASSERT_EQ(rendered.size(), 2 * (100 + frames / 2 + frames));
    // Its frames, give or take the resampler's few, then silence.
    size_t last = 0;
    for (size_t i = 0; i < rendered.size(); ++i)
        if (heard(rendered[i]))
            last = i / 2;
    EXPECT_NEAR(double(last), double(100 + frames), 8.0);
    output->DestroyVoice(voice);
    output->DestroyBuffer(buffer);
}
