// The input manager: SDL events into queued records, the cursor mapping, key state, text
// decoding, callbacks and the Lua form of a record.
#include "gui/InputManager.h"

#include "gui/InputKey.h"
#include "script/LuaTable.h"
#include "support/TestSupport.h"

#include <SDL2/SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace
{
// The margins x and y are added on both sides of the viewport, which is therefore centred in the
// window: Viewport(64, 0, 896, 672) describes a window of 1024 x 672.
ViewportRecord Viewport(int x, int y, int width, int height, bool portrait = false)
{
    ViewportRecord v;
    v.windowWidth = width + 2 * x;
    v.windowHeight = height + 2 * y;
    v.viewportX = x;
    v.viewportY = y;
    v.viewportWidth = width;
    v.viewportHeight = height;
    v.portrait = portrait;
    return v;
}

// Gives each test a fresh manager whose window matches the 1024 x 768 virtual screen. The helpers
// build SDL events by hand and pass them straight to HandleSDLEvent, so SDL's own queue plays no
// part. Button, wheel, text and key records can be polled at once, while motion waits for
// BeginFrame.
class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InputManager::Create(Viewport(0, 0, 1024, 768));
        input = InputManager::GetInstance();
    }
    void TearDown() override { InputManager::Destroy(); }

    void Key(bool down, SDL_Scancode scancode, int sym = 0, int mod = 0)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = uint16_t(mod);
        input->HandleSDLEvent(&e);
    }
    void Move(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        input->HandleSDLEvent(&e);
    }
    void Button(bool down, int button)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = uint8_t(button);
        input->HandleSDLEvent(&e);
    }
    void Wheel(int amount)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = amount;
        input->HandleSDLEvent(&e);
    }
    void Text(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Copying one byte less than the array holds leaves the last zero of e{} in place, so the
        // text is terminated even when utf8 fills the field.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        input->HandleSDLEvent(&e);
    }
    std::vector<InputEvent> Drain()
    {
        std::vector<InputEvent> out;
        InputEvent event;
        while (input->PollEvent(event))
            out.push_back(event);
        return out;
    }
    // Drains the queue as a consumer does, then commits the cursor: the end of a World update.
    size_t EndFrame()
    {
        // The count is taken before the commit. Committing makes the present cursor position the
        // one that the next BeginFrame compares against, so a frame that skips it would see the
        // same move again.
        const size_t polled = Drain().size();
        input->CommitCursor();
        return polled;
    }
    InputManager* input = nullptr;
};

// The move is queued by the first BeginFrame only. Each EndFrame commits the cursor, so the nine
// later frames find no difference and add nothing to the sum.
TEST_F(InputManagerTest, OneMoveMakesOneMotionEventAcrossFrames)
{
    Move(100, 100);
    size_t motions = 0;
    for (int frame = 0; frame < 10; ++frame)
    {
        input->BeginFrame();
        motions += EndFrame();
        EXPECT_EQ(input->GetQueuedCount(), 0u);
    }
    EXPECT_EQ(motions, 1u);
}

TEST_F(InputManagerTest, WindowPositionsMapToTheVirtualScreen)
{
    struct Case
    {
        ViewportRecord viewport;
        int wx, wy;
        float x, y;
    };
    // Each result is the window position less the margin, scaled to 1024 x 768. In the first case
    // x is (512 - 64) x 1024 / 896 = 512 and y is 336 x 768 / 672 = 384; in the third, (0 - 64) x
    // 1024 / 896 gives -73.14. In portrait, window y 1023 becomes x 0 and window y 0 becomes x
    // 1023.
    const Case cases[] = {
        // Letter-boxed 4:3 inside a wider window.
        {Viewport(64, 0, 896, 672), 512, 336, 512.0f, 384.0f},
        {Viewport(64, 0, 896, 672), 64, 0, 0.0f, 0.0f},
        // Outside the viewport: nothing clamps.
        {Viewport(64, 0, 896, 672), 0, 0, -73.142860f, 0.0f},
        {Viewport(0, 0, 2048, 1536), 1024, 768, 512.0f, 384.0f},
        // Portrait: x from the flipped window y, y from the window x.
        {Viewport(0, 0, 768, 1024, true), 0, 1023, 0.0f, 0.0f},
        {Viewport(0, 0, 768, 1024, true), 384, 0, 1023.0f, 384.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.wx << "," << c.wy);
        input->SetViewport(c.viewport);
        Move(c.wx, c.wy);
        EXPECT_FLOAT_EQ(input->GetCursor().x, c.x);
        EXPECT_FLOAT_EQ(input->GetCursor().y, c.y);
    }
}

TEST_F(InputManagerTest, ClickInALetterBoxedWindowReportsVirtualUnits)
{
    input->SetViewport(Viewport(64, 0, 896, 672));
    Move(512, 336);
    Button(true, SDL_BUTTON_LEFT);
    // No BeginFrame has run, so the move has queued no motion and the press is the sole record. It
    // still carries the mapped cursor position, since moves update the cursor at once.
    const auto events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, IET_ButtonDown);
    EXPECT_EQ(events[0].x, 512);
    EXPECT_EQ(events[0].y, 384);
    EXPECT_EQ(events[0].button, 1);
}

TEST_F(InputManagerTest, MotionEventDescribesTheLastWindowMotionOfTheFrame)
{
    Move(100, 100);
    input->BeginFrame();
    EndFrame();
    // Both moves fall in one frame and merge into one record. Its position is the final one, but
    // dx is 130 - 110 = 20, the step of the last move, and not the 30 units travelled since the
    // committed position.
    Move(110, 100);
    Move(130, 100);
    input->BeginFrame();
    const auto events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, IET_Motion);
    EXPECT_EQ(events[0].x, 130);
    EXPECT_EQ(events[0].y, 100);
    EXPECT_EQ(events[0].dx, 20);
    EXPECT_EQ(events[0].dy, 0);
}

TEST_F(InputManagerTest, NoMotionEventWithoutAMoveOrForAMoveToTheSamePoint)
{
    input->BeginFrame();
    EXPECT_EQ(EndFrame(), 0u);
    // Two window pixels that map to one virtual point (a half-size viewport).
    input->SetViewport(Viewport(0, 0, 2048, 1536));
    Move(200, 200);
    input->BeginFrame();
    EndFrame();
    // Repeating the position leaves the cursor equal to the committed one, so BeginFrame has
    // nothing to report although SDL sent a motion.
    Move(200, 200);
    input->BeginFrame();
    EXPECT_EQ(EndFrame(), 0u);
}

TEST_F(InputManagerTest, KeyStateFollowsPressAndRelease)
{
    struct Case
    {
        SDL_Scancode scancode;
        int key;
    };
    // Letters and function keys are numbered in sequence, hence KEY_A + 25 for Z and KEY_F1 + 11
    // for F12. Tab has no entry in the key table and falls back to KEY_Null, which still has a
    // down state and still makes a key down record.
    for (Case c : {Case{SDL_SCANCODE_ESCAPE, KEY_Escape}, Case{SDL_SCANCODE_LSHIFT, KEY_LShift},
                   Case{SDL_SCANCODE_Z, KEY_A + 25}, Case{SDL_SCANCODE_F12, KEY_F1 + 11},
                   Case{SDL_SCANCODE_KP_0, KEY_Num0}, Case{SDL_SCANCODE_TAB, KEY_Null}})
    {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(input->IsKeyDown(c.key));
        Key(true, c.scancode);
        EXPECT_TRUE(input->IsKeyDown(c.key));
        auto events = Drain();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, IET_KeyDown);
        EXPECT_EQ(events[0].button, c.key);
        EXPECT_EQ(events[0].keychar, 0);
        EXPECT_EQ(events[0].modifiers, 0);
        Key(false, c.scancode);
        EXPECT_FALSE(input->IsKeyDown(c.key));
        EXPECT_TRUE(Drain().empty()) << "a key going up makes no event";
    }
}

TEST_F(InputManagerTest, KeyTableLookupStopsAtTheFirstMatch)
{
    EXPECT_EQ(GetInputKey(0), KEY_Null);
    EXPECT_EQ(GetInputKey(SDL_SCANCODE_RETURN), KEY_Return);
    EXPECT_EQ(GetInputKey(SDL_SCANCODE_KP_9), KEY_Num0 + 9);
    EXPECT_EQ(GetInputKey(SDL_SCANCODE_0), KEY_0);
    EXPECT_EQ(GetInputKey(SDL_SCANCODE_9), KEY_0 + 9);
    EXPECT_EQ(GetInputKey(SDL_SCANCODE_A), KEY_A);
    EXPECT_EQ(GetInputKey(SDL_SCANCODE_PERIOD), KEY_Period);
    EXPECT_EQ(GetInputKey(SDL_SCANCODE_KP_MINUS), KEY_NumMinus);
    EXPECT_EQ(GetInputKey(SDL_SCANCODE_F1), KEY_F1);
    EXPECT_EQ(GetInputKey(SDL_SCANCODE_TAB), KEY_Null);
    // A round trip over the whole table: looking up a key's scancode must lead back to that key.
    // Two keys sharing a scancode would fail here, because the lookup would return the first for
    // both. Keys with scancode 0 have none and are skipped.
    for (int key = 0; key < KEY_Count; ++key)
    {
        const int scancode = GetInputKeyScancode(key);
        if (scancode != 0)
        {
            EXPECT_EQ(GetInputKey(scancode), key);
        }
    }
}

TEST_F(InputManagerTest, AltEnterIsStillReportedAsReturn)
{
    Key(true, SDL_SCANCODE_RETURN, 13, KMOD_LALT);
    const auto events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].button, KEY_Return);
}

// Seven SDL events leave four records: the repeated left press changes nothing, and the middle
// button is ignored both ways. The record numbers the right button 2, unlike SDL, where it is 3.
TEST_F(InputManagerTest, ButtonEventsOnlyOnChangesOfTheTwoButtons)
{
    Button(true, SDL_BUTTON_LEFT);
    Button(true, SDL_BUTTON_LEFT); // already down
    Button(true, SDL_BUTTON_MIDDLE);
    Button(false, SDL_BUTTON_MIDDLE);
    Button(true, SDL_BUTTON_RIGHT);
    EXPECT_TRUE(input->IsLeftButtonDown());
    EXPECT_TRUE(input->IsRightButtonDown());
    Button(false, SDL_BUTTON_LEFT);
    Button(false, SDL_BUTTON_RIGHT);
    std::vector<std::pair<int, int>> seen;
    for (const InputEvent& e : Drain())
        seen.emplace_back(e.type, e.button);
    const std::vector<std::pair<int, int>> expected = {
        {IET_ButtonDown, 1}, {IET_ButtonDown, 2}, {IET_ButtonUp, 1}, {IET_ButtonUp, 2}};
    EXPECT_EQ(seen, expected);
}

TEST_F(InputManagerTest, WheelReportsItsAmount)
{
    // A wheel event with amount 0 makes no record, so three calls yield two.
    Wheel(0);
    Wheel(2);
    Wheel(-1);
    const auto events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, IET_Wheel);
    EXPECT_EQ(events[0].dz, 2);
    EXPECT_EQ(events[1].dz, -1);
}

TEST_F(InputManagerTest, TextIsDecodedFromUtf8)
{
    struct Case
    {
        const char* utf8;
        std::u16string expected;
    };
    // The expected values are UTF-16 units. C3 A9 joins the low bits 3 and 29 (hex) into E9, while
    // a code point above FFFF, such as 1F600, needs two units. A lead byte with no continuation
    // becomes one replacement character instead of being dropped.
    const Case cases[] = {
        {"abc", u"abc"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"}, // two-byte sequences
        {"\xE2\x82\xAC", u"\u20AC"},             // three bytes, one unit
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},   // a surrogate pair
        {"\xC3", u"\uFFFD"},                     // truncated sequence
    };
    // Text records carry the cursor position as well. Without a BeginFrame the move queues
    // nothing, so the first record polled below is the text.
    Move(40, 50);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        Text(c.utf8);
        InputEvent e;
        ASSERT_TRUE(input->PollEvent(e));
        EXPECT_EQ(e.type, IET_Text);
        EXPECT_EQ(e.x, 40);
        EXPECT_EQ(e.y, 50);
        EXPECT_EQ(std::u16string(e.text), c.expected);
    }
}

// 27 single bytes and one four-byte sequence make 31 bytes, but only 27 + 2 = 29 units. Decoding
// never yields more units than bytes, which is why the record has room for the longest text.
TEST_F(InputManagerTest, AFullTextEventKeepsEveryCharacter)
{
    // SDL's longest text (31 bytes) always fits the record's 31 units.
    std::string text(27, 'x');
    text += "\xF0\x9F\x98\x80";
    Text(text.c_str());
    InputEvent e;
    ASSERT_TRUE(input->PollEvent(e));
    EXPECT_EQ(std::u16string(e.text), std::u16string(27, u'x') + u"\U0001F600");
}

TEST_F(InputManagerTest, ClearStateDropsQueueButtonsAndKeys)
{
    Key(true, SDL_SCANCODE_A);
    // BeginFrame has to come after the key press: it turns the current key state into the previous
    // one that WasKeyDown reads, so that ClearState has both states to wipe.
    input->BeginFrame();
    Button(true, SDL_BUTTON_LEFT);
    EXPECT_TRUE(input->WasKeyDown(KEY_A));
    input->ClearState();
    EXPECT_EQ(input->GetQueuedCount(), 0u);
    EXPECT_FALSE(input->IsLeftButtonDown());
    EXPECT_FALSE(input->IsKeyDown(KEY_A));
    EXPECT_FALSE(input->WasKeyDown(KEY_A));
    // A type is set beforehand to show that polling an empty queue returns false and leaves the
    // caller's record as it was.
    InputEvent untouched(IET_Wheel);
    EXPECT_FALSE(input->PollEvent(untouched));
    EXPECT_EQ(untouched.type, IET_Wheel);
}

TEST_F(InputManagerTest, GrabSettingIsStoredOnChange)
{
    EXPECT_TRUE(input->IsGrabEnabled());
    input->SetGrabEnabled(false);
    EXPECT_FALSE(input->IsGrabEnabled());
    input->SetGrabEnabled(true);
    EXPECT_TRUE(input->IsGrabEnabled());
}

// A new id is one more than that of the last entry, or 1 when the list is empty. With 1 removed
// from {1, 2} the next is 3; with all removed it is 1 again. Ids are thus reused, and a caller
// must forget an id once it has removed it.
TEST_F(InputManagerTest, CallbackIdsFollowTheLastEntry)
{
    EXPECT_EQ(input->AddCallback([] {}), 1);
    EXPECT_EQ(input->AddCallback([] {}), 2);
    input->RemoveCallback(1);
    EXPECT_EQ(input->AddCallback([] {}), 3);
    input->RemoveCallback(2);
    input->RemoveCallback(3);
    input->RemoveCallback(42); // absent: ignored
    EXPECT_EQ(input->AddCallback([] {}), 1);
}

// The list changes while it is being run: the first callback removes itself and the second, yet
// the third must still get its turn. The back mouse button and the back key each only set a
// request, which the next BeginFrame serves, so the second request reaches just the third
// callback.
TEST_F(InputManagerTest, BackRequestRunsCallbacksThatMayRemoveThemselves)
{
    std::vector<int> calls;
    // Captured by reference because the second id is not known until after the first callback has
    // been added.
    int second = 0;
    const int first = input->AddCallback(
        [&]
        {
            calls.push_back(1);
            input->RemoveCallback(1);
            input->RemoveCallback(second); // removed before its turn: not called
        });
    second = input->AddCallback([&] { calls.push_back(2); });
    input->AddCallback([&] { calls.push_back(3); });
    EXPECT_EQ(first, 1);
    input->BeginFrame();
    EXPECT_TRUE(calls.empty()) << "callbacks run only after a back request";
    Button(true, SDL_BUTTON_X1);
    EXPECT_TRUE(Drain().empty()) << "the back button makes no button event";
    input->BeginFrame();
    EXPECT_EQ(calls, (std::vector<int>{1, 3}));
    Key(true, SDL_SCANCODE_AC_BACK);
    input->BeginFrame();
    EXPECT_EQ(calls, (std::vector<int>{1, 3, 3}));
}

// A field equal to zero gets no entry, so a reader must treat a missing key as 0: press has x = 0
// and no "x", and a default record writes an empty table. The direction appears under dotted keys,
// and text is left out even when set.
TEST(InputEventTest, LuaFormHoldsTheFieldsThatAreNotZero)
{
    struct Case
    {
        InputEvent event;
        std::map<std::string, double> expected;
    };
    InputEvent press(IET_ButtonDown);
    press.y = 200;
    press.button = 1;
    InputEvent full(IET_Motion);
    full.x = -3;
    full.dx = 4;
    full.dy = -5;
    full.dz = 6;
    full.modifiers = 7;
    full.keychar = 200;
    full.directionX = 0.5f;
    full.directionY = -1.0f;
    full.text[0] = u'x'; // never written
    const Case cases[] = {
        {press, {{"type", 5}, {"y", 200}, {"button", 1}}},
        {full,
         {{"type", 4},
          {"x", -3},
          {"dx", 4},
          {"dy", -5},
          {"dz", 6},
          {"modifiers", 7},
          {"keychar", 200},
          {"direction.x", 0.5},
          {"direction.y", -1.0}}},
        {InputEvent(), {}},
    };
    for (const Case& c : cases)
    {
        LuaTable table;
        table.CreateState({});
        ASSERT_TRUE(table.RunString("t = {}"));
        ASSERT_TRUE(table.PushTable("t"));
        c.event.WriteToLua(table);
        std::map<std::string, double> written;
        // The loop body handles an entry before advancing, so it may only be entered when
        // iteration has found a first one. For the empty record written stays empty, as expected.
        if (table.BeginIteration())
        {
            do
            {
                char key[64];
                std::string value;
                ASSERT_TRUE(table.GetKeyText(key, sizeof key));
                ASSERT_TRUE(table.GetValueString(&value));
                written[key] = std::stod(value);
            } while (table.NextIteration());
            table.EndIteration();
        }
        EXPECT_EQ(written, c.expected);
    }
}

TEST(InputEventTest, ButtonKindsIncludeTheOtherButtons)
{
    EXPECT_TRUE(InputEvent(IET_ButtonDown).IsButtonDown());
    EXPECT_TRUE(InputEvent(IET_OtherButtonDown).IsButtonDown());
    EXPECT_TRUE(InputEvent(IET_ButtonUp).IsButtonUp());
    EXPECT_TRUE(InputEvent(IET_OtherButtonUp).IsButtonUp());
    EXPECT_FALSE(InputEvent(IET_Motion).IsButtonDown());
    InputEvent e(IET_Wheel);
    e.dz = 3;
    e.Clear();
    EXPECT_EQ(e.type, IET_None);
    EXPECT_EQ(e.dz, 0);
}
} // namespace

// Each record is logged once when it leaves the queue, as taken when polled or as dropped when
// thrown away. The six lines are two polled, two discarded, the press lost in ClearState, and its
// release, which makes no record because the button no longer counts as down.
TEST_F(InputManagerTest, EchoLogsEveryRecordThatLeavesTheQueue)
{
    TestSupport::LogCapture log;
    Button(true, SDL_BUTTON_LEFT);
    Drain(); // echo off: nothing logged
    EXPECT_EQ(log.Count("input "), 0);

    input->SetEcho(true);
    Button(false, SDL_BUTTON_LEFT);
    Key(true, SDL_SCANCODE_A);
    Drain();
    Move(10, 10);
    // Needed to turn the move into a queued motion; without it only the wheel would be there to
    // discard.
    input->BeginFrame();
    Wheel(1);
    input->DiscardQueuedEvents();
    Button(true, SDL_BUTTON_RIGHT);
    input->ClearState();
    // The release of a press cleared away comes to nothing, and says so.
    Button(false, SDL_BUTTON_RIGHT);
    Drain();
    EXPECT_EQ(log.Count("input taken: button up"), 1);
    EXPECT_EQ(log.Count("input taken: key down"), 1);
    EXPECT_EQ(log.Count("input dropped: motion"), 1);
    EXPECT_EQ(log.Count("input dropped: wheel"), 1);
    EXPECT_EQ(log.Count("input dropped: button down"), 1);
    EXPECT_EQ(log.Count("input dropped: button up"), 1);
    EXPECT_EQ(log.Count("input "), 6);
}
