// The OpenAL Soft output on its null driver: buffers, voices and their states.
#include "sound/AudioOutput.h"
#include "sound/SoundDecoder.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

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

    // The short one-shot ends by itself; the loop goes on until stopped.
    for (int i = 0; i < 500 && !output->IsStopped(once); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(output->IsStopped(once));
    EXPECT_FALSE(output->IsStopped(loop));
    output->Stop(loop);
    EXPECT_TRUE(output->IsStopped(loop));
    output->DestroyVoice(loop);
    output->DestroyVoice(once);
    output->DestroyBuffer(buffer);
}
