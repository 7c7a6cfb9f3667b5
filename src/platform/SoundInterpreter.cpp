// Sound service singleton; a quiet service until the sound back end is in.
#include "platform/SoundInterpreter.h"

SoundInterpreter* SoundInterpreter::s_instance = nullptr;

bool CreateSoundInterpreter()
{
    if (!SoundInterpreter::s_instance)
        SoundInterpreter::s_instance = new SoundInterpreter;
    return true;
}

bool DestroySoundInterpreter()
{
    delete SoundInterpreter::s_instance;
    SoundInterpreter::s_instance = nullptr;
    return true;
}

void SoundHandle::StopPatch() const
{
    if (m_id != 0)
        if (SoundInterpreter* sound = SoundInterpreter::GetInstance())
            sound->StopSound(m_id);
}
