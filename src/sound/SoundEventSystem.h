// Our sound event system: events of the project started, stopped, paused and shaped (volume,
// pitch, one parameter) by path, in two categories, over an audio output. It stands where an
// event layer of a sound middleware would.
#pragma once

#include "sound/AudioOutput.h"
#include "sound/SoundEventProject.h"
#include "util/WeakHandle.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Sound
{
class SoundEventSystem;

// Where the system reads its project and sample files: the resource repository in the game.
class SoundFileSource
{
public:
    virtual ~SoundFileSource() = default;
    // The whole file; the bytes stay valid until Release of the path or the next Read.
    [[nodiscard]] virtual bool Read(const std::string& path, const uint8_t** data,
                                    size_t* size) = 0;
    // The caller is done with the bytes (a cached loose file may be dropped).
    virtual void Release(const std::string& /*path*/) {}
};

// Files through RepoBrowser (archives first, then loose files from disk). Paths are aliased
// ("DATA:sound/gui/click.wav").
std::unique_ptr<SoundFileSource> CreateRepoFileSource();

// One playing instance of an event. Owned by the system, which deletes it once it has ended
// (played out, stopped, or never started by the next Update): holders keep a
// Util::WeakHandle<SoundEvent>, which then answers null.
class SoundEvent
{
public:
    enum class State
    {
        Ready,    // made, not started
        Playing,  // playing or paused
        Stopping, // fading out after a stop that was not immediate
        Ended,
    };

    // Starts every voice from the beginning (again, when it already played).
    void Start();
    // Immediately, or along the event's fade-out.
    void Stop(bool immediate);
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }
    // Linear volume, 0..1, over the event's own volume.
    void SetVolume(float volume);
    float GetVolume() const { return m_volume; }
    // Pitch offset in octaves (+1 doubles the rate).
    void SetPitch(float octaves);
    float GetPitch() const { return m_pitchOctaves; }
    // The primary parameter, which chooses the layers heard; false for an event without layers.
    bool HasParameter() const { return !m_desc->layers.empty(); }
    void SetParameter(float value);
    float GetParameter() const { return m_parameter; }

    State GetState() const { return m_state; }
    Category GetCategory() const { return m_desc->category; }
    const std::string& GetPath() const { return m_desc->path; }
    Util::WeakHandle<SoundEvent> GetHandle() { return Util::WeakHandle<SoundEvent>(this, m_life); }

private:
    friend class SoundEventSystem;
    friend struct std::default_delete<SoundEvent>;
    struct Voice
    {
        AudioOutput::VoiceId id = 0;
        const LayerDesc* layer = nullptr; // null for an event of files
        float mix = 1.0f;                 // the layer's share, moving toward its target
    };

    SoundEvent(SoundEventSystem& system, const EventDesc& desc);
    ~SoundEvent();
    void ReleaseVoices();
    float LayerTarget(const Voice& voice) const;
    void ApplyGains();
    // Advances fades and layer mixes; false once the event has ended.
    bool Advance(double seconds);

    SoundEventSystem& m_system;
    const EventDesc* m_desc;
    std::vector<Voice> m_voices;
    State m_state = State::Ready;
    bool m_paused = false;
    float m_volume = 1.0f;
    float m_pitchOctaves = 0.0f;
    float m_parameter = 0.0f;
    float m_fade = 1.0f;
    Util::LifeToken m_life;
};

class SoundEventSystem
{
public:
    // Voices playing at once; a start beyond it ends the oldest sound of the category "sound".
    static constexpr size_t kMaxVoices = 64;

    SoundEventSystem(std::unique_ptr<AudioOutput> output, std::unique_ptr<SoundFileSource> files);
    ~SoundEventSystem();
    SoundEventSystem(const SoundEventSystem&) = delete;
    SoundEventSystem& operator=(const SoundEventSystem&) = delete;

    // Reads the project file (replacing a loaded one; every event ends). Sample files of an
    // event are read when it first starts. False (logged) when the file is missing or broken.
    [[nodiscard]] bool Load(const std::string& projectPath);
    // A new, not yet started instance of the event; null (nothing made) for an unknown path.
    Util::WeakHandle<SoundEvent> GetEvent(const std::string& path);
    // Once per frame: fades, layer mixes, and deleting the instances that have ended.
    void Update();
    // Ends every instance of the category at once.
    void StopCategory(Category category);
    // Ends every instance and frees every buffer; the project stays loaded.
    void Release();

    const SoundEventProject& GetProject() const { return m_project; }
    AudioOutput& GetOutput() { return *m_output; }
    SoundFileSource& GetFiles() { return *m_files; }
    size_t GetLiveEventCount() const { return m_events.size(); }
    // Update with an explicit step (tests; Update uses the time since its last call).
    void Advance(double seconds);

private:
    friend class SoundEvent;
    // The buffer of a sample file, read and decoded on first use; 0 when it cannot be had.
    AudioOutput::BufferId GetBuffer(const std::string& file);
    AudioOutput::VoiceId MakeVoice(AudioOutput::BufferId buffer, bool loop);
    void DeleteEnded();

    std::unique_ptr<AudioOutput> m_output;
    std::unique_ptr<SoundFileSource> m_files;
    SoundEventProject m_project;
    std::string m_folder; // the project's folder with its final "/"
    std::map<std::string, AudioOutput::BufferId> m_buffers; // 0: failed, not tried again
    std::vector<std::unique_ptr<SoundEvent>> m_events;      // in start order
    size_t m_voiceCount = 0;
    std::chrono::steady_clock::time_point m_lastUpdate;
    bool m_haveLastUpdate = false;
};
} // namespace Sound
