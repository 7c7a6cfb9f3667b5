// The whole game in this process, played by a hand through SDL's event queue.
#include "play/GameSession.h"

#include "creator/Builder.h"
#include "creator/Creator.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/ImageWriter.h"
#include "gui/InputManager.h"
#include "support/TestSupport.h"
#include "util/CommandLine.h"
#include "world/World.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace Play
{
namespace
{
// The unit of m_now, and the rate the World's scheduler is told in the constructor; Pass and
// SetClock must use the same number.
constexpr int64_t kTicksPerSecond = 1000000;

// The mouse the hand's events come from. The windowing system sends pointer events of its own
// (the display's pointer moved by another program, a window of another test mapped under it),
// which would move the hand's cursor, even between a press and its release; only the hand's
// pass.
constexpr Uint32 kHandMouse = 0x68616e64;

// SDL drops an event when its filter returns 0. The filter also runs on events given to
// SDL_PushEvent, so each pointer event made here has to carry kHandMouse or it never reaches the
// queue. Keys, text and window events fall to the default and pass.
int OnlyTheHandsPointer(void*, SDL_Event* event)
{
    switch (event->type)
    {
    case SDL_MOUSEMOTION:
        return event->motion.which == kHandMouse;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event->button.which == kHandMouse;
    case SDL_MOUSEWHEEL:
        return event->wheel.which == kHandMouse;
    default:
        return 1;
    }
}
} // namespace

// Changes state that belongs to the whole process: the working directory, XDG_DATA_HOME, the
// command line and SDL's event filter. The destructor puts these back, so sessions must follow one
// another and not overlap. saveRoot should be absolute, because the folder is made before the
// working directory changes and the variable is read after it.
GameSession::GameSession(const std::string& saveRoot, std::initializer_list<const char*> options,
                         bool keepSaves)
    : m_random(std::make_unique<TestSupport::RandomStateScope>())
{
    namespace fs = std::filesystem;
    m_savedCwd = fs::current_path().string();
    if (const char* xdg = std::getenv("XDG_DATA_HOME"))
    {
        m_hadXdg = true;
        m_savedXdg = xdg;
    }
    if (!keepSaves)
        fs::remove_all(saveRoot);
    fs::create_directories(saveRoot);
    setenv("XDG_DATA_HOME", saveRoot.c_str(), 1);
    // As main: the options, then the game folder, which holds alias.lua and the archives.
    std::vector<std::string> words = {"vrik2"};
    for (const char* option : options)
        words.emplace_back(option);
    // The pointers go into the strings' own buffers, so they are gathered only once words has
    // stopped growing; a reallocation could leave them dangling.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    fs::current_path(VRIK_GAME_DIR);
    // Set before the game starts, so that no stray pointer event gets in while it initializes.
    SDL_SetEventFilter(&OnlyTheHandsPointer, nullptr);
    m_game.Initialize();
    // From here on the World's timers run on the test's clock.
    GetWorld().GetScheduler().SetClock({[this] { return m_now; }, kTicksPerSecond});
    // The hand starts where the game has its cursor, which gives the first MoveTo a true relative
    // motion.
    m_hand = InputManager::GetInstance()->GetCursor();
}

GameSession::~GameSession()
{
    // Let go of whatever the hand still holds, as a player lifting the mouse.
    for (int button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT})
        if (m_buttons & SDL_BUTTON(button))
            PushMouseButton(false, button);
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
    }
    m_game.Shutdown();
    SDL_SetEventFilter(nullptr, nullptr);
    ClearCommandLine();
    std::filesystem::current_path(m_savedCwd);
    // A variable that was not set before is removed, not left empty, so the process ends up as it
    // was found.
    if (m_hadXdg)
        setenv("XDG_DATA_HOME", m_savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

World& GameSession::GetWorld() const
{
    return *World::GetInstance();
}

Creator* GameSession::GetBuilder() const
{
    World& world = GetWorld();
    if (world.GetState() != World::kCreator || world.GetPendingTransition() != World::kNoTransition)
        return nullptr;
    Creator* creator = world.GetCreator();
    return creator && creator->ModeAs<Builder>() ? creator : nullptr;
}

void GameSession::Pass(double seconds)
{
    // The clock moves before the update, so a timer that falls due within this step can fire in
    // this very pass. Rounding to the nearest tick makes a sixtieth of a second 16667 ticks.
    m_now += static_cast<int64_t>(std::llround(seconds * kTicksPerSecond));
    m_game.Update();
}

void GameSession::Passes(int count)
{
    for (int i = 0; i < count; ++i)
        Pass();
}

bool GameSession::RunUntil(const std::function<bool()>& done, int maxPasses)
{
    // The condition is tested before each pass and once more after the last. One that already
    // holds costs no pass, and one that comes true in the final pass still counts.
    for (int i = 0; i < maxPasses; ++i)
    {
        if (done())
            return true;
        Pass();
    }
    return done();
}

bool GameSession::Settle(int maxPasses)
{
    World& world = GetWorld();
    return RunUntil(
        [&]
        {
            // All three must hold at the same moment. If nothing is pending yet, Settle returns
            // true without a pass, so ask the World for the change before calling it.
            return world.GetPendingTransition() == World::kNoTransition &&
                   !world.IsCreatorSwitchPending() && world.GetLoadingScreenCount() == 0;
        },
        maxPasses);
}

void GameSession::WindowPixel(const Vector2& at, int& x, int& y) const
{
    const ViewportRecord& v = InputManager::GetInstance()->GetViewport();
    // Without a viewport there is nothing to scale by, and the division below would be by zero;
    // the point is taken as a pixel.
    if (v.viewportWidth <= 0 || v.viewportHeight <= 0)
    {
        x = static_cast<int>(at.x);
        y = static_cast<int>(at.y);
        return;
    }
    // The input manager maps a pixel to (pixel - origin) * virtual / viewport, rounded down:
    // the first pixel whose mapping reaches the point.
    const auto pixel = [](float value, int origin, int size, int virtualSize)
    {
        // With 1024 virtual units across 800 pixels and origin 0, the value 300 starts at pixel
        // 234, which maps to 299.52 and would be read as 299. The loop goes on to 235, which maps
        // to 300.8 and is read as 300.
        int p = origin + static_cast<int>(std::floor(double(value) * size / virtualSize));
        while (double((p - origin) * virtualSize) / size < value)
            ++p;
        // The floored start is not above the wanted pixel, so this steps back only when
        // floating-point rounding put it too high.
        while (p > origin && double((p - 1 - origin) * virtualSize) / size >= value)
            --p;
        return p;
    };
    x = pixel(at.x, v.viewportX, v.viewportWidth, v.virtualWidth);
    y = pixel(at.y, v.viewportY, v.viewportHeight, v.virtualHeight);
}

gfx::RgbaPicture GameSession::Frame()
{
    IGraphicsEngine& engine = *IGraphicsEngine::GetInstance();
    const ViewportRecord& v = InputManager::GetInstance()->GetViewport();
    engine.InvalidateFrame();
    engine.RenderFrame();
    const std::vector<uint8_t> pixels = engine.ReadWindowPixels();
    const int width = v.windowWidth, height = v.windowHeight;
    const size_t row = size_t(width) * 4;
    gfx::RgbaPicture picture;
    // An empty picture stands for failure, which Screenshot tests for: no window width, or a pixel
    // count other than four bytes for each window pixel.
    if (width <= 0 || pixels.size() != row * size_t(height))
        return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(pixels.size());
    // The pixels come with the bottom row first and the picture wants the top row first: at height
    // 600, row 0 is copied from row 599.
    for (int y = 0; y < height; ++y)
        std::copy_n(&pixels[size_t(height - 1 - y) * row], row, &picture.pixels[y * row]);
    return picture;
}

bool GameSession::Screenshot(const std::string& path)
{
    const gfx::RgbaPicture picture = Frame();
    if (picture.pixels.empty())
        return false;
    const std::vector<uint8_t> png = gfx::EncodePng(picture);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // If the file could not be opened the stream is already failed, the write does nothing and
    // this is false. The folder must exist beforehand.
    return bool(out);
}

// Only queues the motion; the game sees it in the next Pass.
void GameSession::MoveTo(const Vector2& at)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    if (SDL_Window* window = IGraphicsEngine::GetInstance()->GetWindow())
        event.motion.windowID = SDL_GetWindowID(window);
    int x = 0, y = 0;
    WindowPixel(at, x, y);
    int px = 0, py = 0;
    // The relative motion is counted in window pixels, so the old place goes through the same
    // mapping. m_hand must therefore change only at the end.
    WindowPixel(m_hand, px, py);
    event.motion.which = kHandMouse;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = x - px;
    event.motion.yrel = y - py;
    event.motion.state = m_buttons;
    SDL_PushEvent(&event);
    m_hand = at;
}

// The button acts where the hand last moved, so call MoveTo first. m_buttons keeps SDL's mask of
// held buttons, which MoveTo sends along so that a motion during a press reads as a drag.
void GameSession::PushMouseButton(bool down, int button)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    if (SDL_Window* window = IGraphicsEngine::GetInstance()->GetWindow())
        event.button.windowID = SDL_GetWindowID(window);
    event.button.which = kHandMouse;
    event.button.button = static_cast<uint8_t>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    int x = 0, y = 0;
    WindowPixel(m_hand, x, y);
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
    if (down)
        m_buttons |= SDL_BUTTON(button);
    else
        m_buttons &= ~SDL_BUTTON(button);
}

void GameSession::Press(int button)
{
    PushMouseButton(true, button);
}

void GameSession::Release(int button)
{
    PushMouseButton(false, button);
}

// Each event gets a pass of its own, so the game has the cursor over the widget before the press
// and sees press and release in separate updates.
void GameSession::Click(const Vector2& at, int button)
{
    MoveTo(at);
    Pass();
    Press(button);
    Pass();
    Release(button);
    Pass();
}

void GameSession::Drag(const Vector2& from, const Vector2& to, float stride)
{
    MoveTo(from);
    Pass();
    Press();
    Pass();
    const float dx = to.x - from.x, dy = to.y - from.y;
    // A drag of 100 with a stride of 30 takes 4 steps of 25. With no distance there is still one
    // step, so a motion always comes between press and release. The stride must be above zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(dx, dy) / stride)));
    for (int i = 1; i <= steps; ++i)
    {
        MoveTo(
            Vector2(from.x + dx * float(i) / float(steps), from.y + dy * float(i) / float(steps)));
        Pass();
    }
    Release();
    Pass();
}

namespace
{
uint16_t ModifierOf(SDL_Scancode key)
{
    switch (key)
    {
    case SDL_SCANCODE_LCTRL:
        return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL:
        return KMOD_RCTRL;
    case SDL_SCANCODE_LSHIFT:
        return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
        return KMOD_RSHIFT;
    case SDL_SCANCODE_LALT:
        return KMOD_LALT;
    case SDL_SCANCODE_RALT:
        return KMOD_RALT;
    default:
        return 0;
    }
}
} // namespace

void GameSession::PushKey(bool down, SDL_Scancode key)
{
    // The mask changes before the event is built, so a modifier's own key-down already carries its
    // bit and its key-up no longer does.
    if (down)
        m_modifiers |= ModifierOf(key);
    else
        m_modifiers &= static_cast<uint16_t>(~ModifierOf(key));
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    if (SDL_Window* window = IGraphicsEngine::GetInstance()->GetWindow())
        event.key.windowID = SDL_GetWindowID(window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    event.key.keysym.mod = m_modifiers;
    SDL_PushEvent(&event);
}

void GameSession::KeyDown(SDL_Scancode key)
{
    PushKey(true, key);
}

void GameSession::KeyUp(SDL_Scancode key)
{
    PushKey(false, key);
}

void GameSession::Tap(SDL_Scancode key)
{
    KeyDown(key);
    Pass();
    KeyUp(key);
    Pass();
}

// The modifier goes down first and up last, so both events of the key carry it. Both presses reach
// the game in one pass.
void GameSession::Chord(SDL_Scancode modifier, SDL_Scancode key)
{
    KeyDown(modifier);
    KeyDown(key);
    Pass();
    KeyUp(key);
    KeyUp(modifier);
    Pass();
}

void GameSession::Wheel(int amount)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    if (SDL_Window* window = IGraphicsEngine::GetInstance()->GetWindow())
        event.wheel.windowID = SDL_GetWindowID(window);
    // Without this mark the filter would drop the wheel event.
    event.wheel.which = kHandMouse;
    event.wheel.y = amount;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

void GameSession::Type(const std::string& text)
{
    // Sends one byte per event, so the text should be plain ASCII; a longer UTF-8 character would
    // be split. The zeroed event ends each string after its byte. No key events are sent.
    for (const char c : text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        if (SDL_Window* window = IGraphicsEngine::GetInstance()->GetWindow())
            event.text.windowID = SDL_GetWindowID(window);
        event.text.text[0] = c;
        SDL_PushEvent(&event);
        Pass();
    }
}

// Only queues the event, and m_hand stays as it was, so the next MoveTo counts its relative motion
// from the last place inside.
void GameSession::LeaveWindow()
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_LEAVE;
    if (SDL_Window* window = IGraphicsEngine::GetInstance()->GetWindow())
        event.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&event);
}
} // namespace Play
