// The undo history's stack and its dirty tracking.
#include "creator/edit/UndoHistory.h"

// Keeps recorded actions in a deque with the newest at the front, so pushing and undoing work
// there while discarding works at the back. Dirty tracking runs beside it: NoteChange remembers
// which action first dirtied a clean level, and Undo compares against that id. Noting an action
// does not push it.
UndoHistory::~UndoHistory() = default;

void UndoHistory::NoteChange(const CreatorAction& action)
{
    // Later changes leave the id alone: with 7 and then 8 noted on a clean level, undoing 8 stays
    // dirty and undoing 7 cleans it. After MarkDirty on a clean level the id stays -1.
    if (!m_dirty)
        m_savedActionId = static_cast<int>(action.GetSequenceId());
    m_dirty = true;
}

void UndoHistory::Push(std::unique_ptr<CreatorAction> action)
{
    if (!action)
        return;
    m_actions.push_front(std::move(action));
    while (m_actions.size() > kLimit)
        DiscardOldest();
    // Asked once per push; the entry may be the one just pushed when it stands alone.
    if (!m_actions.empty() && m_actions.back()->DiscardWhenOldest())
        DiscardOldest();
}

std::unique_ptr<CreatorAction> UndoHistory::Undo(const std::function<void(CreatorAction&)>& undone)
{
    while (!m_actions.empty())
    {
        std::unique_ptr<CreatorAction> action = std::move(m_actions.front());
        m_actions.pop_front();
        const bool stop = action->Undo();
        if (undone)
            undone(*action);
        // An action that does not stop the undo is destroyed here, so the callback must not keep
        // its reference.
        if (!stop)
            continue;
        if (static_cast<int>(action->GetSequenceId()) == m_savedActionId)
            MarkClean();
        else
            m_dirty = true;
        return action;
    }
    return nullptr;
}

std::unique_ptr<CreatorAction> UndoHistory::PopNewest()
{
    if (m_actions.empty())
        return nullptr;
    std::unique_ptr<CreatorAction> action = std::move(m_actions.front());
    m_actions.pop_front();
    return action;
}

void UndoHistory::Clear()
{
    for (auto& action : m_actions)
        action->Discard();
    m_actions.clear();
}

const CreatorAction* UndoHistory::Entry(size_t newestFirst) const
{
    return newestFirst < m_actions.size() ? m_actions[newestFirst].get() : nullptr;
}

void UndoHistory::MarkClean()
{
    m_dirty = false;
    m_savedActionId = -1;
}

void UndoHistory::DiscardOldest()
{
    // Needs a non-empty history; Push checks that before both of its calls.
    m_actions.back()->Discard();
    m_actions.pop_back();
}
