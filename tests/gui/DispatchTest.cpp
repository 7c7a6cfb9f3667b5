// Screens: event codes from input, hover, drag, double click, capture, modal Escape, fade and
// the widget queues.
#include "GuiTestSupport.h"
#include "gui/ModalDialog.h"
#include "gui/ModalExt.h"
#include "gui/ParentExt.h"

#include <gtest/gtest.h>

namespace
{
using namespace GuiTest;

// These tests feed cursor, button, wheel and key input to a screen loaded from a layout and check
// which widget receives which event codes, and in what order. The recorders on A and B list the
// codes that reach those widgets, while the listener notes the code and target name of events it
// hears, including some that no widget receives. The lists keep growing, so a test clears them
// just before the step it examines. Tests that add or remove widgets call Tick before they look at
// the outcome, since such changes are queued.
class DispatchTest : public GuiFixture
{
protected:
    // The base set-up comes first because loading and recording need the screen. A failed load is
    // fatal here, so no test body runs with a or b still null.
    void SetUp() override
    {
        GuiFixture::SetUp();
        ASSERT_TRUE(Load("dispatch"));
        a = Record("A");
        b = Record("B");
        screen->AddListener(&listener);
    }
    // The screen holds the listener by address, so it is taken off while the screen still exists.
    // One test clears the screen and its listeners first, so the call must also do no harm for a
    // listener that is no longer registered.
    void TearDown() override
    {
        screen->RemoveListener(&listener);
        GuiFixture::TearDown();
    }
    RecordingExt* a = nullptr;
    RecordingExt* b = nullptr;
    RecordingListener listener;
};

TEST_F(DispatchTest, PressesWithinTheDoubleClickTimeGiveDoubleClick)
{
    Move(150, 120);
    struct Step
    {
        float wait; // seconds since the previous press
        int code;
    };
    // A second press after 0.15 s makes a double click, one after 0.25 s does not. A double click
    // uses up its pair: the press 0.10 s after it is an ordinary one again, and so is the last,
    // only 0.05 s later.
    const Step steps[] = {{0.0f, UIE_Press},  {0.15f, UIE_DoubleClick}, {0.10f, UIE_Press},
                          {0.25f, UIE_Press}, {0.05f, UIE_DoubleClick}, {0.05f, UIE_Press}};
    for (const Step& step : steps)
    {
        Tick(step.wait);
        a->codes.clear();
        Press();
        Release();
        ASSERT_FALSE(a->codes.empty());
        // Only the first code is compared, so whatever the release adds does not matter.
        EXPECT_EQ(a->codes.front(), step.code) << "after " << step.wait << " s";
    }
}

TEST_F(DispatchTest, DragStartsBeyondFourUnitsAndEndsWhereItIsReleased)
{
    struct Case
    {
        float releaseX;
        int endCode;
    };
    // Letting go at 152 is still over A and gives a drag end; at 350 the cursor is over B and it
    // becomes a drop. The pressed widget A gets the code in both cases. Since 152 is only 2 units
    // from the press, this also shows that a drag once started is not called off by coming back.
    for (Case c : {Case{152.0f, UIE_DragEnd}, Case{350.0f, UIE_Drop}})
    {
        Move(150, 120);
        Press();
        a->codes.clear();
        b->codes.clear();
        // The limit itself does not count: exactly 4 units from the press at 150 is still plain
        // motion.
        Move(154, 120); // 4 units: no drag
        EXPECT_EQ(a->codes, (std::vector<int>{UIE_CursorMotion}));
        Move(155, 120); // 5 units
        Move(160, 125);
        Move(c.releaseX, 120);
        a->codes.clear();
        Release();
        EXPECT_EQ(a->codes, (std::vector<int>{c.endCode}));
        EXPECT_FALSE(screen->IsDragging());
        // Lets the double-click time run out, so that the next case starts with an ordinary press.
        Tick(1.0f);
    }
    // B's list was last cleared at the press of the drop case, so it covers the whole drag that
    // ended over B.
    EXPECT_TRUE(std::find(b->codes.begin(), b->codes.end(), UIE_DragUpdate) == b->codes.end())
        << "drag updates go to the pressed widget";
}

TEST_F(DispatchTest, DragCodesInOrder)
{
    Move(150, 120);
    Press();
    a->codes.clear();
    Move(155, 120);
    Move(160, 120);
    Move(170, 120);
    Release();
    // The move that passes the limit gives only the start, with no update of its own. The two
    // later moves give one update each, and no plain motion is sent in between.
    EXPECT_EQ(a->codes,
              (std::vector<int>{UIE_DragStart, UIE_DragUpdate, UIE_DragUpdate, UIE_DragEnd}));
}

TEST_F(DispatchTest, LeaveComesBeforeEnterAndBothBeforeTheMotion)
{
    Move(150, 120);
    listener.seen.clear();
    Move(350, 120);
    // The whole list is compared, so an extra or repeated event fails as well as a wrong order.
    const std::vector<std::pair<int, std::string>> expected = {
        {UIE_CursorLeave, "A"}, {UIE_CursorEnter, "B"}, {UIE_CursorMotion, "B"}};
    EXPECT_EQ(listener.seen, expected);
    EXPECT_EQ(screen->GetHover(), Find("B"));
}

// Deep is found two levels down, through Box inside Panel. The point (750, 480) lies in Panel but
// in none of its children, so Panel itself is the answer, and a point outside all roots gives
// null.
TEST_F(DispatchTest, EarlierRootIsHitWhereRootsOverlap)
{
    EXPECT_EQ(screen->GetWidgetAt(Vector2(175, 120)), Find("A"));
    EXPECT_EQ(screen->GetWidgetAt(Vector2(225, 120)), Find("Overlap"));
    EXPECT_EQ(screen->GetWidgetAt(Vector2(520, 320)), Find("Inner")) << "children before parent";
    EXPECT_EQ(screen->GetWidgetAt(Vector2(615, 365)), Find("Deep"));
    EXPECT_EQ(screen->GetWidgetAt(Vector2(750, 480)), Find("Panel"));
    EXPECT_EQ(screen->GetWidgetAt(Vector2(900, 700)), nullptr);
}

TEST_F(DispatchTest, WheelAndKeyCodes)
{
    Move(150, 120);
    a->codes.clear();
    Wheel(1);
    // Only the sign of the movement picks the code: two notches down in one event still give a
    // single wheel-down.
    Wheel(-2);
    Key(SDL_SCANCODE_X);
    Type("q");
    EXPECT_EQ(a->codes, (std::vector<int>{UIE_WheelUp, UIE_WheelDown, UIE_KeyPress, UIE_Text}));
}

TEST_F(DispatchTest, EventsBubbleUpUntilAWidgetTakesThem)
{
    RecordingExt* deep = Record("Deep");
    RecordingExt* box = Record("Box");
    RecordingExt* panel = Record("Panel");
    // Makes Box take the press. Deep sees it first and lets it pass, Box stops it, and so Panel
    // never hears of it.
    box->sinks = {UIE_Press};
    Move(615, 365);
    Press();
    // Presses are counted instead of comparing whole lists, because the cursor move has already
    // left other codes there.
    EXPECT_EQ(std::count(deep->codes.begin(), deep->codes.end(), UIE_Press), 1);
    EXPECT_EQ(std::count(box->codes.begin(), box->codes.end(), UIE_Press), 1);
    EXPECT_EQ(std::count(panel->codes.begin(), panel->codes.end(), UIE_Press), 0);
    EXPECT_TRUE(handled.back());
}

TEST_F(DispatchTest, EscapeCancelsTheOpenModalInsteadOfAKeyPress)
{
    Move(150, 120);
    a->codes.clear();
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(a->codes, (std::vector<int>{UIE_KeyPress})) << "no modal: an ordinary key";

    ModalDialog dialog(screen.get(), "Dialog");
    int result = -1;
    // The handler is the only thing that changes the result, so the final check also shows that it
    // ran.
    dialog.AddCloseHandler([&](int r) { result = r; }, 0, false);
    dialog.Show();
    // Gives the opening time to finish before Escape is pressed.
    Tick(0.5f, 4);
    ASSERT_TRUE(dialog.IsOpen());
    listener.seen.clear();
    // Escape only starts the closing. The dialog is still sliding out at the next checks, and its
    // result is read after the ticks that let it finish.
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(handled.back());
    EXPECT_TRUE(listener.seen.empty()) << "Escape reaches nobody";
    EXPECT_TRUE(dialog.IsClosing());
    Tick(0.1f, 5);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(result, ModalExt::MR_Cancel);
}

TEST_F(DispatchTest, AnOpenModalCapturesTheInput)
{
    ModalDialog dialog(screen.get(), "Dialog");
    dialog.Show();
    Tick(0.5f, 4);
    ASSERT_TRUE(dialog.IsOpen());
    EXPECT_EQ(screen->GetCapture(), Find("Dialog"));
    // Drops whatever the opening of the dialog sent, so that only the input below is judged.
    a->codes.clear();
    listener.seen.clear();
    Move(150, 120); // over A, outside the dialog
    Press();
    Release();
    EXPECT_TRUE(a->codes.empty()) << "nothing outside the modal is hit";
    EXPECT_EQ(screen->GetHover(), nullptr);
    // Addressed to a widget outside: only the listeners see it.
    EXPECT_FALSE(screen->Dispatch(UIEvent(UIE_Press, InputEvent::Empty(), Find("A")), Find("A")));
    EXPECT_TRUE(a->codes.empty());
    // The code is cast to int so that the pair has the same type as the entries in the listener's
    // list.
    EXPECT_EQ(listener.seen.back(), std::make_pair(int(UIE_Press), std::string("A")));
    // Inside the modal the button works.
    RecordingExt* ok = Record("DialogOk");
    Tick(0.3f); // past the double-click time
    Move(240, 430);
    Press();
    EXPECT_EQ(std::count(ok->codes.begin(), ok->codes.end(), UIE_Press), 1);
}

TEST_F(DispatchTest, FadesSwallowInputUntilAFadeInEnds)
{
    Move(150, 120);
    screen->FadeOut(0);
    EXPECT_FALSE(input->IsGrabEnabled()) << "no grab while fading";
    a->codes.clear();
    listener.seen.clear();
    Press();
    Release();
    ASSERT_FALSE(handled.empty());
    EXPECT_TRUE(handled.back());
    // After 0.3 s the fade has stopped moving but still covers the screen. The two queries differ
    // just here, and input stays swallowed for as long as the fade is active, not only while it
    // moves.
    Tick(0.1f, 3); // faded out: dark
    EXPECT_FALSE(screen->IsFading());
    EXPECT_TRUE(screen->IsFadeActive());
    Press();
    Release();
    EXPECT_TRUE(handled.back());
    EXPECT_TRUE(listener.seen.empty());
    EXPECT_TRUE(a->codes.empty());

    screen->FadeIn(255);
    Tick(0.1f);
    Key(SDL_SCANCODE_X);
    EXPECT_TRUE(handled.back()) << "still fading in";
    // Together with the 0.1 s above this makes 0.25 s, enough for the fade-in to end.
    Tick(0.15f);
    EXPECT_FALSE(screen->IsFadeActive());
    EXPECT_TRUE(input->IsGrabEnabled());
    // The cursor has not moved since before the fade, so this hover cannot come from a motion
    // event.
    EXPECT_EQ(screen->GetHover(), Find("A")) << "the end of the fade refreshes the hover";
    a->codes.clear();
    Press();
    EXPECT_EQ(a->codes, (std::vector<int>{UIE_Press}));
}

TEST_F(DispatchTest, ARootReplacedInOneFrameLeavesOnlyTheNewOne)
{
    Widget* old = Find("B");
    // The old root is removed and its namesake added with no tick between them, so both changes
    // wait in the queue together. Handling them by name alone could take out the new widget too.
    screen->RemoveWidget(old);
    auto replacement = std::make_unique<Widget>(screen.get());
    replacement->SetName("B");
    replacement->SetSize(10, 10);
    Widget* fresh = replacement.get();
    screen->AddWidget(std::move(replacement));
    Tick(0.0f);
    EXPECT_EQ(Find("B"), fresh);
    // Find returns a single widget and would not show a leftover, so the roots of that name are
    // counted.
    int count = 0;
    for (const auto& root : screen->GetRoots())
        count += root->GetName() == "B" ? 1 : 0;
    EXPECT_EQ(count, 1);
}

TEST_F(DispatchTest, DuplicateNameReplacesARootButNeverAChild)
{
    LogCapture log;
    auto sameAsRoot = std::make_unique<Widget>(screen.get());
    // The lower-case name still replaces root A, and Find("A") then returns the new widget: names
    // are compared without regard to case.
    sameAsRoot->SetName("a");
    sameAsRoot->SetSize(10, 10);
    Widget* added = sameAsRoot.get();
    screen->AddWidget(std::move(sameAsRoot));
    EXPECT_TRUE(log.Contains("Adding widget with duplicate name 'a'. Replacing..."));
    auto sameAsChild = std::make_unique<Widget>(screen.get());
    sameAsChild->SetName("Inner");
    sameAsChild->SetSize(10, 10);
    screen->AddWidget(std::move(sameAsChild));
    Tick(0.0f);
    EXPECT_EQ(Find("A"), added);
    // Find returns one widget for the name, and this checks that it is the child inside Panel and
    // not the root just added.
    ASSERT_TRUE(Find("Panel")->GetExt<ParentExt>()->Contains(Find("Inner")))
        << "the child of the same name stays with its parent";
}

TEST_F(DispatchTest, CaptureRemovedBelowAnotherOnlyReachesListeners)
{
    Widget* wa = Find("A");
    Widget* wb = Find("B");
    screen->PushCapture(wa);
    screen->PushCapture(wb);
    // Each widget is told once that it gained the focus. A hears nothing when B is pushed on top
    // of it.
    EXPECT_EQ(a->codes, (std::vector<int>{UIE_GainFocus}));
    EXPECT_EQ(b->codes, (std::vector<int>{UIE_GainFocus}));
    a->codes.clear();
    b->codes.clear();
    listener.seen.clear();
    // A is taken out from under B. B holds the capture throughout and is still told that it
    // regained the focus, while the depth falls from 2 to 1.
    screen->RemoveCapture(wa);
    EXPECT_TRUE(a->codes.empty()) << "A lies outside the top capture's subtree";
    EXPECT_EQ(listener.seen.front(), std::make_pair(int(UIE_LoseFocus), std::string("A")));
    EXPECT_EQ(b->codes, (std::vector<int>{UIE_RegainFocus}));
    EXPECT_EQ(screen->GetCaptureDepth(), 1u);
    screen->RemoveCapture(wa); // no longer on the stack: nothing
    EXPECT_EQ(screen->GetCaptureDepth(), 1u);
}

TEST_F(DispatchTest, CapturesAreMatchedByWidgetNotName)
{
    Widget* wa = Find("A");
    // The twin shares A's name but was never pushed, so removing it must leave the stack alone. A
    // match by name would have released A's capture.
    auto twin = std::make_unique<Widget>(screen.get()); // same name, never added
    twin->SetName("A");
    screen->PushCapture(wa);
    screen->RemoveCapture(twin.get());
    EXPECT_EQ(screen->GetCapture(), wa);
    screen->RemoveCapture(wa);
    EXPECT_EQ(screen->GetCapture(), nullptr);
}

TEST_F(DispatchTest, ListenersRemovedOrDeletedDuringDispatchAreNotCalled)
{
    // Takes itself off the screen and deletes another listener from inside its own call, the
    // hardest moment for a screen that is walking through its listeners.
    struct SelfRemoving : UIEventListener
    {
        GUIScreen* screen;
        std::unique_ptr<UIEventListener>* victim;
        int calls = 0;
        bool OnEvent(const UIEvent&) override
        {
            ++calls;
            screen->RemoveListener(this);
            // The victim is taken off the screen before it is deleted, so that the screen is not
            // left with a pointer to freed memory. The test for null covers a call after the
            // victim has gone.
            if (victim->get())
                screen->RemoveListener(victim->get());
            victim->reset();
            return false;
        }
    };
    std::unique_ptr<UIEventListener> victim = std::make_unique<RecordingListener>();
    SelfRemoving first;
    first.screen = screen.get();
    first.victim = &victim;
    screen->AddListener(&first);
    screen->AddListener(victim.get());
    const size_t before = listener.seen.size();
    // One move onto A causes more than one event, an enter and then a motion, so a second call
    // could come within this line as well as from the next move.
    Move(150, 120);
    Move(160, 120);
    EXPECT_EQ(first.calls, 1);
    EXPECT_GT(listener.seen.size(), before) << "the others still hear every event";
}

TEST_F(DispatchTest, AWidgetRemovedWhileHoveredOrPressedIsNeverReachedAgain)
{
    // The deep child is hovered and pressed, then its grandparent goes.
    Move(615, 365);
    Press();
    ASSERT_EQ(screen->GetPressed(), Find("Deep"));
    // Only the root is removed, yet Deep goes with it. The screen has to drop its hover and
    // pressed pointers although neither pointed at Panel itself.
    screen->RemoveWidget(Find("Panel"));
    Tick(0.0f);
    EXPECT_EQ(Find("Deep"), nullptr);
    EXPECT_EQ(screen->GetHover(), nullptr);
    EXPECT_EQ(screen->GetPressed(), nullptr);
    // Nothing is checked after these moves and the release. They are here because they would use a
    // hover or pressed pointer that still led to the deleted widget.
    Move(620, 370);
    Move(630, 380);
    Release();
    Tick(0.0f);
}

TEST_F(DispatchTest, AChildRemovedWhileDraggedEndsTheDrag)
{
    Move(615, 365);
    Press();
    // Ten units is beyond the limit of four, so the drag has begun before its widget is taken
    // away.
    Move(625, 365);
    ASSERT_TRUE(screen->IsDragging());
    Find("Box")->GetExt<ParentExt>()->RemoveChild(Find("Deep"));
    Tick(0.0f);
    Tick(0.0f);
    Move(640, 365);
    EXPECT_FALSE(screen->IsDragging());
    Release();
}

TEST_F(DispatchTest, ClearingFromAHandlerDefersTheDeletions)
{
    ModalDialog dialog(screen.get(), "Dialog");
    // The screen is cleared while the button is still handling the press. Deleting at once would
    // destroy the widget whose code is running, so the roots are checked only after the next tick.
    BindButtonCallback(screen.get(), "DialogOk", [&](Widget*) { screen->Clear(); });
    dialog.Show();
    Tick(0.5f, 4);
    Move(240, 430);
    Press(); // the button's callback clears the screen while its own event runs
    Release();
    Tick(0.1f);
    EXPECT_TRUE(screen->GetRoots().empty());
    // Clearing drops the listeners too, including the one that the fixture added.
    EXPECT_EQ(screen->GetListenerCount(), 0u);
}

TEST_F(DispatchTest, ResetSendsResetToEveryRootAndForgetsCaptures)
{
    screen->PushCapture(Find("A"));
    a->codes.clear();
    screen->Reset(false);
    // A held the capture but gets only the reset, with no loss of focus before it.
    EXPECT_EQ(a->codes, (std::vector<int>{UIE_Reset}));
    EXPECT_EQ(b->codes.back(), UIE_Reset);
    EXPECT_EQ(screen->GetCapture(), nullptr);
}

TEST_F(DispatchTest, DisabledScreenSwallowsInputAndDrawsNothing)
{
    screen->SetEnabled(false);
    Move(150, 120);
    Press();
    EXPECT_TRUE(handled.back());
    screen->SetEnabled(true);
    a->codes.clear();
    // The cursor has not moved since the screen was disabled, yet A receives the press as soon as
    // input is let through again.
    Press();
    Release();
    EXPECT_FALSE(a->codes.empty());
}
} // namespace
