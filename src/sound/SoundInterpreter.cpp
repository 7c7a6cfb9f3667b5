// The sound service over the sound back end.
#include "sound/SoundInterpreter.h"

#include "sound/SoundBackend.h"
#include "util/Log.h"
#include "util/MessageRouter.h"

#include <cmath>

namespace
{
// Places sounds in the world and forwards the sound service to the back end. A world sound's
// loudness is turned into an attenuation figure from the hero's distance, and a non-zero loudness
// also posts a message to the router, if there is one. Shared patches live in a map by event name;
// each entry holds one handle and a count of starts, and its destructor stops the event. The back
// end must be initialised and loaded before anything plays, and the map must be emptied before the
// back end is released.
HeroLocator g_heroLocator = nullptr;

// A heard loudness of 100 gives the figure 0 (100^1.80103 is just above 4000).
constexpr float kLoudnessExponent = 1.80103f;
// The figure at heard loudness 0, where the power term is 0 and nothing is subtracted.
constexpr float kQuietestFigure = 4000.0f;

// Tells the world's listeners that a sound of that loudness happened there.
void PostSoundMessage(MessageRouter* router, float loudness, const Vector2* position)
{
    // Without a router the sound still plays; only the message is left out.
    if (!router)
        return;
    auto message = std::make_unique<MessageRouter::Message>();
    message->type = 1;
    message->x = Fixed(position ? position->x : 0.0f);
    message->y = Fixed(position ? position->y : 0.0f);
    message->value = Fixed(loudness);
    router->PostMessage(std::move(message));
}
} // namespace

void SetSoundHeroLocator(HeroLocator locator)
{
    g_heroLocator = locator;
}

HeroLocator GetSoundHeroLocator()
{
    return g_heroLocator;
}

// With loudness 100 at 530 units, the excess is 500, 20 is taken off and 80 is heard. Within 30
// units nothing is taken off. Without a hero the result is 100 whatever the loudness passed in.
float GetSoundVolumeAtPosition(float loudness, const Vector2* position)
{
    Vector2 hero;
    if (!g_heroLocator || !g_heroLocator(&hero))
        return 100.0f;
    const Vector2 at = position ? *position : Vector2();
    const float dy = hero.y - at.y;
    const float dx = hero.x - at.x;
    const float distance = std::sqrt(dy * dy + dx * dx);
    float excess = distance - 30.0f;
    if (excess < 0.0f)
        excess = 0.0f;
    float heard = loudness - 0.04f * excess;
    if (heard < 0.0f)
        heard = 0.0f;
    return heard;
}

// The figure runs against the loudness: heard 100 gives 0, heard 50 gives about 2852 and heard 0
// gives 4000.
uint32_t GetSoundAttenuationFigure(float loudness, const Vector2* position)
{
    // Loudness 0 marks a sound that is not placed, so it must leave here; the formula below would
    // make it the quietest instead.
    if (loudness == 0.0f)
        return 0;
    const float heard = GetSoundVolumeAtPosition(loudness, position);
    float attenuation = kQuietestFigure - std::pow(heard, kLoudnessExponent);
    if (!(attenuation > 0.0f)) // also a loudness that is not a number
        attenuation = 0.0f;
    return static_cast<uint32_t>(static_cast<int32_t>(attenuation));
}

// ---- SoundHandle ----

void SoundHandle::StopPatch() const
{
    if (Sound::SoundEvent* event = m_event.Get())
        event->Stop(false);
}

// A stale or null handle yields no event and so answers false; an event that still resolves must
// also not have reached its Ended state.
bool SoundHandle::IsPlaying() const
{
    Sound::SoundEvent* event = m_event.Get();
    return event && event->GetState() != Sound::SoundEvent::State::Ended;
}

// ---- SoundInterface ----

SoundInterface::SoundInterface(std::unique_ptr<Sound::AudioOutput> output,
                               std::unique_ptr<Sound::SoundFileSource> files)
    : m_backend(std::make_unique<Sound::SoundBackend>())
{
    // The back end takes over the output and the file source here, before the project is loaded.
    m_backend->Init(std::move(output), std::move(files));
    m_backend->LoadProject();
}

SoundInterface::~SoundInterface()
{
    m_backend->Release();
}

// ---- SoundInterpreter ----

SoundInterpreter::SoundInterpreter() : SoundInterpreter(nullptr, nullptr) {}

SoundInterpreter::SoundInterpreter(std::unique_ptr<Sound::AudioOutput> output,
                                   std::unique_ptr<Sound::SoundFileSource> files)
    : SoundInterface(std::move(output), std::move(files))
{
}

// Each entry's destructor stops its event, which needs a live back end; the base destructor
// releases that only after this body has run.
SoundInterpreter::~SoundInterpreter()
{
    m_sharedPatches.clear();
}

void SoundInterpreter::Update()
{
    m_backend->Update();
}

void SoundInterpreter::StopMusic()
{
    m_backend->StopMusic();
}

void SoundInterpreter::PauseMusic()
{
    m_backend->PauseMusic();
}

void SoundInterpreter::ResumeMusic()
{
    m_backend->ResumeMusic();
}

void SoundInterpreter::PlayMusic(const char* track, int mode)
{
    m_backend->PlayMusic(track, mode);
}

void SoundInterpreter::SetMusicMode(int mode)
{
    m_backend->SetMusicMode(mode);
}

void SoundInterpreter::SetMusicVolume(int millibels)
{
    m_backend->SetMusicVolume(millibels);
}

int SoundInterpreter::GetMusicVolume()
{
    return m_backend->GetMusicVolume();
}

// The figure passed on is 0, so position affects the message alone and not the volume heard.
void SoundInterpreter::PlayPatch(const char* event, int ignored, float loudness,
                                 const Vector2* position)
{
    if (loudness != 0.0f)
        PostSoundMessage(m_heardBy, loudness, position);
    m_backend->PlaySound(event, ignored, 0);
}

SoundHandle SoundInterpreter::CreateSound(const char* event, int ignored, float loudness,
                                          const Vector2* position)
{
    const uint32_t figure = GetSoundAttenuationFigure(loudness, position);
    if (loudness != 0.0f)
        PostSoundMessage(m_heardBy, loudness, position);
    return SoundHandle(m_backend->PlaySound(event, ignored, figure));
}

void SoundInterpreter::StopAllSounds()
{
    m_backend->StopAllSounds();
}

// Loudness 0 gives figure 0 and posts no message, so a shared patch sounds the same wherever the
// hero is. The old handle is overwritten without being stopped, so callers must stop it first.
void SoundInterpreter::StartSharedPatch(const std::string& event, SharedPatch& patch)
{
    const Vector2 origin;
    patch.handle = CreateSound(event.c_str(), 1, 0.0f, &origin);
}

// The back end gets the mode before the restarts, otherwise the new events would start at the old
// pitch. The counts stay as they were.
void SoundInterpreter::SetPitchMode(int mode)
{
    m_backend->SetPitchMode(mode);
    for (auto& [event, patch] : m_sharedPatches)
    {
        if (patch.refCount == 0)
            continue;
        patch.handle.StopPatch();
        StartSharedPatch(event, patch);
    }
}

void SoundInterpreter::PlaySharedPatch(const char* event)
{
    if (!event)
        return;
    // A first start creates the entry with count 0 and a null handle. Two starts in a row give
    // count 2 but one running event, because the second stops the first before replacing its
    // handle.
    SharedPatch& patch = m_sharedPatches[event];
    if (patch.refCount++ != 0)
        patch.handle.StopPatch();
    StartSharedPatch(event, patch);
}

void SoundInterpreter::StopSharedPatch(const char* event)
{
    if (!event)
        return;
    auto it = m_sharedPatches.find(event);
    if (it == m_sharedPatches.end())
        return;
    // The value before the decrement is compared: at 2 the patch plays on with count 1, at 1 the
    // entry is erased and its destructor stops the event.
    if (it->second.refCount-- == 1)
        m_sharedPatches.erase(it);
}

void SoundInterpreter::StopAllSharedPatches()
{
    m_sharedPatches.clear();
}

int SoundInterpreter::GetSharedPatchCount(const std::string& event) const
{
    auto it = m_sharedPatches.find(event);
    return it == m_sharedPatches.end() ? 0 : it->second.refCount;
}

bool SoundInterpreter::IsSoundEnabled() const
{
    return m_backend->IsSoundEnabled();
}

bool SoundInterpreter::IsMusicEnabled() const
{
    return m_backend->IsMusicEnabled();
}

void SoundInterpreter::SetSoundEnabled(bool on)
{
    // The switch goes off before the running sounds are ended.
    m_backend->SetSoundEnabled(on);
    if (!on)
        m_backend->StopAllSounds();
}

void SoundInterpreter::SetMusicEnabled(bool on)
{
    m_backend->SetMusicEnabled(on);
    if (!on)
        m_backend->StopMusic();
}
