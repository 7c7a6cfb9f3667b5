// The audio output under the sound event system: sample buffers and the voices that play them.
// The real output is OpenAL Soft; the silent output plays nothing and keeps each voice's state
// for tests and for machines without an audio device; OpenAL Soft's loopback device mixes into
// memory, at the pace its caller asks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Sound
{
struct SoundSamples;

// Main thread only. Ids are never 0; 0 means "none".
class AudioOutput
{
public:
    using BufferId = uint32_t;
    using VoiceId = uint32_t;

    virtual ~AudioOutput() = default;
    virtual const char* GetName() const = 0;

    // Copies the samples into a buffer; 0 (logged) when the output refuses them.
    virtual BufferId CreateBuffer(const SoundSamples& samples) = 0;
    // Only once no voice uses the buffer.
    virtual void DestroyBuffer(BufferId buffer) = 0;

    // A stopped voice on the buffer; 0 when no voice can be had.
    virtual VoiceId CreateVoice(BufferId buffer, bool loop) = 0;
    virtual void DestroyVoice(VoiceId voice) = 0;
    // Linear gain, 0 silent to 1 as recorded.
    virtual void SetGain(VoiceId voice, float gain) = 0;
    // Playback rate as a ratio: 2 is one octave up, 0.5 one octave down.
    virtual void SetPitch(VoiceId voice, float ratio) = 0;
    // Starts a stopped voice from its beginning, or continues a paused one.
    virtual void Play(VoiceId voice) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Stop(VoiceId voice) = 0;
    // True once the voice has played to its end or was stopped.
    virtual bool IsStopped(VoiceId voice) = 0;

    // Advances the output by the seconds since the last call (the silent output's clock).
    virtual void Update(double /*seconds*/) {}
};

// Plays nothing. A voice "plays" for its buffer's length at its pitch, as time is given to
// Update; a looping voice plays until stopped.
class SilentAudioOutput : public AudioOutput
{
public:
    struct Voice
    {
        BufferId buffer = 0;
        bool loop = false;
        bool playing = false;
        bool paused = false;
        float gain = 1.0f;
        float pitch = 1.0f;
        double position = 0.0; // seconds into the buffer
        int plays = 0;         // starts from the beginning
    };

    const char* GetName() const override { return "silent"; }
    BufferId CreateBuffer(const SoundSamples& samples) override;
    void DestroyBuffer(BufferId buffer) override;
    VoiceId CreateVoice(BufferId buffer, bool loop) override;
    void DestroyVoice(VoiceId voice) override;
    void SetGain(VoiceId voice, float gain) override;
    void SetPitch(VoiceId voice, float ratio) override;
    void Play(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    bool IsStopped(VoiceId voice) override;
    void Update(double seconds) override;

    // What tests look at: the live voices and buffers.
    const std::map<VoiceId, Voice>& GetVoices() const { return m_voices; }
    size_t GetBufferCount() const { return m_lengths.size(); }

private:
    std::map<BufferId, double> m_lengths; // seconds
    std::map<VoiceId, Voice> m_voices;
    uint32_t m_nextId = 1;
};

// An output that plays nothing by itself: Render mixes the next frames of every playing voice
// into memory, so time passes for the voices only as frames are rendered. A caller that renders
// one step's worth after each step hears each sound start where its step put it, however fast
// the machine runs (tests listen to the game this way).
class RenderedAudioOutput : public AudioOutput
{
public:
    // Frames per second of what Render gives.
    virtual int GetRate() const = 0;
    // Appends `frames` interleaved stereo frames, 16-bit.
    virtual void Render(size_t frames, std::vector<int16_t>& out) = 0;
};

// Opens the default device of OpenAL Soft (its driver chosen by its own configuration, such
// as ALSOFT_DRIVERS); null, with a warning, when no device or context can be had.
std::unique_ptr<AudioOutput> OpenOpenALOutput();
// OpenAL Soft's mixer on its loopback device, rendering at `rate`; null, with a warning, when
// the library has no loopback device or refuses the rate.
std::unique_ptr<RenderedAudioOutput> OpenOpenALLoopbackOutput(int rate);
} // namespace Sound
