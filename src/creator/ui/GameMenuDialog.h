// GameMenuDialog: the pause menu of the Creator's screen. It pauses the simulation while open
// and offers Return, leaving the level for the puzzle map (an edited level is saved first) and
// Options (with credits).
#pragma once

#include "extensions/CreatorKind.h"
#include "gui/ModalDialog.h"
#include "screens/CreditsDialog.h"
#include "screens/OptionsDialog.h"

#include <string>

class Simulator;

class GameMenuDialog : public ModalDialog
{
public:
    // What the menu asks of the Creator whose screen it stands on.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The level the menu pauses while it is open.
        virtual Simulator& Level() const = 0;
        // Which Creator the player leaves: the level editor's level is saved first.
        virtual CreatorKind GetKind() const = 0;
        // Saves the edited level into the player's folder; false, warned, when it could not be
        // saved.
        virtual bool SaveEditedLevel() = 0;
        // The level's name (its file's alias), for the metrics.
        virtual std::string LevelName() const = 0;
    };

    // The host is borrowed and outlives the dialog; without one the menu pauses nothing and
    // only goes back to the map.
    GameMenuDialog(GUIScreen* screen, Host* host);

    void OnShow() override;
    void OnClose(int result) override;
    void Update(float dt) override;
    void OnLeave();

    OptionsDialog& GetOptions() { return m_options; }
    CreditsDialog& GetCredits() { return m_credits; }
    int GetPendingAction() const { return m_pendingAction; }

private:
    void LeaveLevel();

    OptionsDialog m_options;
    CreditsDialog m_credits;
    ProxyWidget m_returnButton;
    Host* m_host;
    bool m_savedPaused = false;
    int m_pendingAction = 0; // 1: leave once the fade has finished
};
