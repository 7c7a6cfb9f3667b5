// SoundHandle: a handle to a playing sound event, copied freely; scripts see it as
// "SoundHandle". It does not own the event. Once the event has ended the handle is stale and
// does nothing, so it can never stop a later sound.
#pragma once

#include "util/WeakHandle.h"

namespace Sound
{
class SoundEvent;
}

class SoundHandle
{
public:
    SoundHandle() = default;
    explicit SoundHandle(Util::WeakHandle<Sound::SoundEvent> event) : m_event(event) {}

    // Ends the event as authored (along its fade-out, not cut off); nothing for a null or
    // stale handle. Main thread only.
    void StopPatch() const;
    // True while the event has not ended.
    bool IsPlaying() const;
    Sound::SoundEvent* GetEvent() const { return m_event.Get(); }

private:
    Util::WeakHandle<Sound::SoundEvent> m_event;
};
