// The sound back end over our event system.
#include "sound/SoundBackend.h"

#include "script/LuaTable.h"
#include "util/CommandLine.h"
#include "util/Log.h"

#include <cmath>
#include <cstdio>

namespace Sound
{
float MillibelsToLinear(int millibels)
{
    return static_cast<float>(std::pow(10.0, millibels / 2000.0));
}

float FigureToLinear(uint32_t figure)
{
    return static_cast<float>(std::pow(10.0, -static_cast<double>(figure) / 2000.0));
}

SoundBackend::~SoundBackend()
{
    Release();
}

void SoundBackend::Init(std::unique_ptr<AudioOutput> output, std::unique_ptr<SoundFileSource> files)
{
    if (!output)
        output = OpenOpenALOutput();
    m_eventSystem = std::make_unique<SoundEventSystem>(std::move(output), std::move(files));
}

void SoundBackend::LoadProject(const std::string& projectPath, const std::string& noPitchPath)
{
    if (!m_eventSystem)
        return;
    // The groups and events that never follow the game speed.
    m_noPitchGroups.clear();
    m_noPitchEvents.clear();
    // A project that cannot be read is warned by Load; the game then plays no sound event, and
    // the list below has nothing to apply to.
    if (!m_eventSystem->Load(projectPath))
        return;
    SoundFileSource& files = m_eventSystem->GetFiles();
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!files.Read(noPitchPath, &data, &size))
    {
        Warning("Sound: the no-pitch list %s was not found", noPitchPath.c_str());
        return;
    }
    LuaTable table;
    const bool loaded =
        table.LoadDataBuffer(reinterpret_cast<const char*>(data), size, noPitchPath.c_str());
    files.Release(noPitchPath);
    if (!loaded || !table.RequireTable("donotpitchshift"))
        return;
    for (int i = 1; table.PushTable(i); ++i)
    {
        std::string name;
        if (table.GetRawString("group", &name))
            m_noPitchGroups.insert(LowerCasePath(name));
        name.clear();
        if (table.GetRawString("sound", &name))
            m_noPitchEvents.insert(LowerCasePath(name));
        table.PopTable();
    }
    table.PopTable();
}

void SoundBackend::Release()
{
    if (m_eventSystem)
        m_eventSystem->Release();
    m_noPitchGroups.clear();
    m_noPitchEvents.clear();
    m_musicName.clear();
    m_music.Reset();
}

bool SoundBackend::IsNoPitch(const std::string& event) const
{
    const std::string lower = LowerCasePath(event);
    const size_t slash = lower.rfind('/');
    const std::string group = slash == std::string::npos ? lower : lower.substr(0, slash);
    return m_noPitchGroups.count(group) != 0 || m_noPitchEvents.count(lower) != 0;
}

Util::WeakHandle<SoundEvent> SoundBackend::PlaySound(const char* event, int /*ignored*/,
                                                     uint32_t figure)
{
    if (!m_soundEnabled || !m_eventSystem || !event)
        return {};
    const float volume = FigureToLinear(figure);
    const float pitch = IsNoPitch(event) ? 0.0f : m_pitchOctaves;
    Util::WeakHandle<SoundEvent> handle = m_eventSystem->GetEvent(event);
    SoundEvent* instance = handle.Get();
    if (!instance)
    {
        VerboseWarning("PlayPatch couldn't find sound event: %s", event);
        return {};
    }
    // Started first, then given its volume and its pitch, as the event layer is driven.
    instance->Start();
    instance->SetVolume(volume);
    instance->SetPitch(pitch);
    // With -verbose every sound that starts is logged, with the volume it starts at.
    if (HasOption("verbose"))
        Printf("Sound: %s at volume %.3f\n", event, volume);
    return handle;
}

void SoundBackend::StopAllSounds()
{
    if (m_eventSystem)
        m_eventSystem->StopCategory(Category::Sound);
}

void SoundBackend::SetPitchMode(int mode)
{
    m_pitchOctaves = mode == 1 ? 1.0f : (mode == 2 ? -1.0f : 0.0f);
}

void SoundBackend::PlayMusic(const char* track, int mode)
{
    if (!m_musicEnabled || !track)
        return;
    const float parameter = mode == 1 ? 0.0f : 1.0f;
    if (m_musicName != track)
    {
        m_musicName = track;
        StartMusicEvent(track, parameter);
        return;
    }
    if (SoundEvent* music = m_music.Get())
        music->SetPaused(false);
    SetMusicMode(mode);
}

void SoundBackend::StartMusicEvent(const char* track, float parameter)
{
    char name[512];
    std::snprintf(name, sizeof name, "%s%s", kMusicPrefix, track);
    Util::WeakHandle<SoundEvent> next =
        m_eventSystem ? m_eventSystem->GetEvent(name) : Util::WeakHandle<SoundEvent>();
    // The old track ends whether or not the new one exists.
    if (SoundEvent* current = m_music.Get())
        current->Stop(false);
    m_music = next;
    SoundEvent* music = next.Get();
    if (!music)
    {
        VerboseWarning("PlayPatch couldn't find music event: %s", track);
        return;
    }
    const float old = music->GetParameter();
    music->SetParameter(parameter);
    VerboseWarning("SetMusicMode param=%f was %f\n", parameter, old);
    // A new track starts at its own volume: the remembered one reaches it with the next
    // SetMusicVolume (the screens raise the music in steps).
    music->Start();
}

void SoundBackend::StopMusic()
{
    if (SoundEvent* music = m_music.Get())
        music->Stop(false);
    m_musicName.clear();
}

void SoundBackend::PauseMusic()
{
    if (!m_musicEnabled)
        return;
    if (SoundEvent* music = m_music.Get())
        music->SetPaused(true);
}

void SoundBackend::ResumeMusic()
{
    if (!m_musicEnabled)
        return;
    if (SoundEvent* music = m_music.Get())
        music->SetPaused(false);
}

void SoundBackend::SetMusicMode(int mode)
{
    SoundEvent* music = m_music.Get();
    if (!m_musicEnabled || !music || !music->HasParameter())
        return;
    const float value = mode == 1 ? 0.0f : 1.0f;
    const float old = music->GetParameter();
    music->SetParameter(value);
    VerboseWarning("SetMusicMode param=%f was %f\n", value, old);
}

void SoundBackend::SetMusicVolume(int millibels)
{
    if (!m_musicEnabled)
        return;
    if (SoundEvent* music = m_music.Get())
        music->SetVolume(MillibelsToLinear(millibels));
    m_musicVolume = millibels;
}

void SoundBackend::Update()
{
    if (m_eventSystem)
        m_eventSystem->Update();
}
} // namespace Sound
