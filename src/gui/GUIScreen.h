// GUIScreen: one screen of widgets loaded from a Lua screen file, with its input dispatch,
// capture stack, hover and press state, fade, modal dimming, tooltip and message box.
#pragma once

#include "gui/UIEvent.h"
#include "gui/Widget.h"
#include "math/Vector2.h"
#include "script/LuaTable.h"
#include "util/WeakHandle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MessageBoxDialog;
class SoundInterpreter;

// Owners (the main menu, the puzzle map, the Creator) poll the input manager once per frame
// and hand each event to HandleInput; Update runs once per screen tick and Render once per
// drawn frame. Structural changes (adding, removing, bringing to front) are queued and take
// effect at the next Update. Main thread only.
//
// Liveness: the hover, pressed and captured widgets are weak handles, so a widget deleted by
// any route is never reached again; widgets deleted while an event, update or draw of this
// screen is running are kept until that call returns.
class GUIScreen
{
public:
    // `sound` is the service the screen's extensions play through (may be null). With a path,
    // LoadScreen (path).
    explicit GUIScreen(SoundInterpreter* sound, const char* path = nullptr);
    ~GUIScreen();
    GUIScreen(const GUIScreen&) = delete;
    GUIScreen& operator=(const GUIScreen&) = delete;

    // Runs the screen file in the screen's Lua state and adds its "widgets"; roots accumulate
    // over several files. With `basePath`, the base file runs first into the same fresh state,
    // so a screen that shares its layout with others holds only what it changes of it (it
    // reads and alters the base's tables). False (the screen unchanged) when either file
    // cannot be run. A screen file may include("DATA:<script>.lua") a shared script of the
    // game's data (the widget makers of "DATA:gui/widget_kit.lua") into its state, once.
    // The widgets a load describes are counted before any is made: past the screen's widget
    // bound, or nested deeper than kMaxWidgetDepth, the load is refused (GetLoadRefusal).
    [[nodiscard]] bool LoadScreen(const char* path, const char* basePath = nullptr);
    // Bounds the runs of this screen's script code (the screen files and the calls of its
    // functions, LuaTable::SetRunLimits) and the widgets a load may make. For a screen whose
    // files come from where the game's archives do not (a level's own script).
    void SetScriptLimits(const Script::RunLimits& limits, size_t maxWidgets);
    // Why the last LoadScreen was refused for what the files described or ran into ("builds
    // too many widgets (...)", "ran too long"); empty when it was not.
    const std::string& GetLoadRefusal() const { return m_loadRefusal; }

    // Widgets one load may make unless SetScriptLimits says otherwise (the largest screen of
    // the game makes a few hundred), and how deep children may nest.
    static constexpr size_t kMaxScreenWidgets = 4096;
    static constexpr int kMaxWidgetDepth = 32;
    // Deletes every widget and the message box, forgets listeners and captures and recreates
    // the Lua state.
    void Clear();

    void Update(float dt);
    // Draws the roots (the first on top), the dim quad and the top modal, then the hover
    // widget's tooltip. dialogsOnly draws only roots with a ModalExt while a modal is open.
    void Render(bool thumbnailPass, bool dialogsOnly);
    // The full-screen fade quad; drawn by the World after everything else.
    void RenderFade();
    // Turns an input record into an interface event and dispatches it; true when it was taken
    // (always while disabled or fading).
    bool HandleInput(const InputEvent& input);
    // Every listener first, then the target and its parents until one takes the event; while
    // a widget holds the capture, targets outside its subtree get nothing beyond the listeners.
    bool Dispatch(const UIEvent& event, Widget* target);

    // Takes ownership; becomes a root at the next Update. A root (or waiting root) of the same
    // name is removed first, with a warning.
    void AddWidget(std::unique_ptr<Widget> widget);
    // Queues a root (or waiting root) for deletion at the next Update, takes it off the
    // capture stack and clears hover and pressed when they name it. A child is removed
    // through its parent's ParentExt.
    void RemoveWidget(Widget* widget);
    // Takes a widget that its owner gave up (a removed child): it leaves the capture stack,
    // hover and pressed, and is deleted at the next Update.
    void DisposeWidget(std::unique_ptr<Widget> widget);
    // Deletes a listener now, or once the running dispatch, update or draw returns.
    void DisposeListener(std::unique_ptr<UIEventListener> listener);
    void BringToFront(Widget* widget);
    // Every root's ParentExt applies its pending child removals, then the screen its own.
    void FlushRemovals();

    Widget* FindWidget(const std::string& name) const;
    Widget* GetWidgetAt(const Vector2& point) const;
    const WidgetList& GetRoots() const { return m_roots; }
    size_t GetPendingCount() const { return m_pendingAdditions.size(); }

    // Pushes the widget on the capture stack (nothing for null or the current top) and sends
    // it UIE_GainFocus.
    void PushCapture(Widget* widget);
    // Takes the widget off the capture stack: UIE_LoseFocus to it, then UIE_RegainFocus to
    // the new top. Nothing when the widget is not on the stack.
    void RemoveCapture(Widget* widget);
    // The top of the capture stack, or null.
    Widget* GetCapture() const;
    size_t GetCaptureDepth() const;

    void Reset(bool refresh);
    void RefreshHover(bool reset);
    void ResetInputState();
    void FadeIn(uint32_t startAlpha);
    void FadeOut(uint32_t startAlpha);
    bool IsFading() const { return m_fadeTimer != 0.0f; }
    // The alpha the last fade started from.
    uint32_t GetFadeStartAlpha() const { return m_fadeStartAlpha; }
    // True while a fade runs or has left the screen dark.
    bool IsFadeActive() const { return m_fadeTimer != 0.0f || m_fadeTargetAlpha != 0; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    void ReloadResources();

    bool HasOpenModal() const { return GetTopModal() != nullptr; }
    // The first root, in root order, whose ModalExt is open.
    Widget* GetTopModal() const;
    // Closes every open modal at once with Cancel, topmost first.
    void CloseAllModals();

    // The message box with an OK button. The first screen file loaded makes the box; when that
    // file laid out no "MessageBox" widget (or none was loaded) it shows nothing and logs a
    // warning with the text.
    void ShowMessage(const char* text);
    // The message box with OK and Cancel; the callback runs for this close only (never on a
    // screen without a box, which warns as ShowMessage does).
    void ShowMessageWithCallback(const char* text, std::function<void(int)> callback);
    MessageBoxDialog* GetMessageBox() const { return m_messageBox.get(); }

    void AddListener(UIEventListener* listener);
    void RemoveListener(UIEventListener* listener);
    size_t GetListenerCount() const { return m_listeners.size(); }

    SoundInterpreter* GetSound() const { return m_sound; }
    const Vector2& GetScreenBounds() const { return m_screenBounds; }
    Widget* GetHover() const { return m_hover.Get(); }
    Widget* GetPressed() const { return m_pressed.Get(); }
    bool IsDragging() const { return m_dragging; }
    LuaTable& GetLuaTable() { return m_lua; }

    Util::WeakHandle<GUIScreen> GetHandle() { return Util::WeakHandle<GUIScreen>(this, m_life); }

    // The length of a fade (s) and the double-click window (s).
    static constexpr float kFadeTime = 0.2f;
    static constexpr float kDoubleClickTime = 0.2f;
    // A press becomes a drag beyond this squared distance (4 units).
    static constexpr float kDragThresholdSquared = 16.0f;

    // While one lives, widgets and listeners of the screen deleted by any route are kept
    // until the last one ends. Extensions hold one around the callbacks they run, so a
    // callback may clear the screen; it outlives the screen safely.
    class Guard
    {
    public:
        explicit Guard(GUIScreen* screen);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        Util::WeakHandle<GUIScreen> m_screen;
    };

private:
    // Counts the running dispatches, updates and draws; deletions wait until none runs.
    class BusyScope;
    friend class BusyScope;
    friend class Guard;

    void FlushGraveyard();
    // The roots queued for removal and the widgets given up move to the graveyard.
    void BuryPendingRemovals();
    void PruneCaptures();
    void DispatchToRoots(int code);
    Widget* FindRoot(const std::string& name) const;
    void WarnNoMessageBox(const char* text) const;

    LuaTable m_lua;
    SoundInterpreter* m_sound;
    Vector2 m_screenBounds{0.0f, 0.0f};
    std::vector<Util::WeakHandle<Widget>> m_captures; // top = last
    std::vector<std::pair<uint64_t, UIEventListener*>> m_listeners;
    uint64_t m_nextListenerId = 1;
    WidgetList m_roots;
    WidgetList m_pendingAdditions;
    std::vector<Widget*> m_pendingRemovals; // roots, deleted at the next Update
    WidgetList m_pendingDeletes;            // given up by their owners
    Util::WeakHandle<Widget> m_hover;
    Util::WeakHandle<Widget> m_pressed;
    std::vector<Util::WeakHandle<Widget>> m_pendingToFront;
    bool m_dragging = false;
    Vector2 m_pressPoint{0.0f, 0.0f};
    float m_doubleClickTimer = kDoubleClickTime;
    bool m_enabled = true;
    float m_fadeTimer = 0.0f;
    uint32_t m_fadeStartAlpha = 0;
    uint32_t m_fadeTargetAlpha = 0;
    std::unique_ptr<MessageBoxDialog> m_messageBox;
    std::string m_file; // the last screen file loaded, for warnings
    size_t m_maxWidgets = kMaxScreenWidgets;
    std::string m_loadRefusal;

    int m_busy = 0;
    WidgetList m_graveyard;
    std::vector<std::shared_ptr<void>> m_objectGraveyard; // listeners, a replaced message box
    Util::LifeToken m_life;
};
