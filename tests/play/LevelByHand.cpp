// A shipped level won by hand through the game's own input.
#include "play/LevelByHand.h"

#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/ui/Toolbar.h"
#include "gui/GUIScreen.h"
#include "gui/ModalExt.h"
#include "gui/ParentExt.h"
#include "gui/Widget.h"
#include "level/LevelDescription.h"
#include "object/Object.h"
#include "platform/InputKeys.h"
#include "play/GameSession.h"
#include "progress/GameUtil.h"
#include "screens/NewItemDialog.h"
#include "script/LuaTable.h"
#include "shell/ReplayRunner.h"
#include "simulator/InputRecorder.h"
#include "simulator/Simulator.h"
#include "support/TestSupport.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace Play
{
namespace
{
// The passes a level may run past the steps its solution is given before the win dialog must
// be up.
constexpr int kWinMargin = 300;

// The narrowed values serve for aiming the hand. Where an item came to rest is compared in
// Vector2F, so the loss of digits here cannot make a placement look right or wrong.
Vector2 Floats(const Vector2F& at)
{
    return Vector2(static_cast<float>(at.x.ToDouble()), static_cast<float>(at.y.ToDouble()));
}

// Maps the four modifier keys a recording may name to the scancodes the hand presses. Any other
// key comes out as SDL_SCANCODE_UNKNOWN, and Run hands that on unchecked.
SDL_Scancode HotKey(int key)
{
    switch (key)
    {
    case KEY_LShift:
        return SDL_SCANCODE_LSHIFT;
    case KEY_RShift:
        return SDL_SCANCODE_RSHIFT;
    case KEY_LControl:
        return SDL_SCANCODE_LCTRL;
    case KEY_RControl:
        return SDL_SCANCODE_RCTRL;
    default:
        return SDL_SCANCODE_UNKNOWN;
    }
}

// The objects of the level as the Builder holds them.
std::set<Object*> LevelObjects()
{
    // Stays empty without a World or a simulator. LayItem takes this set before and after a drag,
    // and the difference is what the drag laid.
    std::set<Object*> objects;
    if (Simulator* simulator =
            World::GetInstance() ? World::GetInstance()->GetSimulator() : nullptr)
        for (Object* object : simulator->GetCurrentObjects())
            objects.insert(object);
    return objects;
}

// Plays one solution once: Play opens the level, clears its dialogs, lays the items in order,
// saves the level and then runs it. The game, solution and style are held by reference and must
// outlive the object. A step that returns false has failed, and what went wrong is gathered as
// text in m_result.
class Hand
{
public:
    Hand(GameSession& game, const Solution& solution, const HandStyle& style)
        : m_game(game), m_solution(solution), m_style(style)
    {
    }

    HandResult Play();

private:
    // Records the text and goes on; whether the play stops is up to the caller. Run, for one,
    // notes input that reached other steps and still counts the win.
    void Fault(const std::string& text) { m_result.faults.push_back(text); }
    Creator* Current() { return m_game.GetBuilder(); }
    bool CloseDialogs();
    bool LayItem(size_t index);
    bool Turn(Object& object, const Placement& placement);
    bool Run();
    void Shot(const std::string& name);

    GameSession& m_game;
    const Solution& m_solution;
    const HandStyle& m_style;
    HandResult m_result;
    // Pointers to objects the level owns, in the order they were laid. Play reads them before the
    // run starts.
    std::vector<Object*> m_laid;
};

// An empty shots folder turns pictures off. A picture that cannot be saved is reported on stderr
// and is not a fault of the play. Level "a_1" with the name "won" gives "a_1_won.png" in that
// folder.
void Hand::Shot(const std::string& name)
{
    if (m_style.shots.empty())
        return;
    const std::string path = m_style.shots + "/" + m_solution.level + "_" + name + ".png";
    if (!m_game.Screenshot(path))
        std::fprintf(stderr, "could not save %s\n", path.c_str());
}

// Each round waits for one thing to click and clicks it. The level counts as clear once a wait
// ends with nothing asking.
bool Hand::CloseDialogs()
{
    // A new item's box comes first (one after another), then the level's hint; each goes on a
    // click, as a player sends them away.
    for (int round = 0; round < 12; ++round)
    {
        // Passes until something asks for a click, or thirty in a row where nothing is open.
        Creator* builder = nullptr;
        bool asks = false;
        for (int pass = 0, quiet = 0; quiet < 30 && !asks && pass < GameSession::kScreenPasses;
             ++pass)
        {
            m_game.Pass();
            builder = Current();
            if (!builder)
                return false;
            const NewItemDialog* item = builder->ModeAs<Builder>()->GetNewItemDialog();
            const bool dialog = builder->GetScreen().HasOpenModal();
            // A box on its way out still counts as the open modal. Without this test the next
            // round would click the box it has just sent away.
            const bool closing = dialog && item && item->IsClosing();
            asks = (dialog && !closing) || Shown(builder->Script().GetScreen(), "TutorialHint");
            // Any open dialog, even one that is closing, sets the count back to zero. So the
            // thirty quiet passes begin after the last box has gone, which leaves time for the
            // next one to appear.
            quiet = dialog ? 0 : quiet + 1;
        }
        if (!asks)
            return true;
        if (builder->GetScreen().HasOpenModal())
        {
            NewItemDialog* item = builder->ModeAs<Builder>()->GetNewItemDialog();
            // Only the new item's box is expected here. Another modal is named in the fault and
            // left open, since a blind click could choose something in it.
            if (builder->GetScreen().openModal != "NewItemDialog" || !item)
            {
                Fault("an unexpected dialog is open: " + builder->GetScreen().openModal);
                return false;
            }
            // The box must have finished sliding before its place is read below, or the click
            // would aim at a spot it is still moving through.
            if (!m_game.RunUntil([&] { return item->IsRevealed() && item->GetSlide() == 0.0f; },
                                 GameSession::kScreenPasses))
            {
                Fault("the new item's box never came up whole");
                return false;
            }
            Shot("new_item_" + std::to_string(round));
            const auto panel = Shown(&builder->GetScreen().GetGUI(), "NewItemMessageGroup");
            // The fixed point stands in when the panel's group is not on show.
            m_game.Click(panel.value_or(Vector2(512.0f, 560.0f)));
            if (!m_game.RunUntil(
                    [&] { return !builder->GetScreen().HasOpenModal() || item->IsClosing(); },
                    GameSession::kScreenPasses))
            {
                Fault("a click on the new item's box did not close it");
                return false;
            }
            // The next round looks for another box or for the hint.
            continue;
        }
        // The level's screen takes clicks once it has faded in.
        m_game.RunUntil([&] { return !builder->GetScreen().GetGUI().IsFadeActive(); },
                        GameSession::kScreenPasses);
        Shot("hint");
        m_game.Click(*Shown(builder->Script().GetScreen(), "TutorialHint"));
    }
    // Reached when all twelve rounds found something to click, so a dialog that keeps returning
    // ends in a fault and not in an endless loop.
    Fault("dialogs kept coming");
    return false;
}

// Drags one item from the toolbar, finds the object that came of it, turns it as the solution has
// it and checks where it rests. The position is checked last, so a shift caused by flipping or
// turning is caught too.
bool Hand::LayItem(size_t index)
{
    const Placement& placement = m_solution.items[index];
    Creator* builder = Current();
    // Faults count items from one: index 0 of the solution reads as "#1".
    const std::string what = placement.blueprint + " #" + std::to_string(index + 1);
    const std::optional<Vector2> slot = ToolbarSlot(*builder, placement.blueprint);
    if (!slot)
    {
        Fault(what + ": no toolbar slot holds it");
        return false;
    }
    // Must be taken before the drag, as a new object is known only by its absence from this set.
    // The name test below passes over other objects that may appear along with it.
    const std::set<Object*> before = LevelObjects();
    m_game.Drag(*slot, Floats(placement.at));
    // Let the drop settle (a slide back to the last valid spot takes a few passes).
    m_game.Passes(20);
    Object* laid = nullptr;
    for (Object* object : LevelObjects())
        if (!before.count(object) && object->GetName() == placement.blueprint)
            laid = object;
    if (!laid)
    {
        Fault(what + ": dragged from the toolbar to " + PositionText(placement.at) +
              ", nothing of it stays in the level");
        return false;
    }
    if (!Turn(*laid, placement))
        return false;
    // Added before the position is checked, so a play that may lose still reports an item that
    // came to rest elsewhere.
    m_laid.push_back(laid);
    // Compared without the tolerance facings get: the smallest shift could change how the run
    // goes.
    if (laid->GetPosition() != placement.at)
    {
        Fault(what + ": dropped at " + PositionText(placement.at) + ", it rests at " +
              PositionText(laid->GetPosition()));
        return false;
    }
    return true;
}

// A facing the ring gives is a snapped angle's cosine and sine: it matches the solution's to
// well within a thousandth.
bool SameFacing(const Vector2F& a, const Vector2F& b)
{
    // Both parts must agree. Facings one degree apart, (1, 0) and about (0.99985, 0.01745), differ
    // by 0.017 in y and so count as different.
    return std::abs((a.x - b.x).ToDouble()) < 1e-3 && std::abs((a.y - b.y).ToDouble()) < 1e-3;
}

// Brings the item to the solution's flip and facing through its ring of buttons, flip first. An
// item that already matches is not clicked at all.
bool Hand::Turn(Object& object, const Placement& placement)
{
    const bool flip = placement.flipped != object.GetFlipped();
    // A placement without a facing leaves the item as it lies.
    const bool turn = placement.facing && !SameFacing(object.GetRawFacing(), *placement.facing);
    if (!flip && !turn)
        return true;
    // A click on the item opens its ring of buttons once the item rests again.
    m_game.Click(Floats(object.GetPosition()));
    GUIScreen& gui = Current()->GetScreen().GetGUI();
    // Used twice: after the click on the item, and again before the turn, because the flip button
    // may have been clicked in between.
    const auto ring = [&]
    {
        return m_game.RunUntil([&] { return Shown(&gui, "RadialMenu").has_value(); },
                               GameSession::kScreenPasses);
    };
    if (!ring())
    {
        Fault(object.GetName() + ": a click on it did not open its ring");
        return false;
    }
    if (flip)
    {
        const auto button = Shown(&gui, "RadialFlipButton");
        if (!button)
        {
            Fault(object.GetName() + ": its ring has no flip button");
            return false;
        }
        m_game.Click(*button);
        // Click has already run a pass after the release, so the flip must show by now.
        if (object.GetFlipped() != placement.flipped)
        {
            Fault(object.GetName() + ": the flip button left it as it was");
            return false;
        }
    }
    if (turn)
    {
        // The turn button held down turns the item with the cursor about its centre: the hand
        // goes round the centre by the turn the item needs, from the button, and lets go.
        const auto button = ring() ? Shown(&gui, "RadialRotateButton") : std::nullopt;
        // Empty when the ring did not come up again as well as when it has no such button; both
        // end in the same fault.
        if (!button)
        {
            Fault(object.GetName() + ": its ring has no turn button");
            return false;
        }
        const Vector2 centre = Floats(object.GetPosition());
        // The button's offset from the centre. Rotating this offset keeps the cursor at the
        // button's distance all the way round.
        const Vector2 from = *button - centre;
        const double have =
            std::atan2(object.GetRawFacing().y.ToDouble(), object.GetRawFacing().x.ToDouble());
        const double want =
            std::atan2(placement.facing->y.ToDouble(), placement.facing->x.ToDouble());
        // Takes the short way round, between minus and plus half a turn. From 170 degrees to -170
        // the plain difference is -340, and the remainder makes it +20.
        const double by = std::remainder(want - have, 2.0 * M_PI);
        m_game.MoveTo(*button);
        m_game.Pass();
        // Pressing alone must not move the item. This facing is compared with the one after a pass
        // with the button down and the cursor still, which catches a jump to the cursor's own
        // angle.
        const Vector2F before = object.GetFacing();
        m_game.Press();
        m_game.Pass();
        if (!SameFacing(object.GetFacing(), before))
        {
            m_game.Release();
            Fault(object.GetName() + ": the turn button pressed, before any turn, it faces " +
                  PositionText(object.GetFacing()) + " instead of " + PositionText(before));
            return false;
        }
        // At most 0.2 radians a step, and at least two steps. A quarter turn is 1.571 / 0.2 =
        // 7.85, so eight steps of about 0.196 each.
        const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(by) / 0.2)));
        for (int i = 1; i <= steps; ++i)
        {
            // Measured from the start of the turn each time, so rounding does not add up over the
            // steps.
            const double a = by * i / steps;
            const double c = std::cos(a), s = std::sin(a);
            // The offset rotated by the angle so far: (50, 0) after a quarter turn becomes (0,
            // 50).
            m_game.MoveTo(centre + Vector2(static_cast<float>(from.x * c - from.y * s),
                                           static_cast<float>(from.x * s + from.y * c)));
            m_game.Pass();
        }
        m_game.Release();
        // The item slides into its snapped facing.
        m_game.Passes(30);
        if (!SameFacing(object.GetRawFacing(), *placement.facing))
        {
            Fault(object.GetName() + ": turned from its ring towards " +
                  PositionText(*placement.facing) + ", it faces " +
                  PositionText(object.GetRawFacing()));
            return false;
        }
        // The flip was made before the turn, so it has to be checked again here.
        if (object.GetFlipped() != placement.flipped)
        {
            Fault(object.GetName() + ": the turn undid its flip");
            return false;
        }
    }
    return true;
}

// Presses Play and feeds the solution's input step by step until the win dialog opens or a bound
// is reached. True means a win, or a run without one where the style allows that.
bool Hand::Run()
{
    Creator* builder = Current();
    const auto play = Shown(&builder->GetScreen().GetGUI(), "PlayButton");
    if (!play)
    {
        Fault("no Play button on show");
        return false;
    }
    m_game.Click(*play);
    Simulator& simulator = builder->GetSimulator();
    if (!simulator.IsSimulating())
    {
        Fault("Play did not start the run");
        return false;
    }
    InputRecorder& recorder = *builder->Play().GetInputRecorder();
    // Index of the first input not yet given. The loop stops at the first entry whose step is
    // still to come, so the solution's input must be in ascending order of step.
    size_t next = 0;
    bool held = false;
    // A solution of 500 steps may run to recorder frame 800, and its loop to 1600 passes.
    const uint32_t limit = m_solution.steps + kWinMargin;
    // The run may pause (a lost hero's dialog): the passes are bounded too.
    for (uint32_t pass = 0; !builder->ModeAs<Builder>()->IsWinDialogOpen() &&
                            recorder.GetFrameCounter() < limit && pass < 2 * limit;
         ++pass)
    {
        // Lets go of a press made before the previous pass, so the button is down for one pass.
        // This comes before new input, so a press in the coming pass starts from a released
        // button.
        if (held)
        {
            m_game.Release();
            held = false;
        }
        // The step the coming pass runs is the recorder's next frame: what the solution gives
        // at that step is given now, before the pass takes it.
        while (next < m_solution.input.size() &&
               m_solution.input[next].step <= recorder.GetFrameCounter())
        {
            // Entries whose step has already gone by are taken too, so one late input does not
            // hold back those behind it. The comparison after the run shows that it came late.
            const RunInput& input = m_solution.input[next++];
            if (input.type == IET_ButtonDown)
            {
                m_game.MoveTo(Vector2(float(input.x), float(input.y)));
                m_game.Press();
                held = true;
            }
            else if (input.type == InputRecorder::kHotKeyDown)
            {
                m_game.KeyDown(HotKey(input.button));
                // A tap puts down and up in the queue before the same pass. The solution's own
                // key-up is then skipped below.
                if (m_style.tapKeys)
                    m_game.KeyUp(HotKey(input.button));
            }
            else if (input.type == InputRecorder::kHotKeyUp && !m_style.tapKeys)
                m_game.KeyUp(HotKey(input.button));
        }
        m_game.Pass();
        if (m_style.watch)
            m_style.watch(recorder.GetFrameCounter());
        if (recorder.GetFrameCounter() == 200)
            Shot("running");
        // Keeps the first frame count at which the win flag is seen; zero means no win so far. The
        // loop goes on past it until the dialog opens.
        if (simulator.IsWinFlagSet() && m_result.wonAt == 0)
            m_result.wonAt = recorder.GetFrameCounter();
    }
    // Counted before the returns below, so a lost run reports its treats as well.
    m_result.treats = builder->GetCollectibles().CountCollected();
    // A loss the style allows is no fault, and its input is not compared with the solution's.
    if (!builder->ModeAs<Builder>()->IsWinDialogOpen() && m_style.mayLose)
        return true;
    if (!builder->ModeAs<Builder>()->IsWinDialogOpen())
    {
        char text[96];
        std::snprintf(text, sizeof text, "no win within %u steps (%d treats eaten)", limit,
                      m_result.treats);
        Fault(text);
        return false;
    }
    // What the hand gave reached the steps the solution gives it at (a tapped key's release
    // comes when it comes).
    const auto counted = [this](int type)
    {
        // Mouse releases are left out, since the hand makes them by its own rule and not from the
        // solution.
        return type == IET_ButtonDown || type == InputRecorder::kHotKeyDown ||
               (type == InputRecorder::kHotKeyUp && !m_style.tapKeys);
    };
    // Both texts use the form " type/button@step", so equal strings mean the same events at the
    // same steps in the same order. Click positions are not part of it.
    std::ostringstream given, meant;
    for (size_t frame = 0; frame < recorder.GetFrames().size(); ++frame)
        for (const InputEvent& event : recorder.GetFrames()[frame])
            if (counted(event.type))
                given << " " << event.type << "/" << event.button << "@" << frame;
    // Input for steps the run had not reached when the win was seen is not expected.
    for (const RunInput& input : m_solution.input)
        if (input.step < m_result.wonAt && counted(input.type))
            meant << " " << input.type << "/" << input.button << "@" << input.step;
    if (given.str() != meant.str())
        Fault("the run's input reached other steps: given" + given.str() + ", meant" + meant.str());
    return true;
}

// Returns the result as far as the play got; an early return leaves the later fields at their
// defaults.
HandResult Hand::Play()
{
    World& world = m_game.GetWorld();
    world.SetCurrentHub(m_solution.hub.c_str());
    const std::string file = m_solution.level + ".vrk";
    world.RequestLevel(Filepath::Path(m_solution.level, file), GameUtil::LD_Game);
    if (!m_game.Settle() || !Current())
    {
        Fault("the level did not open in the Builder");
        return m_result;
    }
    if (!CloseDialogs())
        return m_result;
    Shot("open");
    // An item that fails normally ends the play. Where a loss is allowed, the remaining items are
    // still laid as long as the Builder is on show.
    for (size_t i = 0; i < m_solution.items.size(); ++i)
        if (!LayItem(i) && !(m_style.mayLose && Current()))
        {
            Shot("fault");
            return m_result;
        }
    Shot("laid");
    // Read before the run, which may move the items, so the result tells how they were laid.
    for (const Object* object : m_laid)
        m_result.laid.push_back({object->GetName(), object->GetPosition(), object->GetFlipped(),
                                 object->GetRawFacing()});
    // The level as laid, for the headless runner to play with the solution's recording.
    const Filepath::Path laid("APPDATA:by_hand.vrk");
    // Saved before Play is pressed, so the file holds the starting layout. A failed write is a
    // fault, yet the level is still run. Each play writes to the same name.
    if (Current()->Files().SaveLevel(laid, L"by hand", nullptr))
        m_result.laidLevel = Filepath::Lookup("APPDATA") + "by_hand.vrk";
    else
        Fault("the laid level could not be written");
    if (Run())
        Shot("won");
    else
        Shot("fault");
    return m_result;
}
} // namespace

// Used in faults, where two positions that differ must also read differently. A point at 512 and
// 384.5 prints as "(512, 384.5)".
std::string PositionText(const Vector2F& at)
{
    // Seventeen significant digits tell any two doubles apart, and a position's double is its
    // exact value; %g drops the zeros a whole number would print.
    char text[96];
    std::snprintf(text, sizeof text, "(%.17g, %.17g)", at.x.ToDouble(), at.y.ToDouble());
    return text;
}

// Gives the widget's place on the screen if it can be seen. A null screen, an unknown name and a
// hidden widget all give an empty answer.
std::optional<Vector2> Shown(GUIScreen* screen, const std::string& name)
{
    Widget* widget = screen ? screen->FindWidget(name) : nullptr;
    if (!widget)
        return std::nullopt;
    // A hidden parent hides what is inside it without setting the child's own flag, so the whole
    // chain up to the root is asked.
    for (const Widget* w = widget; w; w = w->GetParent())
        if (w->IsHidden())
            return std::nullopt;
    return widget->GetScreenPosition();
}

// True when the topmost modal is open and has finished opening. With a dialog name it must be that
// very one, so a dialog lying under another does not count; null accepts whichever is on top.
bool Resting(GUIScreen& screen, const char* dialog)
{
    Widget* top = screen.GetTopModal();
    const ModalExt* modal = top ? top->GetExt<ModalExt>() : nullptr;
    return modal && modal->IsOpen() && !modal->IsOpening() &&
           (!dialog || top == screen.FindWidget(dialog));
}

// Relies on the list widget holding its children in the order of the toolbar's items, so item i is
// shown by child i. The pointer returned still belongs to the list.
const Widget* ToolbarSlotWidget(Creator& creator, const std::string& blueprint)
{
    Toolbar& toolbar = creator.GetToolbar();
    Widget* list = creator.GetScreen().GetGUI().FindWidget(Creator::kToolbarList);
    const ParentExt* items = list ? list->GetExt<ParentExt>() : nullptr;
    if (!items)
        return nullptr;
    for (unsigned i = 0; i < toolbar.GetItemCount(); ++i)
    {
        const Toolbar::Item* item = toolbar.GetItem(static_cast<int>(i));
        // Items that are not highlighted or not available are passed over, so a blueprint with no
        // usable slot ends in null.
        if (!item || item->blueprint != blueprint || !item->highlighted || !item->available)
            continue;
        // The list may have fewer children than the toolbar has items; the bound turns that into
        // null instead of a read past the end.
        return i < items->GetChildren().size() ? items->GetChildren()[i].get() : nullptr;
    }
    return nullptr;
}

// Asks just the slot's own hidden flag, not those of its parents as Shown does.
std::optional<Vector2> ToolbarSlot(Creator& creator, const std::string& blueprint)
{
    const Widget* slot = ToolbarSlotWidget(creator, blueprint);
    if (!slot || slot->IsHidden())
        return std::nullopt;
    return slot->GetScreenPosition();
}

// Returns pairs of hub and level in the order of the map file. A file that cannot be opened leaves
// the text empty and so gives no levels.
std::vector<std::pair<std::string, std::string>> StoryLevels()
{
    std::ifstream map(TestSupport::SourcePath("data/loose/data/levels/puzzlemap.lua"));
    std::stringstream text;
    text << map.rdbuf();
    const std::string all = text.str();
    std::vector<std::pair<std::string, std::string>> levels;
    // The first form takes names of letters alone, which are hubs; the second takes entries such
    // as "{ name = "alpha_1"". The closing quote keeps the first form from matching "alpha_1" by
    // its letters.
    const std::regex entry(R"re(name = "([A-Za-z]+)"|\{ name = "([a-z]+_[0-9]+)")re");
    std::string hub;
    for (auto it = std::sregex_iterator(all.begin(), all.end(), entry);
         it != std::sregex_iterator(); ++it)
    {
        // A level belongs to the last hub read before it. "Alpha" followed by "alpha_1" and
        // "alpha_2" gives two pairs, both with "Alpha".
        if ((*it)[2].matched)
            levels.emplace_back(hub, (*it)[2].str());
        else
            hub = (*it)[1].str();
    }
    return levels;
}

// Gathers a solution from the shipped level, the solved level with its recording, and the list of
// expected results. If either level cannot be read or parsed, just the names are filled in.
Solution ReadSolution(const std::string& hub, const std::string& level)
{
    Solution solution;
    solution.level = level;
    solution.hub = hub;
    const std::string solutionFile =
        TestSupport::SourcePath("tests/data/solutions/" + level + ".vrk");
    std::string shippedText, solvedText;
    LevelDescription shipped, solved;
    if (!ReadLevelFileText(Filepath::Path("LEVELS:game/" + level + ".vrk"), &shippedText) ||
        !ParseLevelDescription(shippedText, level, &shipped) ||
        !ReadLevelFileText(Filepath::Path(solutionFile), &solvedText) ||
        !ParseLevelDescription(solvedText, level, &solved))
        return solution;
    LuaTable& data = *solved.data;
    data.PushTable("Level");
    data.PushTable("Objects");
    // What the solved level holds beyond the shipped one is what the player laid. With 12 shipped
    // and 15 solved objects, entries 12 to 14 become placements. This needs the solved file to
    // list the shipped objects first.
    for (size_t i = shipped.objects.size(); i < solved.objects.size(); ++i)
    {
        const LevelObjectEntry& entry = solved.objects[i];
        Placement placement;
        placement.blueprint = entry.blueprint;
        placement.at = entry.position;
        // A table is popped only where its push succeeded, which keeps the stack level for the
        // next entry.
        if (data.PushTable(entry.index))
        {
            if (data.PushTable("Object"))
            {
                data.GetBool("flipped", &placement.flipped);
                Fixed fx, fy;
                // Both parts are needed; with one missing the facing stays empty and Turn leaves
                // the item's facing alone.
                if (data.GetFixed("facingx", &fx) && data.GetFixed("facingy", &fy))
                    placement.facing = Vector2F(fx, fy);
                data.PopTable();
            }
            data.PopTable();
        }
        solution.items.push_back(placement);
    }
    data.PopTable();
    data.PopTable();

    InputRecorder recorder;
    if (LoadReplayFile(Filepath::Path(solutionFile), recorder))
    {
        solution.steps = recorder.GetReplayFrameCount();
        // Flattens the frames into one list, each event carrying its step. Run walks this list
        // from front to back.
        for (const auto& [step, events] : recorder.GetReplayFrames())
            for (const InputEvent& event : events)
                solution.input.push_back({step, event.type, event.button, event.x, event.y});
    }
    std::ifstream pinned(TestSupport::SourcePath("tests/data/solutions/expected.txt"));
    for (std::string line; std::getline(pinned, line);)
    {
        std::istringstream in(line);
        std::string name;
        int treats = -1;
        std::string hash;
        // A line counts when it has a name, a number and a hash: "alpha_1 3 9f" gives three treats
        // and the hash "9f". Shorter lines are skipped, and if a level is listed twice the later
        // line wins.
        if (in >> name >> treats >> hash && name == level)
        {
            solution.treats = treats;
            solution.hash = hash;
        }
    }
    return solution;
}

// Plays a replay in a separate process of the built game and picks the outcome out of what it
// prints.
RunnerResult RunReplay(const std::string& level, const std::string& replay)
{
    RunnerResult result;
    // The quotes keep names with spaces in one piece for the shell, and stderr is joined to stdout
    // so that the one pipe carries both.
    const std::string command =
        std::string("'") + VRIK_GAME_DIR + "/vrik2' -replay '" + level + "' '" + replay + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char line[512];
    // Reads to the end of the output, beyond the lines it looks for, so the game does not stall on
    // a full pipe.
    while (std::fgets(line, sizeof line, pipe))
    {
        char word[64];
        int n = 0;
        // At most 63 characters are read, which leaves room in the buffer for the closing zero.
        if (std::sscanf(line, "state hash %63s", word) == 1)
            result.hash = word;
        else if (std::sscanf(line, "collected %d", &n) == 1)
            result.treats = n;
        else if (std::sscanf(line, "won %63s", word) == 1)
            result.won = std::string(word) == "yes";
    }
    // Needs an exit status of zero. The other fields keep what was printed even when the process
    // failed, so check this one first.
    result.ran = pclose(pipe) == 0;
    return result;
}

HandResult PlayByHand(GameSession& game, const Solution& solution, const HandStyle& style)
{
    // The Hand lives for this one call, so the references it holds stay valid throughout.
    return Hand(game, solution, style).Play();
}
} // namespace Play
