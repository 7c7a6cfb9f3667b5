// SoundExt (type 11, "sound_ext"): the enter, leave and click sounds of a widget, played when
// the cursor enters or leaves it or presses it (a ButtonExt on the widget plays them instead).
#pragma once

#include "gui/WidgetExt.h"

#include <string>

class SoundExt : public WidgetExtTempl<WET_Sound>
{
public:
    enum Index
    {
        SI_Enter = 0,
        SI_Leave = 1,
        SI_Click = 2,
    };
    struct Sound
    {
        std::string patch; // the sound event; empty plays nothing
        bool looping = false;
        float volume = 0.0f;
        Vector2 position{0.0f, 0.0f};
    };

    explicit SoundExt(Widget* owner) : WidgetExtTempl(owner) {}

    // Never takes an event.
    bool OnEvent(const UIEvent& event) override;
    // Sub-tables "enter", "leave", "click", each read only when it has "patch"; then
    // "looping", "volume", "position".
    bool Load(LuaTable& table) override;

    // Plays the entry through the screen's sound service (nothing without one or a patch).
    void Play(int index) const;
    void SetSound(int index, const Sound& sound);
    const Sound& GetSound(int index) const { return m_sounds[index]; }

private:
    Sound m_sounds[3];
};
