// The fixture of the play tests that build in the level editor or the Builder by hand: the
// level editor opened in a fresh game, and the hand's helpers to take the toolbar's items, open
// the ring round a selection and find the objects of the level.
#pragma once

#include "math/Vector2.h"
#include "play/GameFixture.h"

#include <optional>
#include <string>
#include <vector>

class Creator;
class Object;

namespace Play
{
class CreatorByHand : public GameFixture
{
protected:
    // The level editor on a level of that name (new, or of the player's own), asked of the
    // World, its help box sent away by a click; false when the test cannot go on.
    bool OpenEditor(const std::string& name);
    // The save folder's files: APPDATA's folder.
    std::string AppData() const;

    // The Creator on show with the level editor as its mode; null in any other state.
    Creator* Editor() const;
    // Where the toolbar's item of that blueprint is on show, the toolbar turned by the wheel
    // until it is; nothing when the toolbar holds none that can be given out.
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
    // Presses at `from` and moves the hand to `to` in `steps` passes, the button still held.
    void HoldAndMove(const Vector2& from, const Vector2& to, int steps);
    // Presses at `from`, drags by `via` to `out`, off the screen, lets go there and leaves
    // the window.
    void DragOutOfTheWindow(const Vector2& from, const Vector2& via, const Vector2& out);

private:
    void Edit(const std::string& name);
};
} // namespace Play
