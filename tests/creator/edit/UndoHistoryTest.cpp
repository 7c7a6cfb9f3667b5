// The undo history on its own: how far an undo runs, which undo cleans the level, and what
// clearing keeps.
#include "creator/edit/UndoHistory.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// An action of no session that writes what is done to it into a shared log.
class NotedAction : public CreatorAction
{
public:
    // Undo returns `undoStops` as it is: true ends the history's undo at this action, false sends
    // it on to the next older one. The session is null, so nothing here may reach for it.
    NotedAction(std::vector<std::string>& log, std::string name, bool undoStops = true)
        : CreatorAction(nullptr, {}), m_log(log), m_name(std::move(name)), m_undoStops(undoStops)
    {
    }
    void Update() override {}
    bool Undo() override
    {
        m_log.push_back("undo " + m_name);
        return m_undoStops;
    }
    bool HasEffect() override { return true; }
    // The pointer is into `m_name` and dies with the action, so names kept longer must be copied,
    // as `undone` does.
    const char* GetName() const override { return m_name.c_str(); }
    void Discard() override { m_log.push_back("discard " + m_name); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    bool m_undoStops;
};
} // namespace

TEST(UndoHistory, UndoRunsToTheFirstStopAndOnlyItsActionCleansTheLevel)
{
    // Declared before the history so that it outlives the actions held there, which refer to it.
    std::vector<std::string> log;
    UndoHistory history;
    auto first = std::make_unique<NotedAction>(log, "a");
    // Must come before the push, which moves `first` away and leaves it null.
    history.NoteChange(*first);
    history.Push(std::move(first));
    history.Push(std::make_unique<NotedAction>(log, "b"));
    history.Push(std::make_unique<NotedAction>(log, "c", false));
    ASSERT_EQ(history.Size(), 3u);
    EXPECT_STREQ(history.Entry(0)->GetName(), "c");
    // Entries count from the newest, so with three held the oldest is 2 and 3 is one past the end.
    EXPECT_EQ(history.Entry(3), nullptr);

    std::vector<std::string> undone;
    auto note = [&undone](CreatorAction& action) { undone.push_back(action.GetName()); };
    std::unique_ptr<CreatorAction> stopped = history.Undo(note);
    ASSERT_NE(stopped, nullptr);
    EXPECT_STREQ(stopped->GetName(), "b") << "an undo that does not stop goes on to the next";
    EXPECT_EQ(undone, (std::vector<std::string>{"c", "b"}));
    EXPECT_TRUE(history.IsDirty());
    EXPECT_STREQ(history.Undo(note)->GetName(), "a");
    EXPECT_FALSE(history.IsDirty()) << "undoing the action noted first is clean again";
    EXPECT_EQ(history.Undo(note), nullptr);

    history.Push(std::make_unique<NotedAction>(log, "d"));
    EXPECT_STREQ(history.PopNewest()->GetName(), "d");
    history.Push(std::make_unique<NotedAction>(log, "e"));
    // Undoing "a" left the level clean, so it is made dirty here to show that Clear does not reset
    // that.
    history.MarkDirty();
    // Drops the lines of the earlier undos, so the log then holds only what Clear does: "d" was
    // popped and gets no discard.
    log.clear();
    history.Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"discard e"}));
    EXPECT_TRUE(history.Empty());
    EXPECT_TRUE(history.IsDirty()) << "clearing keeps the level's state";
    history.MarkClean();
    EXPECT_FALSE(history.IsDirty());
    // Marked clean with no action held, the history has no id to give and answers -1.
    EXPECT_EQ(history.GetSavedActionId(), -1);
}
