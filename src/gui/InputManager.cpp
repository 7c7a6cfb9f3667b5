// Input manager: SDL events to input-event records, the cursor mapping and the key states.
#include "gui/InputManager.h"

#include "graphicsengine/TextEncoding.h"
#include "util/Log.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int kSymReturn = 13;
constexpr int kAltModifiers = 0x300;

// The window the event belongs to, else the game's window; null in tests without one.
SDL_Window* EventWindow(uint32_t windowId)
{
    if (SDL_Window* window = SDL_GetWindowFromID(windowId))
        return window;
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    return graphics ? graphics->GetWindow() : nullptr;
}

// Copies UTF-8 text into the record as UTF-16 units, zero-terminated. A surrogate pair that
// would not fit before the terminator is left out whole.
void CopyText(const char* utf8, InputEvent& record)
{
    const std::u16string text = gfx::Utf8ToUtf16(utf8);
    const size_t room = InputEvent::kTextLength - 1;
    size_t n = 0;
    for (size_t i = 0; i < text.size() && n < room; ++i)
    {
        const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
        if (high && (n + 1 >= room || i + 1 >= text.size()))
            break;
        record.text[n++] = text[i];
    }
    record.text[n] = 0;
}

const char* RecordTypeName(int type)
{
    switch (type)
    {
    case IET_KeyDown:
        return "key down";
    case IET_Text:
        return "text";
    case IET_Motion:
        return "motion";
    case IET_ButtonDown:
        return "button down";
    case IET_ButtonUp:
        return "button up";
    case IET_Wheel:
        return "wheel";
    case IET_OtherButtonDown:
        return "other button down";
    case IET_OtherButtonUp:
        return "other button up";
    default:
        return "none";
    }
}
} // namespace

InputManager::InputManager(const ViewportRecord& viewport)
    : m_viewport(viewport), m_echo(std::getenv("VRIK_INPUT_LOG") != nullptr)
{
}

InputEvent InputManager::MakeEvent(int type) const
{
    InputEvent e(type);
    e.x = static_cast<int32_t>(m_cursor.x);
    e.y = static_cast<int32_t>(m_cursor.y);
    return e;
}

void InputManager::OnMouseMotion(int wx, int wy)
{
    m_previousCursor = m_cursor;
    const ViewportRecord& v = m_viewport;
    // Integer products, the division in double precision; a window not laid out yet (zero
    // viewport) maps one to one instead of dividing by zero.
    if (v.viewportWidth <= 0 || v.viewportHeight <= 0)
    {
        m_cursor = Vector2(float(wx), float(wy));
        return;
    }
    if (!v.portrait)
    {
        m_cursor.x = float(double((wx - v.viewportX) * v.virtualWidth) / double(v.viewportWidth));
        m_cursor.y = float(double((wy - v.viewportY) * v.virtualHeight) / double(v.viewportHeight));
    }
    else
    {
        m_cursor.x = float(double((v.viewportY + v.viewportHeight - wy - 1) * v.virtualWidth) /
                           double(v.viewportHeight));
        m_cursor.y = float(double((wx - v.viewportX) * v.virtualHeight) / double(v.viewportWidth));
    }
}

void InputManager::HandleSDLEvent(const SDL_Event* event)
{
    if (!event)
        return;
    switch (event->type)
    {
    case SDL_KEYDOWN:
    {
        const int key = GetInputKey(event->key.keysym.scancode);
        if (event->key.keysym.sym == kSymReturn && (event->key.keysym.mod & kAltModifiers))
        {
            if (IGraphicsEngine* graphics = IGraphicsEngine::GetInstance())
                graphics->ToggleFullscreen();
        }
        if (event->key.keysym.scancode == SDL_SCANCODE_AC_BACK)
            m_backRequested = true;
        InputEvent e = MakeEvent(IET_KeyDown);
        e.button = key;
        // The held keys go with the record: a quick Control+C may be over before it is read.
        const auto mod = event->key.keysym.mod;
        e.modifiers = ((mod & KMOD_CTRL) ? IEM_Control : 0) | ((mod & KMOD_SHIFT) ? IEM_Shift : 0);
        m_queue.push_back(e);
        if (!event->key.repeat)
            ++m_keyPresses[key];
        m_keys[key] = true;
        break;
    }
    case SDL_KEYUP:
        m_keys[GetInputKey(event->key.keysym.scancode)] = false;
        break;
    case SDL_TEXTINPUT:
    {
        InputEvent e = MakeEvent(IET_Text);
        CopyText(event->text.text, e);
        m_queue.push_back(e);
        break;
    }
    case SDL_MOUSEMOTION:
        OnMouseMotion(event->motion.x, event->motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const bool down = event->type == SDL_MOUSEBUTTONDOWN;
        if (m_grabEnabled)
        {
            if (SDL_Window* window = EventWindow(event->button.windowID))
                SDL_SetWindowGrab(window, down ? SDL_TRUE : SDL_FALSE);
        }
        if (event->button.button == SDL_BUTTON_LEFT)
            SetButton(down, 1, m_leftDown);
        else if (event->button.button == SDL_BUTTON_RIGHT)
            SetButton(down, 2, m_rightDown);
        else if (event->button.button == SDL_BUTTON_X1 && down)
            m_backRequested = true;
        break;
    }
    case SDL_MOUSEWHEEL:
        OnMouseWheel(event->wheel.y);
        break;
    default:
        break;
    }
}

void InputManager::SetButton(bool down, int button, bool& held)
{
    InputEvent e = MakeEvent(down ? IET_ButtonDown : IET_ButtonUp);
    e.button = button;
    if (down != held)
        m_queue.push_back(e);
    else if (!down)
    {
        // The release of a press the state was cleared under (a screen changed between the
        // two): nothing holds the button, so the release is dropped.
        Echo("dropped", e);
    }
    held = down;
}

void InputManager::OnMouseWheel(int amount)
{
    if (amount == 0)
        return;
    InputEvent e = MakeEvent(IET_Wheel);
    e.dz = amount;
    m_queue.push_back(e);
}

void InputManager::BeginFrame()
{
    std::memcpy(m_previousKeys, m_keys, sizeof m_keys);
    if (m_backRequested)
    {
        m_backRequested = false;
        RunCallbacks();
    }
    if (m_cursor.x != m_previousCursor.x || m_cursor.y != m_previousCursor.y)
    {
        InputEvent e = MakeEvent(IET_Motion);
        e.dx = static_cast<int32_t>(double(m_cursor.x) - double(m_previousCursor.x));
        e.dy = static_cast<int32_t>(double(m_cursor.y) - double(m_previousCursor.y));
        m_queue.push_back(e);
    }
}

bool InputManager::PollEvent(InputEvent& out)
{
    if (m_queue.empty())
        return false;
    out = m_queue.front();
    m_queue.pop_front();
    Echo("taken", out);
    return true;
}

void InputManager::DiscardQueuedEvents()
{
    for (const InputEvent& record : m_queue)
        Echo("dropped", record);
    m_queue.clear();
}

void InputManager::Echo(const char* verb, const InputEvent& record) const
{
    if (m_echo)
        Printf("input %s: %s\n", verb, RecordTypeName(record.type));
}

void InputManager::ClearState()
{
    m_leftDown = m_rightDown = false;
    DiscardQueuedEvents();
    std::memset(m_keys, 0, sizeof m_keys);
    std::memset(m_previousKeys, 0, sizeof m_previousKeys);
}

void InputManager::SetGrabEnabled(bool on)
{
    if (on == m_grabEnabled)
        return;
    m_grabEnabled = on;
    if (on)
        return;
    IGraphicsEngine* graphics = IGraphicsEngine::GetInstance();
    if (SDL_Window* window = graphics ? graphics->GetWindow() : nullptr)
        SDL_SetWindowGrab(window, SDL_FALSE);
}

int InputManager::AddCallback(std::function<void()> callback)
{
    const int id = m_callbacks.empty() ? 1 : m_callbacks.back().first + 1;
    m_callbacks.emplace_back(id, std::move(callback));
    return id;
}

void InputManager::RemoveCallback(int id)
{
    auto it = std::find_if(m_callbacks.begin(), m_callbacks.end(),
                           [id](const auto& entry) { return entry.first == id; });
    if (it != m_callbacks.end())
        m_callbacks.erase(it);
}

void InputManager::RunCallbacks()
{
    // By id, so a callback that removes entries (itself included) never leaves a dangling
    // iterator, and one removed before its turn is not called.
    std::vector<int> ids;
    for (const auto& entry : m_callbacks)
        ids.push_back(entry.first);
    for (int id : ids)
    {
        auto it = std::find_if(m_callbacks.begin(), m_callbacks.end(),
                               [id](const auto& entry) { return entry.first == id; });
        if (it == m_callbacks.end())
            continue;
        std::function<void()> callback = it->second; // the entry may go while it runs
        callback();
    }
}
