// The Creator's actions: moving and adding objects, rotating, returning them to the toolbar,
// flipping, the drawing order, a platform's picture, lock and hint flags, the hero's start
// emotion and the level properties. Each follows the CreatorAction contract; the Creator's
// commands build them through the makers below.
#pragma once

#include "creator/edit/CreatorAction.h"
#include "fxengine/FXHandle.h"
#include "math/Fixed.h"
#include "math/Vector2.h"
#include "math/Vector2F.h"
#include "object/ObjectHandle.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class CreatorLinks;
class Simulator;
class ItemStock;

// ---- The actions of the Creator's commands ----
using CreatorObjects = std::vector<Object*>;
// Picking up objects with the mouse.
std::unique_ptr<CreatorAction> MakeMoveAction(EditSession* session, const CreatorObjects& objects);
// An arrow-key nudge by a whole-unit offset.
std::unique_ptr<CreatorAction> MakeNudgeAction(EditSession* session, const CreatorObjects& objects,
                                               const Vector2F& offset);
// Absorbs the previous nudge (the newest history entry) into `nudge`; true when merged.
bool MergeNudge(CreatorAction& nudge, CreatorAction& previous);
// A new object taken from the toolbar at a position (kind 0 add).
std::unique_ptr<CreatorAction> MakeAddAction(EditSession* session, Object* object,
                                             const Vector2F& position);
// Objects dropped over the toolbar go back into it; position may be null. The return stands
// right after the move that brought them there, and an undo takes back both.
std::unique_ptr<CreatorAction> MakeReturnAction(EditSession* session, const CreatorObjects& objects,
                                                ItemStock* stock, const Vector2F* position);
// An object whose slide ended over the toolbar goes back into it: a step of its own, which an
// undo takes back alone.
std::unique_ptr<CreatorAction> MakeReturnStep(EditSession* session, Object* object,
                                              ItemStock* stock);
// Null unless exactly one object is flipped.
std::unique_ptr<CreatorAction> MakeFlipAction(EditSession* session, const CreatorObjects& objects);
// Drawing order: kind 0 to the last place, 1 one step up, 2 to the first place, 3 one down.
std::unique_ptr<CreatorAction> MakeDrawOrderAction(EditSession* session,
                                                   const CreatorObjects& objects, int kind);
// Rotation: interactive (true), or reset to no rotation (false, one object only; else null).
std::unique_ptr<CreatorAction> MakeRotateAction(EditSession* session, const CreatorObjects& objects,
                                                bool interactive);

// The placement test of the dragging actions; true when any object is blocked.
bool IsAnyObjectBlocked(EditSession* session, const std::vector<Object*>& objects);
// Every holder of the level's current list hides its attach highlight (nothing without a level).
void HideAllAttachHighlights(CreatorLinks& links, Simulator* level);
// The session's cursor as the actions note it: each float times 2^32, truncated.
Vector2F CreatorCursor(const EditSession* session);

class MoveAction : public CreatorAction
{
public:
    MoveAction(EditSession* session, const std::vector<Object*>& objects);

    void SetNudgeOffset(const Vector2F& offset);
    // Absorbs another nudge of the same objects; true when merged.
    bool MergeWith(const MoveAction& other);

    void Update() override;
    bool Undo() override;
    bool Cancel() override;
    bool HasEffect() override;
    const char* GetName() const override { return "Move"; }
    Kind GetKind() const override { return kMove; }

    const Vector2F& GetOffset() const { return m_offset; }
    const Vector2F& GetLastValidOffset() const { return m_lastValidOffset; }
    bool HasValidSpot() const { return m_hasValidSpot; }
    // The next drop is judged afresh (a paste may now block the last valid spot).
    void ForgetValidSpot() { m_hasValidSpot = false; }
    Object* GetAttachTarget() const { return m_attachTarget; }

protected:
    // Returns whether the objects are blocked; notes the last valid spot and shows the marks.
    bool CheckPlacement();
    // The drop succeeded (sounds and marks included).
    bool DropTest();
    // Slides back to the last valid spot; true when that differs from the start.
    bool Restore();
    void MoveObjects(const Vector2F& by);

    bool m_nudge = false;
    Vector2F m_offset;
    Vector2F m_startFacing;
    Vector2F m_lastValidOffset;
    bool m_hasValidSpot = false;
    bool m_lastValidOverToolbar = false;
    bool m_groupGathered = false;
    bool m_toolbarAllowed = true;
    std::vector<Object*> m_gathered;
    Object* m_attachTarget = nullptr;
    Object* m_startAttachTarget = nullptr;
    bool m_savedHintable = false;
    bool m_savedLocked = false;

private:
    void Gather();
    void ApplyAttachment(Vector2F& delta);
    void RestoreSingle();
};

class AddObjectAction : public MoveAction
{
public:
    // An object taken from the toolbar at a place.
    AddObjectAction(EditSession* session, const std::vector<Object*>& objects,
                    const Vector2F& position);
    // Copy and paste: the objects before `split` (platforms) go in first.
    AddObjectAction(EditSession* session, const std::vector<Object*>& objects, size_t split);

    void SetAddKind(AddKind kind) { m_kind = kind; }

    void Update() override;
    bool Undo() override;
    bool Cancel() override;
    bool HasEffect() override;
    const char* GetName() const override;
    Kind GetKind() const override { return kAddObject; }
    AddKind GetAddKind() const override { return m_kind; }
    const Vector2F* GetReturnPosition() const override { return &m_returnPosition; }

private:
    void Prepare(Object* object);
    void RemoveAll();

    ItemStock* m_stock = nullptr;
    AddKind m_kind = AddKind::kFromToolbar;
    Vector2F m_returnPosition;
};

class RotateAction : public CreatorAction
{
public:
    RotateAction(EditSession* session, const std::vector<Object*>& objects, bool interactive);

    void Update() override;
    bool Undo() override;
    bool Cancel() override;
    bool HasEffect() override;
    const char* GetName() const override { return "Rotate"; }

    struct Record
    {
        Object* object = nullptr;
        Fixed angleOffset;
        Vector2F startPosition;
        Vector2F startFacing;
        Vector2F freeFacing;
        Vector2F lastValidFacing;
        Vector2F lastValidPosition;
    };
    const std::vector<Record>& GetRecords() const { return m_records; }
    const Vector2F& GetPivot() const { return m_pivot; }

    // The snapped facing angle step for `divisions` steps per turn: the nearest step, a half
    // going down. Exposed for tests.
    static Fixed SnapAngle(Fixed angle, int divisions);

private:
    void Step(Record& record, const Vector2F& direction);
    void Check();

    Vector2F m_startCursorF;
    Vector2F m_pivot;
    Vector2F m_startDirection;
    Fixed m_startAngle;
    std::vector<Record> m_records;
    FXHandle m_effect;
};

class ReturnAction : public CreatorAction
{
public:
    // `ownStep`: no move of the history brought the objects over the toolbar (a slide did).
    ReturnAction(EditSession* session, const std::vector<Object*>& objects, ItemStock* stock,
                 const Vector2F* position, bool ownStep = false);
    ~ReturnAction() override;

    void Update() override {}
    // After a move, false: the undo goes on to that move. A step of its own ends the undo.
    bool Undo() override;
    bool HasEffect() override { return true; }
    const char* GetName() const override { return "Return"; }
    void Discard() override;
    // A return left oldest has lost its move; one that is a step of its own has not.
    bool DiscardWhenOldest() const override { return !m_ownStep; }
    Kind GetKind() const override { return kReturn; }

private:
    bool m_ownStep;
    std::map<int, int> m_holders;
    std::vector<std::pair<Object*, int>> m_places;
    ItemStock* m_stock;
    // Discard destroys only the objects that are still alive.
    std::vector<ObjectHandle> m_handles;
};

class FlipAction : public CreatorAction
{
public:
    FlipAction(EditSession* session, const std::vector<Object*>& objects);
    void Update() override {}
    bool Undo() override;
    bool HasEffect() override;
    const char* GetName() const override { return "Flip"; }
    Kind GetKind() const override { return kFlip; }
    bool WasFlipped() const { return m_wasFlipped; }

private:
    void FlipAll();
    bool m_wasFlipped = false;
};

class ChangeDrawOrderAction : public CreatorAction
{
public:
    ChangeDrawOrderAction(EditSession* session, const std::vector<Object*>& objects, unsigned kind);
    void Update() override {}
    bool Undo() override;
    bool HasEffect() override { return true; }
    const char* GetName() const override { return "ChangeDrawOrder"; }

private:
    Object* m_object = nullptr;
    int m_oldIndex = -1;
};

class ChangePlatformAction : public CreatorAction
{
public:
    ChangePlatformAction(EditSession* session, const std::vector<Object*>& objects,
                         const std::string& image);
    void Update() override {}
    bool Undo() override;
    bool HasEffect() override { return true; }
    const char* GetName() const override { return "Change Platform"; }

private:
    std::string m_oldImage;
    int m_oldIndex = -1;
};

class TogglePropertyAction : public CreatorAction
{
public:
    void Update() override {}
    bool Undo() override;
    bool HasEffect() override { return true; }

protected:
    TogglePropertyAction(EditSession* session, const std::vector<Object*>& objects);
    // Runs the toggle; called by the constructors of the derived classes.
    void Apply();
    // flags[0] hintable, flags[1] locked.
    virtual void Toggle(bool* flags) const = 0;

private:
    bool m_oldHintable = false, m_oldLocked = false;
    bool m_attachedOldHintable = false, m_attachedOldLocked = false;
    bool m_holderOldHintable = false, m_holderOldLocked = false;
    bool m_attachedChanged = false;
    bool m_holderChanged = false;
    Object* m_attached = nullptr;
    Object* m_holder = nullptr;
};

class SetHintableAction final : public TogglePropertyAction
{
public:
    SetHintableAction(EditSession* session, const std::vector<Object*>& objects)
        : TogglePropertyAction(session, objects)
    {
        Apply();
    }
    const char* GetName() const override { return "SetHintable"; }

protected:
    void Toggle(bool* flags) const override
    {
        flags[0] = !flags[0];
        flags[1] = false;
    }
};

class LockAction final : public TogglePropertyAction
{
public:
    LockAction(EditSession* session, const std::vector<Object*>& objects)
        : TogglePropertyAction(session, objects)
    {
        Apply();
    }
    const char* GetName() const override { return "Lock"; }

protected:
    void Toggle(bool* flags) const override
    {
        flags[1] = !flags[1];
        flags[0] = false;
    }
};

class ChangeEmotionAction : public CreatorAction
{
public:
    ChangeEmotionAction(EditSession* session, const std::vector<Object*>& objects, int emotion);
    void Update() override {}
    bool Undo() override;
    bool HasEffect() override { return true; }
    const char* GetName() const override { return "Change Emotion"; }

private:
    void ApplyEmotion(int emotion);
    int m_oldEmotion = 0;
};

class ChangePropertiesAction : public CreatorAction
{
public:
    // Built after the change, with the value before it: type 0 background, 1 ambient preset.
    ChangePropertiesAction(EditSession* session, const std::vector<Object*>& objects, int type,
                           const char* oldValue);
    void Update() override {}
    bool Undo() override;
    bool HasEffect() override { return true; }
    const char* GetName() const override { return "Change Properties"; }

private:
    int m_type;
    std::string m_oldValue;
};
