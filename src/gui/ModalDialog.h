// ModalDialog: the base of every dialog, bound by name to a layout widget with a ModalExt; and
// the button helpers dialogs use.
#pragma once

#include "gui/ProxyWidget.h"
#include "math/Vector2.h"
#include "util/Signal.h"
#include "util/WeakHandle.h"

#include <functional>

class GUIScreen;
class Widget;

// Lives as long as its owner (a screen owner or the Creator); its layout widget lives in the
// owner's screen. Closed -> Show -> opening -> open -> Close (or the modal's cancel) ->
// closing -> closed, with OnClose (result) at the end. A dialog may be shown again.
class ModalDialog
{
public:
    ModalDialog(GUIScreen* screen, const char* layoutName);
    virtual ~ModalDialog();
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    // Connects a handler of the close result to the modal (position 0 at the back, 1 at the
    // front); a one-shot handler runs for the next close only.
    virtual void AddCloseHandler(std::function<void(int)> handler, int position, bool oneShot);
    // After the open has started.
    virtual void OnShow() {}
    // Once per finished close.
    virtual void OnClose(int /*result*/) {}
    // Every frame from the modal's update, open or not.
    virtual void Update(float /*dt*/) {}
    // While the layout widget is drawn.
    virtual void Render(const Vector2& /*position*/) {}

    // Resets the buttons, opens the modal and calls OnShow. A dialog whose layout widget is
    // missing is not shown (logged): it could never be drawn nor closed.
    void Show();
    void Close(int result);
    bool IsOpen();
    bool IsOpening();
    bool IsClosing();
    void SetInstant(bool instant);

    GUIScreen* GetScreen() const { return m_screen; }
    ProxyWidget& GetProxy() { return m_proxy; }
    Util::WeakHandle<ModalDialog> GetHandle()
    {
        return Util::WeakHandle<ModalDialog>(this, m_life);
    }

protected:
    GUIScreen* m_screen;
    ProxyWidget m_proxy;

private:
    Util::Connection m_onClose;
    Util::LifeToken m_life;
};

// Every button of the widget's subtree (children first) back to its rest look.
void ResetButtons(Widget* widget);
// Sets the click callback of the named button; false (nothing logged) when the screen has no
// such widget or it has no ButtonExt.
bool BindButtonCallback(GUIScreen* screen, const char* widgetName,
                        std::function<void(Widget*)> callback);
