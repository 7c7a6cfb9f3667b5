// The audio output on OpenAL Soft: one buffer per decoded sound, one source per voice.
#include "sound/AudioOutput.h"
#include "sound/SoundDecoder.h"
#include "util/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <climits>

namespace Sound
{
namespace
{
// Logs the library's pending error, if any, with the number of the call site.
bool CheckAL(int site)
{
    const ALenum code = alGetError();
    if (code == AL_NO_ERROR)
        return true;
    const ALchar* text = alGetString(code);
    Warning("OpenAL error (Line %d)! (%d) %s\n", site, static_cast<int>(code),
            text ? text : "unknown error");
    return false;
}

class OpenALOutput : public AudioOutput
{
public:
    OpenALOutput(ALCdevice* device, ALCcontext* context) : m_device(device), m_context(context) {}

    ~OpenALOutput() override
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
    }

    const char* GetName() const override { return "OpenAL Soft"; }

    BufferId CreateBuffer(const SoundSamples& samples) override
    {
        const size_t bytes = samples.pcm.size() * sizeof(int16_t);
        if (samples.pcm.empty() || bytes > static_cast<size_t>(INT_MAX))
            return 0;
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (!CheckAL(1))
            return 0;
        alBufferData(buffer, samples.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     samples.pcm.data(), static_cast<ALsizei>(bytes), samples.rate);
        if (!CheckAL(2))
        {
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        return buffer;
    }

    void DestroyBuffer(BufferId buffer) override
    {
        const ALuint id = buffer;
        alDeleteBuffers(1, &id);
        CheckAL(3);
    }

    VoiceId CreateVoice(BufferId buffer, bool loop) override
    {
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (!CheckAL(4))
            return 0;
        // Sounds are not placed in space: the listener hears each as recorded.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        if (!CheckAL(5))
        {
            alDeleteSources(1, &source);
            return 0;
        }
        return source;
    }

    void DestroyVoice(VoiceId voice) override
    {
        const ALuint id = voice;
        alSourceStop(id);
        alDeleteSources(1, &id);
        CheckAL(6);
    }

    void SetGain(VoiceId voice, float gain) override
    {
        alSourcef(voice, AL_GAIN, gain);
        CheckAL(7);
    }

    void SetPitch(VoiceId voice, float ratio) override
    {
        alSourcef(voice, AL_PITCH, ratio);
        CheckAL(8);
    }

    void Play(VoiceId voice) override
    {
        alSourcePlay(voice);
        CheckAL(9);
    }

    void Pause(VoiceId voice) override
    {
        ALint state = 0;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING)
            alSourcePause(voice);
        CheckAL(10);
    }

    void Stop(VoiceId voice) override
    {
        alSourceStop(voice);
        CheckAL(11);
    }

    bool IsStopped(VoiceId voice) override
    {
        ALint state = AL_STOPPED;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        CheckAL(12);
        return state == AL_STOPPED || state == AL_INITIAL;
    }

private:
    ALCdevice* m_device;
    ALCcontext* m_context;
};
} // namespace

std::unique_ptr<AudioOutput> OpenOpenALOutput()
{
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
    {
        Warning("Sound: no audio device could be opened; playing silently");
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE)
    {
        Warning("Sound: the audio device gave no context; playing silently");
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    Printf("Sound: playing through %s\n", name ? name : "OpenAL");
    return std::make_unique<OpenALOutput>(device, context);
}
} // namespace Sound
