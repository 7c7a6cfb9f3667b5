// The input manager: turns SDL keyboard and mouse events into queued input-event records, keeps
// the cursor in virtual screen units, the two mouse buttons and the key table's states.
#pragma once

#include "graphicsengine/GraphicsEngine.h"
#include "gui/InputEvent.h"
#include "gui/InputKey.h"
#include "math/Vector2.h"
#include "util/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

union SDL_Event;

// A singleton made by the module "Input Manager" after the graphics engine. Main thread only.
//
// Frame order: the main loop hands every SDL event to HandleSDLEvent, then calls BeginFrame;
// during the World update the current screen (or the Creator) polls every queued event; the
// World calls CommitCursor at the end of its update. Events nobody polls stay queued until
// ClearState.
class InputManager : public Singleton<InputManager>
{
public:
    static constexpr int kKeyCount = KEY_Count;

    // Create(viewport) and Destroy are the module's steps; GetInstance is null before the
    // module started and after it stopped.

    // Replaces the window-to-virtual mapping (the graphics engine calls it on every resize).
    void SetViewport(const ViewportRecord& viewport) { m_viewport = viewport; }
    const ViewportRecord& GetViewport() const { return m_viewport; }

    // Keyboard, text, mouse and wheel events; every other kind is ignored. Null is ignored.
    void HandleSDLEvent(const SDL_Event* event);
    // Start of a frame: the key states become the previous ones, the back callbacks run when
    // a back request arrived, and a cursor that moved since the last CommitCursor queues one
    // motion event.
    void BeginFrame();
    // The oldest queued record, removed; false (out untouched) when the queue is empty.
    bool PollEvent(InputEvent& out);
    // previous cursor := cursor; once per frame at the end of the World update.
    void CommitCursor() { m_previousCursor = m_cursor; }
    // Both buttons up, the queue emptied, every key up (current and previous states).
    void ClearState();
    // The queue emptied; button and key states stay as they are.
    void DiscardQueuedEvents();

    // With the echo on, every record that leaves the queue logs a line: "input taken: <type>"
    // when polled, "input dropped: <type>" when discarded (also a button's release that comes
    // to nothing because the state was cleared since its press). End-to-end tests wait for these
    // lines instead of sleeping after a click. On from the start when the environment
    // variable VRIK_INPUT_LOG is set.
    void SetEcho(bool on) { m_echo = on; }

    bool IsKeyDown(int key) const { return key >= 0 && key < kKeyCount && m_keys[key]; }
    // How many times the key has gone down since the manager was made (key repeats not
    // counted): a reader that compares counts sees a tap that went down and up again between
    // two of its looks.
    uint32_t GetKeyPressCount(int key) const
    {
        return key >= 0 && key < kKeyCount ? m_keyPresses[key] : 0;
    }
    // The state at the last BeginFrame.
    bool WasKeyDown(int key) const { return key >= 0 && key < kKeyCount && m_previousKeys[key]; }

    // On by default. Switching it off releases any mouse grab at once; switching it on grabs
    // nothing by itself (the next button press does).
    void SetGrabEnabled(bool on);
    bool IsGrabEnabled() const { return m_grabEnabled; }

    // The cursor in virtual units (not clamped: outside the viewport it lies outside the
    // 1024 x 768 screen), and the cursor before the last window motion or commit.
    const Vector2& GetCursor() const { return m_cursor; }
    const Vector2& GetPreviousCursor() const { return m_previousCursor; }
    bool IsLeftButtonDown() const { return m_leftDown; }
    bool IsRightButtonDown() const { return m_rightDown; }
    bool IsAnyButtonDown() const { return m_leftDown || m_rightDown; }

    // Back callbacks: a dialog that must close when the player asks to go back registers one.
    // They run from BeginFrame after the back key (AC Back) or the mouse's back button was
    // pressed, in registration order; a callback may remove itself or others meanwhile.
    // The id is the last entry's id + 1, or 1 for an empty list.
    int AddCallback(std::function<void()> callback);
    // Erases the entry with that id; an absent id is ignored.
    void RemoveCallback(int id);
    size_t GetCallbackCount() const { return m_callbacks.size(); }

    size_t GetQueuedCount() const { return m_queue.size(); }

    // Window position to virtual units; also what a window motion does (previous cursor :=
    // cursor, then the new cursor).
    void OnMouseMotion(int windowX, int windowY);

private:
    friend class Singleton<InputManager>;
    explicit InputManager(const ViewportRecord& viewport);
    // A press or release of button 1 (left) or 2 (right), whose state is held.
    void SetButton(bool down, int button, bool& held);
    void OnMouseWheel(int amount);
    // A record of the type at the cursor (truncated toward zero).
    InputEvent MakeEvent(int type) const;
    void RunCallbacks();
    void Echo(const char* verb, const InputEvent& record) const;

    std::vector<std::pair<int, std::function<void()>>> m_callbacks;
    Vector2 m_cursor{0.0f, 0.0f};
    Vector2 m_previousCursor{0.0f, 0.0f};
    ViewportRecord m_viewport;
    bool m_leftDown = false;
    bool m_rightDown = false;
    bool m_grabEnabled = true;
    bool m_backRequested = false;
    bool m_echo = false;
    bool m_keys[kKeyCount] = {};
    uint32_t m_keyPresses[kKeyCount] = {};
    bool m_previousKeys[kKeyCount] = {};
    std::deque<InputEvent> m_queue;
};
