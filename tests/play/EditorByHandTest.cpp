// The level editor and the Builder in a level maker's and a player's hands, through the game's
// own input: the platform picture offered only where it keeps the piece's shape and its dialog's
// tabs side by side, the ring round a selection (gone with its object into the toolbar, inside
// the screen, flip and turn only while playing), a drag let go outside the window, drops over
// the buttons along the top or partly off the screen, and the Ground item.
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/LevelEditor.h"
#include "creator/edit/CreatorLinks.h"
#include "creator/ui/LevelEditorDialogs.h"
#include "creator/ui/PlatformPropertiesDialog.h"
#include "creator/ui/Toolbar.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PlatformExtension.h"
#include "gui/GUIScreen.h"
#include "gui/ModalExt.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "play/CreatorByHand.h"
#include "progress/GameUtil.h"
#include "simulator/Simulator.h"
#include "support/ScreenTestSupport.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
using Play::CreatorByHand;
using ScreenTest::Rect;

class EditorByHand : public CreatorByHand
{
protected:
    bool Has(const std::vector<std::string>& names, const char* name) const
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    // A small box of the object's mask, relative to its position, holds a solid pixel.
    static bool Solid(const Object& object, float dx, float dy)
    {
        const Vector2F at = object.GetPosition();
        const Vector2F from(at.x + Fixed(int(dx) - 2), at.y + Fixed(int(dy) - 2));
        const Vector2F to(at.x + Fixed(int(dx) + 2), at.y + Fixed(int(dy) + 2));
        return object.GetModel()->IsBoxSolid(from, to);
    }
    // The ring on show is the ring widget's own: its buttons on its circle round its centre at
    // equal steps from the right, going round clockwise, each wholly where it can be seen and
    // clicked (on the screen, below the buttons along the top, above the toolbar); its centre is
    // the selection's mean position unless that moved it in (by no more than keeps its buttons
    // there).
    void ExpectRingInPlace(const std::string& where)
    {
        SCOPED_TRACE(where);
        const std::vector<std::string> names = RingButtons();
        ASSERT_FALSE(names.empty());
        float top = 0.0f;
        for (const CreatorLinks::Box& box : Current()->GetLinks().ButtonsAlongTop())
            top = std::max(top, box.high.y);
        ASSERT_GT(top, 50.0f);
        const float floor = Current()->Edits().GetToolbarEdge();
        const Widget* ring = Gui().FindWidget("RadialMenu");
        const Vector2 centre = ring->GetScreenPosition();
        const std::vector<Object*>& selection = Current()->Edits().GetSelection();
        ASSERT_FALSE(selection.empty());
        Vector2F sum;
        for (const Object* object : selection)
            sum += object->GetPosition();
        const Vector2 mean = (sum / Fixed(int(selection.size()))).ToFloats();
        for (size_t i = 0; i < names.size(); ++i)
        {
            const Widget* button = Gui().FindWidget(names[i]);
            const float angle = 6.2831853f * float(i) / float(names.size());
            const Vector2 want(kRingRadius * std::cos(angle), kRingRadius * std::sin(angle));
            EXPECT_NEAR(button->GetPosition().x, want.x, 0.01f) << names[i];
            EXPECT_NEAR(button->GetPosition().y, want.y, 0.01f) << names[i];
            const std::optional<Rect> r = ScreenTest::AnimationRect(button);
            ASSERT_TRUE(r.has_value()) << names[i];
            EXPECT_TRUE(r->left >= -0.5f && r->right <= 1024.5f && r->top >= top - 0.5f &&
                        r->bottom <= floor + 0.5f)
                << names[i] << " at " << ScreenTest::Describe(*r) << ", the top row down to " << top
                << ", the toolbar from " << floor;
            EXPECT_EQ(Gui().GetWidgetAt(button->GetScreenPosition()), button)
                << names[i] << " takes no click at its place";
        }
        // Moved in only where a button would leave that part of the screen, just far enough.
        const float reach = kRingRadius + kButtonHalf;
        const auto inward = [reach](float at, float first, float last) {
            return at - reach < first  ? first + reach - at
                   : at + reach > last ? last - reach - at
                                       : 0.0f;
        };
        EXPECT_LE(std::fabs(centre.x - mean.x), std::fabs(inward(mean.x, 0.0f, 1024.0f)) + 0.5f);
        EXPECT_LE(std::fabs(centre.y - mean.y), std::fabs(inward(mean.y, top, floor)) + 0.5f);
    }
    static constexpr float kRingRadius = 80.0f; // the ring widget's radius in builder_screen.lua
    static constexpr float kButtonHalf = 24.0f; // a ring button's half side
};

// A slope, a cliff and a ground piece are what their pictures are: their ring offers no picture
// (the picture dialog holds ledges) and they keep their shapes; a platform's ring offers one, the
// dialog's hub tabs stand side by side, each readable, and the picture chosen is that platform's
// alone.
TEST_F(EditorByHand, APictureIsOfferedOnlyWhereItKeepsThePiecesShape)
{
    if (!StartGame() || !OpenEditor("Pictures"))
        return;
    struct Piece
    {
        const char* blueprint;
        Vector2 at;
    };
    const Piece pieces[] = {{"terrain_ramp20", {300.0f, 300.0f}},
                            {"terrain_cliff", {700.0f, 300.0f}},
                            {"terrain_floor", {300.0f, 540.0f}}};
    std::vector<std::pair<Object*, std::string>> laid;
    for (const Piece& piece : pieces)
    {
        SCOPED_TRACE(piece.blueprint);
        Object* object = Lay(piece.blueprint, piece.at);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(Ring(*object));
        const std::vector<std::string> ring = RingButtons();
        EXPECT_FALSE(Has(ring, "RadialPlatformPropertiesButton")) << "a picture would flatten it";
        EXPECT_TRUE(Has(ring, "RadialBringForwardButton")) << "it moves in the drawing order";
        laid.emplace_back(object, object->GetExtension<PlatformExtension>()->GetImageSystemPath());
    }
    Object* ledge = Lay("platform", {720.0f, 540.0f});
    ASSERT_NE(ledge, nullptr);
    ASSERT_TRUE(Ring(*ledge));
    ASSERT_TRUE(Shown("RadialPlatformPropertiesButton").has_value());
    game->Click(*Shown("RadialPlatformPropertiesButton"));
    Widget* dialog = Gui().FindWidget("PlatformPropertiesDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(game->RunUntil(
        [&] {
            return dialog->GetExt<ModalExt>()->IsOpen() && !dialog->GetExt<ModalExt>()->IsOpening();
        },
        120));
    Rest();
    Shot("platform_picture_tabs");
    // The four hub tabs: each drawn inside the dialog's panel, apart from the others, its name
    // inside its own picture.
    const std::optional<Rect> panel = ScreenTest::PictureRect(dialog);
    ASSERT_TRUE(panel.has_value());
    std::vector<Rect> tabs;
    for (int n = 1; n <= 4; ++n)
    {
        const std::string name = "PlatformPropertiesHubTab" + std::to_string(n);
        const Widget* tab = Gui().FindWidget(name);
        ASSERT_NE(tab, nullptr) << name;
        const std::optional<Rect> picture = ScreenTest::AnimationRect(tab);
        ASSERT_TRUE(picture.has_value()) << name;
        EXPECT_TRUE(ScreenTest::Inside(*picture, *panel)) << name;
        const Rect text = ScreenTest::TextRect(tab, *tab->GetExt<TextExt>());
        EXPECT_TRUE(ScreenTest::Inside(text, *picture))
            << name << "'s name " << ScreenTest::Describe(text) << " outside "
            << ScreenTest::Describe(*picture);
        for (const Rect& other : tabs)
            EXPECT_TRUE(picture->left >= other.right || picture->right <= other.left)
                << name << " " << ScreenTest::Describe(*picture) << " over "
                << ScreenTest::Describe(other);
        tabs.push_back(*picture);
    }
    // The desert's tab, then its first sample: the platform takes that picture.
    game->Click(*Shown("PlatformPropertiesHubTab2"));
    ASSERT_NE(Editor()->ModeAs<LevelEditor>()->GetDialogSet(), nullptr);
    PlatformPropertiesDialog* pictures =
        &Editor()->ModeAs<LevelEditor>()->GetDialogSet()->GetPlatform();
    ASSERT_TRUE(game->RunUntil(
        [&]
        {
            return pictures->GetSelectedTab() == 1 && pictures->IsListShown() &&
                   !pictures->IsRefreshPending();
        },
        120));
    Rest();
    Shot("platform_picture_desert");
    game->Click(*Shown("PlatformSample1"));
    ASSERT_TRUE(game->RunUntil([&] { return !Gui().HasOpenModal(); }, 120));
    EXPECT_EQ(ledge->GetExtension<PlatformExtension>()->GetImageSystemPath(),
              pictures->GetHubImages()[1].at("PlatformSample1"));
    // The pieces kept their pictures and their shapes: the slope still rises to the right.
    for (const auto& [object, picture] : laid)
        EXPECT_EQ(object->GetExtension<PlatformExtension>()->GetImageSystemPath(), picture)
            << object->GetName();
    Object* slope = laid.front().first;
    EXPECT_FALSE(Solid(*slope, -90.0f, -30.0f)) << "the slope's upper left is open";
    EXPECT_TRUE(Solid(*slope, 90.0f, 30.0f)) << "the slope's lower right is ground";
}

// The ring round a selected box goes with the box when it is dragged back onto the toolbar:
// no button stays behind over the toolbar. The hero, dragged there, leaves no ring floating
// over the toolbar either.
TEST_F(EditorByHand, TheRingGoesWithItsObjectIntoTheToolbar)
{
    if (!StartGame() || !OpenEditor("Returns"))
        return;
    Object* box = Lay("box", {500.0f, 300.0f});
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Ring(*box));
    EXPECT_FALSE(RingButtons().empty());
    Shot("ring_box");
    const size_t boxes = Count("box");
    game->Drag(box->GetPosition().ToFloats(), {500.0f, 730.0f});
    Rest();
    EXPECT_EQ(Count("box"), boxes - 1) << "the box went into the toolbar";
    EXPECT_TRUE(RingButtons().empty()) << "its ring stayed";
    EXPECT_FALSE(Shown("RadialMenu").has_value());
    Shot("ring_after_return");
    Object* hero = Current()->GetCurrentHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(Ring(*hero));
    game->Drag(hero->GetPosition().ToFloats(), {400.0f, 730.0f});
    Rest(60);
    ExpectRingInPlace("the hero dragged onto the toolbar");
    Shot("ring_after_hero_drag");
}

// A drag let go outside the window ends where it began: a placed box goes back to its place and
// nothing is recorded; an item taken from the toolbar goes back into it. So in the Builder.
TEST_F(EditorByHand, ADragLetGoOutsideTheWindowEndsWhereItBegan)
{
    if (!StartGame() || !OpenEditor("Outside"))
        return;
    Object* box = Lay("box", {400.0f, 300.0f});
    ASSERT_NE(box, nullptr);
    const Vector2F place = box->GetPosition();
    const size_t steps = Editor()->GetHistory().Size();
    struct Way
    {
        const char* what;
        Vector2 out;
    };
    const Way ways[] = {
        {"right", {1100.0f, 300.0f}}, {"up", {400.0f, -60.0f}}, {"left", {-40.0f, 500.0f}}};
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.what);
        DragOutOfTheWindow(place.ToFloats(), {600.0f, 400.0f}, way.out);
        Rest();
        EXPECT_EQ(box->GetPosition(), place);
        EXPECT_EQ(box->GetBlockedMark(), 0);
        EXPECT_FALSE(box->GetExtension<LevelEditorExtension>()->IsDragging());
        EXPECT_EQ(Editor()->GetHistory().Size(), steps) << "nothing recorded";
        EXPECT_EQ(Editor()->Edits().GetCurrentAction(), nullptr);
        // The pointer comes back in: nothing follows it.
        game->MoveTo({700.0f, 200.0f});
        Rest(5);
        EXPECT_EQ(box->GetPosition(), place);
    }
    // A new box from the toolbar, let go outside: no new box in the level.
    const size_t boxes = Count("box");
    const std::optional<Vector2> item = ToolbarItem("box");
    ASSERT_TRUE(item.has_value());
    DragOutOfTheWindow(*item, {600.0f, 300.0f}, {600.0f, -50.0f});
    Rest();
    EXPECT_EQ(Count("box"), boxes);
    EXPECT_EQ(Editor()->GetHistory().Size(), steps);

    // The Builder: the ground piece of the first level goes back into the toolbar.
    game->GetWorld().RequestLevel(Filepath::Path("forest_01", "forest_01.vrk"), GameUtil::LD_Game);
    ASSERT_TRUE(game->Settle());
    Creator* builder = game->GetBuilder();
    ASSERT_NE(builder, nullptr);
    Gui().CloseAllModals();
    Rest();
    const std::optional<Vector2> piece = ToolbarItem("terrain_floor");
    ASSERT_TRUE(piece.has_value());
    const size_t floors = Count("terrain_floor");
    DragOutOfTheWindow(*piece, {520.0f, 600.0f}, {1200.0f, 600.0f});
    Rest();
    EXPECT_EQ(Count("terrain_floor"), floors) << "nothing of it stays in the level";
    EXPECT_EQ(builder->GetToolbar().CountAvailable(), 1u) << "it is back in its slot";
}

// Nothing is dropped over the buttons along the top: such a drop is shown refused while it is
// dragged there and the object goes back to the last place it could lie. In the editor an item may
// lie partly off the screen, as long as some of it stays inside the screen's inner area (20 from
// each edge); its ring stays on the screen. In the Builder the same holds for the top row.
TEST_F(EditorByHand, NothingLandsOnTheTopBarAndTheEditorLetsAnItemLiePartlyOffTheScreen)
{
    if (!StartGame() || !OpenEditor("Edges"))
        return;
    const auto overTopBar = [this](const Object& object)
    {
        for (const CreatorLinks::Box& box : Current()->GetLinks().ButtonsAlongTop())
            if (object.GetModel()->IsBoxSolid(
                    Vector2F(Fixed(int(box.low.x)), Fixed(int(box.low.y))),
                    Vector2F(Fixed(int(box.high.x)), Fixed(int(box.high.y)))))
                return true;
        return false;
    };
    struct Drop
    {
        const char* what;
        Vector2 from;
        Vector2 at;
        bool lands; // where it was let go
    };
    const Drop drops[] = {
        {"a box under Slow and Normal", {300.0f, 400.0f}, {300.0f, 40.0f}, false},
        {"a box under Save", {500.0f, 400.0f}, {434.0f, 100.0f}, false},
        {"a box half off the right edge", {700.0f, 400.0f}, {1018.0f, 400.0f}, true},
        {"a box half off the left edge", {300.0f, 550.0f}, {10.0f, 300.0f}, true},
        {"a box wholly in the right edge's strip", {600.0f, 500.0f}, {1022.0f, 500.0f}, false}};
    for (const Drop& drop : drops)
    {
        SCOPED_TRACE(drop.what);
        Object* object = Lay("box", drop.from);
        ASSERT_NE(object, nullptr);
        const Vector2 start = object->GetPosition().ToFloats();
        HoldAndMove(start, drop.at, 8);
        EXPECT_EQ(object->GetBlockedMark(), drop.lands ? 0 : 1) << "shown refused while there";
        Shot(std::string(drop.lands ? "lies_" : "refused_") + "box_" +
             std::to_string(int(drop.at.x)));
        game->Release();
        Rest();
        EXPECT_FALSE(overTopBar(*object));
        const Vector2 at = object->GetPosition().ToFloats();
        if (drop.lands)
            EXPECT_EQ(at, drop.at) << "it lies at " << at.x << ", " << at.y;
        else
            EXPECT_NE(at, drop.at) << "it lies where it was refused";
        EXPECT_NE(at, start) << "it went back where it began";
        ASSERT_TRUE(Ring(*object));
        ExpectRingInPlace(drop.what);
    }
    // A ground piece may reach past the right edge.
    Object* floor = Lay("terrain_floor", {900.0f, 560.0f});
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->GetPosition().ToFloats().x, 900.0f) << "dropped where it was let go";
    ASSERT_TRUE(Ring(*floor));
    ExpectRingInPlace("a ground piece past the right edge");
    Shot("ring_at_the_right_edge");

    // The Builder: the first level's ground piece is refused under the speed buttons.
    game->GetWorld().RequestLevel(Filepath::Path("forest_01", "forest_01.vrk"), GameUtil::LD_Game);
    ASSERT_TRUE(game->Settle());
    ASSERT_NE(game->GetBuilder(), nullptr);
    Gui().CloseAllModals();
    Rest();
    Object* piece = Lay("terrain_floor", {300.0f, 40.0f});
    ASSERT_NE(piece, nullptr) << "it slides back to where it could lie";
    EXPECT_FALSE(overTopBar(*piece));
}

// Two items selected with the rectangle: the ring stands on their mean position, its buttons on
// the ring widget's circle (turn and copy, the editor's buttons for several items).
TEST_F(EditorByHand, TheRingOfTwoItemsStandsOnTheirMeanPosition)
{
    if (!StartGame() || !OpenEditor("TwoItems"))
        return;
    Object* first = Lay("box", {420.0f, 300.0f});
    Object* second = Lay("box", {580.0f, 380.0f});
    ASSERT_TRUE(first && second);
    game->Drag({340.0f, 230.0f}, {660.0f, 450.0f});
    Rest(30);
    ASSERT_EQ(Current()->Edits().GetSelection().size(), 2u) << "the rectangle took both";
    ASSERT_TRUE(game->RunUntil([this] { return Shown("RadialMenu").has_value(); }, 60));
    Rest(30);
    const std::vector<std::string> ring = RingButtons();
    EXPECT_TRUE(Has(ring, "RadialRotateButton"));
    EXPECT_TRUE(Has(ring, "RadialCopyButton"));
    EXPECT_EQ(Gui().FindWidget("RadialMenu")->GetScreenPosition(), Vector2(500.0f, 340.0f));
    ExpectRingInPlace("two boxes");
    Shot("ring_two_items");
    // A nudge takes the ring along with the selection.
    game->Tap(SDL_SCANCODE_RIGHT);
    Rest(5);
    EXPECT_EQ(Gui().FindWidget("RadialMenu")->GetScreenPosition(), Vector2(501.0f, 340.0f));
}

// The ring round an item at the screen's edge, near the buttons along the top or near the toolbar
// would put buttons where no click reaches them: past the edge, or under the toolbar and the top
// row, which are drawn over it and take the clicks there. It moves in just far enough that every
// button lies where it can be seen and clicked. An item left over the toolbar (Shift held at its
// drop keeps it in the level) keeps its ring, in view too.
TEST_F(EditorByHand, TheRingStaysInViewAtTheEdgesTheTopRowAndTheToolbar)
{
    if (!StartGame() || !OpenEditor("RingEdges"))
        return;
    struct Place
    {
        const char* what;
        Vector2 from;
        Vector2 at;
    };
    const Place places[] = {{"the right edge", {700.0f, 300.0f}, {1000.0f, 300.0f}},
                            {"the left edge", {300.0f, 400.0f}, {40.0f, 400.0f}},
                            {"the top edge", {590.0f, 300.0f}, {590.0f, 28.0f}},
                            {"above the toolbar", {500.0f, 400.0f}, {500.0f, 640.0f}}};
    for (const Place& place : places)
    {
        SCOPED_TRACE(place.what);
        Object* box = Lay("box", place.from);
        ASSERT_NE(box, nullptr);
        game->Drag(place.from, place.at);
        Rest();
        ASSERT_EQ(box->GetPosition().ToFloats(), place.at);
        ASSERT_TRUE(Ring(*box));
        // Round the box itself some button would take no click at its place.
        Widget* ring = Gui().FindWidget("RadialMenu");
        const Vector2 moved = ring->GetPosition();
        ring->SetPosition(place.at);
        bool covered = false;
        for (const std::string& name : RingButtons())
        {
            const Widget* button = Gui().FindWidget(name);
            const Vector2 c = button->GetScreenPosition();
            covered = covered || c.x < 0.0f || c.x >= 1024.0f || c.y < 0.0f || c.y >= 768.0f ||
                      Gui().GetWidgetAt(c) != button;
        }
        EXPECT_TRUE(covered) << "every button takes its click round the box itself";
        ring->SetPosition(moved);
        ExpectRingInPlace(place.what);
        Shot(std::string("ring_at_") + std::to_string(int(place.at.x)) + "_" +
             std::to_string(int(place.at.y)));
    }
    Object* box = Lay("box", {500.0f, 400.0f});
    ASSERT_NE(box, nullptr);
    game->KeyDown(SDL_SCANCODE_LSHIFT);
    game->Drag({500.0f, 400.0f}, {500.0f, 700.0f});
    game->KeyUp(SDL_SCANCODE_LSHIFT);
    Rest();
    ASSERT_EQ(box->GetPosition().ToFloats(), Vector2(500.0f, 700.0f))
        << "it stayed over the toolbar";
    ASSERT_TRUE(Current()->Edits().IsAnyObjectOverToolbar({box}));
    ASSERT_TRUE(game->RunUntil([this] { return Shown("RadialMenu").has_value(); }, 60))
        << "no ring over the toolbar";
    Rest(30);
    ExpectRingInPlace("over the toolbar");
    Shot("ring_over_the_toolbar");
}

// Escape is the menu button's key while building, whatever is selected: it opens the in-game
// menu and leaves the selection as it was; Escape again closes the menu, and the ring is back.
TEST_F(EditorByHand, EscapeWithASelectionOpensTheMenuAndKeepsTheSelection)
{
    if (!StartGame() || !OpenEditor("Escape"))
        return;
    Object* box = Lay("box", {500.0f, 300.0f});
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(Ring(*box));
    game->Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(game->RunUntil([this] { return Gui().HasOpenModal(); }, 60)) << "no menu";
    Rest(kSlidePasses);
    EXPECT_EQ(Current()->GetScreen().openModal, "GameMenuDialog");
    EXPECT_EQ(Current()->Edits().GetSelection(), std::vector<Object*>{box});
    Shot("escape_menu_over_a_selection");
    game->Tap(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(game->RunUntil([this] { return !Gui().HasOpenModal(); }, 120));
    Rest(30);
    EXPECT_EQ(Current()->Edits().GetSelection(), std::vector<Object*>{box});
    EXPECT_FALSE(RingButtons().empty()) << "the ring went with the menu";
}

// A ledge and a ramp that overlap change places in the drawing order by the ring's buttons: bring
// forward puts the ledge in front of the ramp, send backward behind it, the right clicks send the
// ramp to the back or the front; undo takes each back, and the level keeps the order it was saved
// with.
TEST_F(EditorByHand, TheDrawingOrderButtonsWorkBetweenALedgeAndARamp)
{
    if (!StartGame() || !OpenEditor("order"))
        return;
    Object* ledge = Lay("platform", {500.0f, 400.0f});
    Object* ramp = Lay("terrain_ramp20", {600.0f, 380.0f});
    ASSERT_TRUE(ledge && ramp);
    ASSERT_TRUE(ledge->GetModel() && ramp->GetModel());
    ASSERT_TRUE(ModelsOverlap(*ledge->GetModel(), *ramp->GetModel())) << "they overlap";
    const Vector2 onLedge(430.0f, 400.0f), onRamp(680.0f, 400.0f);
    Simulator& level = *game->GetWorld().GetSimulator();
    const auto inFront = [&level](Object* a, Object* b)
    { return level.GetObjectIndex(a) > level.GetObjectIndex(b); };
    ASSERT_TRUE(inFront(ramp, ledge)) << "the ramp laid last is drawn over the ledge";
    const auto press = [this](const Vector2& on, const char* button, int which)
    {
        game->Click(on);
        ASSERT_TRUE(game->RunUntil([&] { return Shown(button).has_value(); }, 60)) << button;
        Rest(30);
        game->Click(*Shown(button), which);
        Rest(10);
    };
    const size_t steps = Editor()->GetHistory().Size();
    press(onLedge, "RadialBringForwardButton", SDL_BUTTON_LEFT);
    EXPECT_TRUE(inFront(ledge, ramp)) << "bring forward: the ledge over the ramp";
    Shot("order_ledge_in_front");
    press(onLedge, "RadialSendBackwardButton", SDL_BUTTON_LEFT);
    EXPECT_TRUE(inFront(ramp, ledge)) << "send backward: the ledge behind the ramp";
    press(onRamp, "RadialSendBackwardButton", SDL_BUTTON_RIGHT);
    EXPECT_TRUE(inFront(ledge, ramp)) << "the ramp to the back";
    press(onRamp, "RadialBringForwardButton", SDL_BUTTON_RIGHT);
    EXPECT_TRUE(inFront(ramp, ledge)) << "the ramp to the front";
    EXPECT_EQ(Editor()->GetHistory().Size(), steps + 4) << "each is a step of the history";
    ClickButton("UndoButton");
    Rest(10);
    EXPECT_TRUE(inFront(ledge, ramp)) << "undo took the ramp back behind";
    Shot("order_ramp_behind");

    // Saved and opened again, the ledge is still in front.
    game->Chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_S);
    Rest(10);
    game->GetWorld().RequestLevelEditor(Filepath::Path("order", "order.vrk"));
    ASSERT_TRUE(game->Settle());
    ASSERT_NE(Editor(), nullptr);
    Gui().CloseAllModals();
    Rest();
    Object* ledgeAgain = Newest("platform");
    Object* rampAgain = Newest("terrain_ramp20");
    ASSERT_TRUE(ledgeAgain && rampAgain);
    EXPECT_TRUE(inFront(ledgeAgain, rampAgain)) << "the saved level lost the order";
}

// A terrain piece lands where it is let go, a few pixels off flush with its neighbour or not:
// nothing pulls it level (the arrow keys nudge it there a pixel at a time).
TEST_F(EditorByHand, ATerrainPieceLandsWhereItIsLetGo)
{
    if (!StartGame() || !OpenEditor("Flush"))
        return;
    Object* first = Lay("terrain_floor", {300.0f, 560.0f});
    ASSERT_NE(first, nullptr);
    // Beside it, its top 4 below the first one's.
    Object* second = Lay("terrain_floor", {700.0f, 564.0f});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPosition().ToFloats(), Vector2(700.0f, 564.0f));
    // Dragged to 4 above.
    game->Drag({700.0f, 564.0f}, {700.0f, 556.0f});
    Rest();
    EXPECT_EQ(second->GetPosition().ToFloats(), Vector2(700.0f, 556.0f));
    EXPECT_EQ(first->GetPosition().ToFloats(), Vector2(300.0f, 560.0f));
}

// A copy takes what is selected, the goal and the treats too, even past the three treats the
// toolbar gives out: selected with the rectangle, copied with Control+C, dropped by a click.
TEST_F(EditorByHand, ACopyTakesTheGoalAndTheTreats)
{
    if (!StartGame() || !OpenEditor("Copies"))
        return;
    ASSERT_NE(Lay("treat_collectible", {480.0f, 300.0f}), nullptr);
    ASSERT_NE(Lay("treat_collectible", {560.0f, 300.0f}), nullptr);
    ASSERT_NE(Lay("goal", {700.0f, 300.0f}), nullptr);
    game->Drag({420.0f, 220.0f}, {800.0f, 380.0f});
    Rest(10);
    ASSERT_EQ(Current()->Edits().GetSelection().size(), 3u) << "the rectangle took the three";
    game->Chord(SDL_SCANCODE_LCTRL, SDL_SCANCODE_C);
    Rest(5);
    ASSERT_NE(Current()->Edits().GetCurrentAction(), nullptr) << "nothing hangs on the cursor";
    EXPECT_EQ(Current()->Edits().GetCurrentAction()->GetObjects().size(), 3u);
    game->MoveTo({760.0f, 540.0f});
    Rest(5);
    game->Click({760.0f, 540.0f});
    Rest();
    EXPECT_EQ(Count("goal"), 2u);
    EXPECT_EQ(Count("treat_collectible"), 4u);
    EXPECT_EQ(Current()->Edits().GetCurrentAction(), nullptr);
    Shot("copy_goal_and_treats");
}

// The toolbar's Ground item lays a stretch of ground as wide as the level where it is let go.
TEST_F(EditorByHand, TheGroundItemIsPlaced)
{
    if (!StartGame() || !OpenEditor("Ground"))
        return;
    Object* ground = Lay("terrain_ground", {512.0f, 700.0f});
    ASSERT_NE(ground, nullptr) << "the Ground item could not be placed";
    EXPECT_EQ(ground->GetPosition().ToFloats().x, 512.0f);
    EXPECT_EQ(ground->GetPosition().ToFloats().y, 700.0f);
    EXPECT_GE(ground->GetWidth().ToFloat(), 1024.0f) << "as wide as the level";
    EXPECT_TRUE(Solid(*ground, 0.0f, -70.0f)) << "its top is ground to walk on";
    EXPECT_EQ(Editor()->GetHistory().Size(), 1u);
    ASSERT_TRUE(Ring(*ground));
    ExpectRingInPlace("the ground");
    Shot("ground_placed");
}

// While playing, the ring round an item offers what turns it: flip for what faces a way, the
// turn for what turns; never the drawing order. It stays on the screen at the right edge.
TEST_F(EditorByHand, TheBuildersRingOffersFlipAndTurnOnly)
{
    if (!StartGame() || !OpenLevel("Cave", "cave_12", GameUtil::LD_Game))
        return;
    Gui().CloseAllModals();
    Rest();
    Object* reflector = Lay("reflector", {990.0f, 300.0f});
    ASSERT_NE(reflector, nullptr);
    ASSERT_TRUE(Ring(*reflector));
    const std::vector<std::string> ring = RingButtons();
    EXPECT_TRUE(Has(ring, "RadialFlipButton"));
    EXPECT_TRUE(Has(ring, "RadialRotateButton"));
    EXPECT_EQ(ring.size(), 2u);
    ExpectRingInPlace("a reflector at the right edge");
    Shot("builder_ring");
}
} // namespace
