// The Creator's undo history: the recorded actions, newest first, and whether the level has
// changed since it was last read or saved.
#pragma once

#include "creator/edit/CreatorAction.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

// Owns the actions it holds. Their objects are borrowed: the history is cleared before the
// level's objects go. Main thread only.
class UndoHistory
{
public:
    static constexpr size_t kLimit = 50; // actions kept; the oldest beyond it are discarded

    UndoHistory() = default;
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // A change was made by the action: the level is dirty, and when it was clean the action
    // becomes the one whose undo makes it clean again. The action itself is not kept.
    void NoteChange(const CreatorAction& action);
    // Keeps the action as the newest entry; the oldest beyond the limit are discarded, and so is
    // an oldest entry that asks to be (DiscardWhenOldest).
    void Push(std::unique_ptr<CreatorAction> action);
    // Undoes the newest entries until one stops the undo (CreatorAction::Undo answers true) and
    // returns that one; `undone` is called after each action's undo. Null when the history ran
    // empty first. The level is clean again when the returned action is the noted one.
    std::unique_ptr<CreatorAction> Undo(const std::function<void(CreatorAction&)>& undone);
    // Takes the newest entry out without undoing it (a merged nudge); null when empty.
    std::unique_ptr<CreatorAction> PopNewest();
    // Discards every entry; the dirty state stays.
    void Clear();

    size_t Size() const { return m_actions.size(); }
    bool Empty() const { return m_actions.empty(); }
    // The entry `newestFirst` places below the newest; null past the end.
    const CreatorAction* Entry(size_t newestFirst) const;
    CreatorAction* Newest() const { return m_actions.empty() ? nullptr : m_actions.front().get(); }

    // ---- Dirty tracking ----
    bool IsDirty() const { return m_dirty; }
    void MarkDirty() { m_dirty = true; }
    // The level was read or saved: clean, with no action to return to.
    void MarkClean();
    // The sequence id of the action whose undo makes the level clean again; -1 when none.
    int GetSavedActionId() const { return m_savedActionId; }

private:
    void DiscardOldest();

    std::deque<std::unique_ptr<CreatorAction>> m_actions;
    bool m_dirty = false;
    int m_savedActionId = -1;
};
