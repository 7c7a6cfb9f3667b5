// The undoable edit of the Creator: the base every action derives from and the sequence ids
// the undo history compares.
#pragma once

#include "math/Vector2F.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class EditSession;
class CreatorLinks;
class FXManager;
class Object;
class Simulator;
struct Vector2;

// An action works on objects it does not own (only a return action may destroy them). It is
// owned by one holder at a time: the Creator's action in progress, the undo history, or the
// routine that builds it. Main thread only.
class CreatorAction
{
public:
    // What the Creator needs to tell apart; every other action is kOther.
    enum Kind
    {
        kOther = 0,
        kMove = 1,
        kAddObject = 2, // a move that brought a new object in
        kReturn = 3,
        kFlip = 4,
    };

    // How a kAddObject action brought its objects in; kNotAdded for every other action.
    enum class AddKind
    {
        kNotAdded,
        kFromToolbar, // an item taken from the toolbar; undone, it goes back there
        kCopy,        // a copy of the selection, placed by the cursor
        kPaste,       // the clipboard pasted
    };

    // Copies the list, notes the session's cursor and takes the next sequence id.
    CreatorAction(EditSession* session, const std::vector<Object*>& objects);
    virtual ~CreatorAction();
    CreatorAction(const CreatorAction&) = delete;
    CreatorAction& operator=(const CreatorAction&) = delete;

    // One step of an interactive action, every creator frame while it is in progress.
    virtual void Update() = 0;
    // Reverts the change. True: the undo stops here; false: the next older action is undone too.
    virtual bool Undo() = 0;
    // The drag ended without effect: puts the objects into a sound state. True: record the
    // action all the same; false: delete it. The base undoes and answers false.
    virtual bool Cancel();
    // Asked once when the drag ends: whether the action belongs in the history.
    virtual bool HasEffect() = 0;
    virtual const char* GetName() const = 0;
    // The action leaves the history for good without being undone: frees what only it keeps.
    virtual void Discard() {}
    // True: whenever this action is left oldest in the history after a record, it goes too.
    virtual bool DiscardWhenOldest() const { return false; }
    virtual Kind GetKind() const { return kOther; }
    // For kAddObject: the kind of add and, for kFromToolbar, where the item came from; null
    // when there is no such place.
    virtual AddKind GetAddKind() const { return AddKind::kNotAdded; }
    virtual const Vector2F* GetReturnPosition() const { return nullptr; }

    const std::vector<Object*>& GetObjects() const { return m_objects; }
    EditSession* GetSession() const { return m_session; }
    const Vector2F& GetStartCursor() const { return m_startCursor; }
    uint32_t GetSequenceId() const { return m_sequenceId; }

    // The next id handed out (0 .. 2^31 - 1, wrapping). For tests.
    static void SetNextSequenceId(uint32_t id);
    static uint32_t GetNextSequenceId();

protected:
    // What the session answers about the objects and its screen.
    CreatorLinks& Links() const;
    // The level the session edits; null for an action made without a session.
    Simulator* LevelSimulator() const;
    // The effects the level shows; null without a session or when the level was handed none.
    FXManager* LevelEffects() const;
    // A creator sound through the level's sound, at a place or at the origin; silent without
    // a session or when the level was handed no sound.
    void PlaySound(const char* name, const Vector2* at = nullptr) const;

    std::vector<Object*> m_objects;
    EditSession* m_session;
    Vector2F m_startCursor;
    uint32_t m_sequenceId;
};
