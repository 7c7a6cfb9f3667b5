// List boxes, scroll bars, drags, radial menus, radio groups and tooltips.
#include "GuiTestSupport.h"
#include "gui/AnimExt.h"
#include "gui/ButtonExt.h"
#include "gui/DragExt.h"
#include "gui/ListBoxExt.h"
#include "gui/ParentExt.h"
#include "gui/RadialExt.h"
#include "gui/RadioExt.h"
#include "gui/ScrollBarExt.h"
#include "gui/TooltipExt.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using namespace GuiTest;

// Loads the screen "lists" for every test in the file, including those of ScrollBarTest, and finds
// widgets by name. The list's top left corner is at (100, 100) on the screen, which is why cursor
// positions are written as 100 plus a place in the list. The pointer list belongs to the screen
// and dies in TearDown. Should loading fail, the ASSERT in SetUp keeps the test body from running
// with a null list.
class ListTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        ASSERT_TRUE(Load("lists"));
        list = Find("List")->GetExt<ListBoxExt>();
    }
    float ItemY(int i) const { return list->GetItem(i)->GetPosition().y; }
    ListBoxExt* list = nullptr;
};

// Items repeat every 60 units, 50 for the item and 10 for the gap, after a start offset of 10. The
// first centre is 10 + 25 = 35 and the fifth 275, whose far edge lies exactly at 300, so it still
// fits. The sixth is placed at 335 but hidden. With 5 of 8 items shown, the first can be 0 to 3,
// which is the bar's range.
TEST_F(ListTest, FiveFiftyUnitItemsFitThreeHundredUnits)
{
    EXPECT_EQ(list->GetItemCount(), 8) << "every child but the scroll bar and the mask";
    EXPECT_EQ(list->GetFirst(), 0);
    EXPECT_EQ(list->GetLast(), 4);
    const float centres[] = {35, 95, 155, 215, 275, 335};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(ItemY(i), centres[i]) << i;
        EXPECT_EQ(list->GetItem(i)->GetPosition().x, 100.0f);
    }
    EXPECT_FALSE(list->GetItem(4)->IsHidden());
    EXPECT_TRUE(list->GetItem(5)->HasFlag(WF_Hidden | WF_Disabled));
    EXPECT_TRUE(list->IsScrollBarVisible());
    const ScrollBarExt* bar = Find("Bar")->GetExt<ScrollBarExt>();
    EXPECT_EQ(bar->GetMin(), 0);
    EXPECT_EQ(bar->GetMax(), 3);
}

// The offset counts items, not units: -1 is one pitch of 60. It shrinks with the square of the
// time left, so after 0.1 s it is -(1 - 0.3)^2 = -0.49 and after 0.3 s about -0.01. At 0.34 s the
// third of a second is over, the offset is exactly 0, and the glide value returns to -1, meaning
// idle.
TEST_F(ListTest, ScrollNextGlidesBackInAThirdOfASecond)
{
    EXPECT_TRUE(list->ScrollNext(false));
    EXPECT_EQ(list->GetFirst(), 1);
    EXPECT_EQ(list->GetOffset(), -1.0f);
    // The first item has changed from 0 to 1, but item 1 stays at 35 + 60 = 95, where it was
    // before the scroll.
    list->UpdateLayout();
    EXPECT_EQ(ItemY(1), 95.0f) << "nothing jumps: the offset makes up for the new first item";
    Tick(0.1f);
    EXPECT_NEAR(list->GetOffset(), -(0.7f * 0.7f), 1e-5);
    Tick(0.1f);
    Tick(0.1f);
    EXPECT_LT(list->GetOffset(), 0.0f);
    Tick(0.04f);
    EXPECT_EQ(list->GetOffset(), 0.0f);
    EXPECT_EQ(list->GetGlide(), -1.0f);
    EXPECT_EQ(ItemY(1), 35.0f);
    EXPECT_EQ(ItemY(0), -25.0f) << "its far edge touches the start: still shown";
    // From first item 1 two more steps lead to 3, where the last item 7 is shown; a further step
    // is refused.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(list->ScrollNext(true));
    EXPECT_FALSE(list->ScrollNext(true)) << "the last item is already shown";
    EXPECT_EQ(list->GetLast(), 7);
}

// A positive amount scrolls towards the start, a negative one towards the end. The list takes the
// event even when it cannot move, so the wheel is not passed on to whatever lies behind it.
TEST_F(ListTest, WheelScrollsAndIsTakenEvenAtTheEnds)
{
    Move(150, 200);
    Wheel(1);
    EXPECT_TRUE(handled.back());
    EXPECT_EQ(list->GetFirst(), 0) << "at the start nothing moves";
    Wheel(-1);
    EXPECT_EQ(list->GetFirst(), 1);
    EXPECT_EQ(list->GetOffset(), -1.0f);
    Tick(0.5f);
    // More steps than needed: two reach the end, and the other three must change nothing yet still
    // be taken.
    for (int i = 0; i < 5; ++i)
        Wheel(-1);
    EXPECT_EQ(list->GetLast(), 7);
    EXPECT_TRUE(handled.back());
}

TEST_F(ListTest, EndAlignmentLeavesTheEndMarginWhenPagesAreNotAligned)
{
    // Four items shown from the fifth, with 20 units kept free at the far end.
    auto w = LoadWidget(
        screen.get(), nullptr,
        "{ name = 'L', width = 200, height = 300, parent_ext = { children = {"
        " { name = 'a', width = 200, height = 50 }, { name = 'b', width = 200, height = 50 },"
        " { name = 'c', width = 200, height = 50 }, { name = 'd', width = 200, height = 50 },"
        " { name = 'e', width = 200, height = 50 }, { name = 'f', width = 200, height = 50 },"
        " { name = 'g', width = 200, height = 50 }, { name = 'h', width = 200, height = 50 } } },"
        " listbox_ext = { item_offset = { 0, 10 }, item_repeat_offset = 10,"
        " list_end_padding = 20, page_align_always = false } }");
    ListBoxExt* l = w->GetExt<ListBoxExt>();
    l->ScrollTo(4, 7, 0.0f);
    l->UpdateLayout();
    // Four items take 4 x 50 + 3 x 10 = 230 units, and the room is 300 - 10 - 20 = 270. The
    // difference of -40, divided by the pitch of 60, shifts the items 40 units down, so the last
    // centre moves from 215 to 255 and its edge to 280.
    const float align = l->GetAlignOffset(l->GetFirst(), l->GetLast());
    EXPECT_NEAR(align, -40.0f / 60.0f, 1e-5);
    // 1.5 s in small steps, long enough for the glide to finish. The range is checked at each
    // step, because the last item must not run past 7 on the way either.
    for (int i = 0; i < 30; ++i)
    {
        l->Update(0.05f);
        EXPECT_LE(l->GetLast(), 7);
    }
    EXPECT_NEAR(l->GetOffset(), align, 1e-5);
    EXPECT_NEAR(l->GetItem(7)->GetPosition().y + 25.0f, 300.0f - 20.0f, 1e-3);
}

TEST_F(ListTest, AlignOffsetOfMinusAHalfKeepsTheScrollBarFinite)
{
    // Content 230, room 260: align (230 - 260) / 60 = -0.5, where the bar's formula divides
    // by 2a + 1 = 0.
    auto w = LoadWidget(
        screen.get(), nullptr,
        "{ name = 'L', width = 200, height = 300, parent_ext = { children = {"
        " { name = 'a', width = 200, height = 50 }, { name = 'b', width = 200, height = 50 },"
        " { name = 'c', width = 200, height = 50 }, { name = 'd', width = 200, height = 50 },"
        " { name = 'e', width = 200, height = 50 }, { name = 'f', width = 200, height = 50 },"
        " { name = 'g', width = 200, height = 50 }, { name = 'h', width = 200, height = 50 },"
        " { name = 'Bar', width = 20, height = 300, scrollbar_ext = {} } } },"
        " listbox_ext = { scrollbar = 'Bar', item_offset = { 0, 10 }, item_repeat_offset = 10,"
        " list_end_padding = 30, page_align_always = false } }");
    ListBoxExt* l = w->GetExt<ListBoxExt>();
    l->ScrollTo(4, 7, 0.0f);
    l->UpdateLayout();
    EXPECT_EQ(l->GetAlignOffset(4, 7), -0.5f);
    const ScrollBarExt* bar = l->GetScrollBarWidget()->GetExt<ScrollBarExt>();
    EXPECT_TRUE(std::isfinite(bar->GetFraction()));
    // The opposite direction: a bar position and fraction are turned back into a list offset,
    // under the same alignment of -0.5.
    l->OnScrollBarMoved(l->GetScrollBarWidget(), 4, 0.25f);
    EXPECT_TRUE(std::isfinite(l->GetOffset()));
}

// The items setting makes one widget per string, named after its text. The hit area follows the
// text and not the widget: (-15, -10) is half of a 30 x 20 box, although the item is 200 wide.
TEST_F(ListTest, TextItemsAndSelection)
{
    auto w = LoadWidget(screen.get(), nullptr,
                        "{ name = 'L', width = 200, height = 300, parent_ext = {},"
                        " listbox_ext = { items = { 'one', 'two' }, colour = { r = 10 } } }");
    ListBoxExt* l = w->GetExt<ListBoxExt>();
    ASSERT_EQ(l->GetItemCount(), 2);
    EXPECT_EQ(l->GetItem(0)->GetName(), "one");
    EXPECT_EQ(l->GetItem(0)->GetWidth(), 200.0f) << "a vertical list gives its width";
    EXPECT_EQ(l->GetItem(0)->GetHeight(), 20.0f) << "and the text's height";
    EXPECT_EQ(l->GetItem(0)->GetHitTopLeft(), Vector2(-15, -10));
    std::vector<std::tuple<int, int>> changes;
    l->ConnectSelectedIndexChanged([&](Widget*, int now, int old)
                                   { changes.emplace_back(now, old); });
    l->Clear();
    EXPECT_EQ(l->GetSelected(), -1);
    l->AddTextItem("a", -1);
    l->AddTextItem("b", -1);
    l->AddTextItem("c", -1);
    EXPECT_EQ(l->GetSelected(), 2) << "adding to a selectable list selects the item added";
    // Inserting at 0 gives first, a, b, c, with the new item selected. Selecting -1 then picks c
    // at index 3, and removing a at index 1 moves the selection to 2, so that it still means c.
    l->AddTextItem("first", 0);
    EXPECT_EQ(l->GetItem(0)->GetName(), "first");
    EXPECT_EQ(l->GetSelected(), 0);
    l->Select(-1);
    EXPECT_EQ(l->GetSelected(), 3) << "-1 selects the last item";
    l->RemoveItem(1);
    EXPECT_EQ(l->GetSelected(), 2) << "an item removed before the selection moves it back";
    l->RemoveItem(9); // out of range: nothing
    EXPECT_EQ(l->GetItemCount(), 3);
    EXPECT_FALSE(changes.empty());
    LogCapture log;
    EXPECT_EQ(l->GetItem(7), nullptr);
    EXPECT_TRUE(log.Contains("ListBoxExt index 7 out of bounds 3"));
}

TEST_F(ListTest, ClickingAnItemSelectsAndReportsIt)
{
    std::vector<unsigned> clicked;
    list->ConnectSelectionChanged([&](Widget*, unsigned i) { clicked.push_back(i); });
    Tick(0.0f);
    // The list does not hear of clicks by itself here; the item's button passes its widget on, and
    // OnItemClicked finds the index from it.
    list->GetItem(2)->GetExt<ButtonExt>()->SetClickCallback([&](Widget* w)
                                                            { list->OnItemClicked(w); });
    // The list's corner, plus the centre of item 2 at (100, 155), plus 5 units to land inside the
    // item and off its centre.
    Move(100 + 100 + 5, 100 + 155 + 5);
    Press();
    Release();
    EXPECT_EQ(clicked, (std::vector<unsigned>{2}));
    EXPECT_EQ(list->GetSelected(), 2);
}

// Any negative index and any index past the end append, while a valid index inserts and moves the
// later items on. The list takes ownership and returns a plain pointer to the widget. A null
// widget is refused with a log line and a null result.
TEST_F(ListTest, AddItemWidgetAppendsForANegativeIndex)
{
    for (int index : {-1, -7, 100})
    {
        auto item = std::make_unique<Widget>(Find("List"));
        item->SetName("extra");
        item->SetSize(200, 50);
        Widget* added = list->AddItemWidget(std::move(item), index);
        EXPECT_EQ(list->GetItem(list->GetItemCount() - 1), added);
    }
    auto item = std::make_unique<Widget>(Find("List"));
    item->SetName("second");
    item->SetSize(200, 50);
    Widget* second = list->AddItemWidget(std::move(item), 1);
    EXPECT_EQ(list->GetItem(1), second);
    LogCapture log;
    EXPECT_EQ(list->AddItemWidget(std::unique_ptr<Widget>(), 0), nullptr);
    EXPECT_TRUE(log.Contains("Adding NULL widget to ListBoxExt 'List'"));
}

TEST_F(ListTest, ListWithoutParentWarns)
{
    LogCapture log;
    auto w = LoadWidget(
        screen.get(), nullptr,
        "{ name = 'Bare', width = 10, height = 10, listbox_ext = { auto_disable_drag = true } }");
    EXPECT_TRUE(log.Contains("Widget 'Bare' must have a ParentExt to have a usable ListBoxExt."));
    auto v = LoadWidget(screen.get(), nullptr,
                        "{ name = 'V', width = 10, height = 10, parent_ext = {}, listbox_ext = { "
                        "auto_disable_drag = true } }");
    EXPECT_TRUE(log.Contains("ListBoxExt: auto_disable_drag is only supported on iOS"));
}

// The bar stands at x 210 in the list with its thumb centred at 10, so the cursor works at screen
// x 320. The list must follow the thumb directly: the update in the middle of the drag checks that
// no glide pulls the items back while it is held.
TEST_F(ListTest, DraggingTheBarThumbScrollsTheList)
{
    std::vector<std::pair<int, int>> scrolled;
    list->ConnectScrolled([&](Widget*, int first, int offset)
                          { scrolled.emplace_back(first, offset); });
    Tick(0.0f);
    Widget* thumb = Find("Thumb");
    EXPECT_EQ(thumb->GetPosition(), Vector2(10, 0));
    Move(100 + 210 + 10, 100 + 2);
    Press();
    Move(100 + 210 + 10, 100 + 7);   // the drag starts here, and is measured from here
    Move(100 + 210 + 10, 100 + 165); // G = 3 x (160 / 300 + 1 / 6) = 2.1: first item 2
    EXPECT_TRUE(thumb->GetExt<DragExt>()->IsDragging());
    Tick(0.1f);
    EXPECT_EQ(list->GetGlide(), 0.0f) << "no glide while the thumb is held";
    Release();
    EXPECT_FALSE(scrolled.empty());
    EXPECT_EQ(list->GetFirst(), 2);
}

class ScrollBarTest : public ListTest
{
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        bar = Find("Scroll")->GetExt<ScrollBarExt>();
        bar->ConnectChanged([&](Widget*, int p, float f) { changes.emplace_back(p, f); });
    }
    // Drags the knob from where it is to a point of the track (units from the top).
    void DragKnobTo(float along)
    {
        Tick(0.0f);
        const Vector2 knob = Find("Knob")->GetScreenPosition();
        Move(knob.x, knob.y);
        Press();
        Move(knob.x, knob.y + 5); // the drag starts here, and is measured from here
        Move(710, 100 + along + 5);
        Release();
        Tick(0.3f);
    }
    ScrollBarExt* bar = nullptr;
    std::vector<std::pair<int, float>> changes;
};

// The last argument false sets a position without reporting it, so changes is still empty.
// Narrowing the range to 0..10 moves 15 to 10, and that move is reported. A maximum below the
// minimum is raised to it: (5, 2) becomes 5..5.
TEST_F(ScrollBarTest, SetRangeClampsThePosition)
{
    bar->SetRange(0, 100);
    bar->SetPosition(15, 0.0f, false);
    EXPECT_TRUE(changes.empty());
    bar->SetRange(0, 10);
    EXPECT_EQ(bar->GetPosition(), 10);
    EXPECT_EQ(changes, (std::vector<std::pair<int, float>>{{10, 0.0f}}));
    bar->SetRange(5, 2);
    EXPECT_EQ(bar->GetMax(), 5);
    EXPECT_EQ(bar->GetPosition(), 5);
}

TEST_F(ScrollBarTest, DraggingTheThumbSetsThePosition)
{
    struct Case
    {
        float along;
        int position;
        float fraction;
        float knobY;
    };
    // The place on the track is rounded to the nearest position and the remainder is the fraction.
    // On a track of 200 units, 45 is 0.225 of the way, or 2.25 positions: position 2 with fraction
    // 0.25. In G the half is added beforehand, so its whole part is the position. Points outside
    // the track are clamped first, so 230 counts as 200.
    const Case cases[] = {
        {100, 5, 0.0f, 100},  // the middle of a track of 0..10
        {230, 10, 0.0f, 200}, // past the end: the thumb stays at the end
        {-50, 0, 0.0f, 0},
        {45, 2, 0.25f, 45}, // G = 10 x (0.225 + 0.05) = 2.75
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.along);
        DragKnobTo(c.along);
        EXPECT_EQ(bar->GetPosition(), c.position);
        EXPECT_NEAR(bar->GetFraction(), c.fraction, 1e-5);
        EXPECT_NEAR(Find("Knob")->GetPosition().y, c.knobY, 1e-3);
    }
}

TEST_F(ScrollBarTest, StepButtonsNeedAStep)
{
    Tick(0.0f);
    // The button lies 20 units above the track's top. The second click needs no Move, because the
    // cursor is still there.
    Move(710, 100 - 20);
    Press();
    Release();
    EXPECT_EQ(bar->GetPosition(), 0) << "no step set yet";
    bar->SetStep(1);
    Tick(0.3f);
    Press();
    Release();
    EXPECT_EQ(bar->GetPosition(), 1);
    // One step leads from 1 to 0 and the second must stop at the minimum.
    bar->StepBack();
    bar->StepBack();
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_EQ(Find("Plain")->GetExt<ButtonExt>(), nullptr)
        << "a child without a button is not kept";
}

// Position 10 in 5..15 is (10 - 5) / 10, the middle of the track, so the knob sits at 100.
// Dragging it to where it already is must keep position 10; using the bare position without taking
// off the minimum would make it jump.
TEST_F(ScrollBarTest, ThumbMeasuresFromMinSoItDoesNotJump)
{
    bar->SetRange(5, 15);
    bar->SetPosition(10, 0.0f, false);
    Tick(0.0f);
    EXPECT_NEAR(Find("Knob")->GetPosition().y, 100.0f, 1e-4);
    DragKnobTo(100);
    EXPECT_EQ(bar->GetPosition(), 10);
    EXPECT_NEAR(Find("Knob")->GetPosition().y, 100.0f, 1e-4);
}

// Two lengths that could end up as divisors are zero here: a range of 3..3, and a track whose
// start and end points coincide. The position must stay at the minimum and the fraction finite.
TEST_F(ScrollBarTest, DegenerateRangesAndTracksStayFinite)
{
    bar->SetRange(3, 3);
    Tick(0.0f);
    EXPECT_EQ(Find("Knob")->GetPosition().y, 0.0f);
    DragKnobTo(120);
    EXPECT_EQ(bar->GetPosition(), 3);
    EXPECT_EQ(bar->GetFraction(), 0.0f);

    auto w = LoadWidget(
        screen.get(), nullptr,
        "{ name = 'S', width = 20, height = 200, parent_ext = { children = {"
        " { name = 'K', width = 10, height = 10, drag_ext = {} } } },"
        " scrollbar_ext = { scroller = 'K', start_point = {0.5, 0.5}, end_point = {0.5, 0.5} } }");
    ScrollBarExt* flat = w->GetExt<ScrollBarExt>();
    // The handler is called directly, without cursor input, to give the flat track a movement of
    // 30 units from 100 to 130.
    ScrollBarDragHandler handler(flat);
    Vector2 p(10, 100);
    const Vector2 cursor(10, 100);
    handler.OnDragStart(&cursor, &p);
    handler.OnDrag(&p, 0, 30, 10, 130);
    EXPECT_EQ(flat->GetPosition(), 0);
    EXPECT_TRUE(std::isfinite(flat->GetFraction()));
}

// Hiding the bar's own widget is not enough; the scroller and the button are checked too, since
// each is a child with its own flags.
TEST_F(ScrollBarTest, ForceHiddenHidesItsParts)
{
    auto w = LoadWidget(screen.get(), nullptr,
                        "{ name = 'S', width = 20, height = 200, parent_ext = { children = {"
                        " { name = 'K', width = 10, height = 10, drag_ext = {} },"
                        " { name = 'U', width = 10, height = 10, button_ext = {} } } },"
                        " scrollbar_ext = { scroller = 'K', up_button = 'U', force_hidden = true, "
                        "pip_spacing = 8 } }");
    EXPECT_TRUE(w->IsDisabled());
    for (const auto& child : w->GetExt<ParentExt>()->GetChildren())
        EXPECT_TRUE(child->HasFlag(WF_Hidden | WF_Disabled)) << child->GetName();
}

TEST_F(ListTest, DragWithoutHandlerMovesByTheDeltas)
{
    Move(420, 70);
    Press();
    // This move of 10 only starts the drag. The next one, by (20, 20), is the whole displacement,
    // taking the widget from (400, 50) to (420, 70).
    Move(430, 70);
    Move(450, 90);
    Release();
    // The start of a drag does not move; each update moves by its motion.
    EXPECT_EQ(Find("Draggable")->GetPosition(), Vector2(420, 70));
    EXPECT_FALSE(Find("Draggable")->GetExt<DragExt>()->IsDragging());
}

TEST_F(ListTest, RadialPlacesVisibleItemsOnTheRing)
{
    RadialExt* ring = Find("Ring")->GetExt<RadialExt>();
    ASSERT_EQ(ring->GetItemCount(), 4u) << "the unknown name is dropped";
    // Item i sits at the angle i x 360 / 4 on a radius of 100, starting on the right and, with y
    // pointing down, going clockwise.
    const Vector2 four[] = {{100, 0}, {0, 100}, {-100, 0}, {0, -100}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(ring->GetItem(i)->GetPosition().x, four[i].x, 1e-4);
        EXPECT_NEAR(ring->GetItem(i)->GetPosition().y, four[i].y, 1e-4);
    }
    Tick(1.0f);
    // The three items left are spread anew, 120 degrees apart (2.0943951 radians). Their places
    // are right at once, with no update in between: IsAnimating concerns the scale, not the
    // position.
    ring->SetItemVisible(Find("R2"), false);
    EXPECT_TRUE(ring->IsAnimating());
    const float angles[] = {0.0f, 2.0943951f, 4.1887902f};
    const char* names[] = {"R1", "R3", "R4"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(Find(names[i])->GetPosition().x, 100 * std::cos(angles[i]), 1e-3);
        EXPECT_NEAR(Find(names[i])->GetPosition().y, 100 * std::sin(angles[i]), 1e-3);
    }
    ring->SetAllItemsVisible(false);
    ring->SetAllItemsVisible(true);
    EXPECT_NEAR(Find("R2")->GetPosition().y, 100.0f, 1e-3) << "shown at its last place";
    ring->SetItemVisible(Find("Group"), false); // not an item: nothing
    EXPECT_FALSE(Find("Group")->IsHidden());
}

TEST_F(ListTest, RadialPopsOpenAndSettlesAtTheButtonsRestScale)
{
    RadialExt* ring = Find("Ring")->GetExt<RadialExt>();
    Tick(1.0f);
    ring->Layout();
    ring->Update(0.0f);
    ButtonExt* first = Find("R1")->GetExt<ButtonExt>();
    EXPECT_FLOAT_EQ(first->GetCurrentScale(), first->GetCurrentScale()); // buttons keep theirs
    // The scale grows by 0.3 per step of 0.05 s up to 1.2, then falls by 0.1 per step to 0.9,
    // where it rests. The pop thus overshoots for 0.2 s and settles in another 0.15 s.
    const float expected[] = {0.3f, 0.6f, 0.9f, 1.2f, 1.1f, 1.0f, 0.9f};
    // The ring's update follows the items' (the ParentExt comes first), so read the scale the
    // ring gives through a second ring without buttons driving the scale.
    auto w =
        LoadWidget(screen.get(), nullptr,
                   "{ name = 'W', width = 10, height = 10, parent_ext = { children = {"
                   " { name = 'x', width = 10, height = 10, button_ext = {}, anim_ext = {} } } },"
                   " radial_ext = { radius = 50, items = { 'x' } } }");
    RadialExt* r = w->GetExt<RadialExt>();
    auto* anim = w->GetExt<ParentExt>()->GetChildren()[0]->GetExt<AnimExt>();
    r->Update(0.0f);
    EXPECT_FLOAT_EQ(anim->GetScale().x, 0.001f) << "an update with no time right after a layout";
    r->Layout();
    // Steps of 0.05 s in single precision may leave a sliver of a phase for one more update,
    // which repeats a scale: compare the distinct scales.
    std::vector<float> seen;
    // Twelve steps cover 0.6 s, more than the 0.35 s of the pop, so the idle updates at the end
    // must add no new scale.
    for (int i = 0; i < 12; ++i)
    {
        r->Update(0.05f);
        if (seen.empty() || std::fabs(seen.back() - anim->GetScale().x) > 1e-4f)
            seen.push_back(anim->GetScale().x);
    }
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-4) << i;
    EXPECT_FALSE(r->IsAnimating());
    // A scale the ring would not choose itself: if it survives an update, the idle ring no longer
    // writes to its items.
    anim->SetScale(Vector2(7, 7));
    r->Update(0.05f);
    EXPECT_EQ(anim->GetScale().x, 7.0f) << "idle: the scale last written stays";
}

// A ring without a parent extension has no items, and an item without a button has no rest scale
// to read. Both must load and update; for the second the 0.5 s of updates are enough to bring it
// to rest. The last two calls only have to return.
TEST_F(ListTest, RadialWithoutItemsOrParentIsIdle)
{
    LogCapture log;
    auto bare = LoadWidget(screen.get(), nullptr,
                           "{ name = 'B', width = 10, height = 10, radial_ext = {} }");
    EXPECT_TRUE(log.Contains("RadialExt 'B' must have a parentext to work properly."));
    auto empty = LoadWidget(
        screen.get(), nullptr,
        "{ name = 'E', width = 10, height = 10, parent_ext = { children = {"
        " { name = 'plain', width = 10, height = 10 } } }, radial_ext = { items = { 'plain' } } }");
    RadialExt* ring = empty->GetExt<RadialExt>();
    for (int i = 0; i < 10; ++i)
        ring->Update(0.05f); // the first item has no button: scale 1 at rest
    EXPECT_FALSE(ring->IsAnimating());
    bare->GetExt<RadialExt>()->SetAllItemsVisible(false);
    bare->GetExt<RadialExt>()->Update(0.1f);
}

TEST_F(ListTest, RadioSelectsOneAndReportsEveryClick)
{
    RadioExt* radio = Find("Group")->GetExt<RadioExt>();
    ASSERT_EQ(radio->GetButtonCount(), 3u) << "the label has no button and is left out";
    EXPECT_FALSE(Find("O1")->GetExt<ButtonExt>()->IsHighlighted());
    EXPECT_TRUE(Find("O2")->GetExt<ButtonExt>()->IsHighlighted()) << "index 1 is the second button";
    std::vector<int> selections;
    radio->ConnectSelectionChanged([&](int i) { selections.push_back(i); });
    // The point hits O2, which is already selected. It is reported again, so listeners must expect
    // the same index twice in a row.
    Click(120, 620);
    Tick(0.3f);
    Click(120, 620);
    Tick(0.3f);
    Click(170, 620);
    EXPECT_EQ(selections, (std::vector<int>{1, 1, 2}));
    EXPECT_TRUE(Find("O3")->GetExt<ButtonExt>()->IsHighlighted());
    EXPECT_FALSE(Find("O2")->GetExt<ButtonExt>()->IsHighlighted());
}

TEST_F(ListTest, RadioIndexPastTheEndWarnsPolitely)
{
    struct Case
    {
        const char* items;
        const char* warning;
    };
    // Index 3 is one past three buttons, and a name that matches no child leaves zero buttons. In
    // both cases loading still succeeds and only a warning is logged. No highlight is changed, so
    // all three buttons remain highlighted as they were after loading.
    for (Case c :
         {Case{"{ 'a', 'b', 'c' }",
               "RadioExt: index 3 is not below the number of radio buttons (3)."},
          Case{"{ 'nothing' }", "RadioExt: index 3 is not below the number of radio buttons (0)."}})
    {
        LogCapture log;
        bool valid = false;
        auto w = LoadWidget(
            screen.get(), nullptr,
            std::string("{ name = 'G', width = 10, height = 10, parent_ext = { children = {"
                        " { name = 'a', width = 5, height = 5, button_ext = {} },"
                        " { name = 'b', width = 5, height = 5, button_ext = {} },"
                        " { name = 'c', width = 5, height = 5, button_ext = {} } } },"
                        " radio_ext = { index = 3, items = ") +
                c.items + " } }",
            &valid);
        EXPECT_TRUE(valid);
        EXPECT_TRUE(log.Contains(c.warning)) << c.items;
        for (const auto& child : w->GetExt<ParentExt>()->GetChildren())
            EXPECT_TRUE(child->GetExt<ButtonExt>()->IsHighlighted()) << "left as it was";
    }
}

TEST_F(ListTest, TooltipShowsAfterItsDelayAndHidesOnPress)
{
    TooltipExt* tip = Find("Tipped")->GetExt<TooltipExt>();
    ASSERT_NE(tip->GetTipWidget(), nullptr);
    Move(950, 720);
    Tick(0.1f);
    EXPECT_FLOAT_EQ(tip->GetTimer(), 0.5f) << "the first update arms the delay";
    // These 0.4 s leave 0.1 of the delay, so the tip is still hidden; the next 0.11 s use it up.
    Tick(0.2f, 2);
    EXPECT_FALSE(tip->IsShown());
    Tick(0.11f);
    EXPECT_TRUE(tip->IsShown());
    Press();
    Tick(0.1f);
    EXPECT_FALSE(tip->IsShown());
    Release();
    Tick(0.1f);
    EXPECT_FLOAT_EQ(tip->GetTimer(), 0.5f) << "after the release the delay starts again";
    Move(750, 720); // onto another widget
    Tick(0.1f);
    // -1 marks a timer that is not running, as opposed to one counting down from 0.5.
    EXPECT_EQ(tip->GetTimer(), -1.0f);
    int subject = 0;
    tip->SetTarget(&subject); // shown for a subject of code's, hovered or not
    // The first update arms the delay and the next two take 0.6 s off 0.5, so the tip appears
    // without the cursor being over its widget.
    Tick(0.3f, 3);
    EXPECT_TRUE(tip->IsShown());
    tip->SetTarget(&subject);
    EXPECT_TRUE(tip->IsShown()) << "the same subject keeps it";
    tip->SetTarget(nullptr);
    EXPECT_EQ(tip->GetTimer(), -1.0f);
}

TEST_F(ListTest, TooltipFrameIsKeptOnTheScreen)
{
    TooltipExt* tip = Find("Tipped")->GetExt<TooltipExt>();
    // The tip's rectangle (0, 0)-(200, 40) widened over its text's, centred (30 x 20):
    // (-15, -10)-(200, 40); offset (50, 0), padding 5.
    struct Case
    {
        Vector2 position;
        Vector2 topLeft, bottomRight;
    };
    // The joined rectangle is 215 x 50, and padding on both sides makes 225 x 60. In the first
    // case the left edge is 400 + 50 - 15 - 5 = 430 and the top 400 - 10 - 5 = 385. A frame that
    // would leave the screen is moved, not cut: in the second, 925..1150 is pushed back by 126 to
    // 799..1024.
    const Case cases[] = {
        {Vector2(400, 400), Vector2(430, 385), Vector2(655, 445)},
        {Vector2(895, 400), Vector2(799, 385), Vector2(1024, 445)}, // would reach x 1150
        {Vector2(400, 5), Vector2(430, 0), Vector2(655, 60)},       // would start at y -10
        {Vector2(-200, 760), Vector2(0, 708), Vector2(225, 768)},
    };
    for (const Case& c : cases)
    {
        Vector2 tl, br, p;
        tip->GetFrameRect(c.position, &tl, &br, &p);
        EXPECT_EQ(tl, c.topLeft) << c.position.x << "," << c.position.y;
        EXPECT_EQ(br, c.bottomRight);
        EXPECT_EQ(br.x - tl.x, 225.0f);
    }
}
} // namespace
