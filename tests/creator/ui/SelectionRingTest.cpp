// The selection's ring on the level editor's screen, with a stand-in for what it asks of the
// Creator (the selection, the commands it starts, the level script) and a row of a mode's: it
// shows round a selection and tells the level script when it comes and goes, stands on the
// selection's mean position with the ring widget's layout, and its buttons start their actions
// only when one may begin.
#include "creator/ui/SelectionRing.h"

#include "creator/Creator.h"
#include "creator/LevelEditor.h"
#include "creator/edit/CreatorAction.h"
#include "creator/edit/CreatorActions.h"
#include "creator/ui/PartFixture.h"
#include "gui/GUIScreen.h"
#include "gui/InputEvent.h"
#include "gui/ParentExt.h"
#include "gui/Widget.h"
#include "object/Object.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
// What the ring asks of the Creator, recorded.
struct StandInRingHost : SelectionRing::Host
{
    const std::vector<Object*>& GetSelection() const override { return selection; }
    void RunCommand(std::unique_ptr<CreatorAction> action, bool finish) override
    {
        commands.push_back(std::string(action->GetName()) + (finish ? " done" : " held"));
    }
    void OnRingHidden() override { events.push_back("OnHideRadial"); }
    void OnRingShown(const Object& object) override
    {
        events.push_back("OnCreateRadial " + std::to_string(object.GetID()));
    }
    // The Creator's selection changes: the ring is told, then updated.
    void Select(SelectionRing& ring, std::vector<Object*> objects)
    {
        selection = std::move(objects);
        ring.MarkDirty();
        ring.Update();
    }

    std::vector<Object*> selection;
    std::vector<std::string> commands;
    std::vector<std::string> events;
    int modeButtons = 0; // the mode's row asked whether it shows
};

// A ring of the test's own on the level editor's screen, the editor as its edit session.
class SelectionRingTest : public CreatorUi::PartFixture
{
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        editor.emplace(TestSupport::LevelContext(), LevelEditor::Maker());
        editor->ModeAs<LevelEditor>()->NewLevel();
        ring.emplace(editor->GetScreen(), editor->Edits(), host);
        // A mode's row, which counts the builds that ask it whether it shows.
        ring->AddButtons({{.widget = "ModeButton",
                           .shown = [this](const RingButton::Objects&)
                           {
                               ++host.modeButtons;
                               return false;
                           }}});
    }
    void TearDown() override
    {
        ring.reset();
        editor.reset();
        PartFixture::TearDown();
    }
    // A press (button 1 or 2) on the ring's button and its release, straight to the screen.
    static void Press(CreatorScreen& screen, const char* name, int button)
    {
        const Widget* widget = screen.GetGUI().FindWidget(name);
        ASSERT_NE(widget, nullptr) << name;
        const Vector2 at = widget->GetScreenPosition();
        for (int type : {IET_Motion, IET_ButtonDown, IET_ButtonUp})
        {
            InputEvent e;
            e.Clear();
            e.type = type;
            e.button = type == IET_Motion ? 0 : button;
            e.x = int(at.x);
            e.y = int(at.y);
            screen.HandleInput(e);
        }
    }

    std::optional<Creator> editor;
    StandInRingHost host;
    std::optional<SelectionRing> ring;
};

TEST_F(SelectionRingTest, ItComesRoundTheSelectionAndGoesTellingTheLevelScript)
{
    Object* platform = Add("platform", 500, 400);
    ASSERT_NE(platform, nullptr);
    const std::string shown = "OnCreateRadial " + std::to_string(platform->GetID());

    ring->Update();
    EXPECT_FALSE(ring->IsShown());
    EXPECT_TRUE(host.events.empty()) << "nothing selected, nothing to hide";

    host.Select(*ring, {platform});
    ring->Update();
    EXPECT_TRUE(ring->IsShown());
    EXPECT_TRUE(editor->GetScreen().IsVisible("RadialMenu"));
    EXPECT_EQ(host.modeButtons, 1) << "built once for the selection";
    EXPECT_EQ(host.events, std::vector<std::string>{shown});

    // Built anew (after a pick-up or an undo): the script hears it come, not go.
    ring->Rebuild();
    EXPECT_TRUE(ring->IsShown());
    EXPECT_EQ(host.events, (std::vector<std::string>{shown, shown}));

    host.selection.clear();
    ring->Update();
    EXPECT_FALSE(ring->IsShown());
    EXPECT_FALSE(editor->GetScreen().IsVisible("RadialMenu"));
    EXPECT_EQ(host.events.back(), "OnHideRadial");

    // A selection over the toolbar keeps its ring.
    platform->ForcePosition(Vector2F(Fixed(500), Fixed(int(editor->Edits().GetToolbarEdge()) + 4)));
    host.Select(*ring, {platform});
    EXPECT_TRUE(ring->IsShown());
}

// The ring stands on the selection's mean position (in level units, summed and divided), its
// shown buttons laid out by the ring widget: on its circle at equal steps from the right.
TEST_F(SelectionRingTest, ItStandsOnTheMeanPositionWithTheRingWidgetsLayout)
{
    Object* first = Add("platform", 401, 300);
    Object* second = Add("platform", 600, 420);
    Object* third = Add("platform", 500, 301);
    ASSERT_TRUE(first && second && third);
    host.Select(*ring, {first, second, third});
    ASSERT_TRUE(ring->IsShown());
    const Widget* menu = editor->GetScreen().GetGUI().FindWidget("RadialMenu");
    ASSERT_NE(menu, nullptr);
    const Vector2F mean =
        (first->GetPosition() + second->GetPosition() + third->GetPosition()) / Fixed(3);
    EXPECT_EQ(menu->GetPosition(), mean.ToFloats());
    std::vector<const Widget*> shown;
    for (const auto& child : menu->GetExt<ParentExt>()->GetChildren())
        if (!child->IsHidden())
            shown.push_back(child.get());
    ASSERT_FALSE(shown.empty());
    for (size_t i = 0; i < shown.size(); ++i)
    {
        const float angle = 6.28318530717958647692f * float(i) / float(shown.size());
        EXPECT_EQ(shown[i]->GetPosition(),
                  Vector2(80.0f * std::cos(angle), 80.0f * std::sin(angle)))
            << shown[i]->GetName();
    }
}

TEST_F(SelectionRingTest, ItsButtonsStartTheirActionsOnlyWhenOneMayBegin)
{
    Object* first = Add("platform", 400, 400);
    Object* second = Add("platform", 600, 300);
    ASSERT_TRUE(first && second);
    CreatorScreen& screen = editor->GetScreen();
    tick = [&screen](float dt) { screen.Update(dt); };
    Tick(1.0f / 60.0f, 30); // past the screen's fade-in, which takes every input

    host.Select(*ring, {first});
    Tick(1.0f / 60.0f, 30); // the ring's buttons in place
    ASSERT_TRUE(screen.IsVisible("RadialRotateButton"));
    // Held, the turn stays in progress; its right click sets the object upright at once.
    Press(screen, "RadialRotateButton", 1);
    Press(screen, "RadialRotateButton", 2);
    EXPECT_EQ(host.commands, (std::vector<std::string>{"Rotate held", "Rotate done"}));

    // Upright again is for one object only; the held turn takes the whole selection.
    host.commands.clear();
    host.Select(*ring, {first, second});
    Tick(1.0f / 60.0f, 30);
    Press(screen, "RadialRotateButton", 2);
    Press(screen, "RadialRotateButton", 1);
    EXPECT_EQ(host.commands, std::vector<std::string>{"Rotate held"});

    // Nothing begins while an action is in progress (a drag).
    host.commands.clear();
    editor->Edits().BeginAction(MakeMoveAction(&editor->Edits(), {first}));
    Press(screen, "RadialRotateButton", 1);
    editor->Edits().AbandonCurrentAction();
    EXPECT_TRUE(host.commands.empty());
}
} // namespace
