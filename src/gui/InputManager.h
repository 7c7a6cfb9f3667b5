// The input manager: turns SDL keyboard and mouse events into queued input-event records.
#pragma once

#include "graphicsengine/GraphicsEngine.h"
#include "gui/InputEvent.h"

#include <cstddef>
#include <deque>

union SDL_Event;

class InputManager
{
public:
    static constexpr int kKeyCount = 101;

    static void Create(const ViewportRecord& viewport);
    static void Destroy();
    static InputManager* GetInstance() { return s_instance; }

    // Keyboard, text and mouse events; other kinds are ignored.
    void HandleSDLEvent(const SDL_Event* event);
    // Start of a frame: current key states become the previous ones; a moved cursor queues
    // a motion event.
    void BeginFrame();
    // Both mouse buttons released, the queue emptied, all key states cleared.
    void ClearState();
    // The oldest queued event, removed from the queue; false when empty.
    bool PollEvent(InputEvent& out);
    void CommitCursor();
    void SetGrabEnabled(bool on);
    bool IsGrabEnabled() const { return m_grab; }
    int IsKeyDown(int key) const;
    void SetViewport(const ViewportRecord& viewport) { m_viewport = viewport; }
    size_t GetQueuedCount() const { return m_queue.size(); }

private:
    explicit InputManager(const ViewportRecord& viewport) : m_viewport(viewport) {}
    void MapToVirtual(int wx, int wy, int& vx, int& vy) const;

    static InputManager* s_instance;
    ViewportRecord m_viewport;
    std::deque<InputEvent> m_queue;
    unsigned char m_keys[kKeyCount] = {};
    unsigned char m_previousKeys[kKeyCount] = {};
    int m_cursorX = 0, m_cursorY = 0;
    int m_previousX = 0, m_previousY = 0;
    bool m_buttons[2] = {};
    bool m_grab = false;
};
