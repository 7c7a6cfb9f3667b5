// UnlockItemDialog: the items of an unlockable just obtained, shown as game objects that are
// revealed one by one. Closes with 0.
#pragma once

#include "gui/ModalDialog.h"
#include "sound/SoundInterpreter.h"

#include <string>
#include <vector>

class UnlockItemDialog : public ModalDialog
{
public:
    explicit UnlockItemDialog(GUIScreen* screen);
    ~UnlockItemDialog() override;

    // One widget per item blueprint, from the screen table "UnlockItemTemplate"; then Show.
    void SetItems(const std::vector<std::string>& blueprints);
    void ClearItems();

    void OnShow() override;
    void OnClose(int result) override;
    void Update(float dt) override;
    // OK or Escape: every item still hidden appears at once; a second press closes.
    void OnAccept();

    size_t GetItemCount();
    // Items already showing their "toolbar" motion.
    size_t GetRevealedCount();

protected:
    // Effects at a screen point (tests record them).
    virtual void SpawnEffect(const char* name, const Vector2& at);

private:
    bool RevealItem(Widget* item);

    ProxyWidget m_okButton;
    ProxyWidget m_itemsGroup;
    float m_initialDelay = 0.0f;
    float m_itemDelay = 0.0f;
    float m_skipDelay = 0.0f;
    float m_revealTimer = 0.0f;
    SoundHandle m_music;
};
