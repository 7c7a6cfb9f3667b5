// The modal extension: slide in and out, capture, close signal and back callbacks.
#include "gui/ModalExt.h"

#include "gui/GUIScreen.h"
#include "gui/InputManager.h"
#include "gui/LuaRead.h"
#include "gui/ModalDialog.h"
#include "gui/ParentExt.h"
#include "script/LuaTable.h"
#include "util/Log.h"

#include <algorithm>

// Drives a modal layer as a small state machine: Open starts the slide in, Update advances it,
// Close starts the slide out, and FinishClose releases the capture, hides the widget and emits the
// result. m_open tells whether the layer is up, and IsOpening and IsClosing read m_state only
// together with it. Two timers run down during an opening, first the slide and then the settling;
// a close runs the slide timer back up. The children become active when the opening completes and
// inactive again as soon as a close starts.
ModalExt::ModalExt(Widget* owner) : WidgetExtTempl(owner)
{
    if (GUIScreen* screen = GetScreen())
    {
        // Kept weakly for the destructor, which may run after the screen has gone and then has no
        // listener to remove.
        m_screen = screen->GetHandle();
        screen->AddListener(this);
    }
}

ModalExt::~ModalExt()
{
    if (GUIScreen* screen = m_screen.Get())
        screen->RemoveListener(this);
    if (m_cancelCallbackId != 0)
        if (InputManager* input = InputManager::GetInstance())
            input->RemoveCallback(m_cancelCallbackId);
}

SoundInterpreter* ModalExt::GetSound() const
{
    const GUIScreen* screen = m_screen.Get();
    return screen ? screen->GetSound() : nullptr;
}

bool ModalExt::Load(LuaTable& table)
{
    if (!m_owner->GetExt<ParentExt>())
    {
        Warning("ModalExt should accompany a ParentExt for widget '%s'.",
                m_owner->GetName().c_str());
        return false;
    }
    table.GetRawString("start_sound", &m_startSound);
    table.GetBool("stop_modal_sound_on_close", &m_stopSoundOnClose);
    gui::ReadColourTable(table, "fade_colour", m_fadeColour);
    table.GetBool("fade_music", &m_fadeMusic);
    table.GetBool("stop_music", &m_stopMusic);
    DeactivateChildren();
    return true;
}

void ModalExt::SetDialog(ModalDialog* dialog)
{
    m_dialog = dialog ? dialog->GetHandle() : Util::WeakHandle<ModalDialog>();
}

void ModalExt::Render(const Vector2& position)
{
    if (ModalDialog* dialog = m_dialog.Get())
        dialog->Render(position);
}

void ModalExt::DeactivateChildren()
{
    if (ParentExt* parent = m_owner->GetExt<ParentExt>())
        for (const auto& child : parent->GetChildren())
            child->AddFlags(WF_Inactive);
}

void ModalExt::ActivateChildren()
{
    ParentExt* parent = m_owner->GetExt<ParentExt>();
    if (!parent)
        return;
    GUIScreen* screen = GetScreen();
    GUIScreen::Guard guard(screen);
    // Indexed, with the size and the child read afresh each round: Dispatch runs event handling
    // that may change the child list, which would break the iterators of a range loop.
    for (size_t i = 0; i < parent->GetChildren().size(); ++i)
    {
        Widget* child = parent->GetChildren()[i].get();
        child->ClearFlags(WF_Inactive);
        if (screen)
            screen->Dispatch(UIEvent(UIE_Reset, InputEvent::Empty(), child), child);
    }
}

void ModalExt::Open()
{
    GUIScreen* screen = GetScreen();
    GUIScreen::Guard guard(screen);
    // A modal that is sliding out still counts as open, so Open does not turn it round: the close
    // goes on and is reported.
    if (!m_open)
    {
        m_slideTimer = m_slideTime;
        m_settleTimer = m_settleTime;
        // The present position becomes the end of the slide, so the widget must be at rest here;
        // FinishClose puts it back for the next opening. A widget 200 high starts at y = -100 with
        // its x unchanged.
        m_target = m_owner->GetPosition();
        m_start = Vector2(m_target.x, -0.5f * m_owner->GetHeight());
        m_owner->ClearFlags(WF_Disabled | WF_Hidden);
        if (screen)
        {
            screen->BringToFront(m_owner);
            screen->PushCapture(m_owner);
            screen->Dispatch(UIEvent(UIE_ModalOpened, InputEvent::Empty(), m_owner), m_owner);
        }
        m_state = MS_Opening;
        m_open = true;
        // Moves the widget to its start at once, so it does not show at the target first. It needs
        // m_open and MS_Opening set above, or Update would return before the slide.
        Update(0.0f);
        if (!m_startSound.empty())
            if (SoundInterpreter* sound = GetSound())
            {
                const Vector2 origin(0.0f, 0.0f);
                m_soundHandle = sound->CreateSound(m_startSound.c_str(), 0, 0.0f, &origin);
            }
    }
    if (m_instant)
        SkipAnimation();
    if (m_stopMusic)
        if (SoundInterpreter* sound = GetSound())
            sound->PauseMusic();
}

void ModalExt::Close(int result)
{
    // A closed modal stays closed: no state change, no music resumed.
    if (!m_open)
        return;
    // Kept until the slide out ends. A second Close during the slide replaces it, so the last
    // result is the one reported.
    m_result = result;
    m_state = MS_Closing;
    DeactivateChildren();
    if (m_instant)
        SkipAnimation();
    if (m_stopMusic)
        if (SoundInterpreter* sound = GetSound())
            sound->ResumeMusic();
}

void ModalExt::Cancel()
{
    if (!m_open)
        return;
    if (m_backHandler)
    {
        // Called through a copy, because the handler may replace or clear m_backHandler while it
        // runs, as the destructor of a message box does.
        const std::function<void()> handler = m_backHandler;
        handler();
        return;
    }
    Close(MR_Cancel);
}

void ModalExt::CloseNow(int result)
{
    DeactivateChildren();
    FinishClose(result);
}

void ModalExt::SkipAnimation()
{
    if (!m_open)
        return;
    if (m_state == MS_Opening)
    {
        // With both timers at 0, Update takes t = 1, puts the widget on its target and completes
        // the opening.
        m_slideTimer = m_settleTimer = 0.0f;
        Update(0.1f);
        ActivateChildren();
        // IsOpening therefore stays true until the next Update, which completes the opening again
        // and sends the children another UIE_Reset.
        m_state = MS_Opening;
    }
    else if (m_state == MS_Closing)
    {
        DeactivateChildren();
        FinishClose(m_result);
    }
}

void ModalExt::FinishClose(int result)
{
    if (!m_open)
        return;
    GUIScreen* screen = GetScreen();
    GUIScreen::Guard guard(screen);
    // Cleared before anything is dispatched or emitted, so a nested Close or FinishClose returns
    // at once and a close handler can open the modal again.
    m_open = false;
    if (screen)
    {
        screen->RemoveCapture(m_owner);
        screen->Dispatch(UIEvent(UIE_ModalClosed, InputEvent::Empty(), m_owner), m_owner);
    }
    m_owner->AddFlags(WF_Disabled | WF_Hidden);
    // Has to come before the close signal: a handler that reopens the modal makes Open read this
    // position as the new target.
    m_owner->SetPosition(m_target);
    // What belongs to this close is taken before the handlers run: a handler that opens the
    // dialog again keeps the one-shot handler, the sound and the back callback it set up.
    std::vector<Util::Connection> oneShots;
    oneShots.swap(m_oneShots);
    const SoundHandle sound = m_soundHandle;
    const int cancelId = m_cancelCallbackId;
    m_closeSignal.Emit(result);
    for (Util::Connection& connection : oneShots)
        connection.Disconnect();
    if (cancelId != 0)
    {
        if (InputManager* input = InputManager::GetInstance())
            input->RemoveCallback(cancelId);
        if (m_cancelCallbackId == cancelId)
            m_cancelCallbackId = 0;
    }
    if (m_stopSoundOnClose)
        sound.StopPatch();
}

Util::Connection ModalExt::ConnectCloseHandler(CloseHandler handler, int position, bool oneShot)
{
    Util::Connection connection = m_closeSignal.Connect(
        std::move(handler), position == 1 ? Util::Signal<int>::AtFront : Util::Signal<int>::AtBack);
    if (oneShot)
        m_oneShots.push_back(connection);
    return connection;
}

void ModalExt::RegisterCancelCallback()
{
    InputManager* input = InputManager::GetInstance();
    if (!input)
        return;
    if (m_cancelCallbackId != 0)
        input->RemoveCallback(m_cancelCallbackId);
    // The destructor removes the callback, so it never outlives this extension.
    m_cancelCallbackId = input->AddCallback([this] { OnCancelCallback(); });
}

void ModalExt::OnCancelCallback()
{
    if (m_cancelCallbackId != 0)
        if (InputManager* input = InputManager::GetInstance())
            input->RemoveCallback(m_cancelCallbackId);
    // Cleared before Close, since an instant modal finishes inside that call and FinishClose would
    // otherwise remove the same id again.
    m_cancelCallbackId = 0;
    GUIScreen::Guard guard(GetScreen());
    // Closes directly, without asking the back handler as Cancel does.
    Close(MR_Cancel);
}

void ModalExt::Update(float dt)
{
    if (ModalDialog* dialog = m_dialog.Get())
        dialog->Update(dt);
    if (!m_open || m_state == MS_Open)
        return;
    float t = 1.0f;
    if (m_state == MS_Opening)
    {
        if (m_slideTimer > 0.0f)
        {
            m_slideTimer = std::max(0.0f, m_slideTimer - dt);
            // Halfway through the slide, 0.1 of 0.2 s, t is 1.08 * 0.5 = 0.54; at the end it is
            // 1.08, a little past the target.
            t = m_overshoot * (1.0f - m_slideTimer / m_slideTime);
        }
        else if (m_settleTimer > 0.0f)
        {
            m_settleTimer = std::max(0.0f, m_settleTimer - dt);
            // Brings t from the overshoot back to 1: with 0.05 of 0.1 s left it is 0.5 * 0.08 + 1
            // = 1.04.
            t = (m_settleTimer / m_settleTime) * (m_overshoot - 1.0f) + 1.0f;
        }
    }
    else
    {
        // The exact comparison works because std::min below returns m_slideTime itself at the end.
        // The close finishes one update after that, and at once if no time has passed since Open.
        if (m_slideTimer == m_slideTime)
        {
            GUIScreen* screen = GetScreen();
            GUIScreen::Guard guard(screen);
            FinishClose(m_result);
            if (screen)
                screen->RefreshHover(true);
            return;
        }
        // Continues from the timer's present value, so a close during the slide in turns round
        // where it is. From the open state it starts at 0: after 0.05 s t is 1.08 * 0.75 = 0.81.
        // The settling is not played backwards.
        m_slideTimer = std::min(m_slideTime, m_slideTimer + dt);
        t = m_overshoot * (1.0f - m_slideTimer / m_slideTime);
    }
    // The negated test also catches a NaN, which t <= 0 would let through.
    if (!(t > 0.0f))
        t = 0.001f;
    // A linear blend that also works beyond 1: from y = -100 to 300, t = 1.08 gives 324 + 8 = 332,
    // which is 32 past the target.
    const double u = double(t), v = 1.0 - double(t);
    m_owner->SetPosition(Vector2(float(double(m_target.x) * u + double(m_start.x) * v),
                                 float(double(m_target.y) * u + double(m_start.y) * v)));
    // Only an opening completes here: a closing modal whose timers both read 0 (a close
    // started from the open state, updated with no time) must not open again.
    if (m_state == MS_Opening && m_settleTimer == 0.0f && m_slideTimer == 0.0f)
    {
        ActivateChildren();
        m_state = MS_Open;
        // The children have only now become active, so what a resting cursor points at may have
        // changed.
        if (GUIScreen* screen = GetScreen())
            screen->RefreshHover(true);
    }
}
