// The whole game started in this process as `main` starts it (its modules, window, World and
// saves), driven one pass of its frame loop at a time on a clock the test moves, and played by
// a hand: mouse and key events go into SDL's queue, where the loop takes them as it takes a
// player's.
#pragma once

#include "graphicsengine/ImageWriter.h"
#include "math/Vector2.h"
#include "shell/VrikGame.h"

#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_scancode.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class Creator;
class World;

namespace TestSupport
{
class RandomStateScope;
}

namespace Play
{
class GameSession
{
public:
    // Seconds the clock moves on each pass: every timer of the World is due once (a slow
    // machine's frame), so each pass runs one interface tick and one simulation step.
    static constexpr double kPassSeconds = 1.0 / 30.0;
    // Bounds of RunUntil: passes a screen change, a dialog or a slide may take to come or go,
    // and a level's run to its end.
    static constexpr int kScreenPasses = 600;
    static constexpr int kRunPasses = 3000;

    // Starts the game from the built game folder with a fresh save folder `saveRoot` (made
    // empty, unless `keepSaves`: the game started again on what an earlier session saved) and
    // the options given (e.g. "-nometrics"). The window runs on the DISPLAY of the test.
    GameSession(const std::string& saveRoot, std::initializer_list<const char*> options = {},
                bool keepSaves = false);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    World& GetWorld() const;
    // The Creator on show with a Builder as its mode; null in any other state.
    Creator* GetBuilder() const;

    // One pass of the frame loop after the clock moved by `seconds`.
    void Pass(double seconds = kPassSeconds);
    // `count` passes.
    void Passes(int count);
    // Passes until `done` answers true, at most `maxPasses`; false when it never does.
    bool RunUntil(const std::function<bool()>& done, int maxPasses);
    // Until the World has no transition left and shows no loading screen.
    bool Settle(int maxPasses = 600);

    // ---- The hand: events as SDL delivers a player's, at points of the virtual screen ----
    void MoveTo(const Vector2& at);
    void Press(int button = SDL_BUTTON_LEFT);
    void Release(int button = SDL_BUTTON_LEFT);
    // Move, press, one pass, release, one pass.
    void Click(const Vector2& at, int button = SDL_BUTTON_LEFT);
    // Press at `from`, move to `to` in steps of at most `stride` units with a pass after each,
    // release there.
    void Drag(const Vector2& from, const Vector2& to, float stride = 24.0f);
    // A key's event carries the modifier keys held, as SDL's do (Control, Shift, Alt).
    void KeyDown(SDL_Scancode key);
    void KeyUp(SDL_Scancode key);
    // Down, one pass, up, one pass: a key tapped.
    void Tap(SDL_Scancode key);
    // Down and up with the modifier held around them, then one pass (Control+S).
    void Chord(SDL_Scancode modifier, SDL_Scancode key);
    // The wheel turned by `amount` notches (negative: towards the player) under the hand.
    void Wheel(int amount);
    // Text typed into the field that has the keyboard, one character after another.
    void Type(const std::string& text);
    // The pointer leaves the game's window, as the window system tells it.
    void LeaveWindow();
    // The frame on show, drawn whole once more as the World draws it: window pixels, RGBA,
    // the top row first; empty when it cannot be read.
    gfx::RgbaPicture Frame();
    // Saves the frame on show as a PNG picture.
    bool Screenshot(const std::string& path);
    // The window pixel over a virtual point (the letter-boxed viewport inverted).
    void WindowPixel(const Vector2& at, int& x, int& y) const;

    // Where the hand's cursor is, in virtual units.
    const Vector2& GetHand() const { return m_hand; }

private:
    void PushMouseButton(bool down, int button);
    void PushKey(bool down, SDL_Scancode key);

    std::string m_savedCwd;
    std::string m_savedXdg;
    bool m_hadXdg = false;
    std::unique_ptr<TestSupport::RandomStateScope> m_random;
    VrikGame m_game;
    int64_t m_now = 0;
    Vector2 m_hand;
    uint32_t m_buttons = 0;
    uint16_t m_modifiers = 0;
};
} // namespace Play
