// The sound extension.
#include "gui/SoundExt.h"

#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/LuaRead.h"
#include "script/LuaTable.h"
#include "sound/SoundInterpreter.h"

// Reads up to three sounds from a table and plays one when the cursor enters, leaves or presses
// the widget. Load and SetSound fill the array, and OnEvent turns an event into an index into it.
// Play checks that index, then goes through the screen to reach the sound service.
bool SoundExt::Load(LuaTable& table)
{
    // The order matches SI_Enter, SI_Leave and SI_Click, so i is also the index Play expects.
    const char* const keys[3] = {"enter", "leave", "click"};
    for (int i = 0; i < 3; ++i)
    {
        if (!table.PushTable(keys[i]))
            continue;
        Sound& sound = m_sounds[i];
        if (table.GetRawString("patch", &sound.patch))
        {
            table.GetBool("looping", &sound.looping);
            table.GetFloat("volume", &sound.volume);
            gui::ReadVector(table, "position", sound.position);
        }
        // Runs with or without a "patch", so each pushed sub-table is popped before the next key.
        table.PopTable();
    }
    return true;
}

void SoundExt::Play(int index) const
{
    if (index < 0 || index > 2 || m_sounds[index].patch.empty())
        return;
    const GUIScreen* screen = GetScreen();
    SoundInterpreter* sound = screen ? screen->GetSound() : nullptr;
    if (!sound)
        return;
    const Sound& s = m_sounds[index];
    sound->PlayPatch(s.patch.c_str(), s.looping ? 1 : 0, s.volume, &s.position);
}

void SoundExt::SetSound(int index, const Sound& sound)
{
    if (index >= 0 && index <= 2)
        m_sounds[index] = sound;
}

bool SoundExt::OnEvent(const UIEvent& event)
{
    if (m_owner->GetExt<ButtonExt>())
        return false;
    if (event.type == UIE_Press)
        Play(SI_Click);
    else if (event.type == UIE_CursorEnter)
        Play(SI_Enter);
    else if (event.type == UIE_CursorLeave)
        Play(SI_Leave);
    return false;
}
