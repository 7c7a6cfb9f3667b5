// GameMenuDialog: the pause menu of the Creator's screen. It pauses the simulation while open
// and offers Return, leaving the level for the puzzle map (an edited level is saved first) and
// Options (with credits).
#pragma once

#include "gui/ModalDialog.h"
#include "screens/CreditsDialog.h"
#include "screens/OptionsDialog.h"

class Creator;
class Simulator;

class GameMenuDialog : public ModalDialog
{
public:
    // The creator is borrowed (its owner); it outlives the dialog.
    GameMenuDialog(GUIScreen* screen, Creator* creator);
    void SetCreator(Creator* creator) { m_creator = creator; }

    void OnShow() override;
    void OnClose(int result) override;
    void Update(float dt) override;
    void OnLeave();

    OptionsDialog& GetOptions() { return m_options; }
    CreditsDialog& GetCredits() { return m_credits; }
    int GetPendingAction() const { return m_pendingAction; }

private:
    void LeaveLevel();
    // The creator's level; null without a creator.
    Simulator* LevelSimulator() const;

    OptionsDialog m_options;
    CreditsDialog m_credits;
    ProxyWidget m_returnButton;
    Creator* m_creator;
    bool m_savedPaused = false;
    int m_pendingAction = 0; // 1: leave once the fade has finished
};
