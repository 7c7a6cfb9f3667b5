// Modal extension and dialogs: the slide, instant modals, close results and handlers, back
// handling, sound and music, proxies and the message box.
#include "GuiTestSupport.h"
#include "gui/ButtonExt.h"
#include "gui/MessageBoxDialog.h"
#include "gui/ModalDialog.h"
#include "gui/ModalExt.h"
#include "gui/ParentExt.h"
#include "gui/ProxyWidget.h"
#include "gui/TextExt.h"

#include <gtest/gtest.h>

namespace
{
using namespace GuiTest;

// Fixture for tests that drive modals through ModalDialog and through the ModalExt beneath it. A
// test opens a modal, passes time with Tick or screen->Update, closes it, then checks position,
// state, handler results, the recorded sound calls or the log. Slides and state changes advance
// frame by frame, so how many frames run before a check is part of what is tested. MessageBoxTest
// below reuses this setup for the screen's own message box.
class ModalTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        // The base setup comes first because both loads need what it prepares. A failed ASSERT
        // here makes gtest skip the test body, so tests can use widget and modal without a null
        // check.
        GuiFixture::SetUp();
        ASSERT_TRUE(Load("messagebox")); // the box binds to the first file's widgets
        ASSERT_TRUE(Load("modal"));
        widget = Find("Dialog");
        modal = widget->GetExt<ModalExt>();
    }
    // Both pointers are borrowed, and removing the Dialog widget from the screen ends their use.
    // The tests that call RemoveWidget(widget) touch neither pointer once the next frame has run.
    Widget* widget = nullptr;
    ModalExt* modal = nullptr;
};

// Dialog and Loud hold different colours and opposite music switches, so a value that was ignored
// and left at one default could not satisfy both sets of checks.
TEST_F(ModalTest, LoadReadsTheSwitchesAndFadeColour)
{
    EXPECT_EQ(modal->GetFadeColour(), Colour(255, 0, 0, 80));
    EXPECT_TRUE(modal->GetFadeMusic());
    const ModalExt* loud = Find("Loud")->GetExt<ModalExt>();
    EXPECT_EQ(loud->GetFadeColour(), Colour(1, 2, 3, 4));
    EXPECT_FALSE(loud->GetFadeMusic());
    EXPECT_TRUE(Find("DialogButton")->HasFlag(WF_Inactive)) << "children start inactive";
    LogCapture log;
    auto bare = LoadWidget(screen.get(), nullptr,
                           "{ name = 'Bare', width = 5, height = 5, modal_ext = {} }");
    EXPECT_TRUE(log.Contains("ModalExt should accompany a ParentExt for widget 'Bare'."));
}

// Steps the slide frame by frame and checks its two stages: past the target, then back to it. The
// child's recorder shows that the buttons get no event until the dialog rests.
TEST_F(ModalTest, OpeningAtSixtyFramesASecond)
{
    RecordingExt* child = Record("DialogButton");
    ModalDialog dialog(screen.get(), "Dialog");
    dialog.Show();
    // The overshoot is 8 % of the travel, not of the target: the travel is 300 - (-100) = 400, so
    // the peak is 300 + 32 = 332.
    const float target = 300.0f, start = -100.0f, peak = target + 0.08f * (target - start);
    // The first frame shows the start position (factor 0.001).
    EXPECT_NEAR(widget->GetPosition().y, target * 0.001f + start * 0.999f, 1e-3);
    EXPECT_TRUE(dialog.IsOpening());
    // The slide: 0.2 s to 8 % past the target, the factor rising by 1.08 / 12 a frame.
    int frame = 0;
    float last = widget->GetPosition().y;
    // The limit of 20 frames ends the loop if the slide stalls below its peak; the frame count
    // check after the loop then fails instead of the test hanging.
    while (widget->GetPosition().y < peak - 1e-3f && frame < 20)
    {
        screen->Update(1.0f / 60.0f);
        ++frame;
        EXPECT_GT(widget->GetPosition().y, last);
        // Each frame adds 0.09 to the factor, which is 36 units of height: frame 1 gives -64 and
        // frame 11 gives 296. The formula is not applied beyond that, because a thirteenth frame
        // would come out at 368 while the slide stops at 332.
        if (frame <= 11)
        {
            EXPECT_NEAR(widget->GetPosition().y,
                        target * 1.08f * frame / 12.0f + start * (1.0f - 1.08f * frame / 12.0f),
                        0.01f);
        }
        last = widget->GetPosition().y;
    }
    // Twelve steps of 1/60 s in single precision may leave a sliver for a thirteenth.
    EXPECT_GE(frame, 12);
    EXPECT_LE(frame, 13);
    EXPECT_NEAR(widget->GetPosition().y, peak, 1e-3);
    EXPECT_TRUE(child->codes.empty());
    // The settle: back to the target in 0.1 s; the children are reset when the state opens.
    int settle = 0;
    // Ten frames bound the loop. At 1/60 s a settle of 0.1 s takes six, and the range checked
    // below leaves room for rounding and for the frame that changes the state.
    while (modal->GetState() != ModalExt::MS_Open && settle < 10)
    {
        // Checked before each update, so a reset sent on any frame earlier than the one that opens
        // the state fails here.
        EXPECT_TRUE(child->codes.empty());
        screen->Update(1.0f / 60.0f);
        ++settle;
        EXPECT_LE(widget->GetPosition().y, last + 1e-3f);
        last = widget->GetPosition().y;
    }
    EXPECT_GE(settle, 6);
    EXPECT_LE(settle, 8);
    // Compared exactly, unlike the positions on the way: the dialog must land on its target with
    // no rounding left over.
    EXPECT_EQ(widget->GetPosition().y, target);
    EXPECT_FALSE(child->codes.empty());
    for (int code : child->codes)
        EXPECT_EQ(code, UIE_Reset);
    EXPECT_FALSE(Find("DialogButton")->HasFlag(WF_Inactive));
    EXPECT_EQ(widget->GetPosition().x, 200.0f);
}

// A press while the dialog slides in or out is taken by none of its buttons (they are inactive
// until it rests) and leaves the slide running; what lies behind the dialog gets nothing either.
// Once the dialog rests, the same press clicks the button.
TEST_F(ModalTest, APressWhileTheDialogSlidesClicksNothing)
{
    RecordingExt* behind = Record("Behind");
    ModalDialog dialog(screen.get(), "Dialog");
    int clicks = 0;
    ASSERT_TRUE(BindButtonCallback(screen.get(), "DialogButton", [&](Widget*) { ++clicks; }));
    // The button moves with the dialog, so its screen position is read afresh for every press. The
    // 10 unit offset puts the pointer inside the button rather than on its corner.
    const auto pressTheButton = [&]
    {
        const Vector2 at = Find("DialogButton")->GetScreenPosition() + Vector2(10.0f, 10.0f);
        Move(at.x, at.y);
        Press();
        Tick(1.0f / 60.0f);
        Release();
    };
    dialog.Show();
    // Six frames bring the dialog to y = -100 + 6 * 36 = 116, and the frame inside the press adds
    // 36 more. The dialog is thus still short of 300 when the position is checked.
    Tick(1.0f / 60.0f, 6);
    ASSERT_TRUE(dialog.IsOpening());
    pressTheButton();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(dialog.IsOpening()) << "the slide in goes on";
    EXPECT_LT(widget->GetPosition().y, 300.0f);
    // Thirty frames are half a second, longer than the 0.2 s slide and 0.1 s settle together, so
    // the dialog is at rest for the second press.
    Tick(1.0f / 60.0f, 30);
    ASSERT_EQ(modal->GetState(), ModalExt::MS_Open);
    pressTheButton();
    EXPECT_EQ(clicks, 1) << "at rest the button takes the press";

    dialog.Close(ModalExt::MR_OK);
    Tick(1.0f / 60.0f, 3);
    ASSERT_TRUE(dialog.IsClosing());
    pressTheButton();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(dialog.IsClosing()) << "the slide out goes on";
    Tick(1.0f / 60.0f, 30);
    EXPECT_FALSE(dialog.IsOpen());
    for (int code : behind->codes)
        EXPECT_NE(code, UIE_Press) << "a press reached what lies behind the dialog";
}

TEST_F(ModalTest, InstantModalIsAtItsPlaceAtOnce)
{
    ModalDialog dialog(screen.get(), "Dialog");
    dialog.SetInstant(true);
    dialog.Show();
    EXPECT_EQ(widget->GetPosition(), Vector2(200, 300));
    EXPECT_FALSE(Find("DialogButton")->HasFlag(WF_Inactive));
    // An instant modal skips the slide but not the state: it is placed and its children are active
    // at once, yet it counts as opening until the next update, even one of zero seconds.
    EXPECT_EQ(modal->GetState(), ModalExt::MS_Opening);
    Tick(0.0f);
    EXPECT_EQ(modal->GetState(), ModalExt::MS_Open);
    int result = -1;
    dialog.AddCloseHandler([&](int r) { result = r; }, 0, false);
    dialog.Close(3);
    EXPECT_FALSE(dialog.IsOpen()) << "an instant close finishes at once";
    EXPECT_EQ(result, 3);
    EXPECT_TRUE(widget->HasFlag(WF_Hidden | WF_Disabled));
}

// A close in mid-slide must run back from where the dialog is, without a jump to the resting
// place.
TEST_F(ModalTest, CloseDuringTheSlideContinuesFromTheSameFactor)
{
    ModalDialog dialog(screen.get(), "Dialog");
    int result = -1;
    dialog.AddCloseHandler([&](int r) { result = r; }, 0, false);
    dialog.Show();
    // Half of the 0.2 s slide gives a factor of 1.08 * 0.1 / 0.2 = 0.54, so y = 162 - 46 = 116.
    // The zero-length frame after Close must leave it there.
    Tick(0.1f); // 0.1 s of the slide left
    dialog.Close(ModalExt::MR_OK);
    EXPECT_TRUE(dialog.IsClosing());
    Tick(0.0f);
    EXPECT_NEAR(widget->GetPosition().y, 300.0f * 0.54f - 100.0f * 0.46f, 0.01f);
    // Closing lowers the factor at the rate it rose: 0.05 s takes off 0.27, leaving 0.27 and y =
    // 81 - 73 = 8. A further 0.05 s brings it to zero.
    Tick(0.05f);
    EXPECT_NEAR(widget->GetPosition().y, 300.0f * 0.27f - 100.0f * 0.73f, 0.01f);
    Tick(0.05f);
    EXPECT_TRUE(dialog.IsOpen()) << "the close finishes on the frame after the slide";
    Tick(0.0f);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(result, ModalExt::MR_OK);
    EXPECT_EQ(widget->GetPosition(), Vector2(200, 300)) << "back at its place for next time";
}

// The second argument of AddCloseHandler ranks the handlers and the third makes one run once. The
// higher rank runs first although it was added last, equal ranks keep the order they were added
// in, and "once" is gone from the second round.
TEST_F(ModalTest, OneShotHandlersRunForTheNextCloseOnly)
{
    ModalDialog dialog(screen.get(), "Dialog");
    dialog.SetInstant(true);
    std::vector<std::string> calls;
    dialog.AddCloseHandler([&](int) { calls.push_back("always"); }, 0, false);
    dialog.AddCloseHandler([&](int) { calls.push_back("once"); }, 0, true);
    dialog.AddCloseHandler([&](int) { calls.push_back("front"); }, 1, false);
    for (int i = 0; i < 2; ++i)
    {
        dialog.Show();
        dialog.Close(0);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"front", "always", "once", "front", "always"}));
}

TEST_F(ModalTest, CloseOnAClosedModalDoesNothing)
{
    Widget* loud = Find("Loud");
    ModalExt* m = loud->GetExt<ModalExt>();
    int closes = 0;
    // Connected as a lasting handler, so the count of one at the end shows that the second
    // CloseNow was ignored, not that the handler had been used up.
    m->ConnectCloseHandler([&](int) { ++closes; }, 0, false);
    m->Close(0);
    m->Cancel();
    Tick(0.3f, 3);
    EXPECT_EQ(recording->resumes, 0);
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(m->IsClosing());
    m->Open();
    m->CloseNow(1);
    m->CloseNow(1);
    EXPECT_EQ(closes, 1) << "a second close fires nothing";
}

// With no back handler Escape closes the modal with MR_Cancel. With one, the handler runs instead
// and the dialog stays open, so the result keeps its starting -1.
TEST_F(ModalTest, EscapeRunsTheBackHandlerOrCancels)
{
    struct Case
    {
        bool backHandler;
        int result;
        int handlerCalls;
    };
    for (Case c : {Case{false, ModalExt::MR_Cancel, 0}, Case{true, -1, 1}})
    {
        ModalDialog dialog(screen.get(), "Dialog");
        dialog.SetInstant(true);
        int result = -1, handlerCalls = 0;
        dialog.AddCloseHandler([&](int r) { result = r; }, 0, true);
        modal->SetBackHandler(c.backHandler ? std::function<void()>([&] { ++handlerCalls; })
                                            : std::function<void()>());
        dialog.Show();
        Tick(0.0f);
        Key(SDL_SCANCODE_ESCAPE);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(handlerCalls, c.handlerCalls);
        EXPECT_EQ(dialog.IsOpen(), c.backHandler);
        // In the second case the dialog is still open, and its one-shot handler holds a reference
        // to this round's result. Closing here uses the handler up while that variable still
        // exists.
        modal->CloseNow(1);
    }
}

TEST_F(ModalTest, EscapeIsIgnoredWhileTheTopModalIsDisabled)
{
    ModalDialog dialog(screen.get(), "Dialog");
    dialog.SetInstant(true);
    dialog.Show();
    widget->AddFlags(WF_Disabled);
    Key(SDL_SCANCODE_ESCAPE);
    // The key still counts as handled although it closes nothing.
    EXPECT_TRUE(handled.back());
    EXPECT_TRUE(dialog.IsOpen());
}

// An ordinary Close resumes the music as soon as it is called, while the opening sound plays until
// the slide out has finished. CloseNow does not resume the music, so the count stays at one after
// the second opening.
TEST_F(ModalTest, SoundAndMusicFollowTheSwitches)
{
    ModalExt* loud = Find("Loud")->GetExt<ModalExt>();
    loud->Open();
    EXPECT_EQ(recording->started, (std::vector<std::string>{"vrik2/GUI/dialog_open"}));
    ASSERT_TRUE(recording->handles.at(0).IsPlaying());
    EXPECT_EQ(recording->pauses, 1);
    loud->Close(0);
    EXPECT_EQ(recording->resumes, 1);
    Tick(0.1f, 4);
    EXPECT_FALSE(loud->IsOpen());
    recording->Update();
    EXPECT_FALSE(recording->handles.at(0).IsPlaying()) << "stopped as the close finished";
    loud->Open();
    loud->CloseNow(1);
    EXPECT_EQ(recording->resumes, 1) << "a forced close leaves the music alone";
}

// The close handler opens the same modal while CloseNow is still at work. Whatever the close
// clears, it must not take the new sound, the new handler or the new cancel callback with it.
TEST_F(ModalTest, AHandlerThatOpensTheDialogAgainKeepsWhatItSetUp)
{
    ModalExt* loud = Find("Loud")->GetExt<ModalExt>();
    int reopened = 0, second = 0;
    loud->ConnectCloseHandler(
        [&](int)
        {
            ++reopened;
            loud->Open();
            loud->ConnectCloseHandler([&](int) { ++second; }, 0, true);
            loud->RegisterCancelCallback();
        },
        0, true);
    // The handler above is one-shot, so the first CloseNow reopens the modal and the second one
    // really leaves it closed.
    loud->Open();
    loud->CloseNow(0);
    EXPECT_EQ(reopened, 1);
    EXPECT_TRUE(loud->IsOpen());
    recording->Update();
    ASSERT_EQ(recording->handles.size(), 2u);
    EXPECT_FALSE(recording->handles[0].IsPlaying()) << "the first sound stops";
    EXPECT_TRUE(recording->handles[1].IsPlaying()) << "the one the handler started plays on";
    EXPECT_TRUE(loud->HasCancelCallback());
    loud->CloseNow(0);
    EXPECT_EQ(second, 1) << "the handler connected while closing runs for the next close";
    recording->Update();
    EXPECT_FALSE(recording->handles[1].IsPlaying());
    EXPECT_FALSE(loud->HasCancelCallback());
    EXPECT_EQ(input->GetCallbackCount(), 0u);
}

TEST_F(ModalTest, BackCallbackClosesWithCancelOnce)
{
    ModalDialog dialog(screen.get(), "Dialog");
    int result = -1, closes = 0;
    // The handler is a lasting one, so a second close would show up in the count.
    dialog.AddCloseHandler([&](int r) { result = r, ++closes; }, 0, false);
    dialog.Show();
    modal->RegisterCancelCallback();
    EXPECT_EQ(input->GetCallbackCount(), 1u);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    input->HandleSDLEvent(&e);
    Pump();
    EXPECT_EQ(input->GetCallbackCount(), 0u) << "the callback removed itself";
    // The dialog is not instant, so the close has to slide out before its handler runs; half a
    // second covers that.
    Tick(0.1f, 5);
    EXPECT_EQ(result, ModalExt::MR_Cancel);
    EXPECT_EQ(closes, 1);
}

TEST_F(ModalTest, DestroyingTheWidgetRemovesItsCallbackAndListener)
{
    modal->RegisterCancelCallback();
    const size_t listeners = screen->GetListenerCount();
    screen->RemoveWidget(widget);
    Tick(0.0f);
    EXPECT_EQ(input->GetCallbackCount(), 0u);
    EXPECT_EQ(screen->GetListenerCount(), listeners - 1);
}

TEST_F(ModalTest, DialogWithoutLayoutIsRefused)
{
    LogCapture log;
    ModalDialog dialog(screen.get(), "NoSuchDialog");
    dialog.Show();
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(screen->GetCapture(), nullptr) << "nothing took the input";
    EXPECT_TRUE(log.Contains("NoSuchDialog"));
}

// Show on an open dialog runs OnShow again and puts the buttons back to rest, but adds no update:
// one from the opening and five frames make six.
TEST_F(ModalTest, ShowingTwiceResetsButtonsAndCallsOnShowAgain)
{
    struct Counting : ModalDialog
    {
        using ModalDialog::ModalDialog;
        void OnShow() override { ++shows; }
        void OnClose(int r) override { closes.push_back(r); }
        void Update(float) override { ++updates; }
        int shows = 0;
        int updates = 0;
        std::vector<int> closes;
    };
    Counting dialog(screen.get(), "Dialog");
    ButtonExt* button = Find("DialogButton")->GetExt<ButtonExt>();
    dialog.Show();
    Tick(0.1f, 5);
    // Moves the button away from its rest scale, so that the second Show has something to reset.
    button->ShowHovered();
    dialog.Show();
    EXPECT_EQ(dialog.shows, 2);
    EXPECT_FLOAT_EQ(button->GetCurrentScale(), button->GetRestScale());
    EXPECT_EQ(dialog.updates, 6) << "one from the opening, then one per frame";
    dialog.Close(3);
    Tick(0.1f, 4);
    EXPECT_EQ(dialog.closes, (std::vector<int>{3}));
}

// The handler reopens Loud on every close, so closing until nothing is open would never end.
// CloseAllModals has to return with Loud open.
TEST_F(ModalTest, CloseAllModalsClosesEvenOneThatReopens)
{
    ModalExt* loud = Find("Loud")->GetExt<ModalExt>();
    loud->ConnectCloseHandler([&](int) { loud->Open(); }, 0, false);
    loud->Open();
    modal->Open();
    screen->CloseAllModals();
    EXPECT_FALSE(modal->IsOpen());
    EXPECT_TRUE(loud->IsOpen()) << "opened again by its own handler, and left so";
}

// Loud is opened last and must become both the top modal and the holder of the input capture, once
// a frame has moved it to the front.
TEST_F(ModalTest, TopModalIsTheFirstOpenRoot)
{
    EXPECT_FALSE(screen->HasOpenModal());
    modal->Open();
    Find("Loud")->GetExt<ModalExt>()->Open();
    Tick(0.0f); // brought to the front
    EXPECT_EQ(screen->GetTopModal(), Find("Loud"));
    EXPECT_EQ(screen->GetCapture(), Find("Loud"));
}

TEST_F(ModalTest, ProxyBindsByNameAndStandsInWhenMissing)
{
    ProxyWidget missing(screen.get(), "MissingButton");
    ButtonExt* standIn = missing.GetButtonExt();
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(missing.GetWidget()->GetName(), "MissingButton_DUMMY");
    EXPECT_FALSE(missing.IsBound());
    // The name is matched without regard to case.
    missing.Bind(screen.get(), "dialogbutton");
    EXPECT_EQ(missing.GetName(), "DialogButton") << "the layout's own spelling";
    EXPECT_EQ(missing.GetButtonExt(), Find("DialogButton")->GetExt<ButtonExt>());

    ProxyWidget bound(screen.get(), "DialogText");
    EXPECT_EQ(bound.GetWidget(), Find("DialogText"));
    TextExt* text = bound.GetTextExt();
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->GetOwner(), Find("DialogText")) << "a stand-by extension";
    EXPECT_EQ(bound.GetWidget(), Find("DialogText"));

    ProxyWidget unbound;
    LogCapture log;
    EXPECT_EQ(unbound.GetButtonExt(), nullptr);
    EXPECT_EQ(unbound.RequireModalExt(), nullptr);
    EXPECT_TRUE(log.Contains(
        "Proxy widget has no widget; likely attempted to be used before Bind attempt."));
}

TEST_F(ModalTest, ProxyFallsBackWhenItsWidgetIsDeleted)
{
    ProxyWidget proxy(screen.get(), "DialogText");
    screen->RemoveWidget(widget);
    Tick(0.0f);
    EXPECT_FALSE(proxy.IsBound());
    ASSERT_NE(proxy.GetWidget(), nullptr);
    EXPECT_EQ(proxy.GetWidget()->GetName(), "DialogText_DUMMY");
}

// Binding fails both for a widget that exists but is no button and for a name that is not in the
// layout.
TEST_F(ModalTest, BindButtonCallbackNeedsAButton)
{
    int clicks = 0;
    EXPECT_TRUE(BindButtonCallback(screen.get(), "DialogButton", [&](Widget*) { ++clicks; }));
    EXPECT_FALSE(BindButtonCallback(screen.get(), "DialogText", [&](Widget*) { ++clicks; }));
    EXPECT_FALSE(BindButtonCallback(screen.get(), "Nothing", [&](Widget*) { ++clicks; }));
}

class MessageBoxTest : public ModalTest
{
protected:
    Widget* Button(const char* name) { return Find(name); }
    MessageBoxDialog* box() { return screen->GetMessageBox(); }
};

// The rows build on one another, so their order matters. SetButtons leaves a button it does not
// show where it was: kind 0 centres OK at x = 200, and kind 3 hides it but still expects it there.
TEST_F(MessageBoxTest, ButtonSetsPlaceAndHideTheButtons)
{
    const Vector2 ok(100, 150), cancel(300, 150), centre(200, 150);
    struct Case
    {
        int kind;
        bool okShown, cancelShown, retryShown;
        Vector2 okAt, cancelAt, retryAt;
    };
    const Case cases[] = {
        {1, true, true, false, ok, cancel, cancel},
        {2, false, true, true, ok, cancel, ok},
        {0, true, false, false, centre, cancel, ok},
        {3, false, true, false, centre, centre, ok},
        {4, false, false, false, centre, centre, ok},
        {9, false, false, false, centre, centre, ok}, // unknown: unchanged
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        box()->SetButtons(c.kind);
        Widget* w[3] = {Find("MessageBoxOk"), Find("MessageBoxCancel"), Find("MessageBoxRetry")};
        const bool shown[3] = {c.okShown, c.cancelShown, c.retryShown};
        const Vector2 at[3] = {c.okAt, c.cancelAt, c.retryAt};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(!w[i]->HasFlag(WF_Hidden | WF_Disabled), shown[i]) << i;
            EXPECT_EQ(w[i]->GetPosition(), at[i]) << i;
        }
    }
}

// Escape stands for Cancel (1) where that button is shown, and for OK (0) where it is alone. With
// no button shown it does nothing, and the box stays open.
TEST_F(MessageBoxTest, EscapeClosesWithTheVisibleButtonsResult)
{
    struct Case
    {
        int kind;
        int result;
    };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{4, -1}})
    {
        SCOPED_TRACE(c.kind);
        int result = -1;
        box()->SetInstant(true);
        box()->SetButtons(c.kind);
        box()->AddCloseHandler([&](int r) { result = r; }, 0, true);
        box()->Show();
        Key(SDL_SCANCODE_ESCAPE);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(box()->IsOpen(), c.result == -1);
        // Kind 4 leaves the box open with a one-shot handler that refers to the local result;
        // closing it here uses the handler up before that variable goes.
        screen->CloseAllModals();
    }
}

// Showing a message while another is open replaces the text in the same box. A callback belongs to
// its own message and must not run when a later one closes.
TEST_F(MessageBoxTest, ShowMessageCentresOneOkButtonAndCallbacksRunOnce)
{
    screen->ShowMessage("Hello");
    screen->ShowMessage("Hello again");
    EXPECT_EQ(Find("MessageBoxOk")->GetPosition(), Vector2(200, 150));
    EXPECT_EQ(Find("MessageBoxText")->GetExt<TextExt>()->GetText(), u"Hello again");
    EXPECT_TRUE(Find("MessageBoxCancel")->IsHidden());
    screen->CloseAllModals();

    std::vector<int> results;
    screen->ShowMessageWithCallback("Sure?", [&](int r) { results.push_back(r); });
    // The buttons take no press while the box slides, so it is given time to come to rest before
    // the click.
    Tick(0.1f, 5);
    // The box's corner, the button's place inside it and 10 units to get within the button add up
    // to (622, 444).
    Move(312 + 300 + 10, 284 + 150 + 10); // the Cancel button
    Press();
    Release();
    Tick(0.1f, 5);
    EXPECT_EQ(results, (std::vector<int>{1}));
    screen->ShowMessage("Plain");
    Tick(0.1f, 5);
    Tick(0.3f);
    Move(312 + 200 + 10, 284 + 150 + 10); // OK, centred
    ASSERT_EQ(screen->GetHover(), Find("MessageBoxOk"));
    // The press alone, followed by frames, is enough to close the box; no release is sent.
    Press();
    Tick(0.1f, 5);
    EXPECT_EQ(results, (std::vector<int>{1})) << "the one-shot callback ran once";
    EXPECT_FALSE(box()->IsOpen());
}

// With no file loaded there is no box, and ShowMessage must cope with that.
TEST_F(MessageBoxTest, AScreenWithoutAFileHasNoMessageBox)
{
    GUIScreen empty(recording);
    empty.ShowMessage("nobody");
    EXPECT_EQ(empty.GetMessageBox(), nullptr);
}

// The first file a screen loads makes its message box, whether or not it lays one out. Without
// the "MessageBox" layout the box shows nothing, and a message it is asked to show is logged with
// its text; with it, the message opens.
TEST_F(MessageBoxTest, EveryLoadedScreenMakesItsMessageBox)
{
    struct Case
    {
        const char* file;
        bool laidOut;
    };
    for (const Case c : {Case{"modal", false}, Case{"messagebox", true}})
    {
        SCOPED_TRACE(c.file);
        // A separate screen is needed because the fixture's own has already loaded the file that
        // lays out the box.
        GUIScreen other(recording);
        ASSERT_TRUE(other.LoadScreen((std::string("DATA:gui/") + c.file + ".lua").c_str()));
        MessageBoxDialog* made = other.GetMessageBox();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetProxy().IsBound(), c.laidOut);
        // Capture starts after the load, so the checks see just what the two requests log.
        LogCapture asking;
        other.ShowMessage("Saved");
        other.ShowMessageWithCallback("Sure?", [](int) {});
        const std::string missing = std::string("GUI: screen 'DATA:gui/") + c.file +
                                    ".lua' has no \"MessageBox\" widget; message not shown: ";
        EXPECT_EQ(asking.Contains(missing + "Saved"), !c.laidOut);
        EXPECT_EQ(asking.Contains(missing + "Sure?"), !c.laidOut);
        EXPECT_EQ(made->IsOpening() || made->IsOpen(), c.laidOut);
        other.CloseAllModals();
    }
}
} // namespace
