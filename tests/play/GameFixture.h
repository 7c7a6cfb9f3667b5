// The fixture every play test stands on: a fresh player's whole game in this process with a
// save folder of its own, the ways into a level and the menus' screens that every kind of test
// takes, a click that waits for its widget, and the pictures a person looks at.
#pragma once

#include "math/Vector2.h"
#include "play/GameSession.h"
#include "support/TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

class Creator;
class GUIScreen;

namespace Play
{
class GameFixture : public ::testing::Test
{
protected:
    // Bounds of RunUntil (GameSession's), and the passes a screen takes to fade in and a
    // dialog to slide into place.
    static constexpr int kPasses = GameSession::kScreenPasses;
    static constexpr int kRunPasses = GameSession::kRunPasses;
    static constexpr int kSlidePasses = 60;

    // Ends the session; a test in which the game reported an error it cannot go on from (a log
    // it could not open, say) fails.
    void TearDown() override;

    // Each is false when the test cannot go on (skipped, or a fatal failure).
    // Starts the game with a fresh save folder named after the test (skips the test without a
    // display); a second start ends the first session.
    bool StartGame();
    // Closes the game and starts it again on the saves it made.
    void RestartGame();
    // A level file (of the folder kind) in the Builder on the hub named, asked of the World as
    // the level map asks, its screen faded in.
    bool OpenLevel(const std::string& hub, const std::string& name, int directory);
    // The puzzle map as a player reaches it: the main menu's `menuButton` (Start, Editor,
    // Workshop) clicked. Null when it never came.
    GUIScreen* EnterPuzzleMap(const char* menuButton);

    // The Creator on show (the level editor or the Builder); null in another state and while
    // the World changes state.
    Creator* Current() const;
    // The current Creator's screen.
    GUIScreen& Gui() const;
    // The widget's screen position when it and its parents are on show on the Creator's screen.
    std::optional<Vector2> Shown(const std::string& widget) const;

    // Clicks the widget once the screen shows it, faded in, after the passes a dialog takes to
    // slide into place. `screen` is asked again on each pass (null while there is none).
    void ClickWhenShown(const std::function<GUIScreen*()>& screen, const std::string& name);
    void ClickWhenShown(GUIScreen& screen, const std::string& name);
    // The same on the current Creator's screen.
    void ClickButton(const std::string& name);

    // The frame on show, saved as <build>/screens/by-hand/<name>.png for a person to look at.
    void Shot(const std::string& name);

    TestSupport::LogCapture log; // from the test's start
    std::optional<GameSession> game;
    std::string root; // the test's scratch folder; the save folder is root + "/save"

private:
    void Start();
    void Open(const std::string& hub, const std::string& name, int directory);
};
} // namespace Play
