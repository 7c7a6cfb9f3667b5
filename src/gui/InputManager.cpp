// Input manager: SDL events to input-event records.
#include "gui/InputManager.h"

#include "graphicsengine/TextEncoding.h"
#include "gui/InputKey.h"

#include <SDL2/SDL.h>
#include <cstring>

InputManager* InputManager::s_instance = nullptr;

void InputManager::Create(const ViewportRecord& viewport)
{
    if (!s_instance)
        s_instance = new InputManager(viewport);
}

void InputManager::Destroy()
{
    delete s_instance;
    s_instance = nullptr;
}

void InputManager::MapToVirtual(int wx, int wy, int& vx, int& vy) const
{
    const ViewportRecord& v = m_viewport;
    vx = v.viewportWidth > 0 ? (wx - v.viewportX) * v.virtualWidth / v.viewportWidth : wx;
    vy = v.viewportHeight > 0 ? (wy - v.viewportY) * v.virtualHeight / v.viewportHeight : wy;
}

void InputManager::HandleSDLEvent(const SDL_Event* event)
{
    if (event == nullptr)
        return;
    InputEvent record;
    switch (event->type)
    {
    case SDL_KEYDOWN:
        record.type = IET_KeyDown;
        record.button = GetInputKey(event->key.keysym.scancode);
        record.keychar = static_cast<char>(event->key.keysym.sym & 0x7f);
        record.modifiers = event->key.keysym.mod;
        m_keys[record.button] = 1;
        break;
    case SDL_KEYUP:
        record.type = IET_KeyUp;
        record.button = GetInputKey(event->key.keysym.scancode);
        record.keychar = static_cast<char>(event->key.keysym.sym & 0x7f);
        record.modifiers = event->key.keysym.mod;
        m_keys[record.button] = 0;
        break;
    case SDL_TEXTINPUT:
    {
        // SDL delivers UTF-8; the record keeps UTF-16 units. A pair that would not fit
        // before the terminating zero is left out whole.
        record.type = IET_Text;
        const std::u16string text = gfx::Utf8ToUtf16(event->text.text);
        size_t n = 0;
        for (size_t i = 0; i < text.size() && n < 31; ++i)
        {
            const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
            if (high && (n + 1 >= 31 || i + 1 >= text.size()))
                break;
            record.text[n++] = text[i];
        }
        break;
    }
    case SDL_MOUSEMOTION:
        MapToVirtual(event->motion.x, event->motion.y, m_cursorX, m_cursorY);
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const bool down = event->type == SDL_MOUSEBUTTONDOWN;
        MapToVirtual(event->button.x, event->button.y, record.x, record.y);
        if (event->button.button == SDL_BUTTON_LEFT || event->button.button == SDL_BUTTON_RIGHT)
        {
            record.type = down ? IET_ButtonDown : IET_ButtonUp;
            record.button = event->button.button == SDL_BUTTON_LEFT ? 1 : 2;
            m_buttons[record.button - 1] = down;
        }
        else
        {
            record.type = down ? IET_OtherButtonDown : IET_OtherButtonUp;
            record.button = event->button.button;
        }
        break;
    }
    case SDL_MOUSEWHEEL:
        record.type = IET_Wheel;
        record.x = m_cursorX;
        record.y = m_cursorY;
        record.dz = event->wheel.y;
        break;
    default:
        return;
    }
    m_queue.push_back(record);
}

void InputManager::BeginFrame()
{
    std::memcpy(m_previousKeys, m_keys, sizeof m_keys);
    if (m_cursorX != m_previousX || m_cursorY != m_previousY)
    {
        InputEvent motion;
        motion.type = IET_Motion;
        motion.x = m_cursorX;
        motion.y = m_cursorY;
        motion.dx = m_cursorX - m_previousX;
        motion.dy = m_cursorY - m_previousY;
        m_queue.push_back(motion);
    }
}

void InputManager::ClearState()
{
    m_buttons[0] = m_buttons[1] = false;
    m_queue.clear();
    std::memset(m_keys, 0, sizeof m_keys);
    std::memset(m_previousKeys, 0, sizeof m_previousKeys);
}

bool InputManager::PollEvent(InputEvent& out)
{
    if (m_queue.empty())
        return false;
    out = m_queue.front();
    m_queue.pop_front();
    return true;
}

void InputManager::CommitCursor()
{
    m_previousX = m_cursorX;
    m_previousY = m_cursorY;
}

void InputManager::SetGrabEnabled(bool on)
{
    if (on == m_grab)
        return;
    m_grab = on;
    if (!on)
    {
        if (SDL_Window* window = SDL_GetMouseFocus())
            SDL_SetWindowGrab(window, SDL_FALSE);
    }
}

int InputManager::IsKeyDown(int key) const
{
    return (key >= 0 && key < kKeyCount) ? m_keys[key] : 0;
}
