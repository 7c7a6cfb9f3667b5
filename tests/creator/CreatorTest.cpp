// The Creator and the Builder over the real objects: the undo history, the puzzle set-up and the
// win (the run itself: PlayControlTest).
#include "creator/Creator.h"

#include "creator/Builder.h"
#include "creator/CreatorProgress.h"
#include "creator/LevelEditor.h"
#include "extensions/ExtensionSetup.h"
#include "extensions/LevelEditorExtension.h"
#include "gui/GUIScreen.h"
#include "gui/InputEvent.h"
#include "gui/Widget.h"
#include "level/LevelFile.h"
#include "object/ExtensionRegistry.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "progress/GameUtil.h"
#include "script/LuaLibManager.h"
#include "script/LuaTable.h"
#include "simulator/Simulator.h"
#include "support/CreatorServicesScope.h"
#include "support/LevelFolderTest.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace
{
using TestSupport::LevelText;
using TestSupport::LogCapture;
using TestSupport::ObjectEntry;
using TestSupport::ObjectNames;

// Answers the game's questions with fixed values, apart from the hub's name, which is a public
// field so that a test can set it through `m_game`.
class CreatorGame : public GameUtil::IGameState
{
public:
    std::string GetCurrentHubName() const override { return hub; }
    bool IsCurrentLevelFirst() const override { return false; }
    std::wstring GetLevelDisplayName(int, const char*) const override { return L""; }
    bool IsCurrentLevelListed() const override { return false; }
    std::string hub = "Forest";
};

// An action that logs what is done to it.
class LoggedAction : public CreatorAction
{
public:
    // `log` is held by reference and shared by the actions of a test, so it shows the order in
    // which they were called. `undoStops` is what Undo returns and `effect` is what HasEffect
    // returns.
    LoggedAction(EditSession* session, std::vector<std::string>& log, std::string name, Kind kind,
                 bool undoStops = true, bool effect = true)
        : CreatorAction(session, {}), m_log(log), m_name(std::move(name)), m_kind(kind),
          m_undoStops(undoStops), m_effect(effect)
    {
    }
    void Update() override {}
    // False tells the history to go on and undo the action before this one as well, which is how a
    // return takes its move along.
    bool Undo() override
    {
        m_log.push_back("undo " + m_name);
        return m_undoStops;
    }
    bool HasEffect() override { return m_effect; }
    const char* GetName() const override { return m_name.c_str(); }
    void Discard() override { m_log.push_back("discard " + m_name); }
    // A return belongs to the move before it. When that move drops off the old end of the history,
    // the return must not stay behind alone.
    bool DiscardWhenOldest() const override { return m_kind == kReturn; }
    Kind GetKind() const override { return m_kind; }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    Kind m_kind;
    bool m_undoStops;
    bool m_effect;
};

// Runs the Creator over a scratch folder with five blueprints. "hintable" has the same empty text
// as "crate"; what makes an object a hint in these tests is the last argument of its level entry.
class CreatorTest : public TestSupport::LevelFolderTest<CreatorGame>
{
protected:
    CreatorTest() : LevelFolderTest("creator-") {}
    void SetUp() override
    {
        // The base class comes first, because the blueprints below are written into the folder it
        // sets up.
        LevelFolderTest::SetUp();
        Blueprint("crate", "");
        Blueprint("ball", "");
        Blueprint("locked", "locked = true");
        Blueprint("hintable", "");
        Blueprint("hero", "main_character = true");
    }
};

TEST_F(CreatorTest, UndoHistoryTracksDirtyAndKeepsFiftyActions)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    std::vector<std::string> log;
    EXPECT_FALSE(editor.GetHistory().IsDirty());
    auto first = std::make_unique<LoggedAction>(&editor.Edits(), log, "a0", CreatorAction::kMove);
    // The id is read now because `first` is null once it has been moved into the history.
    const int firstId = static_cast<int>(first->GetSequenceId());
    editor.Edits().RecordAction(std::move(first));
    EXPECT_TRUE(editor.GetHistory().IsDirty());
    // The history remembers the first action recorded after the save. Undoing that one brings the
    // level back to its saved state, so the dirty mark goes.
    EXPECT_EQ(editor.GetHistory().GetSavedActionId(), firstId);
    editor.Edits().Undo();
    EXPECT_FALSE(editor.GetHistory().IsDirty())
        << "undoing the first action after the save is clean again";

    // A move, then its return: one undo takes both back.
    editor.Edits().RecordAction(
        std::make_unique<LoggedAction>(&editor.Edits(), log, "move", CreatorAction::kMove));
    // Recorded with `undoStops` false, so the single Undo below goes on from "ret" to "move",
    // newest first.
    editor.Edits().RecordAction(
        std::make_unique<LoggedAction>(&editor.Edits(), log, "ret", CreatorAction::kReturn, false));
    log.clear();
    editor.Edits().Undo();
    EXPECT_EQ(log, (std::vector<std::string>{"undo ret", "undo move"}));
    EXPECT_EQ(editor.GetHistory().Size(), 0u);

    // Fifty-one records: the oldest is discarded, and a return left oldest goes too.
    editor.Edits().RecordAction(
        std::make_unique<LoggedAction>(&editor.Edits(), log, "m0", CreatorAction::kMove));
    editor.Edits().RecordAction(
        std::make_unique<LoggedAction>(&editor.Edits(), log, "r0", CreatorAction::kReturn, false));
    // m0, r0 and m1 to m48 make exactly fifty records, since the history was empty before them.
    // That is the limit, and nothing has been discarded yet.
    for (int i = 1; i < 49; ++i)
        editor.Edits().RecordAction(std::make_unique<LoggedAction>(
            &editor.Edits(), log, "m" + std::to_string(i), CreatorAction::kMove));
    log.clear();
    ASSERT_EQ(editor.GetHistory().Size(), UndoHistory::kLimit);
    editor.Edits().RecordAction(
        std::make_unique<LoggedAction>(&editor.Edits(), log, "m49", CreatorAction::kMove));
    // The fifty-first record pushes out m0. That leaves r0 as the oldest, and as a return it goes
    // too, so 51 - 2 = 49 remain.
    EXPECT_EQ(log, (std::vector<std::string>{"discard m0", "discard r0"}));
    EXPECT_EQ(editor.GetHistory().Size(), 49u);
    // Entries count from the newest: m49 is entry 0, which makes the oldest, m1, entry 48.
    EXPECT_STREQ(editor.GetHistory().Entry(48)->GetName(), "m1");

    // Saving makes it clean; a reset discards everything.
    editor.Files().ResetLevel();
    EXPECT_EQ(editor.GetHistory().Size(), 0u);
    EXPECT_FALSE(editor.GetHistory().IsDirty());
}

TEST_F(CreatorTest, UndoWaitsForTheDragAndTheRunAndPlayModeKeepsNoHistory)
{
    std::vector<std::string> log;
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    editor.Edits().RecordAction(
        std::make_unique<LoggedAction>(&editor.Edits(), log, "m", CreatorAction::kMove));
    // A begun action is the current one and not yet part of the history, which is why the size
    // stays at 1 until it is finished.
    editor.Edits().BeginAction(
        std::make_unique<LoggedAction>(&editor.Edits(), log, "drag", CreatorAction::kMove));
    // Has no effect while a drag is under way. Otherwise it would take back "m" beneath the
    // unfinished action.
    editor.Edits().Undo();
    EXPECT_EQ(editor.GetHistory().Size(), 1u);
    editor.Edits().FinishCurrentAction();
    EXPECT_EQ(editor.GetHistory().Size(), 2u);
    EXPECT_EQ(editor.Edits().GetCurrentAction(), nullptr);
    // The level runs: nothing is taken back under it.
    log.clear();
    // Undo is refused during the run, and the two records are kept for afterwards.
    editor.Play().StartSimulation();
    ASSERT_TRUE(editor.GetSimulator().IsSimulating());
    editor.Edits().Undo();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(editor.GetHistory().Size(), 2u);
    editor.Play().StopSimulation();
    // Works again once the run has stopped, and takes back just the newest action, since "drag"
    // returns true from Undo.
    editor.Edits().Undo();
    EXPECT_EQ(log, (std::vector<std::string>{"undo drag"}));

    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    log.clear();
    // The Builder discards this return as soon as it is recorded, and its history stays empty.
    builder.Edits().RecordAction(
        std::make_unique<LoggedAction>(&builder.Edits(), log, "r", CreatorAction::kReturn));
    EXPECT_EQ(log, (std::vector<std::string>{"discard r"}));
    EXPECT_EQ(builder.GetHistory().Size(), 0u);
}

TEST_F(CreatorTest, ActionWithoutEffectIsCancelledAndARefusedFlipSnapsBack)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    std::vector<std::string> log;
    // The last argument makes HasEffect return false. Finishing such an action undoes it at once
    // and records nothing.
    editor.Edits().BeginAction(std::make_unique<LoggedAction>(&editor.Edits(), log, "m",
                                                              CreatorAction::kMove, true, false));
    editor.Edits().FinishCurrentAction();
    EXPECT_EQ(log, (std::vector<std::string>{"undo m"}));
    EXPECT_EQ(editor.GetHistory().Size(), 0u);

    log.clear();
    // A flip without effect is handled differently from the move above: it stays the current
    // action for some frames before it is undone.
    editor.Edits().BeginAction(std::make_unique<LoggedAction>(&editor.Edits(), log, "flip",
                                                              CreatorAction::kFlip, true, false));
    editor.Edits().FinishCurrentAction();
    // Runs one update fewer than the limit, to show that the flip is still pending on the last
    // frame before it. The single update further down then undoes it.
    for (int i = 0; i < EditControl::kRefusedFlipFrames - 1; ++i)
        editor.Update();
    EXPECT_TRUE(log.empty());
    EXPECT_NE(editor.Edits().GetCurrentAction(), nullptr);
    editor.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"undo flip"}));
    EXPECT_EQ(editor.Edits().GetCurrentAction(), nullptr);
}

// The counter is shared by all actions of the program, so the test saves it first and puts it back
// at the end; tests that run later would otherwise go on from the wrapped ids.
TEST_F(CreatorTest, SequenceIdsWrapAfterTheLargestId)
{
    const uint32_t saved = CreatorAction::GetNextSequenceId();
    // 0x7fffffff is the largest value that fits a signed 32-bit int. Going on from 0 instead of
    // 0x80000000 keeps an id from turning negative when it is held as an int, as the history's
    // saved id is.
    CreatorAction::SetNextSequenceId(0x7fffffffu);
    std::vector<std::string> log;
    // The session may be null here because nothing but the ids is used.
    LoggedAction last(nullptr, log, "a", CreatorAction::kOther);
    LoggedAction next(nullptr, log, "b", CreatorAction::kOther);
    EXPECT_EQ(last.GetSequenceId(), 0x7fffffffu);
    EXPECT_EQ(next.GetSequenceId(), 0u);
    CreatorAction::SetNextSequenceId(saved);
}

// Every object of the level that is not locked becomes a toolbar item, in the level's order,
// one without the level-editor extension too; the hero, unlocked as the game's level files
// leave it, stays in the level.
TEST_F(CreatorTest, BuilderTurnsUnlockedObjectsIntoToolbarItems)
{
    WriteFile("data/objects/plain.lua", "ObjectData = { Extensions = {} }\n");
    // A blueprint with no extensions at all, for the case that an object cannot be asked through
    // the level-editor extension.
    WriteFile("cloud/custom levels/puzzle.vrk",
              LevelText(ObjectEntry(1, "locked", 10) + ObjectEntry(2, "crate", 20) +
                        ObjectEntry(3, "hintable", 30, true) + ObjectEntry(4, "hero", 40) +
                        ObjectEntry(5, "ball", 50) + ObjectEntry(6, "plain", 60)));
    Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
    ASSERT_TRUE(
        builder.Files().LoadLevel(Filepath::Path("Puzzle", "puzzle.vrk"), GameUtil::LD_User));
    // Two of the six objects stay: the one whose blueprint is locked, and the hero, who stays
    // without being locked.
    EXPECT_EQ(ObjectNames(TestSupport::LevelSimulator()->GetCurrentObjects()),
              (std::vector<std::string>{"locked", "hero"}));
    Toolbar& toolbar = builder.GetToolbar();
    // The other four keep their order from the file, with the gaps closed: crate, hintable, ball
    // and plain take slots 0 to 3.
    ASSERT_EQ(toolbar.GetItemCount(), 4u);
    EXPECT_EQ(toolbar.GetItem(0)->blueprint, "crate");
    EXPECT_EQ(toolbar.GetItem(1)->blueprint, "hintable");
    EXPECT_EQ(toolbar.GetItem(2)->blueprint, "ball");
    EXPECT_EQ(toolbar.GetItem(3)->blueprint, "plain");
    EXPECT_EQ(toolbar.CountAvailable(), 4u);
    // Just the "hintable" entry was written with the hint argument, and a single hint is enough to
    // show the button.
    EXPECT_EQ(builder.ModeAs<Builder>()->GetHintCount(), 1u);
    EXPECT_TRUE(builder.GetScreen().IsVisible("ShowHintablesButton"));
    // The locked object comes first in the level, so it is still at index 0 after the others have
    // left.
    Object* locked = TestSupport::LevelSimulator()->GetCurrentObjects()[0];
    EXPECT_FALSE(builder.ModeAs<Builder>()->CanSelectObject(locked));
}

// The Builder's buttons move to the screen file's "CreatorButtonsAltPos" for a level with hints
// (the hint button shows among them) and stay where they are laid out otherwise, or when the
// file gives no whole place.
TEST_F(CreatorTest, TheButtonsTakeTheirOtherPlaceForALevelWithHints)
{
    // The two levels differ in whether their object is a hint, which is one half of the condition;
    // the other half is the screen file's table.
    WriteFile("cloud/custom levels/hints.vrk", LevelText(ObjectEntry(1, "hintable", 30, true)));
    WriteFile("cloud/custom levels/plain.vrk", LevelText(ObjectEntry(1, "crate", 30)));
    std::filesystem::create_directories(m_dir + "data/gui");
    const struct
    {
        const char* altPos; // the screen file's table, or none
        const char* level;
        Vector2 expected;
    } cases[] = {
        {"{ 10, 60 }", "hints", Vector2(10, 60)},
        {"{ 10, 60 }", "plain", Vector2(0, 5)},
        {nullptr, "hints", Vector2(0, 5)},
        {"{ 10 }", "hints", Vector2(0, 5)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.altPos ? c.altPos : "no key") + ", " + c.level);
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the Creator below reads it. The group is laid out at (0, 5), the place
        // the rows expect when it does not move.
        std::ofstream(m_dir + "data/gui/builder_screen.lua")
            << "widgets = { { name = 'CreatorButtonsGroup', position = { 0, 5 }, width = 1024, "
               "height = 100, parent_ext = { children = {} } } }\n"
            << (c.altPos ? std::string("CreatorButtonsAltPos = ") + c.altPos : "") << "\n";
        // A new Creator for each row, because the screen file has just been rewritten and is read
        // when the Creator is made.
        Creator builder(TestSupport::LevelContext(), Builder::Maker(true));
        ASSERT_TRUE(builder.GetScreen().IsLoaded());
        const std::string file = std::string(c.level) + ".vrk";
        ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path(c.level, file), GameUtil::LD_User));
        const Widget* group = builder.GetScreen().GetGUI().FindWidget("CreatorButtonsGroup");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetPosition().x, c.expected.x);
        EXPECT_EQ(group->GetPosition().y, c.expected.y);
    }
}

TEST_F(CreatorTest, WinChoicesFollowTheDialogsResult)
{
    WriteFile("levels/game/l1.vrk", "Level = { Version = 1000, Properties = {}, Objects = {} }");
    WriteFile("levels/game/l2.vrk", "Level = { Version = 1000, Properties = {}, Objects = {} }");
    // "Next" leads to the next level when it is unlocked, to the next hub when the hub is
    // complete, and otherwise to the hub map. The Bonus hub goes to the map even when complete.
    // Restart and menu have both flags set to show that these do not change the choice, and a
    // result that is none of the three buttons gives no choice.
    const struct
    {
        const char* name;
        int result;
        bool nextUnlocked;
        bool hubComplete;
        const char* hub;
        int choice;
    } cases[] = {
        {"restart", Builder::kWinRestart, true, true, "Forest", Builder::kChoiceRestart},
        {"next unlocked", Builder::kWinNext, true, false, "Forest", Builder::kChoiceNextLevel},
        {"hub complete", Builder::kWinNext, false, true, "Forest", Builder::kChoiceNextHub},
        {"bonus hub complete", Builder::kWinNext, false, true, "Bonus", Builder::kChoiceHubMap},
        {"nothing next", Builder::kWinNext, false, false, "Forest", Builder::kChoiceHubMap},
        {"menu", Builder::kWinMenu, true, true, "Forest", Builder::kChoiceHubMap},
        {"other", 0, true, true, "Forest", Builder::kChoiceNone},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_game.hub = c.hub;
        // Overrides just the two questions the choice depends on; the base class has its own
        // answers for the rest.
        struct Answers : CreatorProgress
        {
            bool nextUnlocked, hubComplete;
            Answers(bool n, bool h) : nextUnlocked(n), hubComplete(h) {}
            bool IsNextLevelUnlocked(const std::string&) override { return nextUnlocked; }
            bool IsHubComplete(const std::string&) override { return hubComplete; }
        } progress(c.nextUnlocked, c.hubComplete);
        Creator builder(TestSupport::LevelContext(nullptr, &progress), Builder::Maker(false));
        ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("L1", "l1.vrk"), GameUtil::LD_Game));
        builder.Play().StartSimulation();
        // Stands in for the open win dialog, during which the level is not playable. Closing the
        // dialog must turn it on again, also for a result that leads to no choice.
        builder.Play().SetPlayable(false);
        builder.ModeAs<Builder>()->OnWinDialogClosed(c.result);
        EXPECT_TRUE(builder.Play().IsPlayable());
        EXPECT_EQ(builder.ModeAs<Builder>()->GetPendingWinChoice(), c.choice);
    }
}

TEST_F(CreatorTest, StoryWinWaitsThenOpensTheDialogAndRecordsProgress)
{
    WriteFile("levels/game/l1.vrk",
              LevelText(ObjectEntry(1, "crate", 50) + ObjectEntry(2, "ball", 60)));
    struct Recorder : CreatorProgress
    {
        std::string completed;
        // Starts at -1, a value the check for zero or more rejects, so the check passes only if
        // CompleteLevel was called with a real time.
        int64_t seconds = -1;
        std::vector<std::string> achievements;
        int CompleteLevel(const std::string& level, int, int64_t s) override
        {
            completed = level;
            seconds = s;
            return 0;
        }
        void UnlockAchievements(const std::vector<std::string>& a) override { achievements = a; }
    } progress;
    // References into the recorder, so they show what it receives during the updates below.
    const std::string& completed = progress.completed;
    const int64_t& seconds = progress.seconds;
    const std::vector<std::string>& achievements = progress.achievements;
    Creator builder(TestSupport::LevelContext(nullptr, &progress), Builder::Maker(false));
    ASSERT_TRUE(builder.Files().LoadLevel(Filepath::Path("L1", "l1.vrk"), GameUtil::LD_Game));
    builder.Play().StartSimulation();
    // Sets the win directly, so the test does not have to solve the level. The next Update notices
    // it, records the progress and starts the delay.
    TestSupport::LevelSimulator()->SetWinFlag();
    builder.Update();
    EXPECT_EQ(completed, "L1");
    EXPECT_GE(seconds, 0);
    // Both objects are unlocked and have become toolbar items, and neither was placed. Two unused
    // items earn the achievement for one as well.
    EXPECT_EQ(achievements, (std::vector<std::string>{"TwoUnusedItems", "OneUnusedItem"}));
    EXPECT_TRUE(builder.ModeAs<Builder>()->IsWinDelayActive());
    int updates = 0;
    // The bound ends the loop if the dialog does not open; the count below then fails instead of
    // the test hanging.
    while (!builder.ModeAs<Builder>()->IsWinDialogOpen() && updates < 100)
    {
        builder.Update();
        ++updates;
    }
    // The update that noticed the win is not counted: the nine here come after it.
    EXPECT_EQ(updates, 9); // 0.3 s of 1/30 s updates
    EXPECT_FALSE(builder.Play().IsPlayable());
}

TEST_F(CreatorTest, PressStateAndSelectionFollowTheMouse)
{
    WriteFile("cloud/custom levels/sel.vrk", LevelText(ObjectEntry(1, "crate", 50)));
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    ASSERT_TRUE(editor.Files().LoadLevel(Filepath::Path("Sel", "sel.vrk"), GameUtil::LD_User));
    Object* crate = TestSupport::LevelSimulator()->GetCurrentObjects()[0];
    // The selection is kept in two places, the edit session and the object's own extension, so
    // both are checked after it is set and again after it is cleared.
    editor.Edits().SelectObject(crate);
    EXPECT_TRUE(editor.Edits().IsSelected(crate));
    EXPECT_TRUE(crate->GetExtension<LevelEditorExtension>()->IsSelected());
    // A press on empty space clears the selection; the release ends the press.
    InputEvent press;
    press.type = IET_ButtonDown;
    press.button = 1;
    press.x = 900;
    press.y = 10;
    editor.OnInputEvent(press);
    EXPECT_TRUE(editor.Edits().GetSelection().empty());
    EXPECT_FALSE(crate->GetExtension<LevelEditorExtension>()->IsSelected());
    // Copied from the press, so the button and the place are the same and just the type differs.
    InputEvent release = press;
    release.type = IET_ButtonUp;
    editor.OnInputEvent(release);
    // A press on empty space leaves no action open after the release, so there is nothing that
    // could block a later undo.
    EXPECT_EQ(editor.Edits().GetCurrentAction(), nullptr);
}

TEST_F(CreatorTest, DropLineCountsObjectsOnIt)
{
    Creator editor(TestSupport::LevelContext(), LevelEditor::Maker());
    // Made through the manager and not loaded with a level, so the test removes it itself at the
    // end.
    Object* object = ObjectManager::GetInstance()->CreateObject("crate");
    // The height at which an object starts to count as dropped on the toolbar: the top of the
    // bottom group shifted by the drop offset. Heights grow downwards, so a larger y lies further
    // into the toolbar.
    const float line = EditControl::kBottomGroupTop + EditControl::kToolbarDropOffset;
    object->ForcePosition(Vector2F(Fixed(10), Fixed(line - 1.0f)));
    EXPECT_FALSE(editor.Edits().IsAnyObjectOverToolbar({object}));
    // The line itself belongs to the toolbar: one unit above it does not count, exactly on it
    // does. The x stays at 10, so the height alone decides.
    object->ForcePosition(Vector2F(Fixed(10), Fixed(line)));
    EXPECT_TRUE(editor.Edits().IsAnyObjectOverToolbar({object}));
    ObjectManager::GetInstance()->RemoveObject(object);
}
} // namespace
