// NewItemDialog: presents an item met for the first time in a story level. After a delay the
// item's picture appears with a flash, a puff and a jingle, its message panel slides up; a
// click slides the panel away, the picture vanishes in a puff (while its shine still turns) and
// the dialog closes (0).
#pragma once

#include "fxengine/FXHandle.h"
#include "gui/ModalDialog.h"
#include "sound/SoundInterpreter.h"

#include <string>

class NewItemDialog : public ModalDialog
{
public:
    static constexpr float kMusicDelay = 0.8f;
    static constexpr float kMusicStopTime = 8.0f;

    explicit NewItemDialog(GUIScreen* screen);
    // The item's animation name ("newitem/<name>.anim") and the ids of the two texts.
    void SetContent(const char* itemName, const char* titleId, const char* textId);

    void OnShow() override;
    void OnClose(int result) override;
    void Update(float dt) override;
    void OnClick();

    bool IsRevealed() const { return !m_revealPending; }
    bool IsClosing() const { return m_closing; }
    float GetSlide() const { return m_slide; }
    // The place of the message panel for a slide value (1 hidden, 0 shown).
    Vector2 PanelPosition(float slide) const;

private:
    Vector2 AnchorPosition(ProxyWidget& anchor);
    FXHandle Spawn(const char* name, ProxyWidget& anchor);
    void Reveal();
    void StopEffects();

    ProxyWidget m_title;
    ProxyWidget m_message;
    ProxyWidget m_group;
    ProxyWidget m_image;
    ProxyWidget m_fxAnchor;
    FXHandle m_badgeFx;
    FXHandle m_shineFx;
    FXHandle m_puffFx;
    std::string m_itemName;
    float m_musicDelay = kMusicDelay;
    float m_musicStopTimer = 0.0f;
    float m_revealDelay = 0.0f;
    float m_revealTimer = 0.0f;
    bool m_revealPending = false;
    bool m_closing = false;
    Vector2 m_shownPos{0.0f, 0.0f};
    Vector2 m_hiddenPos{0.0f, 0.0f};
    float m_slide = 1.0f;
    SoundHandle m_music;
};
