// The in-game menu.
#include "creator/ui/GameMenuDialog.h"

#include "creator/Creator.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "progress/GameUtil.h"
#include "screens/ScreenFlow.h"
#include "simulator/Simulator.h"
#include "util/Log.h"
#include "util/StringPool.h"
#include "web/Metrics.h"

GameMenuDialog::GameMenuDialog(GUIScreen* screen, Creator* creator)
    : ModalDialog(screen, "GameMenuDialog"), m_options(screen), m_credits(screen),
      m_returnButton(screen, "GameMenuReturn"), m_creator(creator)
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

Simulator* GameMenuDialog::LevelSimulator() const
{
    return m_creator ? &m_creator->GetSimulator() : nullptr;
}

void GameMenuDialog::OnShow()
{
    if (Simulator* simulator = LevelSimulator())
    {
        m_savedPaused = simulator->IsPaused();
        simulator->SetPaused(true);
    }
    if (ButtonExt* button = m_returnButton.FindBoundExt<ButtonExt>())
        button->ShowHovered();
}

void GameMenuDialog::OnClose(int)
{
    if (Simulator* simulator = LevelSimulator())
        simulator->SetPaused(m_savedPaused);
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
    m_pendingAction = 0;
    LeaveLevel();
}

void GameMenuDialog::LeaveLevel()
{
    IScreenFlow& flow = GetScreenFlow();
    if (m_creator && m_creator->IsEditor())
    {
        // The player must know when the level could not be kept.
        if (!m_creator->Files().SaveLevelToFolder(m_creator->Files().GetLevelFile(),
                                                  GameUtil::LD_User, true))
        {
            Warning("The level %s could not be saved",
                    m_creator->Files().GetLevelFile().GetPath().c_str());
            m_screen->FadeIn(255);
            const StringPool* pool = StringPool::GetInstance();
            m_screen->ShowMessage(pool ? pool->Resolve("$1689") : "$1689");
            return;
        }
    }
    else if (m_creator)
    {
        if (GameUtil::IsStoryHub())
            if (Metrics* metrics = Metrics::GetInstance())
                metrics->SendView("ExitLevel/" + m_creator->Files().GetLevelFile().GetAlias(),
                                  "InGame");
    }
    else
        Warning("Unsupported creator type!\n");
    const std::string hub = flow.GetSelectedHub();
    flow.ShowPuzzleMap(hub.c_str());
}
