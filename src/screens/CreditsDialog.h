// CreditsDialog: the credits as a text whose letters settle from random letters into the real
// ones, names in a new random order on every show.
#pragma once

#include "gui/ModalDialog.h"

#include <string>

class CreditsDialog : public ModalDialog
{
public:
    static constexpr float kTick = 1.0f / 60.0f;
    // The timer value that stops the ticks once the text is complete.
    static constexpr float kDoneTimer = 2.0166667f;

    explicit CreditsDialog(GUIScreen* screen);
    void OnShow() override;
    void OnClose(int result) override;
    void Update(float dt) override;

    const std::u16string& GetTarget() const { return m_target; }
    const std::u16string& GetShown() const { return m_shown; }
    // The text as displayed after the last tick.
    const std::u16string& GetDisplayed() const { return m_displayed; }

private:
    void Tick();

    ProxyWidget m_text;
    float m_tickTimer = 0.0f;
    std::u16string m_target;
    std::u16string m_shown;
    std::u16string m_displayed;
};
