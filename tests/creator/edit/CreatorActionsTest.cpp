// The Creator's actions over real objects with square collision masks: the placement test,
// dragging into an obstacle, nudges, attachments, adding and returning, rotating, the drawing
// order, lock and hint flags, flipping the hero, the emotion and the level properties. An
// action on its own edits for a stand-in session; what a drag's drop does with the action (the
// mode's return to the toolbar, the record, the slide, the undo) is the Creator's, so those
// tests drive a Builder or a level editor.
#include "creator/edit/CreatorActions.h"

#include "StandInSession.h"
#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "creator/Builder.h"
#include "creator/Creator.h"
#include "creator/LevelEditor.h"
#include "creator/edit/CreatorLinks.h"
#include "extensions/ExtensionSetup.h"
#include "extensions/FlippableExtension.h"
#include "extensions/LevelEditorExtension.h"
#include "fxengine/FXBase.h"
#include "fxengine/FXManager.h"
#include "fxengine/FXParticle.h"
#include "gui/InputEvent.h"
#include "math/FixedConstants.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Model.h"
#include "physics/PixelCollision.h"
#include "progress/GameUtil.h"
#include "script/LuaLibManager.h"
#include "simulator/Simulator.h"
#include "support/CreatorServicesScope.h"
#include "support/ScreenTestSupport.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>

namespace
{
using TestSupport::LogCapture;
using TestSupport::StandInSession;

// The hub a level of these tests stands in, with no player library.
using ActionsGame = ScreenTest::HubGameState;

// Holders and attachable objects by id: an attachable object snaps 20 units above a holder
// when it comes within 30 units of it. The other questions get the Creator's own answers.
struct FakeAttachments : CreatorLinks
{
    explicit FakeAttachments(bool heroes = true) : CreatorLinks(nullptr, heroes) {}

    // Ids are used throughout instead of pointers. `attachedTo` maps an object to its holder and
    // `held` maps a holder to its objects in the order they were attached, so the two describe the
    // same links from both ends.
    std::set<int> attachable;
    std::set<int> holders;
    std::map<int, int> attachedTo;
    std::map<int, std::vector<int>> held;
    // Ids of the holders whose highlight is switched on at the moment; a test expects it to be
    // empty again once the drag is over.
    std::set<int> highlighted;

    bool IsAttachable(Object& o) const override { return attachable.count(o.GetID()) > 0; }
    bool IsHolder(Object& o) const override { return holders.count(o.GetID()) > 0; }
    // Zero stands for "not attached", so a caller needs no second question before using the id.
    int AttachedTo(Object& o) const override
    {
        const auto it = attachedTo.find(o.GetID());
        return it == attachedTo.end() ? 0 : it->second;
    }
    // Takes the object off its old holder first, in both maps, so attaching it again leaves no
    // stale or double entry. A null holder stops after that step, which makes the call a plain
    // detach that leaves the position alone.
    void AttachTo(Object& o, Object* holder) override
    {
        if (const auto it = attachedTo.find(o.GetID()); it != attachedTo.end())
        {
            auto& list = held[it->second];
            list.erase(std::remove(list.begin(), list.end(), o.GetID()), list.end());
            attachedTo.erase(it);
        }
        if (!holder)
            return;
        attachedTo[o.GetID()] = holder->GetID();
        held[holder->GetID()].push_back(o.GetID());
        // The y axis grows downwards, so minus 20 is above: a holder at (300, 300) puts the object
        // at (300, 280).
        o.ForcePosition(holder->GetPosition() + Vector2F(Fixed(0), Fixed(-20)));
    }
    bool MustBeAttached(Object&) const override { return false; }
    std::string AttachmentType(Object&) const override { return "holder"; }
    // Compares squared lengths to do without a square root. The limit of 900 is exclusive: an
    // object 29 units away is accepted, one exactly 30 units away is not.
    bool Accepts(Object& holder, Object& o) const override
    {
        return (o.GetPosition() - holder.GetPosition()).LengthSqr() < Fixed(900);
    }
    bool FreeFor(Object&, Object&) const override { return true; }
    // Looks the id up with `find` because a const method can't use the map's `operator[]`, which
    // would add an empty list for a holder without entries.
    std::vector<int> AttachedIds(Object& h) const override
    {
        const auto it = held.find(h.GetID());
        return it == held.end() ? std::vector<int>() : it->second;
    }
    // Changes the holder's list alone, as does RemoveAttached below; `attachedTo` keeps its value,
    // so a caller that wants both ends changed goes through AttachTo.
    void AddAttached(Object& h, int id) override { held[h.GetID()].push_back(id); }
    void RemoveAttached(Object& h, int id) override
    {
        auto& list = held[h.GetID()];
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    }
    void ShowAttachHighlight(Object& h, bool show) override
    {
        if (show)
            highlighted.insert(h.GetID());
        else
            highlighted.erase(h.GetID());
    }
    // Sets up a finished link for a test without moving anything, so the object has to be placed
    // at its attach point beforehand. It doesn't detach first: called twice for one object, it
    // would leave the id in two lists.
    void Attach(Object* object, Object* holder)
    {
        attachable.insert(object->GetID());
        holders.insert(holder->GetID());
        attachedTo[object->GetID()] = holder->GetID();
        held[holder->GetID()].push_back(object->GetID());
    }
};

// Gives each test its own scratch data folder, a level to put objects in and a handful of
// blueprints written as Lua files. Tests place objects with Make, steer the cursor, run an action
// and then read positions, marks, flags or the history.
class CreatorActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        // The test's name goes into the folder name, so tests don't share blueprint files.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_dir = TestSupport::MakeScratchDir("actions-" + name);
        std::filesystem::create_directories(m_dir + "data/objects");
        Filepath::RegisterAlias("DATA", m_dir + "data");
        // Built here and not with the fixture's members, so that the DATA alias already points at
        // the scratch folder when the services start.
        m_services.emplace(&m_game);
        Blueprint("crate", "");
        Blueprint("platform", "");
        Blueprint("hero", "main_character = true");
        // The three rotation blueprints cover the kinds of division count that SnapAngle tells
        // apart: a positive count snaps, while zero and a negative count leave the angle as it is.
        Blueprint("square", "rotate_divisions = 4");
        Blueprint("free", "rotate_divisions = 0");
        Blueprint("fixed", "rotate_divisions = -1");
        Blueprint("holder", "");
        std::ofstream(m_dir + "data/objects/plank.lua")
            << "ObjectData = { Extensions = { LevelEditorExtension = {}, PlatformExtension = {} "
               "} }\n";
        std::ofstream(m_dir + "data/objects/flipper.lua")
            << "ObjectData = { Extensions = { LevelEditorExtension = {}, FlippableExtension = {} "
               "} }\n";
    }
    void TearDown() override
    {
        // Ends the services while the game state and the alias table they were started with still
        // exist.
        m_services.reset();
        SetDebugOutputEnabled(true);
    }
    // Pastes `params` into the LevelEditorExtension table, so it has to be valid Lua table
    // content. An empty string gives an empty table, which still puts the extension on the object.
    void Blueprint(const std::string& name, const std::string& params)
    {
        std::ofstream(m_dir + "data/objects/" + name + ".lua")
            << "ObjectData = { Extensions = { LevelEditorExtension = { " << params << " } } }\n";
    }
    // An object of the level with a solid square mask of `size` centred on (x, y).
    static Object* Make(const char* blueprint, int x, int y, int size = 10)
    {
        return TestSupport::PutInLevel(blueprint, x, y, size);
    }
    // Sends a motion event and nothing more. A running action takes up the new position when the
    // test calls its Update, so the two calls go together.
    static void MoveCursor(Creator& creator, int x, int y)
    {
        InputEvent event;
        event.type = IET_Motion;
        event.x = x;
        event.y = y;
        creator.OnInputEvent(event);
    }
    // Whole numbers convert to Fixed without rounding, which is why the tests can compare
    // positions with plain equality.
    static Vector2F At(int x, int y) { return Vector2F(Fixed(x), Fixed(y)); }
    // Lists the level's objects in their current order as name plus id, for example "crate12". The
    // id keeps two objects of one blueprint apart, so a swap between them shows up in a
    // comparison.
    static std::vector<std::string> Order()
    {
        std::vector<std::string> names;
        for (Object* object : TestSupport::LevelSimulator()->GetCurrentObjects())
            names.push_back(object->GetName() + std::to_string(object->GetID()));
        return names;
    }
    // A failed drop sends the object sliding to its resting place; ending the slides at once lets
    // a test check that place without running frames.
    static void Settle(Creator& creator) { creator.Edits().StopAllSlides(); }

    // Members are destroyed in reverse order, so these two scopes, declared first, outlast the
    // game state and the services.
    TestSupport::AliasTableScope m_aliases;
    TestSupport::RandomStateScope m_random;
    ActionsGame m_game;
    std::optional<TestSupport::CreatorServicesScope> m_services;
    std::string m_dir;
};

TEST_F(CreatorActionsTest, PlacementTestFollowsTheModeAndTheLevel)
{
    struct Case
    {
        // 0 asks the level editor's session, 1 the Builder's.
        int mode;
        int x, y;
        bool blocked;
        const char* why;
    };
    // A mask of 10 centred on x covers x - 5 to x + 4. At x = 15 that is 10 to 19, one short of
    // the editor's inner area, and at x = 16 it is 11 to 20, which just reaches it. The editor
    // thus blocks an object that lies wholly outside, whereas the Builder blocks one as soon as a
    // part sticks out: at x = 4 the mask covers -1 to 8.
    const Case cases[] = {
        {0, 500, 300, false, "inside the inner area"},
        {0, 10, 300, true, "wholly in the left border strip"},
        {0, 16, 300, false, "one column reaches x = 20"},
        {0, 15, 300, true, "the last column stops at x = 19"},
        {0, 500, 753, false, "one row reaches y = 748"},
        {0, 500, 754, true, "the first row starts at y = 749"},
        {1, 500, 300, false, "inside the play area"},
        {1, 4, 300, true, "reaches x < 1"},
        {1, 6, 300, false, "stays right of x = 0"},
        {1, 500, 764, true, "reaches y = 768"},
        {1, 1019, 300, false, "stops at x = 1023"},
    };
    // The test's screens have no buttons; the Builder's links put one at x = 300 on demand.
    struct Buttons : CreatorLinks
    {
        Buttons() : CreatorLinks(nullptr, false) {}
        // The exact float comparison works because the object asked about stands at precisely x =
        // 300.
        bool IsOnButton(const Vector2& at) const override { return at300 && at.x == 300.0f; }
        bool at300 = false;
    } buttons;
    StandInSession editor(CreatorKind::kLevelEditor);
    StandInSession builder(CreatorKind::kBuilder, &buttons);
    for (const Case& c : cases)
    {
        Object* object = Make("crate", c.x, c.y);
        EditSession* session = c.mode == 0 ? &editor : &builder;
        EXPECT_EQ(IsAnyObjectBlocked(session, {object}), c.blocked) << c.why << " " << c.x;
        // Taken out again so that it can't block the object of the next case, which may stand on
        // the same spot.
        TestSupport::LevelSimulator()->RemoveObject(object);
    }
    // With no objects there is nothing to block, so the answer is false and not an error.
    EXPECT_FALSE(IsAnyObjectBlocked(&editor, {}));
    // Touching another object blocks in both modes; a button blocks in the Builder.
    Object* a = Make("crate", 300, 300);
    Object* b = Make("crate", 305, 300);
    EXPECT_TRUE(IsAnyObjectBlocked(&editor, {a}));
    EXPECT_TRUE(IsAnyObjectBlocked(&builder, {b}));
    // Now 395 to 404, well clear of the other, so what blocks after this can only be the button.
    b->ForcePosition(At(400, 300));
    EXPECT_FALSE(IsAnyObjectBlocked(&builder, {a}));
    buttons.at300 = true;
    EXPECT_TRUE(IsAnyObjectBlocked(&builder, {a}));
    EXPECT_FALSE(IsAnyObjectBlocked(&editor, {a}));
}

TEST_F(CreatorActionsTest, DragIntoAnObstacleShowsTheLastValidSpotAndSlidesThere)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Object* crate = Make("crate", 100, 100);
    Make("crate", 200, 100);
    // The cursor has to be on the object before the action begins, because the drag's offset is
    // measured from where the cursor was at that moment.
    MoveCursor(editor, 100, 100);
    editor.Edits().BeginAction(MakeMoveAction(&editor.Edits(), {crate}));
    // A borrowed pointer: the session owns the action and hands it on when it finishes, so the
    // pointer is used before that call and not after it.
    auto* move = static_cast<MoveAction*>(editor.Edits().GetCurrentAction());
    // One jump onto the wall: the back search walks 20-unit steps back to a free spot.
    MoveCursor(editor, 200, 100);
    move->Update();
    EXPECT_EQ(crate->GetPosition(), At(200, 100)) << "the object stays under the cursor";
    // The mark shows the user that a drop here would fail, though the object is still drawn at the
    // cursor.
    EXPECT_EQ(crate->GetBlockedMark(), 1);
    EXPECT_EQ(move->GetOffset(), At(100, 0));
    // The wall covers 195 to 204. One step back from 100 gives 80, which puts the crate at 180,
    // covering 175 to 184, and that is free.
    EXPECT_EQ(move->GetLastValidOffset(), At(80, 0));
    // The drop fails, the object slides to the last valid spot and the move is recorded.
    editor.Edits().FinishCurrentAction();
    Settle(editor);
    EXPECT_EQ(crate->GetPosition(), At(180, 100));
    EXPECT_EQ(crate->GetBlockedMark(), 0);
    // An assertion that stops the test, since the next line reads entry 0 and needs it to exist.
    ASSERT_EQ(editor.GetHistory().Size(), 1u);
    EXPECT_STREQ(editor.GetHistory().Entry(0)->GetName(), "Move");
    // Goes back to where the drag began, not to the rejected spot under the cursor, and takes the
    // entry out of the history.
    editor.Edits().Undo();
    EXPECT_EQ(crate->GetPosition(), At(100, 100));
    EXPECT_EQ(editor.GetHistory().Size(), 0u);
}

// A dragged piece lands where it is let go, a few units off flush with a neighbour or not: the
// drag follows the cursor and nothing else moves it.
TEST_F(CreatorActionsTest, ADraggedPieceLandsWhereItIsLetGo)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    Object* ground = Make("plank", 300, 300, 20);
    Object* plank = Make("plank", 500, 100, 20);
    // The ground covers 290 to 309 and the plank at x = 320 covers 310 to 329, so they sit side by
    // side without sharing a column. All four heights are therefore free places, and each has to
    // be kept exactly even though it is nearly level with, or nearly on top of, the ground.
    for (int cursorY : {304, 296, 283, 268})
    {
        SCOPED_TRACE(cursorY);
        // Every round starts from the same place, with the cursor put back on the plank, so the
        // offset is again simply the cursor's way.
        plank->ForcePosition(At(500, 100));
        MoveCursor(builder, 500, 100);
        builder.Edits().BeginAction(MakeMoveAction(&builder.Edits(), {plank}));
        MoveCursor(builder, 320, cursorY);
        builder.Edits().GetCurrentAction()->Update();
        EXPECT_EQ(plank->GetPosition(), At(320, cursorY));
        builder.Edits().FinishCurrentAction();
        Settle(builder);
        // Checked again after the slides have ended, because a correction made by the drop would
        // show up here and not in the check before it.
        EXPECT_EQ(plank->GetPosition(), At(320, cursorY)) << "dropped there";
    }
    EXPECT_EQ(ground->GetPosition(), At(300, 300));
}

TEST_F(CreatorActionsTest, DragBackToTheStartIsNotRecordedAndNudgesMerge)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Object* crate = Make("crate", 100, 100);
    MoveCursor(editor, 100, 100);
    editor.Edits().BeginAction(MakeMoveAction(&editor.Edits(), {crate}));
    MoveCursor(editor, 150, 120);
    // This update really moves the crate, so the empty history further down comes from the return
    // to the start and not from a drag that did nothing.
    editor.Edits().GetCurrentAction()->Update();
    EXPECT_EQ(crate->GetPosition(), At(150, 120));
    MoveCursor(editor, 100, 100);
    editor.Edits().GetCurrentAction()->Update();
    editor.Edits().FinishCurrentAction();
    // What counts is the offset at the drop: it is zero again, so there is nothing an undo could
    // take back.
    EXPECT_EQ(editor.GetHistory().Size(), 0u);
    EXPECT_EQ(crate->GetPosition(), At(100, 100));

    editor.Edits().SelectObject(crate);
    // The two steps add up to (1, 2). They share one entry, so a single undo has to take back both
    // and land on (100, 100) again.
    editor.Edits().NudgeSelection(1, 0);
    editor.Edits().NudgeSelection(0, 2);
    EXPECT_EQ(crate->GetPosition(), At(101, 102));
    ASSERT_EQ(editor.GetHistory().Size(), 1u) << "two nudges make one entry";
    editor.Edits().Undo();
    EXPECT_EQ(crate->GetPosition(), At(100, 100));
}

TEST_F(CreatorActionsTest, HeroMayNotBeDraggedOverTheToolbar)
{
    StandInSession builder(CreatorKind::kBuilder);
    // The cursor goes 10 units past this edge below, which carries the object's centre over it, as
    // the drag started on the centre.
    const int line = static_cast<int>(builder.GetToolbarEdge());
    for (const char* name : {"hero", "crate"})
    {
        Object* object = Make(name, 300, 300);
        builder.MoveCursor(300, 300);
        MoveAction move(&builder, {object});
        builder.MoveCursor(300, line + 10);
        move.Update();
        // The crate may be let go here, since that is how it returns to the toolbar. The hero
        // can't go back there, so the same place is marked as blocked for it.
        EXPECT_EQ(object->GetBlockedMark(), std::string(name) == "hero" ? 1 : 0) << name;
        move.Undo();
        // The next object starts on the same spot and would collide with this one if it stayed.
        TestSupport::LevelSimulator()->RemoveObject(object);
    }
}

TEST_F(CreatorActionsTest, MovingAHolderTakesItsAttachedObjectsAlong)
{
    FakeAttachments fake;
    StandInSession editor(CreatorKind::kLevelEditor, &fake);
    Object* holder = Make("holder", 300, 300);
    Object* item = Make("crate", 300, 280);
    // The item already stands 20 above the holder, where AttachTo would have put it, so the link
    // and the position agree from the start.
    fake.Attach(item, holder);
    editor.MoveCursor(300, 300);
    // Only the holder is handed in; the action finds the item through the links and adds it to its
    // own list.
    MoveAction move(&editor, {holder});
    editor.MoveCursor(400, 300);
    move.Update();
    EXPECT_EQ(item->GetPosition(), At(400, 280));
    // The holder and the item it gathered.
    EXPECT_EQ(move.GetObjects().size(), 2u);
    move.Undo();
    EXPECT_EQ(item->GetPosition(), At(300, 280));
    EXPECT_EQ(holder->GetPosition(), At(300, 300));
    EXPECT_EQ(move.GetObjects().size(), 1u) << "the gathered object leaves the action";
}

TEST_F(CreatorActionsTest, DroppedOnAHolderTheFlagsFollowTheHolder)
{
    struct Case
    {
        bool hintable, locked;             // the dragged object's flags
        bool holderHintable, holderLocked; // the holder's
        bool wantHintable, wantLocked;
    };
    // In these cases the object stays locked only if it was locked and the holder is too. It stays
    // hintable only if it was hintable and the holder is hintable or locked. The first case loses
    // both flags to a holder with neither, and the third keeps both because the holder is locked.
    const Case cases[] = {
        {true, true, false, false, false, false}, {true, true, true, false, true, false},
        {true, true, false, true, true, true},    {false, true, false, true, false, true},
        {true, false, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        FakeAttachments fake;
        Creator editor(TestSupport::LevelContext(&fake), LevelEditor::Maker());
        Object* holder = Make("holder", 300, 300);
        Object* item = Make("crate", 100, 100);
        // Registered by hand and not with Attach, which would record the link already; here the
        // drop itself has to make it.
        fake.holders.insert(holder->GetID());
        fake.attachable.insert(item->GetID());
        auto* editorItem = item->GetExtension<LevelEditorExtension>();
        auto* editorHolder = holder->GetExtension<LevelEditorExtension>();
        // The setters leave each other's flag alone, so a case can start with both set. The
        // actions are what clear one for the other.
        editorItem->SetHintable(c.hintable);
        editorItem->SetLocked(c.locked);
        editorHolder->SetHintable(c.holderHintable);
        editorHolder->SetLocked(c.holderLocked);
        MoveCursor(editor, 100, 100);
        editor.Edits().BeginAction(MakeMoveAction(&editor.Edits(), {item}));
        // The highlight is on as soon as the drag begins, before the cursor has moved.
        EXPECT_EQ(fake.highlighted.count(holder->GetID()), 1u);
        // The drag carries the item to (300, 290), 10 units from the holder. The squared distance
        // of 100 is below 900, so the holder accepts it and AttachTo moves it up to (300, 280).
        MoveCursor(editor, 300, 290);
        editor.Edits().GetCurrentAction()->Update();
        EXPECT_EQ(item->GetPosition(), At(300, 280)) << "snapped to the attach point";
        editor.Edits().FinishCurrentAction();
        EXPECT_EQ(editor.GetHistory().Size(), 1u);
        EXPECT_EQ(editorItem->IsHintable(), c.wantHintable);
        EXPECT_EQ(editorItem->IsLocked(), c.wantLocked);
        EXPECT_TRUE(fake.highlighted.empty());
        // One undo takes back everything the drop did: the position, the link and both flags.
        editor.Edits().Undo();
        EXPECT_EQ(item->GetPosition(), At(100, 100));
        EXPECT_EQ(fake.attachedTo.count(item->GetID()), 0u);
        EXPECT_EQ(editorItem->IsHintable(), c.hintable);
        EXPECT_EQ(editorItem->IsLocked(), c.locked);
        // Empties the level, so the objects of this case don't stand in the way of the next one,
        // which uses the same places.
        editor.Files().ResetLevel();
    }
}

TEST_F(CreatorActionsTest, AddCancelOutcomes)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.GetToolbar().AddItem("crate", -1);
    Make("crate", 500, 300); // an obstacle
    // The height from which a drop counts as being over the toolbar; the last case goes 20 units
    // beyond it.
    const int line =
        static_cast<int>(EditControl::kBottomGroupTop + EditControl::kToolbarDropOffset);
    using AddKind = CreatorAction::AddKind;
    struct Case
    {
        AddKind kind;
        Vector2F start;  // where the new objects appear
        Vector2F cursor; // where they are dropped
        bool recorded;
        size_t objectsLeft; // in the level, the obstacle included
        const char* why;
    };
    // The obstacle covers 495 to 504 in x. The paste at 505 covers 500 to 509 and so still
    // overlaps it, and it began on the obstacle itself, so it has no valid spot to fall back on.
    // The second case began on free ground and does have one.
    const Case cases[] = {
        {AddKind::kFromToolbar, At(100, 100), At(200, 100), true, 2, "a free drop is recorded"},
        {AddKind::kFromToolbar, At(100, 100), At(500, 300), true, 2,
         "blocked drop stays at the last valid spot"},
        {AddKind::kFromToolbar, At(500, 300), At(500, 300), false, 1,
         "never valid: back into the toolbar"},
        {AddKind::kPaste, At(500, 300), At(505, 300), false, 1, "a paste never valid is deleted"},
        {AddKind::kCopy, At(100, 100), At(100, line + 20), false, 1, "dropped over the toolbar"},
    };
    for (const Case& c : cases)
    {
        // Created without being put in the level, unlike what Make does, because adding it is the
        // action's job.
        Object* object = ObjectManager::GetInstance()->CreateObject("crate");
        PixelCollision& collision = object->GetModel()->GetCollision();
        // Builds by hand the solid mask that Make would have given it: 10 by 10, centred on the
        // object.
        collision.SetOffset(At(-5, -5));
        collision.SetSize(10, 10);
        // The index runs row by row: 37 sets column 7 of row 3.
        for (int i = 0; i < 100; ++i)
            collision.GetMask()->Put(i % 10, i / 10, true);
        object->ForcePosition(c.start);
        // The cursor goes to the start before the action is made, for the same reason as in a
        // drag: the way to the drop is measured from here.
        MoveCursor(editor, c.start.x.ToInt(), c.start.y.ToInt());
        std::unique_ptr<AddObjectAction> add;
        if (c.kind == AddKind::kFromToolbar)
            add = std::make_unique<AddObjectAction>(&editor.Edits(), std::vector<Object*>{object},
                                                    c.start);
        else
            add =
                std::make_unique<AddObjectAction>(&editor.Edits(), std::vector<Object*>{object}, 0);
        // Decides what happens to an object that can't stay: from the toolbar it goes back there,
        // while a paste or a copy is deleted.
        add->SetAddKind(c.kind);
        MoveCursor(editor, c.cursor.x.ToInt(), c.cursor.y.ToInt());
        // Lets the action see the drop place before it is handed over; after the move below, `add`
        // is null.
        add->Update();
        editor.Edits().BeginAction(std::move(add));
        editor.Edits().FinishCurrentAction();
        Settle(editor);
        // Removed objects wait in a queue. Without this flush the count below could still include
        // them.
        TestSupport::LevelSimulator()->FlushPendingRemovals();
        EXPECT_EQ(editor.GetHistory().Size(), c.recorded ? 1u : 0u) << c.why;
        EXPECT_EQ(TestSupport::LevelSimulator()->GetCurrentObjects().size(), c.objectsLeft)
            << c.why;
        if (c.recorded)
        {
            // Undoing an add takes the object out of the level again, which leaves the obstacle
            // alone and the history empty for the next case.
            editor.Edits().Undo();
            EXPECT_EQ(TestSupport::LevelSimulator()->GetCurrentObjects().size(), 1u) << c.why;
        }
        else if (c.objectsLeft == 2)
        {
            TestSupport::LevelSimulator()->RemoveObject(object);
        }
    }
}

TEST_F(CreatorActionsTest, ReturnAndUndoRestoreOrderToolbarAndHolders)
{
    FakeAttachments fake(false);
    StandInSession builder(CreatorKind::kBuilder, &fake);
    Object* a = Make("crate", 100, 100);
    Object* holder = Make("holder", 300, 300);
    Object* b = Make("crate", 300, 280);
    Object* c = Make("crate", 500, 100);
    fake.Attach(b, holder);
    // The order is crate, holder, crate, crate. The undo has to rebuild exactly this list,
    // whatever order the objects are returned in.
    const auto before = Order();
    ItemStock& toolbar = builder.GetStock();
    const int itemsBefore = builder.stock.Count();
    {
        // The return happens in the constructor. The objects are listed out of level order on
        // purpose, so that putting them back in the listed order would fail the comparison with
        // `before`.
        ReturnAction ret(&builder, {c, a, b}, &toolbar, nullptr);
        // Only the holder is left, as it was not among the returned objects.
        EXPECT_EQ(TestSupport::LevelSimulator()->GetCurrentObjects().size(), 1u);
        EXPECT_TRUE(fake.held[holder->GetID()].empty()) << "detached from its holder";
        EXPECT_EQ(builder.stock.Count(), itemsBefore + 3) << "one slot per returned crate";
        // False tells the history that the user's step isn't complete yet and that it should go on
        // with the entry before this one.
        EXPECT_FALSE(ret.Undo()) << "the older move is undone too";
        EXPECT_TRUE(ret.DiscardWhenOldest()) << "left oldest, it has lost its move";
        EXPECT_EQ(Order(), before);
        // Both ends of the link are checked, since the fake keeps them in separate maps.
        EXPECT_EQ(fake.held[holder->GetID()], std::vector<int>{b->GetID()});
        EXPECT_EQ(fake.attachedTo[b->GetID()], holder->GetID());
    }
    // A return that is a step of its own (a slide ended over the toolbar) ends the undo, and
    // stays in the history as its oldest step.
    {
        const std::unique_ptr<CreatorAction> ret = MakeReturnStep(&builder, a, &toolbar);
        // True stops the undo here, because no move belongs to this return.
        EXPECT_TRUE(ret->Undo());
        EXPECT_FALSE(ret->DiscardWhenOldest());
        EXPECT_EQ(Order(), before);
    }
    // A discarded return destroys its objects; the handles keep the discard safe.
    {
        const ObjectHandle handle = a->GetHandle();
        ReturnAction ret(&builder, {a}, &toolbar, nullptr);
        // The returned object is out of the level but still alive, since an undo may have to bring
        // it back.
        EXPECT_TRUE(handle);
        ret.Discard();
        EXPECT_FALSE(handle);
        // The second call finds an empty handle and has nothing left to destroy.
        ret.Discard();
    }
}

TEST_F(CreatorActionsTest, DragOntoTheToolbarThenOneUndoBringsItBackWhereItWas)
{
    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    Object* crate = Make("crate", 300, 300);
    const int line =
        static_cast<int>(EditControl::kBottomGroupTop + EditControl::kToolbarDropOffset);
    MoveCursor(builder, 300, 300);
    builder.Edits().BeginAction(MakeMoveAction(&builder.Edits(), {crate}));
    MoveCursor(builder, 300, line + 20);
    builder.Edits().GetCurrentAction()->Update();
    // Taken before the drop because the object is destroyed there. After that the raw pointer must
    // not be touched, and the handle is what can still be asked.
    const ObjectHandle handle = crate->GetHandle();
    builder.Edits().FinishCurrentAction();
    EXPECT_TRUE(TestSupport::LevelSimulator()->GetCurrentObjects().empty());
    EXPECT_FALSE(handle) << "the Builder keeps no history: the return is discarded at once";
}

// Both ways an object goes back into the toolbar (a return action, and a slide that ends over
// the toolbar) stop the object's own effects and shrink its picture away where it stood.
TEST_F(CreatorActionsTest, AReturnedObjectShrinksItsOwnPictureAwayAndStopsItsEffects)
{
    std::filesystem::create_directories(m_dir + "data/images");
    std::filesystem::create_directories(m_dir + "data/effects/world");
    std::filesystem::copy_file(TestSupport::SourcePath("tests/gui/data/animations/disc.png"),
                               m_dir + "data/images/crate.png");
    // One motion with one animation, so the object has exactly one picture whose path can be
    // compared with the effect's.
    std::ofstream(m_dir + "data/objects/pictured.lua")
        << "ObjectData = { Extensions = { LevelEditorExtension = {} }, MotionModel = { Motions = "
           "{ { Name = 'show', Animations = { { Path = 'DATA:images/crate.png', Name = 'body', "
           "MinFreq = 0, MaxFreq = 0 } } } }, DefaultAnimation = 'show' } }\n";
    // The first is the effect a return starts, the second plays the part of the object's own.
    // Their particles name a picture that isn't written to the scratch folder, so finding the
    // crate's path there shows that it was taken over from the object.
    for (const char* name : {"toolbar_return", "glow"})
        std::ofstream(m_dir + "data/effects/world/" + name + ".lua")
            << "Effect = { FXType = 'Static', PlaysWhilePaused = true, Data = { Particles = { "
               "animation = 'DATA:images/none.png' } } }\n";
    const TestSupport::EffectsScope engine;
    ASSERT_TRUE(engine.ok);
    FXManager& effects = *FXManager::GetInstance();
    const struct
    {
        const char* path;
        // In the first case the action lives only for the length of the call, which is enough
        // because its constructor does the returning.
        std::function<void(Creator&, Object*)> send;
    } cases[] = {
        {"return action", [](Creator& builder, Object* object)
         { ReturnAction ret(&builder.Edits(), {object}, &builder.GetToolbar(), nullptr); }},
        {"slide over the toolbar",
         [](Creator& builder, Object* object) { builder.Edits().ReturnObjectToToolbar(object); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Clears what the case before left running, so its shrinking picture can't be mistaken for
        // this one's.
        effects.StopAllEffects();
        Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
        Object* object = Make("pictured", 200, 150);
        ASSERT_NE(object, nullptr);
        // Read before the object is sent away, as the test doesn't touch the object after that.
        const std::string picture =
            object->GetMotionModel()->GetCurrentMotion()->GetCurrentAnim()->GetPath();
        FXHandle own = effects.SpawnEffect("world/glow", object);
        ASSERT_TRUE(own.IsValid());
        c.send(builder, object);
        EXPECT_FALSE(own.IsValid()) << "the object's own effects stop";
        EXPECT_EQ(builder.GetToolbar().CountAvailable(), 1u) << "the toolbar counts it back";
        // The search below skips effects without particles, so they get a short step first. Both
        // effects are marked to play while paused, which lets this update reach them.
        effects.UpdateWhilePaused(0.01f);
        const FXBase* shrink = nullptr;
        for (const auto& effect : effects.GetLiveEffects())
            if (!effect->GetParticles().empty() && effect.get() != own.Get())
                shrink = effect.get();
        // Stops the test here, because the lines that follow read through the pointer.
        ASSERT_NE(shrink, nullptr) << "World/toolbar_return runs";
        // The place where the object stood when it was returned.
        EXPECT_EQ(shrink->GetPosition(), Vector2(200.0f, 150.0f));
        ASSERT_NE(shrink->GetParticles().front()->GetAnimation(), nullptr);
        EXPECT_EQ(shrink->GetParticles().front()->GetAnimation()->GetPath(), picture);
    }
}

TEST_F(CreatorActionsTest, SnapAngleRoundsHalfStepsDown)
{
    const Fixed quarter = FixedTwoPi / Fixed(4);
    struct Case
    {
        Fixed angle;
        int divisions;
        Fixed want;
    };
    // With four divisions a step is 90 degrees. Exactly 45 goes down to 0, and one raw unit more
    // goes up to 90. Down means towards the smaller number and not towards zero, so -45 becomes
    // -90, while one raw unit above it becomes 0. Counts of 0 and -1 hand the angle back
    // unchanged.
    const Case cases[] = {
        {quarter * Fixed(1) / Fixed(2), 4, Fixed(0)},
        {quarter / Fixed(2) + Fixed::FromRaw(1), 4, quarter},
        {quarter * Fixed(3) / Fixed(2), 4, quarter},
        {-(quarter / Fixed(2)), 4, -quarter},
        {-(quarter / Fixed(2)) + Fixed::FromRaw(1), 4, Fixed(0)},
        {Fixed(1), 0, Fixed(1)},
        {Fixed(1), -1, Fixed(1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RotateAction::SnapAngle(c.angle, c.divisions).GetRaw(), c.want.GetRaw())
            << c.angle.ToFloat() << " / " << c.divisions;
}

TEST_F(CreatorActionsTest, RotationSnapsFollowsThePivotAndRepeatsBitForBit)
{
    struct Result
    {
        Vector2F facing[2];
        Vector2F position[2];
    };
    // Plays one rotation from start to undo in a fresh editor. It returns the state as it was
    // after the drop together with the number of history entries, so the cases differ only in the
    // blueprint and the cursor's path.
    const auto run = [&](const char* blueprint, std::vector<std::pair<int, int>> path)
    {
        Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
        Object* a = Make(blueprint, 300, 300);
        Object* b = Make(blueprint, 400, 300);
        const Vector2F startFacing = a->GetFacing();
        // The pivot is the middle of the two objects, (350, 300). The cursor starts straight to
        // its right, so the turn is counted from angle zero.
        MoveCursor(editor, 450, 300);
        editor.Edits().BeginAction(MakeRotateAction(&editor.Edits(), {a, b}, true));
        for (const auto& [x, y] : path)
        {
            MoveCursor(editor, x, y);
            editor.Edits().GetCurrentAction()->Update();
        }
        editor.Edits().FinishCurrentAction();
        Settle(editor);
        // Copied before the undo below puts both objects back.
        Result result{{a->GetFacing(), b->GetFacing()}, {a->GetPosition(), b->GetPosition()}};
        const size_t recorded = editor.GetHistory().Size();
        if (recorded)
        {
            editor.Edits().Undo();
            EXPECT_EQ(a->GetPosition(), At(300, 300));
            // The model keeps its facing as a particle: compare to a millionth.
            EXPECT_NEAR(a->GetFacing().x.ToFloat(), startFacing.x.ToFloat(), 1e-5);
            EXPECT_NEAR(a->GetFacing().y.ToFloat(), startFacing.y.ToFloat(), 1e-5);
        }
        editor.Files().ResetLevel();
        return std::make_pair(result, recorded);
    };
    // A quarter turn about the pivot (350, 300): the objects swap to above and below it.
    const auto [square, squareRecorded] = run("square", {{420, 250}, {350, 220}});
    EXPECT_EQ(squareRecorded, 1u);
    EXPECT_EQ(square.position[0], At(350, 350));
    EXPECT_EQ(square.position[1], At(350, 250));
    // The same path again has to give the same raw bits and not merely a close value.
    const auto again = run("square", {{420, 250}, {350, 220}});
    EXPECT_EQ(again.first.facing[0].x.GetRaw(), square.facing[0].x.GetRaw());
    EXPECT_EQ(again.first.facing[0].y.GetRaw(), square.facing[0].y.GetRaw());
    // Four divisions: the facing lands on a multiple of 90 degrees (y of -pi/2).
    Object* probe = ObjectManager::GetInstance()->CreateObject("square");
    probe->ForceFacing(Vector2F(fixed_math::cos(-(FixedTwoPi / Fixed(4))),
                                fixed_math::sin(-(FixedTwoPi / Fixed(4)))));
    EXPECT_NEAR(square.facing[0].x.ToFloat(), probe->GetFacing().x.ToFloat(), 1e-5);
    EXPECT_NEAR(square.facing[0].y.ToFloat(), probe->GetFacing().y.ToFloat(), 1e-5);
    // A negative division count turns nothing but still moves around the pivot.
    const auto fixed = run("fixed", {{350, 220}});
    EXPECT_EQ(fixed.first.facing[0],
              ObjectManager::GetInstance()->CreateObject("fixed")->GetFacing())
        << "the facing never turns";
    EXPECT_EQ(fixed.first.position[0], At(350, 350));
    // Less than a degree, and the cursor on the pivot, change nothing and record nothing.
    const auto tiny = run("free", {{450, 301}, {351, 301}});
    EXPECT_EQ(tiny.second, 0u);
    EXPECT_EQ(tiny.first.position[0], At(300, 300));
}

TEST_F(CreatorActionsTest, ResetRotationOfAnUnturnedObjectIsNotRecorded)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Object* crate = Make("free", 300, 300);
    // With `false` the action sets the facing back to (1, 0) instead of following the cursor. This
    // crate already has that facing, so nothing is recorded.
    editor.Edits().BeginAction(MakeRotateAction(&editor.Edits(), {crate}, false));
    editor.Edits().FinishCurrentAction();
    EXPECT_EQ(editor.GetHistory().Size(), 0u);
    // Turned directly and not by an action, so the history is still empty and the count below
    // comes from the reset alone.
    crate->ForceFacing(Vector2F(Fixed(0), Fixed(1)));
    editor.Edits().BeginAction(MakeRotateAction(&editor.Edits(), {crate}, false));
    editor.Edits().FinishCurrentAction();
    Settle(editor);
    EXPECT_EQ(crate->GetFacing(), Vector2F(Fixed(1), Fixed(0)));
    ASSERT_EQ(editor.GetHistory().Size(), 1u);
    editor.Edits().Undo();
    EXPECT_EQ(crate->GetFacing(), Vector2F(Fixed(0), Fixed(1)));
}

TEST_F(CreatorActionsTest, DrawOrderKindsKeepThePlatformBlockAndUndo)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    // p1 and p3 overlap; p2 lies apart.
    Object* p1 = Make("platform", 100, 100, 40);
    Object* p2 = Make("platform", 600, 100, 40);
    Object* p3 = Make("platform", 110, 100, 40);
    Object* c1 = Make("crate", 300, 500);
    Make("crate", 400, 500);
    Make("crate", 500, 500);
    // Platforms take the indices 0 to 2 and crates 3 to 5; every case starts from this order.
    const auto start = Order();
    const auto id = [](Object* o) { return o->GetName() + std::to_string(o->GetID()); };
    struct Case
    {
        Object* object;
        unsigned kind;
        int wantIndex;
        const char* why;
    };
    // The kinds are 0 for last, 1 for one up, 2 for first and 3 for one down, each kept within the
    // object's own block. One up looks for the next overlapping object: p1 covers 80 to 119 and p3
    // 90 to 129, so p1 passes p2, which it doesn't touch, and lands behind p3 at index 2.
    const Case cases[] = {
        {p1, 1, 2, "one up jumps to the overlapping platform"},
        {p2, 1, 2, "no overlap above: one place up"},
        {p3, 1, 2, "a platform never leaves the platforms"},
        {p3, 3, 0, "one down to the overlapping platform"},
        {p1, 3, 0, "already first"},
        {p1, 0, 2, "last of the platforms"},
        {c1, 2, 3, "first after the platforms"},
        {c1, 3, 3, "not below the platforms"},
        {c1, 0, 5, "last place"},
        {p3, 2, 0, "first place"},
    };
    for (const Case& c : cases)
    {
        editor.Edits().BeginAction(
            MakeDrawOrderAction(&editor.Edits(), {c.object}, static_cast<int>(c.kind)));
        editor.Edits().FinishCurrentAction();
        EXPECT_EQ(TestSupport::LevelSimulator()->GetObjectIndex(c.object), c.wantIndex) << c.why;
        const auto order = Order();
        // Whatever was moved, the first three places still belong to platforms.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(order[i].rfind("platform", 0), 0u) << c.why;
        // A case that changes nothing leaves no entry, so there is nothing to undo. After an undo
        // the history is empty again, which keeps this test right for the next case.
        if (editor.GetHistory().Size() > 0)
            editor.Edits().Undo();
        EXPECT_EQ(Order(), start) << c.why << " " << id(c.object);
    }
}

TEST_F(CreatorActionsTest, LockAndHintSpreadBetweenHolderAndAttachedAndUndo)
{
    FakeAttachments fake;
    StandInSession editor(CreatorKind::kLevelEditor, &fake);
    Object* holder = Make("holder", 300, 300);
    Object* item = Make("crate", 300, 280);
    fake.Attach(item, holder);
    auto* h = holder->GetExtension<LevelEditorExtension>();
    auto* i = item->GetExtension<LevelEditorExtension>();
    h->SetHintable(true);
    {
        // Locking the attached object locks its holder and clears the holder's hint flag.
        LockAction lock(&editor, {item});
        EXPECT_TRUE(i->IsLocked());
        EXPECT_TRUE(h->IsLocked());
        EXPECT_FALSE(h->IsHintable());
        lock.Undo();
        EXPECT_FALSE(i->IsLocked());
        EXPECT_FALSE(h->IsLocked());
        EXPECT_TRUE(h->IsHintable());
    }
    {
        // Unlocking a holder clears the lock of its attached object.
        h->SetLocked(true);
        h->SetHintable(false);
        i->SetLocked(true);
        LockAction unlock(&editor, {holder});
        EXPECT_FALSE(h->IsLocked());
        EXPECT_FALSE(i->IsLocked());
        unlock.Undo();
        EXPECT_TRUE(h->IsLocked());
        EXPECT_TRUE(i->IsLocked());
    }
    {
        // The hint toggle clears the lock and the reverse.
        Object* crate = Make("crate", 600, 300);
        auto* e = crate->GetExtension<LevelEditorExtension>();
        e->SetLocked(true);
        SetHintableAction hint(&editor, {crate});
        EXPECT_TRUE(e->IsHintable());
        EXPECT_FALSE(e->IsLocked());
        LockAction lock(&editor, {crate});
        EXPECT_FALSE(e->IsHintable());
        EXPECT_TRUE(e->IsLocked());
        // Undone in reverse order. The lock's undo gives back the hint without a lock, and the
        // hint's undo then gives back the lock it had cleared. The other way round, the crate
        // would end up with the hint.
        lock.Undo();
        hint.Undo();
        EXPECT_TRUE(e->IsLocked());
        EXPECT_FALSE(e->IsHintable());
    }
}

// A flipped object points the other way from its stored facing; moving and turning it keep the
// flip apart from the facing: a drag leaves its way as it was, the turn button held without a
// turn changes nothing, and a quarter turn turns it a quarter, which an undo takes back.
TEST_F(CreatorActionsTest, AFlippedObjectKeepsItsWayThroughAMoveAndATurn)
{
    std::ofstream(m_dir + "data/objects/turner.lua")
        << "ObjectData = { Extensions = { LevelEditorExtension = { rotate_divisions = 4 }, "
           "FlippableExtension = {} } }\n";
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    Object* plate = Make("turner", 300, 300);
    plate->GetExtension<FlippableExtension>()->Flip();
    // The raw facing is the stored one. GetFacing returns its opposite while the object is
    // flipped, so an action that saved one and wrote back the other would turn the object round.
    const Vector2F facing = plate->GetRawFacing();
    ASSERT_EQ(facing, Vector2F(1, 0));
    ASSERT_EQ(plate->GetFacing(), -facing);
    // Checks the flip and the stored facing separately. The tolerance allows for the small error
    // that a facing can pick up in the model.
    const auto expectFacing = [&](const Vector2F& want)
    {
        EXPECT_TRUE(plate->GetFlipped());
        EXPECT_NEAR(plate->GetRawFacing().x.ToDouble(), want.x.ToDouble(), 1e-5);
        EXPECT_NEAR(plate->GetRawFacing().y.ToDouble(), want.y.ToDouble(), 1e-5);
    };

    MoveCursor(editor, 300, 300);
    editor.Edits().BeginAction(MakeMoveAction(&editor.Edits(), {plate}));
    MoveCursor(editor, 340, 300);
    editor.Edits().GetCurrentAction()->Update();
    editor.Edits().FinishCurrentAction();
    Settle(editor);
    EXPECT_EQ(plate->GetPosition(), At(340, 300));
    expectFacing(facing);

    // Straight to the right of the plate's new place at (340, 300), so the turn starts from angle
    // zero.
    MoveCursor(editor, 400, 300);
    editor.Edits().BeginAction(MakeRotateAction(&editor.Edits(), {plate}, true));
    // Beginning the action must not write a facing back yet; this would catch the shown facing
    // being stored as the raw one.
    expectFacing(facing);
    // A quarter turn about the plate's centre, the way from +x to +y.
    MoveCursor(editor, 340, 360);
    editor.Edits().GetCurrentAction()->Update();
    editor.Edits().FinishCurrentAction();
    Settle(editor);
    expectFacing(Vector2F(0, 1));
    // Takes back the turn alone; the move before it is an entry of its own.
    editor.Edits().Undo();
    expectFacing(facing);
}

TEST_F(CreatorActionsTest, FlippingTheHeroFlipsAllThreeAndABlockedFlipIsRefused)
{
    // Three flippers stand for the hero's emotions.
    struct Heroes : CreatorLinks
    {
        Heroes() : CreatorLinks(nullptr, true) {}
        // Only the first object counts as the hero. The other two are reached through HeroOf,
        // which is how one selected hero comes to flip all three.
        bool IsHero(Object& o) const override { return &o == objects[0]; }
        Object* HeroOf(int emotion) const override { return objects[emotion]; }
        Object* objects[3] = {};
    } links;
    StandInSession editor(CreatorKind::kLevelEditor, &links);
    Object* heroes[3] = {Make("flipper", 200, 200), Make("flipper", 200, 400),
                         Make("flipper", 200, 600)};
    // The links have to be filled before the action is made, because it flips in its constructor.
    std::copy(heroes, heroes + 3, links.objects);
    Object* other = Make("flipper", 600, 300);
    FlipAction flip(&editor, {heroes[0]});
    for (Object* hero : heroes)
        EXPECT_TRUE(hero->GetExtension<FlippableExtension>()->IsFlipped());
    // An object that isn't one of the heroes is left alone.
    EXPECT_FALSE(other->GetExtension<FlippableExtension>()->IsFlipped());
    EXPECT_TRUE(flip.HasEffect());
    flip.Undo();
    for (Object* hero : heroes)
        EXPECT_FALSE(hero->GetExtension<FlippableExtension>()->IsFlipped());
    // Against a neighbour the flip has no effect.
    Make("crate", 605, 300);
    FlipAction blocked(&editor, {other});
    EXPECT_FALSE(blocked.HasEffect());
}

TEST_F(CreatorActionsTest, EmotionAndPropertiesUndo)
{
    // The three heroes and the current emotion, kept here.
    struct Heroes : CreatorLinks
    {
        Heroes() : CreatorLinks(nullptr, true) {}
        int CurrentEmotion() const override { return emotion; }
        Object* HeroOf(int e) const override { return objects[e]; }
        void SetEmotion(int e) override { emotion = e; }
        Object* objects[3] = {};
        int emotion = 0;
    } links;
    StandInSession editor(CreatorKind::kLevelEditor, &links);
    Object* heroes[3] = {Make("hero", 200, 200), nullptr, nullptr};
    // These two exist outside the level, as only the hero of the current emotion stands in it.
    heroes[1] = ObjectManager::GetInstance()->CreateObject("hero");
    heroes[2] = ObjectManager::GetInstance()->CreateObject("hero");
    std::copy(heroes, heroes + 3, links.objects);
    int& emotion = links.emotion;
    // The selection belongs to the hero that is swapped out, so the change has to carry it over to
    // the new one.
    heroes[0]->GetExtension<LevelEditorExtension>()->SetSelected(true);
    {
        ChangeEmotionAction change(&editor, {}, 2);
        EXPECT_EQ(emotion, 2);
        // The swap replaces one object with another: the level still holds a single hero.
        EXPECT_EQ(TestSupport::LevelSimulator()->GetCurrentObjects(),
                  std::vector<Object*>{heroes[2]});
        EXPECT_TRUE(heroes[2]->GetExtension<LevelEditorExtension>()->IsSelected());
        EXPECT_FALSE(heroes[0]->GetExtension<LevelEditorExtension>()->IsSelected());
        change.Undo();
        EXPECT_EQ(emotion, 0);
        EXPECT_EQ(TestSupport::LevelSimulator()->GetCurrentObjects(),
                  std::vector<Object*>{heroes[0]});
    }
    {
        LogCapture log;
        // There are three emotions, 0 to 2. Any other number is logged and leaves the current one
        // as it was.
        ChangeEmotionAction change(&editor, {}, 7);
        EXPECT_TRUE(log.Contains("Unknown emotion"));
        EXPECT_EQ(emotion, 0);
    }
    Simulator* simulator = TestSupport::LevelSimulator();
    // No preset script of that name here: it is warned, and the level keeps the name.
    (void)simulator->SetAmbientPreset("wind");
    ASSERT_EQ(simulator->GetAmbientPreset(), "wind");
    // The text is the value to go back to, not the new one: the level has "wind" now, and the undo
    // writes "birds".
    ChangePropertiesAction ambient(&editor, {}, 1, "birds");
    ambient.Undo();
    EXPECT_EQ(simulator->GetAmbientPreset(), "birds");
    LogCapture log;
    ChangePropertiesAction odd(&editor, {}, 5, "x");
    // An unknown type is logged but still counts as a finished undo, so the history doesn't go on
    // to the step before it.
    EXPECT_TRUE(odd.Undo());
    EXPECT_TRUE(log.Contains("ChangePropertiesAction::Undo: Unknown Type!"));
    // The test made these two outside the level, so it removes them itself; the first hero belongs
    // to the level.
    ObjectManager::GetInstance()->RemoveObject(heroes[1]);
    ObjectManager::GetInstance()->RemoveObject(heroes[2]);
}
} // namespace
