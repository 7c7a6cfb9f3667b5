// The level map's workshop steps: find the level's earlier submission, publish or update it,
// and synchronise the subscribed levels, each shown in the message box with a percentage.
#include "graphicsengine/SpriteManager.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/MessageBoxDialog.h"
#include "progress/GameUtil.h"
#include "progress/VrikGameService.h"
#include "progress/VrikWorkshop.h"
#include "screens/LevelMapDialog.h"
#include "screens/ScreenHelpers.h"
#include "util/StringPool.h"

namespace
{
// Before the list of subscribed levels a sync did not install.
constexpr const char* kTextNotDownloaded = "$2909";
// "This level cannot be published:", before the reason.
constexpr const char* kTextNotPublished = "$1415";
} // namespace

// The workshop object is built on first use and dropped again by ResetWorkshop, so a new run
// starts with a fresh one. OnPublishFinished and OnSyncFinished test m_workshop directly instead,
// since an object built there would have nothing to tell.
VrikWorkshop& LevelMapDialog::Workshop()
{
    if (!m_workshop)
        m_workshop = std::make_unique<VrikWorkshop>();
    return *m_workshop;
}

// The test against WU_Done relies on the order of the step values: a step numbered above WU_Done
// disables the dialog's bound widget, any other enables it. Keep that order when adding steps.
// Entering WU_Running also starts the percentage again from 0.
void LevelMapDialog::SetWorkshopStep(int step)
{
    m_workshopStep = step;
    if (Widget* widget = GetProxy().GetBoundWidget())
    {
        if (step <= WU_Done)
            widget->ClearFlags(WF_Disabled);
        else
            widget->AddFlags(WF_Disabled);
    }
    if (step == WU_Running)
        m_percent = 0;
}

// Closing the message is what moves the run on: the close handler passes nextStep and the box's
// result to OnWorkshopMessageClosed. The resolved text is also kept in m_messagePrefix. The
// handler holds a weak handle, so a box closed after the dialog is gone does nothing.
void LevelMapDialog::ShowWorkshopMessage(const char* id, int buttons, int nextStep)
{
    m_messagePrefix = ResolveText(id);
    m_screen->ShowMessage(m_messagePrefix.c_str());
    MessageBoxDialog* box = m_screen->GetMessageBox();
    if (!box)
        return;
    box->SetButtons(buttons);
    Util::WeakHandle<LevelMapDialog> self(this, m_life);
    box->AddCloseHandler(
        [self, nextStep](int result)
        {
            if (LevelMapDialog* dialog = self.Get())
                dialog->OnWorkshopMessageClosed(nextStep, result);
        },
        0, true);
}

// A result of 0 goes on to nextStep, and a nonzero one abandons the run. A nextStep of WU_Idle
// marks a last message, so closing it resets whatever the result. For example, the search message
// leads to WU_SubmissionFound when closed with 0, and to ResetWorkshop when closed with 1.
void LevelMapDialog::OnWorkshopMessageClosed(int nextStep, int result)
{
    if (result != 0 || nextStep == WU_Idle)
        ResetWorkshop();
    else
        SetWorkshopStep(nextStep);
}

// An id of 0 means that there is no submission. The message stays open here; the callback in
// m_onPercentDone is what closes it.
void LevelMapDialog::OnWorkshopDone(uint64_t id)
{
    m_workshopId = id;
    SetWorkshopStep(WU_Done);
}

void LevelMapDialog::StartFindSubmission()
{
    // The step is set before the request goes out, so a result that came back at once would not
    // have its WU_Done overwritten by WU_Running.
    SetWorkshopStep(WU_Running);
    // Closing with 0 counts as success in OnWorkshopMessageClosed, so the run goes on to the step
    // named with the message.
    m_onPercentDone = [this]
    {
        if (MessageBoxDialog* box = m_screen->GetMessageBox())
            box->Close(0);
    };
    ShowWorkshopMessage("$00366", MessageBoxDialog::MB_Cancel, WU_SubmissionFound);
    Util::WeakHandle<LevelMapDialog> self(this, m_life);
    Workshop().FindSubmission(GetSelectedLevel(),
                              [self](uint64_t id)
                              {
                                  if (LevelMapDialog* dialog = self.Get())
                                      dialog->OnWorkshopDone(id);
                              });
}

// m_workshopId is left as the search set it, because StartPublish chooses between update and new
// submission by it. The player is asked first, and the text depends on whether a submission was
// found.
void LevelMapDialog::OnSubmissionFound()
{
    SetWorkshopStep(WU_Idle);
    ShowWorkshopMessage(m_workshopId != 0 ? "$00365" : "$00364", MessageBoxDialog::MB_OkCancel,
                        WU_Publish);
}

// m_onPercentDone is not set here: the callback from StartFindSubmission is still in place,
// because closing a message with 0 and a further step does not reset the run.
void LevelMapDialog::StartPublish()
{
    SetWorkshopStep(WU_Running);
    ShowWorkshopMessage("$00367", MessageBoxDialog::MB_Cancel, WU_PublishFinished);
    Util::WeakHandle<LevelMapDialog> self(this, m_life);
    auto done = [self](uint64_t id)
    {
        if (LevelMapDialog* dialog = self.Get())
            dialog->OnWorkshopDone(id);
    };
    if (m_workshopId != 0)
        Workshop().PublishUpdate(GetSelectedLevel(), m_workshopId, done);
    else
        Workshop().PublishNew(GetSelectedLevel(), done);
}

// The full stop is added here, so a reason must come without one: "the file changed" becomes "This
// level cannot be published: the file changed."
std::string LevelMapDialog::PublishRefusalText(const std::string& reason)
{
    return ResolveText(kTextNotPublished) + " " + reason + ".";
}

void LevelMapDialog::OnPublishFinished()
{
    SetWorkshopStep(WU_Idle);
    // Refused before anything was sent (the file changed since it was checked): the reason.
    if (m_workshopId == 0 && m_workshop && !m_workshop->GetPublishRefusal().empty())
    {
        // The text is built before ResetWorkshop, which destroys the object the reason is read
        // from.
        const std::string text = PublishRefusalText(m_workshop->GetPublishRefusal());
        ResetWorkshop();
        m_screen->ShowMessage(text.c_str());
        return;
    }
    // A nonzero id means success for a new submission and for an update alike, so both count for
    // the achievement.
    if (m_workshopId != 0)
        if (VrikGameService* service = VrikGameService::GetInstance())
            service->UnlockAchievements({{"ShareLevel", 1, 1}});
    ShowWorkshopMessage(m_workshopId != 0 ? "$00362" : "$00363", MessageBoxDialog::MB_Ok, WU_Idle);
}

void LevelMapDialog::StartSync()
{
    SetWorkshopStep(WU_Running);
    // Unlike a search or a publish, a sync has work to do before its message closes, so
    // OnSyncFinished does both. The message's next step is WU_Idle, so closing it ends the run
    // either way.
    m_onPercentDone = [this] { OnSyncFinished(); };
    ShowWorkshopMessage("$00368", MessageBoxDialog::MB_Cancel, WU_Idle);
    Util::WeakHandle<LevelMapDialog> self(this, m_life);
    Workshop().SyncSubscriptions(
        [self](uint64_t)
        {
            if (LevelMapDialog* dialog = self.Get())
                dialog->SetWorkshopStep(WU_Done);
        });
}

void LevelMapDialog::OnSyncFinished()
{
    // A subscribed level that was not installed is told, with why, once the progress is gone.
    if (m_workshop)
    {
        std::string told;
        for (const VrikWorkshop::Refusal& refusal : m_workshop->TakeRefusals())
        {
            // A level without a title is listed by its id.
            std::string title = refusal.title.empty() ? refusal.id : refusal.title;
            // Line breaks and other control characters become spaces, so a title stays on its own
            // line. The cast matters where char is signed: bytes from 0x80 up would be negative
            // there, and the letters they encode would be blanked.
            for (char& c : title)
                if (static_cast<unsigned char>(c) < ' ')
                    c = ' ';
            told += "\n" + title.substr(0, 60) + ": " + refusal.reason.substr(0, 120);
        }
        // The text waits in m_pendingMessage because the message box still shows the progress.
        if (!told.empty())
            m_pendingMessage = ResolveText(kTextNotDownloaded) + told;
    }
    ReleaseThumbnails();
    // A level the sync wrote anew shows its new picture, not the one kept from its old file.
    if (m_workshop)
        if (SpriteManager* sprites = SpriteManager::GetInstance())
            for (const std::string& id : m_workshop->TakeInstalled())
            {
                Filepath::Path file;
                GameUtil::GetLevelDirectory(&file, GameUtil::LD_Workshop);
                file += (id + ".vrk").c_str();
                sprites->ReloadSprite(file.ToString());
            }
    PopulateCustomLevels(GameUtil::LD_Workshop, true);
    m_screen->Update(0.0f);
    // The box is closed last, since that leads to ResetWorkshop, which drops the m_workshop read
    // above.
    if (MessageBoxDialog* box = m_screen->GetMessageBox())
        box->Close(0);
}

void LevelMapDialog::ResetWorkshop()
{
    m_messagePrefix.clear();
    m_workshopId = 0;
    m_percent = 0;
    m_percentTimer = kPercentStep;
    m_onPercentDone = nullptr;
    // When the step is idle already, SetWorkshopStep is skipped and the widget's disabled flag
    // stays as it was.
    if (m_workshopStep != WU_Idle)
        SetWorkshopStep(WU_Idle);
    m_workshop.reset();
}
