// Buttons: the scale model, activation rules, sounds, flicks, wobble, focus and dialogs.
#include "GuiTestSupport.h"
#include "gui/ButtonExt.h"
#include "gui/ModalExt.h"
#include "gui/SoundExt.h"
#include "gui/SpriteExt.h"
#include "gui/TextExt.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using namespace GuiTest;

class ButtonTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        ASSERT_TRUE(Load("buttons"));
    }
    ButtonExt* Button(const char* name) { return Find(name)->GetExt<ButtonExt>(); }
    // Counts the clicks of a button.
    int* Count(const char* name)
    {
        counters.push_back(0);
        int* counter = &counters.back();
        Button(name)->SetClickCallback([counter](Widget*) { ++*counter; });
        return counter;
    }
    std::deque<int> counters;
};

TEST_F(ButtonTest, ScalesAtRestHoveredAndSquashed)
{
    struct Case
    {
        const char* name;
        float rest, hovered, squashed;
    };
    // rest (2 - O) x A, hovered A, squashed (U - O + 1) x A.
    for (Case c : {Case{"Plain", 0.9f, 1.0f, 0.7f}, Case{"Custom", 1.6f, 2.0f, 0.6f}})
    {
        SCOPED_TRACE(c.name);
        ButtonExt* b = Button(c.name);
        Button(c.name)->SetClickCallback([](Widget*) {});
        Tick(0.05f, 10);
        EXPECT_NEAR(b->GetCurrentScale(), c.rest, 1e-5);
        EXPECT_FLOAT_EQ(b->GetRestScale(), c.rest);
        const Vector2 centre = Find(c.name)->GetScreenPosition() + Vector2(50, 20);
        Move(centre.x, centre.y);
        Tick(0.05f, 10);
        EXPECT_NEAR(b->GetCurrentScale(), c.hovered, 1e-5);
        Press();
        Release();
        // The squash: from the hovered size down to the squashed one over click down time.
        float lowest = 10.0f;
        for (int i = 0; i < 80; ++i)
        {
            Tick(0.01f);
            lowest = std::min(lowest, b->GetCurrentScale());
        }
        EXPECT_NEAR(lowest, c.squashed, 1e-4);
        EXPECT_NEAR(b->GetCurrentScale(), c.hovered, 1e-5) << "sprung back, still hovered";
        b->ShowHovered();
        EXPECT_FLOAT_EQ(b->GetCurrentScale(), c.hovered) << "the model's hovered scale";
        b->PlayRelease();
        EXPECT_FLOAT_EQ(b->GetCurrentScale(), c.squashed);
        Move(5, 5);
        Tick(0.05f, 20);
    }
}

TEST_F(ButtonTest, TextAndPictureKeepTheirSizeAtRestAndGrowUnderTheCursor)
{
    ButtonExt* b = Button("Plain");
    const TextExt* text = Find("Plain")->GetExt<TextExt>();
    const SpriteExt* picture = Find("Card")->GetExt<SpriteExt>();
    Tick(0.05f, 4);
    EXPECT_NEAR(text->GetScale().x, 1.0f, 1e-5);
    EXPECT_NEAR(picture->GetGrowth(), 1.0f, 1e-5);
    Move(150, 120);
    Tick(0.05f, 4);
    EXPECT_NEAR(text->GetScale().x, 1.0f / 0.9f, 1e-5);
    EXPECT_NEAR(b->GetCurrentScale(), 1.0f, 1e-5);
    Move(150, 320);
    Tick(0.05f, 4);
    EXPECT_NEAR(text->GetScale().x, 1.0f, 1e-5);
    EXPECT_NEAR(picture->GetGrowth(), 1.0f / 0.95f, 1e-5) << "over growth 1.05";
}

TEST_F(ButtonTest, ItsTextShowsTheHoverColourUnderTheCursorAndElseTheSelectedOneWhenHighlighted)
{
    TextExt* text = Find("Plain")->GetExt<TextExt>();
    const Colour colour(10, 10, 10, 255), hover(20, 20, 20, 255), selected(30, 30, 30, 255);
    text->SetColour(colour);
    text->SetHoverColour(hover);
    text->SetSelectedColour(selected);
    struct Case
    {
        bool highlighted, hovered;
        Colour shown;
    };
    // A button is highlighted unless cleared (a radio group clears the ones it has not chosen).
    for (const Case& c : {Case{true, false, selected}, Case{true, true, hover},
                          Case{false, false, colour}, Case{false, true, hover}})
    {
        SCOPED_TRACE(std::string(c.highlighted ? "highlighted" : "not highlighted") +
                     (c.hovered ? ", hovered" : ""));
        Button("Plain")->SetHighlighted(c.highlighted);
        Move(c.hovered ? 150 : 5, c.hovered ? 120 : 5);
        EXPECT_EQ(text->GetShownColour(), c.shown);
    }
}

TEST_F(ButtonTest, GrowingTakesATenthOfASecond)
{
    ButtonExt* b = Button("Plain");
    Move(150, 120);
    const float expected[] = {0.925f, 0.95f, 0.975f, 1.0f, 1.0f};
    for (float e : expected)
    {
        Tick(0.025f);
        EXPECT_NEAR(b->GetCurrentScale(), e, 1e-4);
    }
}

TEST_F(ButtonTest, ActivateOnUpFiresOnReleaseOverTheButtonOnly)
{
    int* clicks = Count("OnUp");
    Move(350, 120);
    Press();
    EXPECT_TRUE(handled.back()) << "the press is taken";
    EXPECT_EQ(*clicks, 0);
    Release();
    EXPECT_EQ(*clicks, 1);
    Tick(0.5f);
    Press();
    Move(370, 120);
    Move(600, 400); // a drag that ends elsewhere
    Release();
    EXPECT_EQ(*clicks, 1);
    Tick(0.5f);
    Move(350, 120);
    Press();
    Move(360, 120);
    Release(); // a drag that ends over the button
    EXPECT_EQ(*clicks, 2);
}

TEST_F(ButtonTest, EveryPressActivatesADoubleClickTwice)
{
    int* clicks = Count("Plain");
    Move(150, 120);
    Press();
    Release();
    Press();
    Release();
    EXPECT_EQ(*clicks, 2);
}

TEST_F(ButtonTest, RightButtonRunsTheRightClickCallback)
{
    int left = 0, right = 0;
    Button("Plain")->SetClickCallback([&](Widget*) { ++left; });
    Button("Plain")->SetRightClickCallback([&](Widget*) { ++right; });
    Move(150, 120);
    Press(2);
    Release(2);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 1);
}

TEST_F(ButtonTest, SoundsOnEnterLeaveAndPress)
{
    Move(150, 120);
    Move(160, 120);
    Press();
    Release();
    Move(5, 5);
    EXPECT_EQ(recording->played, (std::vector<std::string>{"in", "click", "out"}))
        << "a press without a callback still clicks";
    recording->played.clear();
    Move(350, 220); // a sound extension beside no button plays by itself
    Press();
    Release();
    EXPECT_EQ(recording->played, (std::vector<std::string>{"in"}))
        << "an entry without a patch keeps its defaults";
    EXPECT_EQ(Find("Noisy")->GetExt<SoundExt>()->GetSound(SoundExt::SI_Click).volume, 0.0f);
}

TEST_F(ButtonTest, DisabledOrHiddenButtonsDoNotActivate)
{
    int* clicks = Count("Plain");
    for (uint32_t flag : {WF_Disabled, WF_Hidden})
    {
        Find("Plain")->SetFlags(flag);
        Button("Plain")->ActivateLeft();
        EXPECT_EQ(*clicks, 0);
        EXPECT_FALSE(Button("Plain")->IsActivationPending());
    }
}

TEST_F(ButtonTest, FlickFiresAfterAnUpwardDragOfTheVectorsLength)
{
    int* clicks = Count("Item");
    Button("Item")->SetDragVector(Vector2(0, -100));
    RecordingExt* strip = Record("Strip");
    Move(550, 390);
    Press();
    Move(550, 380); // starts the drag (beyond four units)
    Move(550, 340);
    EXPECT_EQ(*clicks, 0);
    Move(560, 300); // 90 up: not yet
    EXPECT_EQ(*clicks, 0);
    Move(560, 285);
    EXPECT_EQ(*clicks, 1);
    EXPECT_EQ(std::count(strip->codes.begin(), strip->codes.end(), UIE_Flick), 1);
    Release();

    Tick(0.5f);
    Move(550, 390);
    Press();
    Move(550, 350);
    Move(650, 350); // sideways: the gesture starts again, from outside the item
    Move(650, 200);
    Release();
    EXPECT_EQ(*clicks, 1);
}

TEST_F(ButtonTest, WobbleVariesTheRestScaleWhileNotHovered)
{
    ButtonExt* b = Button("Wobbly");
    float low = 10.0f, high = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        Tick(0.01f);
        low = std::min(low, b->GetCurrentScale());
        high = std::max(high, b->GetCurrentScale());
    }
    EXPECT_NEAR(low, 0.9f * 0.9f, 2e-3);
    EXPECT_NEAR(high, 0.9f * 1.1f, 2e-3);
    Move(550, 120);
    Tick(0.2f);
    low = 10.0f, high = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        Tick(0.01f);
        low = std::min(low, b->GetCurrentScale());
        high = std::max(high, b->GetCurrentScale());
    }
    EXPECT_FLOAT_EQ(low, 1.0f);
    EXPECT_FLOAT_EQ(high, 1.0f);
}

TEST_F(ButtonTest, AutofocusingTakesTheCaptureAndGivesItBack)
{
    int* clicks = Count("Focus");
    Move(150, 220);
    Press();
    Release();
    EXPECT_EQ(*clicks, 1);
    EXPECT_EQ(screen->GetCapture(), Find("Focus"));
    screen->PushCapture(Find("Plain"));
    screen->RemoveCapture(Find("Plain")); // the capture comes back, and the button lets go
    EXPECT_EQ(screen->GetCapture(), nullptr);
}

// A button whose click opens a dialog stays squashed while the dialog is on top, as a key held
// down looks, and springs back as soon as the dialog has gone (it used to be left shrunken
// after); a button inside the dialog springs back as usual.
TEST_F(ButtonTest, AButtonThatOpensADialogStaysSquashedUntilTheDialogCloses)
{
    ModalExt* dialog = Find("Dialog")->GetExt<ModalExt>();
    ButtonExt* b = Button("Plain");
    b->SetClickCallback([&](Widget*) { dialog->Open(); });
    Move(150, 120);
    Press();
    Release();
    Tick(0.05f, 20);
    EXPECT_TRUE(dialog->IsOpen());
    EXPECT_TRUE(b->IsClickAnimating()) << "held squashed behind the dialog it opened";
    EXPECT_NEAR(b->GetCurrentScale(), 0.7f, 1e-5);
    // Escape closes the dialog (it slides out, then closes); within the spring-back's time
    // after that the button stands at rest again.
    Key(SDL_SCANCODE_ESCAPE);
    for (int i = 0; i < 100 && (dialog->IsOpen() || dialog->IsClosing()); ++i)
        Tick(0.01f);
    ASSERT_FALSE(dialog->IsOpen());
    EXPECT_TRUE(b->IsClickAnimating()) << "the spring-back starts when the dialog has gone";
    Tick(0.01f, 16);
    EXPECT_FALSE(b->IsClickAnimating());
    EXPECT_GT(b->GetCurrentScale(), 0.85f);

    // A button inside the dialog springs back as usual.
    dialog->Open();
    Tick(0.1f, 5);
    ButtonExt* inside = Button("Inside");
    inside->SetClickCallback([](Widget*) {});
    Tick(0.3f);
    Move(215, 520);
    Press();
    Release();
    Tick(0.05f, 10);
    EXPECT_FALSE(inside->IsClickAnimating());
}

TEST_F(ButtonTest, ResetReturnsToRestAndClearsAPendingActivation)
{
    ButtonExt* b = Button("Plain");
    Move(150, 120);
    Tick(0.2f);
    EXPECT_TRUE(b->IsHovered());
    Find("Plain")->HandleEvent(UIEvent(UIE_Reset, InputEvent::Empty(), Find("Plain")));
    EXPECT_FALSE(b->IsHovered());
    EXPECT_FLOAT_EQ(b->GetCurrentScale(), 0.9f);
}
} // namespace
