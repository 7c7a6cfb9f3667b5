// Widgets: the widget table, validation, hit tests, searches, extensions; the parent
// extension's queues, bounds and broadcasts.
#include "GuiTestSupport.h"
#include "gui/ButtonExt.h"
#include "gui/ParentExt.h"
#include "gui/TextExt.h"

#include <gtest/gtest.h>

namespace
{
using namespace GuiTest;

class WidgetTest : public GuiFixture
{
};

TEST_F(WidgetTest, TableKeysSetNameFlagsSizePositionAndHitRectangle)
{
    auto parent =
        LoadWidget(screen.get(), nullptr,
                   "{ name = 'P', width = 400, height = 200, relative_position = {0.5, 0.5} }");
    // There is no parent size to take a share of, so the position stays at the origin.
    EXPECT_EQ(parent->GetPosition(), Vector2(0, 0)) << "a root ignores relative_position";
    struct Case
    {
        const char* lua;
        Vector2 position;
        uint32_t flags;
        Vector2 hitTopLeft, hitBottomRight;
    };
    // A relative position is a share of the parent's size: 0.5 x 400 and 0.25 x 200 give (200,
    // 50). An absolute position wins over it when both are given. In the last row enabled = 0 does
    // not disable the widget, because 0 counts as true in Lua. Without its own keys the hit
    // rectangle runs from (0, 0) to the size.
    const Case cases[] = {
        {"{ name = 'c', width = 120, height = 40, relative_position = {0.5, 0.25} }",
         Vector2(200, 50), 0, Vector2(0, 0), Vector2(120, 40)},
        {"{ name = 'c', width = 10, height = 10, relative_position = {0.5, 0.25}, position = {7, "
         "8} }",
         Vector2(7, 8), 0, Vector2(0, 0), Vector2(10, 10)},
        {"{ name = 'c', width = 10, height = 10, enabled = false, visible = false }", Vector2(0, 0),
         WF_Disabled | WF_Hidden, Vector2(0, 0), Vector2(10, 10)},
        {"{ name = 'c', width = 10, height = 10, enabled = 0, hit_top_left = {-5, -6}, "
         "hit_bottom_right = {15, 16} }",
         Vector2(0, 0), 0, Vector2(-5, -6), Vector2(15, 16)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lua);
        // Starts as the opposite of the expected result, so the check fails if loading never sets
        // it. The validation test below starts from true for the same reason.
        bool valid = false;
        auto w = LoadWidget(screen.get(), parent.get(), c.lua, &valid);
        EXPECT_TRUE(valid);
        EXPECT_EQ(w->GetPosition(), c.position);
        EXPECT_EQ(w->GetFlags(), c.flags);
        EXPECT_EQ(w->GetHitTopLeft(), c.hitTopLeft);
        EXPECT_EQ(w->GetHitBottomRight(), c.hitBottomRight);
    }
}

TEST_F(WidgetTest, ValidationRefusesEmptyNamesAndDimensions)
{
    struct Case
    {
        const char* lua;
        const char* warning;
    };
    const Case cases[] = {
        {"{ width = 10, height = 10 }", "Widget has empty name!"},
        {"{ name = 'Zero', width = 0, height = 40 }",
         "Widget 'Zero' has empty dimension (0.000000 by 40.000000)"},
        {"{ name = 'Flat', width = 30 }",
         "Widget 'Flat' has empty dimension (30.000000 by 0.000000)"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so the warning of one row cannot satisfy the check of
        // another.
        LogCapture log;
        bool valid = true;
        LoadWidget(screen.get(), nullptr, c.lua, &valid);
        EXPECT_FALSE(valid) << c.lua;
        EXPECT_TRUE(log.Contains(c.warning)) << c.lua;
    }
    LogCapture log;
    EXPECT_FALSE(ValidateWidget(nullptr));
    EXPECT_TRUE(log.Contains("ValidateWidget called with NULL widget"));
}

TEST_F(WidgetTest, HitRectangleIncludesItsEdges)
{
    auto w = LoadWidget(screen.get(), nullptr,
                        "{ name = 'W', width = 120, height = 40, position = {10, 20} }");
    EXPECT_TRUE(w->HitTest(Vector2(10, 20)));
    // The far corner is the position plus the size, 10 + 120 and 20 + 40. It still counts as a
    // hit, and half a unit further does not.
    EXPECT_TRUE(w->HitTest(Vector2(130, 60)));
    EXPECT_FALSE(w->HitTest(Vector2(130.5f, 60)));
    EXPECT_FALSE(w->HitTest(Vector2(9.5f, 20)));
}

TEST_F(WidgetTest, HiddenWidgetsAndTheirChildrenAreNeverHit)
{
    ASSERT_TRUE(Load("widgets"));
    EXPECT_NE(Find("Hidden"), nullptr) << "a hidden widget still loads";
    EXPECT_EQ(screen->GetWidgetAt(Vector2(15, 15)), Find("Under"));
    // This point lies in the hidden widget's child. The child needs no flag of its own: its
    // parent's flag keeps it from being hit, and clearing that one flag makes it reachable again.
    EXPECT_EQ(screen->GetWidgetAt(Vector2(55, 55)), Find("Under"));
    Find("Hidden")->ClearFlags(WF_Hidden);
    EXPECT_EQ(screen->GetWidgetAt(Vector2(55, 55)), Find("HiddenChild"));
}

TEST_F(WidgetTest, SearchFindsChildrenBeforeTheirParentIgnoringCase)
{
    ASSERT_TRUE(Load("widgets"));
    Widget* found = Find("ok");
    // The screen has more than one widget whose name matches apart from case, so the parent check
    // shows which of them the search meets first.
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found->GetParent(), nullptr) << "the child named OK comes first";
    EXPECT_EQ(found->GetName(), "OK");
    EXPECT_EQ(Find("nothing"), nullptr);
}

TEST_F(WidgetTest, AScreenFileRunsOnTopOfItsBaseLayout)
{
    // The second path is the base and runs first. The screen's own script then finds the base's
    // table and can change it before any widget is made from it.
    ASSERT_TRUE(screen->LoadScreen("DATA:gui/widgets_override.lua", "DATA:gui/widgets.lua"));
    ASSERT_NE(Find("Added"), nullptr);
    ASSERT_NE(Find("Hidden"), nullptr);
    EXPECT_FALSE(Find("Hidden")->IsHidden()) << "the override changed the base's table";
    EXPECT_NE(Find("Under"), nullptr);
    EXPECT_EQ(screen->GetScreenBounds(), Vector2(1024, 768)) << "from the base";
}

TEST_F(WidgetTest, AScreenWhoseBaseOrOverrideFailsLoadsNothing)
{
    LogCapture log;
    EXPECT_FALSE(screen->LoadScreen("DATA:gui/widgets_override.lua")) << "no base to change";
    EXPECT_FALSE(screen->LoadScreen("DATA:gui/widgets_override.lua", "DATA:gui/missing.lua"));
    EXPECT_TRUE(log.Contains("missing.lua"));
    // Here the base is good and only the screen's script is missing. The base's widgets must not
    // appear on their own, which the checks for empty roots and an empty queue confirm.
    EXPECT_FALSE(screen->LoadScreen("DATA:gui/missing.lua", "DATA:gui/widgets.lua"));
    EXPECT_TRUE(screen->GetRoots().empty());
    EXPECT_EQ(screen->GetPendingCount(), 0u);
}

// What a screen file makes is counted before any widget is: a screen of a hundred thousand
// widgets, or of children nested ten thousand deep, is refused at once with the reason, under the
// bound of the game's screens or the smaller one of a script of the install folder; a script of
// such a screen that runs on is stopped by its bounds.
TEST_F(WidgetTest, AScreenThatBuildsTooMuchIsRefusedBeforeItIsMade)
{
    LogCapture log;
    struct Case
    {
        const char* file; // runs first, then crowded.lua
        bool bounded;
        bool loads;
        const char* refusal;
    };
    const Case cases[] = {
        {"crowd_few", false, true, ""},
        {"crowd_few", true, true, ""},
        {"crowd_many", false, false, "builds too many widgets (more than 4096)"},
        {"crowd_many", true, false, "builds too many widgets (more than 20)"},
        {"crowd_deep", false, false, "nests its widgets deeper than 32 levels"},
        {"crowd_slow", true, false, "ran too long"},
    };
    for (const Case& c : cases)
    {
        // A new screen for each row, so neither the limits nor the refusal of one row carry over
        // to the next.
        GUIScreen fresh(recording);
        // Without this the screen keeps its default bound of 4096 widgets. With it the bound is
        // 20, and the script itself runs under RunLimits, which is what stops crowd_slow.
        if (c.bounded)
            fresh.SetScriptLimits(Script::RunLimits(), 20);
        const std::string file = std::string("DATA:gui/") + c.file + ".lua";
        EXPECT_EQ(fresh.LoadScreen("DATA:gui/crowded.lua", file.c_str()), c.loads) << c.file;
        EXPECT_EQ(fresh.GetLoadRefusal(), c.refusal) << c.file;
        // Loaded roots may still be waiting to join, so both places are added up. A refused screen
        // has to leave nothing in either.
        EXPECT_EQ(fresh.GetRoots().size() + fresh.GetPendingCount(), c.loads ? 8u : 0u)
            << c.file;
    }
}

TEST_F(WidgetTest, AScreenIncludesASharedScriptOfTheGameDataOnce)
{
    LogCapture log;
    ASSERT_TRUE(Load("includes"));
    EXPECT_NE(Find("FromTheSharedScript"), nullptr);
    LuaTable& lua = screen->GetLuaTable();
    // The shared script counts its own runs in this global, so an include that succeeds without
    // running the file again can be told from one that runs it.
    int runs = 0;
    EXPECT_TRUE(lua.GetInt("SharedRuns", &runs));
    EXPECT_EQ(runs, 1) << "a second include of the same file does nothing";
    EXPECT_TRUE(lua.RunString("include('DATA:gui/shared_parts.lua')"));

    // Only scripts of the game's data, and only ones that run, are taken in.
    for (const char* path :
         {"CLOUD:gui/shared_parts.lua", "DATA:../gui/shared_parts.lua", "APPDATA:shared_parts.lua",
          "DATA:gui/missing.lua", "DATA:gui/broken_part.lua", "DATA:levels/level.vrk"})
        EXPECT_FALSE(lua.RunString(("include('" + std::string(path) + "')").c_str())) << path;
    // A wrong argument type has to end in a script error that RunString reports as false.
    EXPECT_FALSE(lua.RunString("include(nil)"));
    EXPECT_FALSE(lua.RunString("include({})"));
    EXPECT_TRUE(log.Contains("this part is broken"));
    EXPECT_TRUE(lua.GetInt("SharedRuns", &runs));
    // Several refused paths above name the shared script under another root or through '..'. The
    // unchanged count shows that none of them ran it.
    EXPECT_EQ(runs, 1);

    // A screen whose include fails does not load.
    EXPECT_FALSE(Load("includes_missing"));
    EXPECT_EQ(Find("NeverMade"), nullptr);
}

TEST_F(WidgetTest, OneExtensionPerType)
{
    auto w = LoadWidget(screen.get(), nullptr,
                        "{ name = 'W', width = 10, height = 10, button_ext = {} }");
    ButtonExt* first = w->GetExt<ButtonExt>();
    ASSERT_NE(first, nullptr);
    // A second extension of the same type is refused with null. The first one stays in place, so
    // pointers to it remain valid.
    EXPECT_EQ(w->AddExt(std::make_unique<ButtonExt>(w.get())), nullptr);
    EXPECT_EQ(w->GetExt<ButtonExt>(), first);
    EXPECT_EQ(w->GetExtensions().size(), 1u);
}

TEST_F(WidgetTest, ExtensionsFollowTheLoadOrder)
{
    auto w = LoadWidget(screen.get(), nullptr,
                        "{ name = 'W', width = 10, height = 10, tooltip_ext = {}, sound_ext = {},"
                        " text_ext = { font = 'default' }, parent_ext = {}, button_ext = {} }");
    std::vector<int> types;
    for (const auto& e : w->GetExtensions())
        types.push_back(e->GetType());
    // Lua tables keep no order of their keys, so the order comes from the loader and not from the
    // way the table is written.
    EXPECT_EQ(types, (std::vector<int>{WET_Parent, WET_Button, WET_Text, WET_Sound, WET_Tooltip}));
}

TEST_F(WidgetTest, EveryExtensionSeesTheEventAndItCountsOnce)
{
    auto w = LoadWidget(screen.get(), nullptr,
                        "{ name = 'W', width = 10, height = 10, button_ext = {},"
                        " text_ext = { font = 'default', can_edit = true } }");
    // Added last, so it comes after the button and the text. It records the press only if a
    // handled event is still passed on to the extensions that follow.
    RecordingExt* record = w->AddExt(std::make_unique<RecordingExt>(w.get()));
    InputEvent press(IET_ButtonDown);
    press.button = 1;
    EXPECT_TRUE(w->HandleEvent(UIEvent(UIE_Press, press, w.get())));
    EXPECT_EQ(record->codes, (std::vector<int>{UIE_Press})) << "after the button took it";
    EXPECT_TRUE(w->GetExt<TextExt>()->IsEditing()) << "the text took it too";
    for (uint32_t flag : {WF_Disabled, WF_Hidden, WF_Inactive})
    {
        // SetFlags replaces all flags, so each round tests one flag alone. The single code
        // recorded at the end shows that none of the three presses got through.
        w->SetFlags(flag);
        EXPECT_FALSE(w->HandleEvent(UIEvent(UIE_Press, press, w.get())));
    }
    EXPECT_EQ(record->codes.size(), 1u);
}

TEST_F(WidgetTest, DescendantsAreChildrenAtAnyDepthButNotTheWidgetItself)
{
    ASSERT_TRUE(Load("dispatch"));
    Widget* panel = Find("Panel");
    EXPECT_TRUE(Widget::IsDescendantOf(Find("Deep"), panel));
    EXPECT_TRUE(Widget::IsDescendantOf(Find("Inner"), panel));
    // A widget does not count as its own descendant, so code that means "this widget or anything
    // in it" has to compare for equality as well.
    EXPECT_FALSE(Widget::IsDescendantOf(panel, panel));
    EXPECT_FALSE(Widget::IsDescendantOf(Find("A"), panel));
    EXPECT_FALSE(Widget::IsDescendantOf(Find("Deep"), nullptr));
    EXPECT_FALSE(Widget::IsDescendantOf(Find("Deep"), Find("A")));
    // The screen position includes the positions of the parents above it, not only the widget's
    // own.
    EXPECT_EQ(Find("Deep")->GetScreenPosition(), Vector2(610, 360));
}

// Works on the "Panel" of a loaded screen. AddChild and RemoveChild only queue their change and
// the next update carries it out, so these tests look at the state both before and after a Tick.
class ParentExtTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        ASSERT_TRUE(Load("dispatch"));
        panel = Find("Panel");
        parent = panel->GetExt<ParentExt>();
    }
    // The panel is passed as the parent, but the new widget is not in its list of children until
    // AddChild and an update.
    std::unique_ptr<Widget> Child(const char* name, float w = 10, float h = 10)
    {
        auto c = std::make_unique<Widget>(panel);
        c->SetName(name);
        c->SetSize(w, h);
        return c;
    }
    Widget* panel = nullptr;
    ParentExt* parent = nullptr;
};

TEST_F(ParentExtTest, RemovedThenAddedInOneFrameStays)
{
    LogCapture log;
    Widget* inner = Find("Inner");
    parent->RemoveChild(inner);
    // The widget is still a child and only marked for removal, so adding it again withdraws the
    // removal. No warning may be logged for this.
    parent->AddChild(inner);
    Tick(0.0f);
    EXPECT_TRUE(parent->Contains(inner));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ParentExtTest, AddedThenRemovedInOneFrameIsNeverAChild)
{
    auto c = Child("Fresh");
    // The handle is taken before ownership moves away. It answers null once the widget is deleted,
    // which the raw pointer cannot show.
    auto handle = c->GetHandle();
    Widget* fresh = c.get();
    parent->AddChild(std::move(c));
    EXPECT_FALSE(parent->Contains(fresh)) << "joins at the next update";
    EXPECT_TRUE(parent->IsPendingAddition(fresh));
    parent->RemoveChild(fresh);
    EXPECT_TRUE(handle.Get()) << "deleted by the screen's next update, not at once";
    Tick(0.0f);
    EXPECT_FALSE(handle.Get());
}

TEST_F(ParentExtTest, RemovingTwiceOrAStrangerWarns)
{
    LogCapture log;
    Widget* inner = Find("Inner");
    parent->RemoveChild(inner);
    parent->RemoveChild(inner);
    // Exactly one warning for two calls, so the first removal was silent and only the repeated one
    // is reported.
    EXPECT_EQ(log.Count("ParentExt removing child that was already removed: Inner"), 1);
    parent->RemoveChild(Find("A"));
    EXPECT_EQ(log.Count("ParentExt removing widget that is not a child: A"), 1);
    auto handle = inner->GetHandle();
    Tick(0.0f);
    // One update takes the widget out of the list. Its deletion is checked only after a second
    // one.
    EXPECT_FALSE(parent->Contains(inner));
    Tick(0.0f);
    EXPECT_FALSE(handle.Get());
}

TEST_F(ParentExtTest, GrowBoundsJoinsTheVisibleChildren)
{
    auto owner = std::make_unique<Widget>(screen.get());
    owner->SetName("Owner");
    ParentExt* p = owner->AddExt(std::make_unique<ParentExt>(owner.get()));
    for (auto [name, x, y, w, h, hidden] : {std::tuple{"a", 10.0f, 10.0f, 50.0f, 20.0f, false},
                                            std::tuple{"b", 100.0f, -5.0f, 30.0f, 30.0f, false},
                                            std::tuple{"c", 500.0f, 500.0f, 30.0f, 30.0f, true}})
    {
        auto c = std::make_unique<Widget>(owner.get());
        c->SetName(name);
        c->SetPosition(Vector2(x, y));
        // The child's own rectangle after RecalcSize comes from its text extension.
        auto text = std::make_unique<TextExt>(c.get());
        text->SetWideText(std::u16string(size_t(w / 10), u'x'));
        text->SetScale(Vector2(1.0f, h / 20.0f));
        c->AddExt(std::move(text));
        if (hidden)
            c->AddFlags(WF_Hidden);
        p->AddChild(std::move(c));
    }
    // The children are still queued at this point. Without the update RecalcSize would find none
    // to join.
    p->Update(0.0f);
    LogCapture log;
    owner->RecalcSize();
    // The visible children cover (10, 10) to (60, 30) and (100, -5) to (130, 25). The owner's own
    // empty rectangle at the origin is joined too, so the left edge is 0 and not 10. The hidden
    // child at 500 adds nothing.
    EXPECT_EQ(owner->GetHitTopLeft(), Vector2(0, -5));
    EXPECT_EQ(owner->GetHitBottomRight(), Vector2(130, 30));
    EXPECT_EQ(owner->GetWidth(), 130.0f);
    EXPECT_EQ(owner->GetHeight(), 35.0f);
}

TEST_F(ParentExtTest, HiddenChildrenStillUpdate)
{
    Widget* inner = Find("Inner");
    RecordingExt* record = Record("Inner");
    inner->AddFlags(WF_Hidden);
    Tick(0.1f, 3);
    EXPECT_EQ(record->updates, 3);
    // The point would hit the hidden child, so the hit falls through to the panel behind it.
    EXPECT_EQ(screen->GetWidgetAt(Vector2(515, 315)), panel);
}

TEST_F(ParentExtTest, BroadcastsReachActiveDescendants)
{
    RecordingExt* inner = Record("Inner");
    RecordingExt* deep = Record("Deep");
    RecordingExt* self = Record("Panel");
    EXPECT_TRUE(panel->HandleEvent(UIEvent(UIE_Reset, InputEvent::Empty(), panel)));
    EXPECT_EQ(inner->codes, (std::vector<int>{UIE_Reset}));
    EXPECT_EQ(deep->codes, (std::vector<int>{UIE_Reset}));
    // The panel's other extensions see the event once as well: passing it down does not send it
    // back up.
    EXPECT_EQ(self->codes, (std::vector<int>{UIE_Reset}));
    // Only the widget between the panel and "Deep" is made inactive. "Deep" itself stays active
    // and still misses the event, because its parent no longer passes it on.
    Find("Box")->AddFlags(WF_Inactive);
    panel->HandleEvent(UIEvent(UIE_ModalOpened, InputEvent::Empty(), panel));
    EXPECT_EQ(deep->codes.size(), 1u) << "an inactive child passes nothing on";
    EXPECT_FALSE(parent->OnEvent(UIEvent(UIE_LoseFocus, InputEvent::Empty(), panel)))
        << "focus loss is not passed down";
}
} // namespace
