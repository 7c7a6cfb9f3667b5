// The fixture of the play tests that build in the level editor or the Builder by hand: a fresh
// player's whole game, the level editor or a level opened in it, and the hand's helpers to find
// the toolbar's items, the ring round a selection and the objects of the level.
#pragma once

#include "math/Vector2.h"
#include "play/GameSession.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

class Creator;
class GUIScreen;
class LevelEditor;
class Object;

namespace Play
{
class CreatorByHand : public ::testing::Test
{
protected:
    void TearDown() override;

    // Each is false when the test cannot go on (skipped, or a fatal failure).
    // Starts the game with a fresh save folder (skips the test without a display).
    bool StartGame();
    // The level editor on a new level of that name, its help box sent away by a click.
    bool OpenEditor(const std::string& name);
    // A level file (of the folder kind) in the Builder, on the hub named.
    bool OpenLevel(const std::string& hub, const std::string& name, int directory);
    // The save folder's files: APPDATA's folder.
    std::string AppData() const;

    Creator* Current() const;
    LevelEditor* Editor() const;
    GUIScreen& Gui() const;
    // The widget's screen position when it and its parents are on show.
    std::optional<Vector2> Shown(const std::string& widget) const;
    // Where the toolbar's item of that blueprint is on show, the toolbar turned by the wheel
    // until it is; nothing when the toolbar holds none.
    std::optional<Vector2> ToolbarItem(const std::string& blueprint);
    // The newest object of the level with that blueprint; null when none.
    Object* Newest(const std::string& blueprint) const;
    size_t Count(const std::string& blueprint) const;
    // Drags the toolbar's item to `to` and lets go; the object it gave out (null when none
    // stayed in the level).
    Object* Lay(const std::string& blueprint, const Vector2& to);
    // Some passes, then more until nothing of the level slides.
    void Rest(int passes = 30);
    // A click on the object; true once its ring is on show.
    bool Ring(Object& object);
    // The ring's buttons on show, by name.
    std::vector<std::string> RingButtons() const;
    // Saved as <build>/screens/by-hand/<name>.png when VRIK_BY_HAND_SHOTS is set.
    void Shot(const std::string& name);
    // Presses at `from`, drags by `via` to `out`, off the screen, lets go there and leaves
    // the window.
    void DragOutOfTheWindow(const Vector2& from, const Vector2& via, const Vector2& out);

    TestSupport::LogCapture log;
    std::optional<GameSession> game;
    std::string root;

private:
    void Start();
    void Edit(const std::string& name);
    void Open(const std::string& hub, const std::string& name, int directory);
};
} // namespace Play
