// The in-game menu.
#include "creator/ui/GameMenuDialog.h"

#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "progress/GameUtil.h"
#include "screens/ScreenFlow.h"
#include "simulator/Simulator.h"
#include "util/Log.h"
#include "util/StringPool.h"
#include "web/Metrics.h"

// Opens the options and, when they close with the credits result, the credits. Leaving takes two
// steps: OnLeave starts the fade and sets m_pendingAction, then Update waits for the fade to end
// and calls LeaveLevel. Pausing is a pair, OnShow storing the simulator's state and OnClose
// putting it back.
GameMenuDialog::GameMenuDialog(GUIScreen* screen, Host* host)
    : ModalDialog(screen, "GameMenuDialog"), m_options(screen), m_credits(screen),
      m_returnButton(screen, "GameMenuReturn"), m_host(host)
{
    if (ButtonExt* button = m_returnButton.FindBoundExt<ButtonExt>())
        button->SetClickCallback([this](Widget*) { Close(0); });
    for (const char* name : {"GameMenuPuzzleMap", "GameMenuPuzzleMapText"})
        BindButtonCallback(screen, name, [this](Widget*) { OnLeave(); });
    for (const char* name : {"GameMenuOptions", "GameMenuOptionsText"})
        BindButtonCallback(screen, name, [this](Widget*) { m_options.Show(); });
    m_options.AddCloseHandler(
        [this](int result)
        {
            if (result == OptionsDialog::kResultCredits)
                m_credits.Show();
        },
        0, false);
}

void GameMenuDialog::OnShow()
{
    if (m_host)
    {
        Simulator& level = m_host->Level();
        // Read before SetPaused, so a level that was already paused stays paused after the menu
        // closes.
        m_savedPaused = level.IsPaused();
        level.SetPaused(true);
    }
    if (ButtonExt* button = m_returnButton.FindBoundExt<ButtonExt>())
        button->ShowHovered();
}

void GameMenuDialog::OnClose(int)
{
    if (m_host)
        m_host->Level().SetPaused(m_savedPaused);
}

void GameMenuDialog::OnLeave()
{
    m_screen->FadeOut(0);
    m_pendingAction = 1;
}

void GameMenuDialog::Update(float)
{
    if (m_pendingAction == 0 || m_screen->IsFading())
        return;
    // Reset before leaving, so the next Update does not leave again and a failed save lets the
    // player try once more.
    m_pendingAction = 0;
    LeaveLevel();
}

void GameMenuDialog::LeaveLevel()
{
    IScreenFlow& flow = GetScreenFlow();
    if (m_host && m_host->GetKind() == CreatorKind::kLevelEditor)
    {
        // The player must know when the level could not be kept.
        if (!m_host->SaveEditedLevel())
        {
            // OnLeave faded the screen out, so it is brought back for the message; the return
            // skips the puzzle map and the player stays in the editor.
            m_screen->FadeIn(255);
            const StringPool* pool = StringPool::GetInstance();
            m_screen->ShowMessage(pool ? pool->Resolve("$1689") : "$1689");
            return;
        }
    }
    else if (m_host)
    {
        if (GameUtil::IsStoryHub())
            if (Metrics* metrics = Metrics::GetInstance())
                metrics->SendView("ExitLevel/" + m_host->LevelName(), "InGame");
    }
    else
        Warning("Unsupported creator type!\n");
    // The local string keeps the characters behind c_str() alive during the call below.
    const std::string hub = flow.GetSelectedHub();
    flow.ShowPuzzleMap(hub.c_str());
}
