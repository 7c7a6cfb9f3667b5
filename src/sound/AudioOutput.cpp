// The silent audio output.
#include "sound/AudioOutput.h"

#include "sound/SoundDecoder.h"

namespace Sound
{
AudioOutput::BufferId SilentAudioOutput::CreateBuffer(const SoundSamples& samples)
{
    // Empty samples never enter `m_lengths`, so `CreateVoice` refuses a voice on the 0 returned
    // here.
    if (samples.pcm.empty())
        return 0;
    // Buffers and voices draw on one counter, so no id names both: the first buffer gets 1, a
    // voice made next gets 2.
    const BufferId id = m_nextId++;
    m_lengths[id] = samples.GetSeconds();
    return id;
}

void SilentAudioOutput::DestroyBuffer(BufferId buffer)
{
    m_lengths.erase(buffer);
}

AudioOutput::VoiceId SilentAudioOutput::CreateVoice(BufferId buffer, bool loop)
{
    if (m_lengths.count(buffer) == 0)
        return 0;
    const VoiceId id = m_nextId++;
    Voice& voice = m_voices[id];
    voice.buffer = buffer;
    voice.loop = loop;
    return id;
}

void SilentAudioOutput::DestroyVoice(VoiceId voice)
{
    m_voices.erase(voice);
}

void SilentAudioOutput::SetGain(VoiceId voice, float gain)
{
    auto it = m_voices.find(voice);
    if (it != m_voices.end())
        it->second.gain = gain;
}

void SilentAudioOutput::SetPitch(VoiceId voice, float ratio)
{
    auto it = m_voices.find(voice);
    if (it != m_voices.end())
        it->second.pitch = ratio;
}

void SilentAudioOutput::Play(VoiceId voice)
{
    auto it = m_voices.find(voice);
    if (it == m_voices.end())
        return;
    Voice& v = it->second;
    // A paused voice still has `playing` set, so continuing clears only the pause and keeps
    // `position` and `plays`.
    if (v.paused)
    {
        v.paused = false;
        return;
    }
    // Play on a voice already running changes nothing: it neither rewinds nor counts as a new
    // start.
    if (!v.playing)
    {
        v.playing = true;
        v.position = 0.0;
        ++v.plays;
    }
}

void SilentAudioOutput::Pause(VoiceId voice)
{
    auto it = m_voices.find(voice);
    if (it != m_voices.end() && it->second.playing)
        it->second.paused = true;
}

void SilentAudioOutput::Stop(VoiceId voice)
{
    auto it = m_voices.find(voice);
    if (it != m_voices.end())
        it->second.playing = it->second.paused = false;
}

bool SilentAudioOutput::IsStopped(VoiceId voice)
{
    auto it = m_voices.find(voice);
    // A paused voice is not stopped; an unknown or destroyed id is.
    return it == m_voices.end() || !it->second.playing;
}

void SilentAudioOutput::Update(double seconds)
{
    for (auto& [id, voice] : m_voices)
    {
        if (!voice.playing || voice.paused)
            continue;
        // Pitch scales the time: 0.5 seconds at pitch 2 moves the voice 1 second through its
        // buffer.
        voice.position += seconds * voice.pitch;
        const double length = m_lengths[voice.buffer];
        if (voice.position < length)
            continue;
        // Drops all whole passes at once: position 5 in a 2 second buffer goes back by 4, to 1. A
        // zero length cannot be divided by, so such a voice ends even when looping.
        if (voice.loop && length > 0.0)
            voice.position -= length * static_cast<long long>(voice.position / length);
        else
            voice.playing = false;
    }
}
} // namespace Sound
