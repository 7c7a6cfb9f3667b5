// ModalExt (type 5, "modal_ext"): turns a root widget with a ParentExt into a modal layer that
// slides in from above the screen, takes the input capture, dims what lies behind it and
// reports how it closed.
#pragma once

#include "gui/WidgetExt.h"
#include "math/Colour.h"
#include "sound/SoundInterpreter.h"
#include "util/Signal.h"
#include "util/WeakHandle.h"

#include <functional>
#include <string>
#include <vector>

class ModalDialog;

class ModalExt : public WidgetExtTempl<WET_Modal>
{
public:
    // How a dialog closed; values 2, 4 and 5 belong to particular dialogs.
    enum ModalResult : int
    {
        MR_OK = 0,
        MR_Cancel = 1, // also back / Escape and every forced close
        MR_Retry = 3,
    };
    enum State : int
    {
        MS_Opening = 0,
        MS_Closing = 1,
        MS_Open = 2,
    };
    using CloseHandler = std::function<void(int)>;

    // Listens to the owner's screen (and ignores what it hears).
    explicit ModalExt(Widget* owner);
    // Stops listening and removes a registered back callback.
    ~ModalExt() override;

    // Takes every event that reaches its widget.
    bool OnEvent(const UIEvent&) override { return true; }
    // "start_sound", "stop_modal_sound_on_close", "fade_colour" {r, g, b, alpha}, "fade_music",
    // "stop_music"; the children start inactive. False (defaults kept) without a ParentExt.
    bool Load(LuaTable& table) override;
    // The bound dialog's Render.
    void Render(const Vector2& position) override;
    // The bound dialog's Update, then the slide.
    void Update(float dt) override;

    // Starts the slide in (nothing when already open), takes the capture, brings the widget
    // to the front and starts the start sound; instant modals skip the animation; "stop_music"
    // pauses the music.
    void Open();
    // Starts the slide out; the close finishes (and is reported) when it ends. Nothing on a
    // modal that is not open.
    void Close(int result);
    // Escape or back: the back handler when one is set, else Close (Cancel).
    void Cancel();
    // Finishes a close at once, without animation.
    void CloseNow(int result);
    void SkipAnimation();
    // Closed at once: capture released, UIE_ModalClosed, hidden and disabled, back at its
    // place, the close signal fired once with the result. Nothing when not open.
    void FinishClose(int result);

    // position 0 at the back, 1 at the front; a one-shot handler is called for the next close
    // only.
    Util::Connection ConnectCloseHandler(CloseHandler handler, int position, bool oneShot);
    // A back callback of the input manager that closes this modal with Cancel, once.
    void RegisterCancelCallback();
    void OnCancelCallback();
    bool HasCancelCallback() const { return m_cancelCallbackId != 0; }

    // Inactive flag on / off for every direct child (on: with UIE_Reset to each).
    void DeactivateChildren();
    void ActivateChildren();

    bool IsOpen() const { return m_open; }
    bool IsOpening() const { return m_open && m_state == MS_Opening; }
    bool IsClosing() const { return m_open && m_state == MS_Closing; }
    int GetState() const { return m_state; }
    void SetInstant(bool instant) { m_instant = instant; }
    void SetDialog(ModalDialog* dialog);
    ModalDialog* GetDialog() const { return m_dialog.Get(); }
    void SetBackHandler(std::function<void()> handler) { m_backHandler = std::move(handler); }
    const Colour& GetFadeColour() const { return m_fadeColour; }
    bool GetFadeMusic() const { return m_fadeMusic; }
    const Vector2& GetTargetPosition() const { return m_target; }

    // Slide and settle (s) and the overshoot factor at the end of the slide in.
    static constexpr float kSlideTime = 0.2f;
    static constexpr float kSettleTime = 0.1f;
    static constexpr float kOvershoot = 1.08f;

private:
    SoundInterpreter* GetSound() const;

    bool m_open = false;
    bool m_instant = false;
    int m_cancelCallbackId = 0;
    Util::Signal<int> m_closeSignal;
    std::vector<Util::Connection> m_oneShots;
    int m_result = MR_Cancel;
    int m_state = MS_Open;
    float m_slideTime = kSlideTime;
    float m_slideTimer = 0.0f;
    float m_settleTime = kSettleTime;
    float m_settleTimer = 0.0f;
    float m_overshoot = kOvershoot;
    Vector2 m_start{0.0f, 0.0f};
    Vector2 m_target{0.0f, 0.0f};
    Util::WeakHandle<ModalDialog> m_dialog;
    std::string m_startSound;
    SoundHandle m_soundHandle;
    bool m_stopSoundOnClose = false;
    Colour m_fadeColour{0, 0, 0, 80};
    bool m_fadeMusic = true;
    bool m_stopMusic = false;
    std::function<void()> m_backHandler;
    Util::WeakHandle<GUIScreen> m_screen;
};
