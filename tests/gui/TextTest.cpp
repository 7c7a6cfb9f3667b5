// Text: loading, wrapping, fitting, colours and bounds; edit boxes and their filters.
#include "GuiTestSupport.h"
#include "gui/ButtonExt.h"
#include "gui/EditFilter.h"
#include "gui/ModalExt.h"
#include "gui/TextExt.h"

#include <gtest/gtest.h>

namespace
{
using namespace GuiTest;

// Loads single text widgets outside any screen file and keeps them alive for the whole test, so a
// test may load a second one while it still holds the first. The expected sizes follow from the
// test font: 10 units per glyph and 20 per line.
class TextTest : public GuiFixture
{
protected:
    TextExt* Text(const std::string& lua)
    {
        widgets.push_back(LoadWidget(screen.get(), nullptr, lua));
        return widgets.back()->GetExt<TextExt>();
    }
    std::vector<std::unique_ptr<Widget>> widgets;
};

// A word wider than the widget (a long path in a message) is cut where it fits, after a '/'
// when one is far enough in, so no row runs out of its box.
TEST_F(TextTest, AutowrapBreaksAtTheLastSpaceOrWhereALongWordFits)
{
    // A row has to stay below the width, not reach it: twelve letters are cut after nine, 90
    // units, because ten would make 100. In the '/aaa/bbbbbbbbbbb' case the word first moves to
    // its own row, is cut after the second '/', then after nine letters, and the last two share a
    // row with 'now'.
    struct Case
    {
        const char* text;
        std::u16string wrapped;
    };
    // Every glyph of the test font is 10 units wide; the widget is 100 wide.
    const Case cases[] = {
        {"aaaaaa bbbbbb", u"aaaaaa\nbbbbbb"},
        {"aaa bbb ccc dd", u"aaa bbb\nccc dd"},
        {"abcdefghijkl", u"abcdefghi\njkl"},
        {"short", u"short"},
        {"one\\ntwo", u"one\ntwo"}, // Lua turns the escape into a newline
        {"in /aaa/bbbbbbbbbbb now", u"in\n/aaa/\nbbbbbbbbb\nbb now"},
        {"x/abcdefghijklm", u"x/abcdefg\nhijklm"}, // a '/' too near the start is passed over
    };
    for (const Case& c : cases)
    {
        // Each case loads its own widget, because the wrapping is done during loading. The breaks
        // are written into the text itself, with a newline in place of the space, so GetText shows
        // them.
        TextExt* t = Text(
            std::string("{ name = 'T', width = 100, height = 20, text_ext = { font = 'default', "
                        "autowrap = true, text = '") +
            c.text + "' } }");
        EXPECT_EQ(t->GetText(), c.wrapped) << c.text;
    }
}

TEST_F(TextTest, LoadSizesTheWidgetFromItsTextUnlessItWraps)
{
    TextExt* t =
        Text("{ name = 'T', width = 1, height = 1, text_ext = { font = 'default', text = 'Hello',"
             " additional_scale = 2 } }");
    // Five glyphs of 10 units at scale 2 make 100, and one line of 20 at scale 2 makes 40. The
    // loaded size of 1 x 1 is replaced.
    EXPECT_EQ(t->GetOwner()->GetWidth(), 100.0f);
    EXPECT_EQ(t->GetOwner()->GetHeight(), 40.0f);
    t = Text("{ name = 'T', width = 1, height = 1, text_ext = { font = 'default', text = 'Hello', "
             "autowrap = true } }");
    // Wrapping needs the given width as its limit, so here the text must not change it.
    EXPECT_EQ(t->GetOwner()->GetWidth(), 1.0f);
}

TEST_F(TextTest, ElasticHeightIsLinesTimesLineHeight)
{
    TextExt* t = Text("{ name = 'T', width = 100, height = 5, text_ext = { font = 'default', "
                      "elastic_height = true,"
                      " autowrap = true } }");
    struct Case
    {
        const char16_t* text;
        float height;
    };
    // The same widget takes all three texts, so the height has to be worked out again at each
    // change. The last text holds no newline itself: it wraps into three rows of six letters, 3 x
    // 20 = 60.
    for (Case c :
         {Case{u"one", 20.0f}, Case{u"a\nb\nc", 60.0f}, Case{u"aaaaaa bbbbbb cccccc", 60.0f}})
    {
        t->SetWideText(c.text);
        EXPECT_EQ(t->GetOwner()->GetHeight(), c.height);
    }
}

TEST_F(TextTest, ColoursFromTheTable)
{
    TextExt* t = Text(
        "{ name = 'T', width = 10, height = 10, text_ext = { font = 'default', hover_alpha = 128,"
        " colour = { r = 255 } } }");
    // Components left out of a colour table are 0, except alpha, which is 255.
    EXPECT_EQ(t->GetColour(), Colour(255, 0, 0, 255));
    // Without a hover_colour, the hover colour is the text colour with its alpha replaced by
    // hover_alpha. The selected colour below also starts from the text colour but keeps its alpha.
    EXPECT_EQ(t->GetHoverColour(), Colour(255, 0, 0, 128));
    EXPECT_EQ(t->GetSelectedColour(), Colour(255, 0, 0, 255));
    EXPECT_EQ(t->GetDropShadowColour(), Colour(0, 0, 0, 220));
    t = Text(
        "{ name = 'T', width = 10, height = 10, text_ext = { font = 'default', hover_alpha = 128,"
        " colour = { g = 9 }, hover_colour = { b = 7 }, selected_colour = { 1, 2, 3, 4 },"
        " dropshadow_colour = { alpha = 300 } } }");
    // A partial hover_colour is filled up from the text colour: green 9 comes from there, blue 7
    // from the table itself and alpha 128 from hover_alpha.
    EXPECT_EQ(t->GetHoverColour(), Colour(0, 9, 7, 128));
    EXPECT_EQ(t->GetSelectedColour(), Colour(1, 2, 3, 4));
    // An alpha of 300 is held at 255. Cut to eight bits it would have become 44, an almost
    // invisible shadow.
    EXPECT_EQ(t->GetDropShadowColour(), Colour(0, 0, 0, 255)) << "saturated, not wrapped";
}

TEST_F(TextTest, StyleWordsSetBitsAndCentreTheHitRectangle)
{
    // The autowrap keeps the widget at 100 x 40, where it would otherwise be sized from the single
    // 'x'. Centred both ways, the hit rectangle then runs half the size to each side of the
    // position.
    TextExt* t = Text("{ name = 'T', width = 100, height = 40, text_ext = { font = 'default',"
                      " style = 'dropshadow centre centy', text = 'x', autowrap = true } }");
    EXPECT_EQ(t->GetStyle(),
              uint32_t(TextExt::TS_DropShadow | TextExt::TS_Centre | TextExt::TS_CentreVertically));
    EXPECT_EQ(t->GetOwner()->GetHitTopLeft(), Vector2(-50, -20));
    EXPECT_EQ(t->GetOwner()->GetHitBottomRight(), Vector2(50, 20));
}

TEST_F(TextTest, FontMissingFallsBackToDefault)
{
    TextExt* t = Text("{ name = 'T', width = 10, height = 10, text_ext = { text = 'abc' } }");
    // The table names no font, and three glyphs at 10 units each show that the default one was
    // used.
    EXPECT_EQ(t->GetTextWidth(), 30.0f);
}

TEST_F(TextTest, TextFittedEndsWithDotsWithinCharactersAndWidth)
{
    TextExt* t = Text("{ name = 'T', width = 10, height = 10, text_ext = { font = 'default' } }");
    struct Case
    {
        const char16_t* source;
        float maxWidth;
        int maxChars;
        std::u16string shown;
    };
    // The limit on characters counts the dots: 8 leaves five letters and three dots. A width may
    // be reached exactly, so "abc..." fits into 60. With too little width for any letter the dots
    // stay alone, even when they are wider than the limit, but with fewer than three characters
    // allowed nothing is shown.
    const Case cases[] = {
        {u"abcdefghijk", 1000, 8, u"abcde..."}, {u"abcdefghijk", 60, 8, u"abc..."},
        {u"abcdefghijk", 50, 8, u"ab..."},      {u"abcdefghijk", 1, 8, u"..."},
        {u"abcdefghijk", 1000, 2, u""},         {u"abcdef", 1000, 8, u"abcdef"},
        {u"abcdef", 50, 8, u"ab..."},   // set whole first, then shortened
        {u"abcdefg", 65, 8, u"abc..."}, // too wide whole: shortened until it fits
    };
    for (const Case& c : cases)
    {
        t->SetTextFitted(c.source, c.maxWidth, c.maxChars);
        EXPECT_EQ(t->GetText(), c.shown) << c.maxWidth << " " << c.maxChars;
    }
    t->SetWideText(u"trail   ");
    t->TrimTrailingSpaces();
    EXPECT_EQ(t->GetText(), u"trail");
    // With nothing but spaces the trimming has to stop at the start of the text and leave it
    // empty.
    t->SetWideText(u"   ");
    t->TrimTrailingSpaces();
    EXPECT_EQ(t->GetText(), u"");
}

TEST_F(TextTest, TextFromUtf8IsDecoded)
{
    TextExt* t = Text("{ name = 'T', width = 10, height = 10, text_ext = { font = 'default' } }");
    t->SetText("caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(t->GetText(), u"caf\u00E9 \u20AC");
    // The caret counts UTF-16 units, not bytes. The nine bytes, of which two make the accented
    // letter and three the euro sign, become six units, and the caret stands after the last.
    EXPECT_EQ(t->GetCaret(), 6u);
}

TEST_F(TextTest, GrowBoundsJoinsTheTextRectangle)
{
    TextExt* t =
        Text("{ name = 'T', width = 5, height = 5, text_ext = { font = 'default', text = 'abcd',"
             " style = 'centre dropshadow', dropshadow_distance = 2, offset = {10, 0} } }");
    t->GetOwner()->RecalcSize();
    // Four glyphs make 40 x 20. Centring puts them at -20 to 20, the offset moves them to -10 to
    // 30, and the shadow distance widens every side by 2: -12 to 32 across and -2 to 22 down,
    // hence the width of 44.
    EXPECT_EQ(t->GetOwner()->GetHitTopLeft(), Vector2(-12, -2));
    EXPECT_EQ(t->GetOwner()->GetHitBottomRight(), Vector2(32, 22));
    EXPECT_EQ(t->GetOwner()->GetWidth(), 44.0f);
}

// Works on the edit boxes of a loaded dialog. Typed text is taken only inside the open top dialog,
// so SetUp opens it first; a test that closes it can no longer type into the boxes.
class EditTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        ASSERT_TRUE(Load("text"));
        Find("EditDialog")->GetExt<ModalExt>()->SetInstant(true);
        Find("EditDialog")->GetExt<ModalExt>()->Open();
        Tick(0.0f);
        edit = Find("Edit")->GetExt<TextExt>();
        multi = Find("EditMulti")->GetExt<TextExt>();
    }
    // Sets the text first and then starts editing, which leaves the caret at the end. The starting
    // text does not pass through the filter. Calling it again while a box is being edited replaces
    // the filter, as the loops over cases do.
    void Begin(TextExt* text, int kind, const std::u16string& start)
    {
        text->SetWideText(start);
        text->BeginEditing(kind);
    }
    // Refused input is heard as an "Error" sound, so refusals are counted from the recorded
    // sounds. A test that needs the count for one case clears the record first.
    int Errors() const
    {
        return int(std::count(recording->played.begin(), recording->played.end(), "Error"));
    }
    TextExt* edit = nullptr;
    TextExt* multi = nullptr;
};

TEST_F(EditTest, SpaceRuleRefusesLeadingAndDoubleSpaces)
{
    struct Case
    {
        std::u16string start;
        int caretLeft; // Left presses before typing
        const char* typed;
        std::u16string result;
        int errors;
    };
    // An error sounds only when nothing is left to insert. Typing " b" into an empty box loses the
    // space but still inserts the letter, so it counts no error. In the "a b" case two Left
    // presses bring the caret from 3 to 1, just before the space, and a second space there is
    // refused.
    const Case
        cases[] =
            {
                {u"", 0, " ", u"", 1},
                {u"ab ", 0, " ", u"ab ", 1},
                {u"ab", 2, " ", u"ab", 1},
                {u"ab", 1, " ", u"a b", 0},
                {u"a b", 2, " ", u"a b", 1}, // the character at the caret is a space
                {u"x", 0, "a b", u"xa b", 0},
                {u"x", 0, "  b", u"x  b", 0}, // allowed here: the text is typed as it is
                {u"x ", 0, "  b", u"x b", 0}, // not allowed after a space: the leading ones go
                {u"", 0, " b", u"b", 0},
            };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        recording->played.clear();
        Begin(edit, TextExt::EK_Any, c.start);
        for (int i = 0; i < c.caretLeft; ++i)
            Key(SDL_SCANCODE_LEFT);
        Type(c.typed);
        EXPECT_EQ(edit->GetText(), c.result);
        EXPECT_EQ(Errors(), c.errors);
    }
}

TEST_F(EditTest, FiltersKeepTheirCharacters)
{
    struct Case
    {
        int kind;
        const char* typed;
        std::u16string result;
    };
    // EK_Alphanumeric drops the slash yet keeps '-' and '!', so it is wider than letters and
    // digits. EK_Filename turns capitals into small letters as well as dropping the colon. The
    // last row is one character made of two UTF-16 units, which have to stay together.
    const Case cases[] = {
        {TextExt::EK_Alphanumeric, "a/b", u"ab"},
        {TextExt::EK_Alphanumeric, "A-z!", u"A-z!"},
        {TextExt::EK_Filename, "AB", u"ab"},
        {TextExt::EK_Filename, "X:Y", u"xy"},
        {TextExt::EK_Any, "a/b", u"a/b"},
        {TextExt::EK_Any, "\xC3\xA9\xE4\xB8\xAD", u"\u00E9"}, // the unicode font lacks the CJK one
        {TextExt::EK_Any, "\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        Begin(edit, c.kind, u"");
        Type(c.typed);
        EXPECT_EQ(edit->GetText(), c.result);
    }
    recording->played.clear();
    Begin(edit, TextExt::EK_Alphanumeric, u"");
    Type("/");
    EXPECT_EQ(Errors(), 1) << "nothing left after filtering";
}

TEST_F(EditTest, KeysMoveTheCaretAndDelete)
{
    Begin(edit, TextExt::EK_Any, u"abcd");
    struct Step
    {
        SDL_Scancode key;
        std::u16string text;
        uint32_t caret;
    };
    // Each row goes on from the state the row before it left. Backspace takes the character before
    // the caret and moves it back, Delete takes the one after and leaves the caret. At either end
    // of the text the keys change nothing.
    const Step steps[] = {
        {SDL_SCANCODE_RIGHT, u"abcd", 4},    {SDL_SCANCODE_LEFT, u"abcd", 3},
        {SDL_SCANCODE_BACKSPACE, u"abd", 2}, {SDL_SCANCODE_DELETE, u"ab", 2},
        {SDL_SCANCODE_DELETE, u"ab", 2},     {SDL_SCANCODE_LEFT, u"ab", 1},
        {SDL_SCANCODE_LEFT, u"ab", 0},       {SDL_SCANCODE_LEFT, u"ab", 0},
        {SDL_SCANCODE_BACKSPACE, u"ab", 0},
    };
    for (const Step& s : steps)
    {
        Key(s.key);
        EXPECT_EQ(edit->GetText(), s.text);
        EXPECT_EQ(edit->GetCaret(), s.caret);
    }
    Type("x");
    EXPECT_EQ(edit->GetText(), u"xab");
}

TEST_F(EditTest, ReturnSubmitsOrBreaksTheLine)
{
    int submits = 0;
    // Adds one only when the callback is given the box's own widget, so the count checks the
    // argument as well as the call.
    edit->SetSubmitCallback([&](Widget* w) { submits += w == edit->GetOwner(); });
    Begin(edit, TextExt::EK_Any, u"ab");
    Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(edit->GetText(), u"ab");
    // Editing ends here so that the first box's filter no longer listens when the second box gets
    // the keys.
    edit->EndEditing();
    Begin(multi, TextExt::EK_Any, u"ab");
    Key(SDL_SCANCODE_LEFT);
    Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(multi->GetText(), u"a\nb");
    // The caret stood after the 'a' at 1, and the new line moves it to 2, in front of the 'b'.
    EXPECT_EQ(multi->GetCaret(), 2u);
}

TEST_F(EditTest, MaxLengthDropsWhatWouldReachIt)
{
    // The limit is a width and not a number of characters: eighteen glyphs are 180 units, so there
    // is room for just one more.
    Begin(edit, TextExt::EK_Any, std::u16string(18, u'x'));
    Type("y");
    EXPECT_EQ(edit->GetText().size(), 19u) << "190 units: below 200";
    Type("z");
    EXPECT_EQ(edit->GetText().size(), 19u) << "200 units would not be below 200";
    EXPECT_EQ(Errors(), 0) << "dropped silently";
}

TEST_F(EditTest, PressStartsEditingAndTheFilterHearsKeysAnywhere)
{
    EXPECT_FALSE(edit->IsEditing());
    // The point lies over the edit box, so the press reaches it through the screen and not through
    // a direct call.
    Move(120, 115);
    Press();
    Release();
    EXPECT_TRUE(edit->IsEditing());
    Move(900, 700); // the filter listens whatever the cursor is over
    Type("hi");
    EXPECT_EQ(edit->GetText(), u"hi");
}

TEST_F(EditTest, NoEditsOutsideTheTopDialog)
{
    TextExt* outside = Find("Outside")->GetExt<TextExt>();
    // Editing may begin in this box, but what is typed is ignored because the box is not part of
    // the open dialog.
    Begin(outside, TextExt::EK_Any, u"a");
    Type("b");
    EXPECT_EQ(outside->GetText(), u"a");
    outside->EndEditing();
    Find("EditDialog")->GetExt<ModalExt>()->CloseNow(1);
    Begin(edit, TextExt::EK_Any, u"a");
    Type("b");
    EXPECT_EQ(edit->GetText(), u"a") << "no dialog open";
}

TEST_F(EditTest, HidingTheParentEndsEditing)
{
    Begin(edit, TextExt::EK_Any, u"a");
    // Counted while the box is being edited, so its filter is included. The count has to drop by
    // exactly one when the dialog closes, or the filter would go on hearing keys for a hidden box.
    const size_t listeners = screen->GetListenerCount();
    Find("EditDialog")->GetExt<ModalExt>()->Close(0);
    Tick(0.0f);
    EXPECT_FALSE(edit->IsEditing());
    EXPECT_EQ(screen->GetListenerCount(), listeners - 1);
}

TEST_F(EditTest, ASubmitThatReplacesTheFilterIsSafe)
{
    // The filter running now is replaced (and so let go) from inside its own call.
    edit->SetSubmitCallback([&](Widget*) { edit->BeginEditing(TextExt::EK_Filename); });
    Begin(edit, TextExt::EK_Any, u"a");
    Key(SDL_SCANCODE_RETURN);
    // The capital comes out as a small letter, which shows that the new filter has taken over from
    // the one that handled Return.
    Type("B");
    EXPECT_EQ(edit->GetText(), u"ab");
    // This time the callback deletes the box whose key is being handled. The pointers to both
    // boxes are dangling afterwards, so only the screen is checked.
    edit->SetSubmitCallback([&](Widget*) { screen->Clear(); });
    Key(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(screen->GetRoots().empty());
}

TEST_F(EditTest, HoverAndFocusColours)
{
    TextExt* t = edit;
    t->SetColour(Colour(1, 1, 1, 255));
    t->SetHoverColour(Colour(2, 2, 2, 255));
    Widget* w = t->GetOwner();
    // Enter and leave are given to the widget directly, so the colour follows the events and not
    // the place of the cursor.
    w->HandleEvent(UIEvent(UIE_CursorEnter, InputEvent::Empty(), w));
    EXPECT_EQ(t->GetCurrentColour(), Colour(2, 2, 2, 255));
    w->HandleEvent(UIEvent(UIE_CursorLeave, InputEvent::Empty(), w));
    EXPECT_EQ(t->GetCurrentColour(), Colour(1, 1, 1, 255));
    Move(120, 115);
    // With the cursor now really over the box, regaining focus has to count as handled and leave
    // the hover colour in place.
    EXPECT_TRUE(w->HandleEvent(UIEvent(UIE_RegainFocus, InputEvent::Empty(), w)));
    EXPECT_EQ(t->GetCurrentColour(), Colour(2, 2, 2, 255));
}
} // namespace
