// What the player reads in the game's dialogs lies on the dialog's panel: the message boxes of
// each screen with the longest messages they show, and the credits of the title screen and of
// the in-game menu, measured with the real fonts on the real screen files.
#include "gui/GUIScreen.h"
#include "gui/MessageBoxDialog.h"
#include "gui/ParentExt.h"
#include "gui/SpriteExt.h"
#include "gui/TextExt.h"
#include "screens/CreditsDialog.h"
#include "support/ScreenTestSupport.h"
#include "support/TestSupport.h"
#include "util/StringPool.h"

#include <string>

namespace
{
using ScreenTest::ScreenFixture;

using ScreenTest::Describe;
using ScreenTest::Rect;
using ScreenTest::TextRect;

// Where the dialog's panel picture is drawn on screen (empty without one).
Rect PanelRect(const Widget* dialog)
{
    // Without a picture the rectangle has zero width, which the width check in
    // ExpectDialogReadable reports.
    return ScreenTest::PictureRect(dialog).value_or(Rect{0, 0, 0, 0});
}

// Every shown text under `widget` lies inside `panel` and inside the screen.
void ExpectTextsOnPanel(const Widget* widget, const Rect& panel, const std::string& where)
{
    // A hidden widget ends the walk here, so its children are not measured either.
    if (widget->IsHidden())
        return;
    if (const TextExt* text = widget->GetExt<TextExt>(); text && !text->GetText().empty())
    {
        const Rect r = TextRect(widget, *text);
        const std::string name = where + " " + widget->GetName();
        // Edges are inclusive: text that just touches the panel's border passes.
        EXPECT_TRUE(r.left >= panel.left && r.right <= panel.right && r.top >= panel.top &&
                    r.bottom <= panel.bottom)
            << name << ": text " << Describe(r) << " panel " << Describe(panel);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 1024 && r.bottom <= 768)
            << name << ": text " << Describe(r) << " off the screen";
    }
    // Children are held to the same panel, the dialog's own, however deeply they are nested.
    if (const ParentExt* parent = widget->GetExt<ParentExt>())
        for (const auto& child : parent->GetChildren())
            ExpectTextsOnPanel(child.get(), panel, where);
}

void ExpectDialogReadable(GUIScreen& screen, const char* dialogName, const std::string& where)
{
    const Widget* dialog = screen.FindWidget(dialogName);
    // A fatal assertion returns from this helper only; the calling test carries on.
    ASSERT_NE(dialog, nullptr) << where;
    const Rect panel = PanelRect(dialog);
    EXPECT_GT(panel.right - panel.left, 0.0f) << where << ": the dialog draws its panel";
    EXPECT_TRUE(panel.left >= 0 && panel.top >= 0 && panel.right <= 1024 && panel.bottom <= 768)
        << where << ": panel " << Describe(panel) << " off the screen";
    ExpectTextsOnPanel(dialog, panel, where);
}

struct ScreenCase
{
    const char* archive;
    const char* file;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in ScreenCase's namespace;
// failures then show the file instead of raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.file;
}
// Archive names need a five-character prefix, which the suite's name generator cuts off.
const ScreenCase kScreens[] = {{"data_title", "DATA:gui/mainmenu_screen.lua"},
                               {"data_fe", "DATA:gui/puzzlemap_screen.lua"},
                               {"data_game", "DATA:gui/creator_dialogs.lua"}};

class DialogLayoutTest : public ScreenFixture, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    void SetUp() override
    {
        SetUpScreens(GetParam().archive);
        // A fatal failure here skips the test body, but TearDown still runs, with screen still
        // null.
        ASSERT_TRUE(texts.Load(TestSupport::SourcePath("data/localize.dat").c_str()));
        screen = std::make_unique<GUIScreen>(sound, GetParam().file);
        // The callback looks up screen at each call, so it must not run once TearDown has reset
        // it.
        tick = [this](float dt) { screen->Update(dt); };
    }
    void TearDown() override
    {
        // The screen was built with the fixture's sound, so it goes before the fixture is torn
        // down.
        screen.reset();
        ScreenFixture::TearDown();
    }
    std::string Where(const std::string& what) const
    {
        return std::string(GetParam().file) + " " + what;
    }

    StringPool texts;
    std::unique_ptr<GUIScreen> screen;
};

TEST_P(DialogLayoutTest, MessagesWrapInsideTheirBox)
{
    // The longest messages the game shows in its message boxes.
    for (const char* id : {"$1610", "$1653", "$1689"})
    {
        screen->ShowMessage(texts.Resolve(id));
        // Sixty updates of 1/60 s give the box one second before it is measured; the same wait
        // after Close separates one message from the next.
        Tick(1.0f / 60.0f, 60);
        ExpectDialogReadable(*screen, "MessageBox", Where(id));
        const Widget* text = screen->FindWidget("MessageBoxText");
        const Widget* ok = screen->FindWidget("MessageBoxOk");
        const Rect r = TextRect(text, *text->GetExt<TextExt>());
        // The button's position is its centre, so half its height is taken off to get its top
        // edge: centred at 500 and 40 high, it needs the text to end at 480 or above.
        EXPECT_LE(r.bottom, ok->GetScreenPosition().y - ok->GetHeight() / 2.0f)
            << Where(id) << ": the text ends above the button";
        screen->GetMessageBox()->Close(0);
        Tick(1.0f / 60.0f, 60);
    }
}

TEST_P(DialogLayoutTest, TheCreditsLieOnTheirPanel)
{
    // A screen without credits is skipped rather than failed, as the same test runs for every
    // case.
    if (!screen->FindWidget("CreditsDialog"))
        GTEST_SKIP() << "no credits on this screen";
    CreditsDialog credits(screen.get());
    credits.Show();
    // Waits until the displayed value reaches its target, at most 200 steps or about 3.3 seconds;
    // the assertion after the loop tells arrival from running out of steps.
    for (int i = 0; i < 200 && credits.GetDisplayed() != credits.GetTarget(); ++i)
        Tick(1.0f / 60.0f);
    ASSERT_EQ(credits.GetDisplayed(), credits.GetTarget());
    ExpectDialogReadable(*screen, "CreditsDialog", Where("credits"));
    credits.Close(0);
    Tick(1.0f / 60.0f, 60);
}

// The case name is the archive without its first five characters, so data_title becomes title; the
// results must be unique and hold only characters GoogleTest allows in names.
INSTANTIATE_TEST_SUITE_P(Screens, DialogLayoutTest, ::testing::ValuesIn(kScreens),
                         [](const auto& info)
                         { return std::string(info.param.archive).substr(5); });
} // namespace
