// The sound event system: instances, voices, fades and the sample cache.
#include "sound/SoundEventSystem.h"

#include "sound/SoundDecoder.h"
#include "util/Log.h"
#include "util/Random.h"
#include "util/RepoBrowser.h"

#include <algorithm>
#include <cmath>

namespace Sound
{
namespace
{
// How fast a layer's share follows the parameter: a full crossfade takes a quarter second.
constexpr float kLayerMixPerSecond = 4.0f;

// Keeps no state: the repository is looked up on each call, and a missing one makes Read fail and
// Release do nothing. Read passes on the repository's pointer without copying, so the caller must
// finish with the bytes before Release.
class RepoFileSource : public SoundFileSource
{
public:
    bool Read(const std::string& path, const uint8_t** data, size_t* size) override
    {
        RepoBrowser* repo = RepoBrowser::GetInstance();
        const char* bytes = nullptr;
        uint32_t length = 0;
        if (!repo || !repo->GetFile(Filepath::Path(path), &bytes, &length) || !bytes)
            return false;
        *data = reinterpret_cast<const uint8_t*>(bytes);
        *size = length;
        return true;
    }
    void Release(const std::string& path) override
    {
        if (RepoBrowser* repo = RepoBrowser::GetInstance())
            repo->UnloadLooseFile(Filepath::Path(path));
    }
};
} // namespace

std::unique_ptr<SoundFileSource> CreateRepoFileSource()
{
    return std::make_unique<RepoFileSource>();
}

// ---- SoundEvent ----

SoundEvent::SoundEvent(SoundEventSystem& system, const EventDesc& desc)
    : m_system(system), m_desc(&desc), m_parameter(desc.parameter)
{
}

SoundEvent::~SoundEvent()
{
    // Needs the system's output and voice count still alive, so events have to be destroyed before
    // either.
    ReleaseVoices();
}

// Gives back what Start added to the system's voice count, one per voice. Clearing the list makes
// a second call harmless, as happens when MakeVoice has taken the voices and the event is deleted
// later.
void SoundEvent::ReleaseVoices()
{
    for (const Voice& voice : m_voices)
    {
        m_system.m_output->DestroyVoice(voice.id);
        --m_system.m_voiceCount;
    }
    m_voices.clear();
}

float SoundEvent::LayerTarget(const Voice& voice) const
{
    if (!voice.layer)
        return 1.0f;
    // Both ends are included: with layers 0 to 0.5 and 0.5 to 1, a parameter of exactly 0.5 sounds
    // both.
    return m_parameter >= voice.layer->from && m_parameter <= voice.layer->to ? 1.0f : 0.0f;
}

void SoundEvent::ApplyGains()
{
    for (const Voice& voice : m_voices)
    {
        // The factors multiply: event volume 0.8, set volume 0.5 and a half-done fade give 0.2. A
        // layer at volume 1 and mix 0.5 halves that to 0.1.
        float gain = m_desc->volume * m_volume * m_fade;
        if (voice.layer)
            gain *= voice.layer->volume * voice.mix;
        m_system.m_output->SetGain(voice.id, gain);
    }
}

void SoundEvent::Start()
{
    // An ended event cannot be revived; GetEvent has to make a new instance.
    if (m_state == State::Ended)
        return;
    AudioOutput& output = *m_system.m_output;
    // Voices are made on the first start only. A later start reuses them, and with them the
    // variation picked then.
    if (m_voices.empty())
    {
        const bool loop = m_desc->loop;
        if (!m_desc->layers.empty())
        {
            for (const LayerDesc& layer : m_desc->layers)
            {
                const AudioOutput::VoiceId id =
                    m_system.MakeVoice(m_system.GetBuffer(layer.file), loop);
                // A layer without a voice is left out and the others still play. The stored
                // pointer leads into the project's description, which must outlive this event.
                if (id)
                    m_voices.push_back({id, &layer, 0.0f});
            }
            // Mixes begin at their targets, so the right layers are heard at full share at once
            // instead of fading in.
            for (Voice& voice : m_voices)
                voice.mix = LayerTarget(voice);
        }
        else
        {
            // Variations are picked with the effects' generator, never the simulation's.
            RandomModeScope scope(false);
            const int count = static_cast<int>(m_desc->files.size());
            // Load guarantees at least one file here. The generator is asked only when there is a
            // choice.
            const int pick = count > 1 ? Random::GetInt("SoundEvent::Start", count) : 0;
            const AudioOutput::VoiceId id =
                m_system.MakeVoice(m_system.GetBuffer(m_desc->files[pick]), loop);
            if (id)
                m_voices.push_back({id, nullptr, 1.0f});
        }
        // Voices of this event count from now on, so a later start can end it if it must.
        m_system.m_voiceCount += m_voices.size();
    }
    // A restart cancels a fade-out or a pause in progress.
    m_fade = 1.0f;
    m_paused = false;
    const float ratio = std::exp2(m_pitchOctaves);
    // Gain and pitch are set before Play, so that no voice begins with other values.
    ApplyGains();
    for (const Voice& voice : m_voices)
    {
        output.SetPitch(voice.id, ratio);
        output.Stop(voice.id);
        output.Play(voice.id);
    }
    // With no voice at all the event ends at once, and the next update deletes it.
    m_state = m_voices.empty() ? State::Ended : State::Playing;
}

void SoundEvent::Stop(bool immediate)
{
    if (m_state == State::Ended)
        return;
    // A paused event has nothing to fade: it ends at once rather than waiting forever.
    if (m_state == State::Ready || immediate || m_desc->fadeout <= 0.0f || m_paused)
    {
        // Voices are stopped here but not destroyed. They keep counting toward the limit until
        // DeleteEnded or MakeVoice releases them.
        for (const Voice& voice : m_voices)
            m_system.m_output->Stop(voice.id);
        m_state = State::Ended;
        return;
    }
    // From here Advance lowers the fade and ends the event. This state is reached only with a
    // fade-out above 0, which Advance divides by.
    m_state = State::Stopping;
}

void SoundEvent::SetPaused(bool paused)
{
    // An event that is fading out can be paused too; Advance then holds its fade until it resumes.
    if (m_state != State::Playing && m_state != State::Stopping)
        return;
    if (paused == m_paused)
        return;
    m_paused = paused;
    for (const Voice& voice : m_voices)
    {
        if (paused)
            m_system.m_output->Pause(voice.id);
        else
            m_system.m_output->Play(voice.id);
    }
}

void SoundEvent::SetVolume(float volume)
{
    // NaN becomes silence, since std::clamp would let it through. Before Start there are no
    // voices, so the value is only stored and Start applies it.
    m_volume = volume == volume ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    ApplyGains();
}

void SoundEvent::SetPitch(float octaves)
{
    // Four octaves either way keep the rate between 1/16 and 16 times; NaN means the recorded
    // pitch.
    m_pitchOctaves = octaves == octaves ? std::clamp(octaves, -4.0f, 4.0f) : 0.0f;
    const float ratio = std::exp2(m_pitchOctaves);
    for (const Voice& voice : m_voices)
        m_system.m_output->SetPitch(voice.id, ratio);
}

void SoundEvent::SetParameter(float value)
{
    // NaN is ignored and the old value stays. Nothing is heard at once: Advance moves the layer
    // mixes toward the new targets. The value is not clamped, so one outside every layer's range
    // fades them all out.
    if (value == value)
        m_parameter = value;
}

bool SoundEvent::Advance(double seconds)
{
    if (m_state == State::Ready || m_state == State::Ended)
        return false;
    bool changed = false;
    const float step = static_cast<float>(seconds);
    if (m_state == State::Stopping && !m_paused)
    {
        // With a fade-out of 1 second and steps of 0.25, the fade goes 0.75, 0.5, 0.25, 0, and the
        // event ends on the fourth step.
        m_fade -= step / m_desc->fadeout;
        if (m_fade <= 0.0f)
        {
            Stop(true);
            return false;
        }
        changed = true;
    }
    for (Voice& voice : m_voices)
    {
        const float target = LayerTarget(voice);
        if (voice.mix == target)
            continue;
        // A step of 0.1 seconds moves the mix by 0.4, so a layer coming in goes 0.4, 0.8, 1. The
        // min and max land exactly on the target, which lets the equality test above end the
        // movement.
        const float move = kLayerMixPerSecond * step;
        voice.mix = voice.mix < target ? std::min(target, voice.mix + move)
                                       : std::max(target, voice.mix - move);
        changed = true;
    }
    if (changed)
        ApplyGains();
    // A paused event is kept without asking the output whether its voices have stopped.
    if (m_paused)
        return true;
    // One voice still running keeps the whole event, so layers of different lengths end with the
    // longest.
    for (const Voice& voice : m_voices)
        if (!m_system.m_output->IsStopped(voice.id))
            return true;
    m_state = State::Ended;
    return false;
}

// ---- SoundEventSystem ----

SoundEventSystem::SoundEventSystem(std::unique_ptr<AudioOutput> output,
                                   std::unique_ptr<SoundFileSource> files)
    : m_output(std::move(output)), m_files(std::move(files))
{
    if (!m_output)
        m_output = std::make_unique<SilentAudioOutput>();
    if (!m_files)
        m_files = CreateRepoFileSource();
}

SoundEventSystem::~SoundEventSystem()
{
    // Done here, while all members still exist, because the events reach back into the output and
    // the voice count as they are destroyed.
    Release();
}

bool SoundEventSystem::Load(const std::string& projectPath)
{
    Release();
    // Must come before the project is cleared: live events point into its descriptions.
    m_project.Clear();
    // "DATA:sound/events.lua" gives "DATA:sound/" and "DATA:events.lua" gives "DATA:". Sample
    // names are appended to this as they are.
    const size_t slash = projectPath.find_last_of("/:");
    m_folder = slash == std::string::npos ? std::string() : projectPath.substr(0, slash + 1);
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!m_files->Read(projectPath, &data, &size))
    {
        Warning("Sound: the event project %s was not found", projectPath.c_str());
        return false;
    }
    const bool ok = m_project.Load(reinterpret_cast<const char*>(data), size, projectPath.c_str());
    // Only after parsing, since the bytes are good no longer than this call.
    m_files->Release(projectPath);
    if (!ok)
        Warning("Sound: the event project %s could not be read", projectPath.c_str());
    return ok;
}

Util::WeakHandle<SoundEvent> SoundEventSystem::GetEvent(const std::string& path)
{
    const EventDesc* desc = m_project.Find(path);
    if (!desc)
        return {};
    // The constructor is private, so std::make_unique cannot reach it. Events are held by pointer,
    // so their addresses survive growth of the list. The caller must start the event before the
    // next Update, or DeleteEnded removes it.
    m_events.push_back(std::unique_ptr<SoundEvent>(new SoundEvent(*this, *desc)));
    return m_events.back()->GetHandle();
}

AudioOutput::BufferId SoundEventSystem::GetBuffer(const std::string& file)
{
    auto found = m_buffers.find(file);
    if (found != m_buffers.end())
        return found->second;
    // Enters 0 for the file first, and both failure returns leave it there. The file is then not
    // read again, nor its warning repeated, until Release clears the map.
    AudioOutput::BufferId& buffer = m_buffers[file];
    const std::string path = m_folder + file;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!m_files->Read(path, &data, &size))
    {
        Warning("Sound: the sound file %s was not found", path.c_str());
        return buffer;
    }
    SoundSamples samples;
    std::string error;
    const bool decoded = DecodeSound(data, size, samples, &error);
    m_files->Release(path);
    if (!decoded)
    {
        Warning("Sound: the sound file %s could not be decoded: %s", path.c_str(), error.c_str());
        return buffer;
    }
    buffer = m_output->CreateBuffer(samples);
    return buffer;
}

AudioOutput::VoiceId SoundEventSystem::MakeVoice(AudioOutput::BufferId buffer, bool loop)
{
    if (!buffer)
        return 0;
    // At the limit one event is made to give way. The list is in order of creation, so the first
    // match is the oldest.
    if (m_voiceCount >= kMaxVoices)
    {
        // The oldest sound effect gives way; music is never cut for it.
        for (auto& event : m_events)
        {
            const SoundEvent::State state = event->m_state;
            if (event->GetCategory() == Category::Sound && !event->m_voices.empty() &&
                (state == SoundEvent::State::Playing || state == SoundEvent::State::Stopping))
            {
                event->Stop(true);
                // Stop alone would leave the voices counted. The event stays in the list as ended,
                // so this loop's iterators remain valid; DeleteEnded removes it later.
                event->ReleaseVoices();
                break;
            }
        }
        // Still full when no sound effect could be ended, for example when music holds every
        // voice. The new voice is then refused.
        if (m_voiceCount >= kMaxVoices)
        {
            VerboseWarning("Sound: every voice is in use");
            return 0;
        }
    }
    return m_output->CreateVoice(buffer, loop);
}

void SoundEventSystem::Update()
{
    const auto now = std::chrono::steady_clock::now();
    double seconds = 0.0;
    // The first call has nothing to measure from and advances by 0 seconds.
    if (m_haveLastUpdate)
        seconds = std::chrono::duration<double>(now - m_lastUpdate).count();
    m_lastUpdate = now;
    m_haveLastUpdate = true;
    // A long stall (a loading screen) must not skip whole fades at once.
    Advance(std::min(seconds, 0.25));
}

void SoundEventSystem::Advance(double seconds)
{
    // The output goes first, so the events ask about stopped voices after it has moved on.
    // Deleting waits until the loop is over, as erasing inside it would break the iteration.
    m_output->Update(seconds);
    for (auto& event : m_events)
        event->Advance(seconds);
    DeleteEnded();
}

void SoundEventSystem::DeleteEnded()
{
    // std::remove_if keeps the remaining events in order, which MakeVoice needs to find the
    // oldest. Erasing an event releases its voices.
    m_events.erase(std::remove_if(m_events.begin(), m_events.end(),
                                  [](const std::unique_ptr<SoundEvent>& event)
                                  {
                                      return event->m_state == SoundEvent::State::Ready ||
                                             event->m_state == SoundEvent::State::Ended;
                                  }),
                   m_events.end());
}

void SoundEventSystem::StopCategory(Category category)
{
    // Events are only marked as ended here. Handles to them still answer until the next Advance
    // deletes them.
    for (auto& event : m_events)
        if (event->GetCategory() == category)
            event->Stop(true);
}

void SoundEventSystem::Release()
{
    // Events go first, because their voices still use the buffers freed below. Entries of 0 have
    // no buffer to free, and clearing the map lets files that failed be tried again.
    m_events.clear();
    for (const auto& [file, buffer] : m_buffers)
        if (buffer)
            m_output->DestroyBuffer(buffer);
    m_buffers.clear();
}
} // namespace Sound
