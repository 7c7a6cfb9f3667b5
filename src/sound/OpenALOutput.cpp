// The audio output on OpenAL Soft: one buffer per decoded sound, one source per voice, on the
// default device or on a loopback device that mixes when asked.
#include "sound/AudioOutput.h"
#include "sound/SoundDecoder.h"
#include "util/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <climits>

namespace Sound
{
namespace
{
// Logs the library's pending error, if any, with the number of the call site.
bool CheckAL(int site)
{
    // Reading the error also clears it, so each one is logged once, at the first check after it
    // arose.
    const ALenum code = alGetError();
    if (code == AL_NO_ERROR)
        return true;
    const ALchar* text = alGetString(code);
    Warning("OpenAL error (Line %d)! (%d) %s\n", site, static_cast<int>(code),
            text ? text : "unknown error");
    return false;
}

// The voices on a device's context, for either kind of output.
template <class Output> class OpenALVoices : public Output
{
public:
    using typename Output::BufferId;
    using typename Output::VoiceId;

    // Takes over both handles, which the destructor gives back. The context must already be
    // current, since the calls below act on the current context.
    OpenALVoices(ALCdevice* device, ALCcontext* context) : m_device(device), m_context(context) {}

    ~OpenALVoices() override
    {
        // The order matters: a context should not be current when it is destroyed, and the device
        // can be closed only once its context is gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
    }

    BufferId CreateBuffer(const SoundSamples& samples) override
    {
        // `alBufferData` takes the byte count as a signed int, so larger sounds are refused before
        // anything is created.
        const size_t bytes = samples.pcm.size() * sizeof(int16_t);
        if (samples.pcm.empty() || bytes > static_cast<size_t>(INT_MAX))
            return 0;
        // Drops an error left by an earlier call, which would otherwise make the check below
        // reject a good buffer.
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        if (!CheckAL(1))
            return 0;
        alBufferData(buffer, samples.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                     samples.pcm.data(), static_cast<ALsizei>(bytes), samples.rate);
        // The buffer exists by now, so it is deleted when its samples are refused; the caller sees
        // only 0.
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
        // OpenAL refuses to delete a buffer still attached to a source; that shows up here as a
        // logged error and the buffer stays.
        CheckAL(3);
    }

    VoiceId CreateVoice(BufferId buffer, bool loop) override
    {
        // As in `CreateBuffer`, an old error must not be taken for a failure of this voice.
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
        // One check covers all four settings, because OpenAL keeps the first error until it is
        // read. A bad buffer id therefore ends here, and the new source is deleted.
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
        // OpenAL continues a paused source, but starts one that is already playing again from its
        // beginning.
        alSourcePlay(voice);
        CheckAL(9);
    }

    void Pause(VoiceId voice) override
    {
        ALint state = 0;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        // Only a playing source is paused, so a stopped or never started voice keeps its state and
        // a later Play begins at the start.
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
        // The preset holds if the query fails and writes nothing, so an invalid voice counts as
        // stopped.
        ALint state = AL_STOPPED;
        alGetSourcei(voice, AL_SOURCE_STATE, &state);
        CheckAL(12);
        // A source that was never played is in the initial state and counts as stopped too; a
        // paused one does not.
        return state == AL_STOPPED || state == AL_INITIAL;
    }

protected:
    ALCdevice* m_device;
    ALCcontext* m_context;
};

class OpenALOutput final : public OpenALVoices<AudioOutput>
{
public:
    using OpenALVoices::OpenALVoices;
    const char* GetName() const override { return "OpenAL Soft"; }
};

class OpenALLoopbackOutput final : public OpenALVoices<RenderedAudioOutput>
{
public:
    OpenALLoopbackOutput(ALCdevice* device, ALCcontext* context, int rate,
                         LPALCRENDERSAMPLESSOFT render)
        : OpenALVoices(device, context), m_rate(rate), m_render(render)
    {
    }
    const char* GetName() const override { return "OpenAL Soft loopback"; }
    int GetRate() const override { return m_rate; }
    void Render(size_t frames, std::vector<int16_t>& out) override
    {
        const size_t at = out.size();
        // Two samples per frame: 100 frames add 200 values behind what `out` already holds. The
        // resize may move the data, so the pointer is taken after it.
        out.resize(at + frames * 2);
        // The length is given in frames, not samples. The 16-bit stereo layout has to match the
        // format attributes the context was created with.
        m_render(m_device, out.data() + at, static_cast<ALCsizei>(frames));
    }

private:
    int m_rate;
    // An extension function looked up at run time by `OpenOpenALLoopbackOutput`, which makes this
    // output only if it was found.
    LPALCRENDERSAMPLESSOFT m_render;
};

// A context made current on the device; null (device closed, warning logged) when none can be.
ALCcontext* MakeCurrentContext(ALCdevice* device, const ALCint* attributes)
{
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context && alcMakeContextCurrent(context) == ALC_TRUE)
        return context;
    Warning("Sound: the audio device gave no context; playing silently");
    // The context can exist and still fail to become current; it is then destroyed before its
    // device is closed.
    if (context)
        alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
}
} // namespace

std::unique_ptr<AudioOutput> OpenOpenALOutput()
{
    // A null name asks for the default device.
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
    {
        Warning("Sound: no audio device could be opened; playing silently");
        return nullptr;
    }
    // On failure the device is already closed, so the caller must not close it again.
    ALCcontext* context = MakeCurrentContext(device, nullptr);
    if (!context)
        return nullptr;
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    Printf("Sound: playing through %s\n", name ? name : "OpenAL");
    return std::make_unique<OpenALOutput>(device, context);
}

std::unique_ptr<RenderedAudioOutput> OpenOpenALLoopbackOutput(int rate)
{
    // Asked with a null device because the extension has to be known before any loopback device
    // can be opened.
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE)
    {
        Warning("Sound: OpenAL has no loopback device");
        return nullptr;
    }
    // The three functions belong to an optional extension, so they are fetched by name and may
    // come back null.
    const auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    const auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    const auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    // Opens nothing unless all three functions were found; a missing one takes the same path as a
    // failed open.
    ALCdevice* device = open && supported && render ? open(nullptr) : nullptr;
    if (!device)
    {
        Warning("Sound: no loopback device could be opened");
        return nullptr;
    }
    // Asks for the same rate, channels and sample type as the attributes below. No context exists
    // yet, so only the device needs closing on refusal.
    if (supported(device, rate, ALC_STEREO_SOFT, ALC_SHORT_SOFT) != ALC_TRUE)
    {
        Warning("Sound: the loopback device cannot render %d Hz", rate);
        alcCloseDevice(device);
        return nullptr;
    }
    // Plain stereo whatever the local configuration asks of real devices: no head-related
    // filtering, and no limiter (it holds the mix back by its look-ahead and bends loud parts).
    // What is rendered is the mix as the game sets it.
    // clang-format off
    const ALCint attributes[] = {
        ALC_FREQUENCY, rate,
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
        ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
        ALC_HRTF_SOFT, ALC_FALSE,
        ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
        0};
    // clang-format on
    ALCcontext* context = MakeCurrentContext(device, attributes);
    if (!context)
        return nullptr;
    // From here the output owns the device and the context, and its destructor releases them.
    return std::make_unique<OpenALLoopbackOutput>(device, context, rate, render);
}
} // namespace Sound
