// A shipped level won by hand: its solution read as a player would follow it (which toolbar item
// goes where, turned or flipped, and which clicks and keys the run needs at which step), then
// played through the game's own input: the dialogs closed, each item pressed in the toolbar,
// dragged to its place and let go, Play pressed, the clicks and keys given at their steps.
#pragma once

#include "math/Vector2F.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class Creator;
class GUIScreen;
class Object;
class Widget;
struct Vector2;

namespace Play
{
class GameSession;

// One toolbar item as the solution places it.
struct Placement
{
    std::string blueprint;
    Vector2F at;
    bool flipped = false;
    std::optional<Vector2F> facing; // given when turned from the toolbar's facing
};

// A click or hot key of the solution's run, at the step the recording files it under.
struct RunInput
{
    uint32_t step = 0;
    int type = 0; // the recorder's: 5 a left press at (x, y), 32/33 a hot key down/up
    int button = 0;
    int x = 0, y = 0;
};

struct Solution
{
    std::string level; // file name without ".vrk"
    std::string hub;
    std::vector<Placement> items; // in the order of the level's toolbar
    std::vector<RunInput> input;
    uint32_t steps = 0;
    int treats = -1;  // pinned
    std::string hash; // pinned, 16 hex digits
};

// A position as the faults print it, "(x, y)": whole units plainly, and every digit a fraction
// needs, so two positions that differ never read the same.
std::string PositionText(const Vector2F& at);

// The centre of a widget a player sees, or nothing when it is hidden or missing.
std::optional<Vector2> Shown(GUIScreen* screen, const std::string& name);
// The dialog of that name (the top one when null) is open on top of the screen and has come to
// rest: its buttons take clicks.
bool Resting(GUIScreen& screen, const char* dialog = nullptr);

// The toolbar's first slot holding an item of the blueprint that can be given out, on show or
// turned out of view; null when none does.
const Widget* ToolbarSlotWidget(Creator& creator, const std::string& blueprint);
// Where a player presses to take an item of the blueprint from the toolbar: that slot while it
// is on show, else nothing.
std::optional<Vector2> ToolbarSlot(Creator& creator, const std::string& blueprint);

// The story levels in puzzle-map order with their hubs (read from the source tree's map).
std::vector<std::pair<std::string, std::string>> StoryLevels();

// Reads the solution of a shipped level: the objects it has beyond the level's own are the
// toolbar's items placed; its recording gives the run's input; expected.txt the pinned result.
// Must run inside a game session (the data reader is the game's).
Solution ReadSolution(const std::string& hub, const std::string& level);

// What became of a level played by hand.
struct HandResult
{
    std::vector<std::string> faults; // empty when every item landed and the run won
    // Each item laid, as it lies once all are laid (just before Play), with its stored facing.
    std::vector<Placement> laid;
    int treats = -1;
    uint32_t wonAt = 0;
    // The level as the hand laid it, written by the game's own level writer just before Play.
    std::string laidLevel;
};

// What the headless runner makes of a level file played with a recording.
struct RunnerResult
{
    bool ran = false;
    std::string hash;
    int treats = -1;
    bool won = false;
};
RunnerResult RunReplay(const std::string& level, const std::string& replay);

// How the hand plays.
struct HandStyle
{
    // A folder for screenshots of each stage, or none.
    std::string shots;
    // Hot keys are tapped: pressed and let go again before the game's next pass, as a quick
    // finger does, instead of held for the steps the solution holds them.
    bool tapKeys = false;
    // Called after each pass of the run with the steps run so far (a test watches the level).
    std::function<void(uint32_t steps)> watch;
    // The run may end without a win (a test of what goes wrong in a placement of its own).
    bool mayLose = false;
};

// Opens the level from a fresh profile's point of view, closes every dialog and hint by
// clicking it, lays each item of the solution by hand, plays the run with the solution's clicks
// and keys and waits for the win dialog.
HandResult PlayByHand(GameSession& game, const Solution& solution, const HandStyle& style = {});
} // namespace Play
