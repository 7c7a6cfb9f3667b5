// The move and add actions, the placement test they share, and the return to the toolbar.
#include "creator/edit/CreatorActions.h"

#include "creator/edit/ActionSupport.h"
#include "creator/edit/CreatorLinks.h"
#include "creator/edit/EditSession.h"
#include "creator/edit/ItemStock.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PhysicsExtension.h"
#include "math/FixedMath.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "progress/GameUtil.h"
#include "simulator/Simulator.h"
#include "util/Log.h"

#include <algorithm>

namespace
{
// Moves, adds and returns level objects as undoable edits. MoveAction follows the cursor in
// Update, tests each new spot with CheckPlacement and remembers the last valid offset, to which
// Restore can lead the objects back. Its m_offset is the movement applied so far, so position and
// offset must change together. AddObjectAction builds on this by putting its objects into the
// level first. ReturnAction does its work in its constructor and keeps what Undo needs;
// AddObjectAction also uses it as a temporary, discarded at once, to send items back to the
// toolbar.
bool Contains(const std::vector<Object*>& list, const Object* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

// One box of the placement test, in level units.
struct Band
{
    Vector2F from;
    Vector2F to;
};

Band MakeBand(int x0, int x1, int y0, int y1)
{
    // The arguments come as an x pair and a y pair, while a band holds two corners: 20, 1004, 20,
    // 748 becomes (20, 20) and (1004, 748).
    return {Vector2F(Fixed(x0), Fixed(y0)), Vector2F(Fixed(x1), Fixed(y1))};
}

// The strips around the 1024 x 768 play area that a puzzle object may not reach into.
const std::vector<Band>& OutsideBands()
{
    // In order: left, right, above and below, each 1000 units deep. The side strips run from -1000
    // to 1768 and so cover the corners, which leaves the other two only the width from 0 to 1024.
    static const std::vector<Band> bands = {
        MakeBand(-1000, 0, -1000, 1768), MakeBand(1024, 2024, -1000, 1768),
        MakeBand(0, 1024, -1000, 0), MakeBand(0, 1024, 768, 1768)};
    return bands;
}

// The inner area an edited object must reach into.
const Band& InnerArea()
{
    // The play area drawn in by 20 units on each side: 1024 - 20 = 1004 and 768 - 20 = 748.
    static const Band inner = MakeBand(20, 1004, 20, 748);
    return inner;
}
} // namespace

Vector2F CreatorCursor(const EditSession* session)
{
    if (!session)
        return Vector2F();
    const Vector2 cursor = session->GetCursor();
    return Vector2F(Truncated(cursor.x), Truncated(cursor.y));
}

bool IsAnyObjectBlocked(EditSession* session, const std::vector<Object*>& objects)
{
    // Without a session the level editor's test applies.
    const CreatorKind kind = session ? session->GetKind() : CreatorKind::kLevelEditor;
    Simulator* simulator = session ? &session->GetSimulator() : nullptr;
    // Nothing lies over the buttons along the top, where it would sit under them and its
    // ring over them.
    std::vector<Band> topBar;
    if (session)
        for (const CreatorLinks::Box& box : session->GetLinks().ButtonsAlongTop())
            topBar.push_back({Vector2F(Truncated(box.low.x), Truncated(box.low.y)),
                              Vector2F(Truncated(box.high.x), Truncated(box.high.y))});
    for (Object* object : objects)
    {
        if (!object)
            continue;
        // An object without a model counts as blocked in the editor, since it cannot reach the
        // inner area. In a Builder it passes the box tests but still faces the button and touch
        // tests.
        const Model* model = object->GetModel();
        // While playing an object lies wholly on the screen and not on a button; in the editor
        // it may run on past the screen's edges as long as some of it lies inside the inner
        // area, where it can be picked up again.
        if (kind == CreatorKind::kBuilder)
        {
            for (const Band& band : OutsideBands())
                if (model && model->IsBoxSolid(band.from, band.to))
                    return true;
            // The session cannot be null here, because without one the kind is kLevelEditor.
            if (session->GetLinks().IsOnButton(object->GetPosition().ToFloats()))
                return true;
        }
        else if (!model || !model->IsBoxSolid(InnerArea().from, InnerArea().to))
            return true;
        for (const Band& box : topBar)
            if (model && model->IsBoxSolid(box.from, box.to))
                return true;
        // The hero never goes into the toolbar, nor partly behind it: all of it stays in view
        // above the toolbar's top edge.
        if (const LevelEditorExtension* editor = EditorOf(object);
            session && model && editor && editor->IsMainCharacter() &&
            model->IsBoxSolid(Vector2F(Fixed(-1000), Truncated(session->GetToolbarEdge())),
                              Vector2F(Fixed(2024), Fixed(1768))))
            return true;
        if (simulator && simulator->IsObjectTouchingAny(object))
            return true;
    }
    return false;
}

void HideAllAttachHighlights(CreatorLinks& links, Simulator* simulator)
{
    if (!simulator)
        return;
    for (Object* object : simulator->GetCurrentObjects())
        if (links.IsHolder(*object))
            links.ShowAttachHighlight(*object, false);
}

// ---------------------------------------------------------------------------------------------
// MoveAction

MoveAction::MoveAction(EditSession* session, const std::vector<Object*>& objects)
    : CreatorAction(session, objects)
{
    CreatorLinks& links = Links();
    Simulator* simulator = LevelSimulator();
    // Holder and facing are noted for a lone object only; RestoreSingle, which uses them, runs
    // only when the list has one object.
    if (m_objects.size() == 1 && m_objects[0])
    {
        Object& object = *m_objects[0];
        if (links.IsAttachable(object))
        {
            if (const int holderId = links.AttachedTo(object); holderId != 0 && simulator)
                for (Object* other : simulator->GetCurrentObjects())
                    if (other->GetVisibility() && other->GetID() == holderId)
                    {
                        // Both start out equal. HasEffect and RestoreSingle later compare them to
                        // see whether the drag changed the holder.
                        m_attachTarget = m_startAttachTarget = other;
                        break;
                    }
            if (auto* editor = EditorOf(&object))
            {
                // DropTest may overwrite these two flags to suit the holder, so the originals are
                // kept for RestoreSingle.
                m_savedHintable = editor->IsHintable();
                m_savedLocked = editor->IsLocked();
            }
            // A holder suits the object when its name equals this type; those that are visible and
            // free for it light up for the drag.
            const std::string type = links.AttachmentType(object);
            if (simulator)
                for (Object* other : simulator->GetCurrentObjects())
                    if (other != &object && other->GetVisibility() && other->GetName() == type &&
                        links.IsHolder(*other) && links.FreeFor(*other, object))
                        links.ShowAttachHighlight(*other, true);
        }
        m_startFacing = object.GetRawFacing();
    }
    for (Object* object : m_objects)
        if (auto* editor = EditorOf(object))
        {
            // One main character among the objects keeps the whole group out of the toolbar.
            if (editor->IsMainCharacter())
                m_toolbarAllowed = false;
            // A slide still under way would shift the object in addition to the drag, and m_offset
            // would not know of it.
            editor->StopSlide();
            editor->SetDragging(true);
        }
    PlaySound("vrik2/GUI/pickup", nullptr);
    // Tests the starting place at offset zero, so that an unblocked start is already on record as
    // the spot to go back to.
    CheckPlacement();
}

void MoveAction::SetNudgeOffset(const Vector2F& offset)
{
    // Update moves the objects by this whole offset on each call, so a nudge takes exactly one
    // Update.
    m_offset = offset;
    m_nudge = true;
}

bool MoveAction::MergeWith(const MoveAction& other)
{
    // Both nudges must have moved the same objects in the same order and gathered the same extra
    // ones; otherwise one undo could not take back both.
    if (!m_nudge || !other.m_nudge || m_groupGathered != other.m_groupGathered ||
        m_objects != other.m_objects || m_gathered != other.m_gathered)
        return false;
    // The other nudge has already moved the objects, so only the record grows. Two nudges of (1,
    // 0) become one of (2, 0), which Undo subtracts in one go. The valid offset shifts by the same
    // amount to keep its relation to m_offset.
    m_offset += other.m_offset;
    m_lastValidOffset += other.m_offset;
    return true;
}

void MoveAction::MoveObjects(const Vector2F& by)
{
    for (Object* object : m_objects)
        object->ForcePosition(object->GetPosition() + by);
}

bool MoveAction::CheckPlacement()
{
    // Being over the toolbar blocks only a group that may not go into it; for the rest it is a
    // valid spot, remembered as such for AddObjectAction::Cancel.
    const bool over = m_session && m_session->IsAnyObjectOverToolbar(m_objects);
    const bool blocked = (over && !m_toolbarAllowed) || IsAnyObjectBlocked(m_session, m_objects);
    if (!blocked)
    {
        m_lastValidOffset = m_offset;
        m_hasValidSpot = true;
        m_lastValidOverToolbar = over;
    }
    CreatorLinks& links = Links();
    for (Object* object : m_objects)
    {
        object->SetBlockedMark(blocked ? 1 : 0);
        auto* editor = EditorOf(object);
        if (!editor)
            continue;
        editor->ShowXMark(blocked);
        // The ghost stands at the last valid spot: position less offset is the start, and the
        // valid offset is added to that. With a start at 100, an offset of 50 and a valid offset
        // of 30, it shows at 130. A lone attachable object gets none, since Restore takes it back
        // to its start instead.
        if (!links.IsAttachable(*object) || m_objects.size() >= 2)
            editor->ShowMoveGhost(m_hasValidSpot && blocked,
                                  object->GetPosition() - m_offset + m_lastValidOffset,
                                  object->GetRawFacing());
    }
    return blocked;
}

void MoveAction::Gather()
{
    Simulator* simulator = LevelSimulator();
    if (!simulator)
        return;
    CreatorLinks& links = Links();
    // Repeats until a pass finds nothing new, because a gathered object can bring in others: a
    // holder brings its attached objects, and in a group an attached object brings its holder.
    for (;;)
    {
        std::vector<Object*> found;
        const auto take = [&](Object* object)
        {
            // Skips ids that match no object and objects already listed, which is also what makes
            // the loop end.
            if (object && !Contains(m_objects, object) && !Contains(found, object))
                found.push_back(object);
        };
        for (Object* object : m_objects)
        {
            if (links.IsHolder(*object))
                for (int id : links.AttachedIds(*object))
                    take(simulator->GetObjectByID(id));
            // A lone attachable object does not pull its holder along, so it can be dragged off
            // it.
            if (m_objects.size() >= 2 && links.IsAttachable(*object))
                if (const int holder = links.AttachedTo(*object); holder != 0)
                    take(simulator->GetObjectByID(holder));
        }
        if (found.empty())
            return;
        // Added only after the pass, since growing m_objects inside the loop over it would
        // invalidate that loop's iterators.
        for (Object* object : found)
        {
            m_objects.push_back(object);
            // Kept apart as well, so that Undo can cut the list back to the objects the action was
            // given.
            m_gathered.push_back(object);
            if (auto* editor = EditorOf(object))
                editor->SetSelected(false);
        }
    }
}

void MoveAction::ApplyAttachment(Vector2F& delta)
{
    CreatorLinks& links = Links();
    Simulator* simulator = LevelSimulator();
    Object& object = *m_objects[0];
    const Vector2F before = object.GetPosition();
    const int holderId = links.AttachedTo(object);
    Object* holder = holderId != 0 && simulator ? simulator->GetObjectByID(holderId) : nullptr;
    // The present holder has first claim: while it still accepts the object at the new position,
    // no other is looked for.
    if (holder && links.IsHolder(*holder) && links.Accepts(*holder, object))
    {
        links.AttachTo(object, holder);
    }
    else
    {
        const std::string type = links.AttachmentType(object);
        Object* found = nullptr;
        // The first match in level order wins. The present holder is left out, as it has just been
        // ruled out.
        if (simulator)
            for (Object* other : simulator->GetCurrentObjects())
                if (other != &object && other->GetVisibility() && other->GetID() != holderId &&
                    other->GetName() == type && links.IsHolder(*other) &&
                    links.Accepts(*other, object))
                {
                    found = other;
                    break;
                }
        if (!found)
        {
            // With no holder in reach the object stays where the drag put it, so neither delta nor
            // m_offset needs correcting.
            links.AttachTo(object, nullptr);
            m_attachTarget = nullptr;
            return;
        }
        links.AttachTo(object, found);
        m_attachTarget = found;
        const Vector2 at = object.GetPosition().ToFloats();
        PlaySound("vrik2/GUI/attach", &at);
    }
    // Attaching may shift the object. Adding the shift to m_offset keeps the offset equal to the
    // real movement, without which Undo would miss the start. A drag of 30 pulled back by 4 leaves
    // an offset of 26, and delta becomes -4.
    const Vector2F correction = object.GetPosition() - before;
    delta = correction;
    m_offset += correction;
}

void MoveAction::Update()
{
    // Must be read before m_offset changes. The two offsets differ when the last check found the
    // objects blocked. A nudge's offset is set before its first Update, so it counts as blocked
    // here and skips the search below.
    const bool wasBlocked = m_lastValidOffset != m_offset;
    Vector2F delta;
    if (m_nudge)
    {
        delta = m_offset;
    }
    else
    {
        // The movement still missing, not the whole drag: with the cursor 30 from its start and 20
        // already applied, delta is 10 and m_offset becomes 30.
        delta = (CreatorCursor(m_session) - m_startCursor) - m_offset;
        m_offset += delta;
    }
    // Attached objects join on the first real movement, so a click without a drag leaves the list
    // as it was.
    if (!m_groupGathered && delta != Vector2F())
    {
        m_groupGathered = true;
        Gather();
        // Sorting by level index makes the list independent of the order of selection and
        // gathering, and MergeWith compares lists in order.
        if (Simulator* simulator = LevelSimulator())
            std::stable_sort(m_objects.begin(), m_objects.end(),
                             [simulator](const Object* a, const Object* b) {
                                 return simulator->GetObjectIndex(a) < simulator->GetObjectIndex(b);
                             });
    }
    MoveObjects(delta);
    CreatorLinks& links = Links();
    // In the editor any lone attachable object looks for a holder; elsewhere only one that must be
    // attached does.
    if (m_objects.size() == 1 && links.IsAttachable(*m_objects[0]) &&
        ((m_session && m_session->IsEditor()) || links.MustBeAttached(*m_objects[0])))
        ApplyAttachment(delta);
    const bool blocked = CheckPlacement();
    if (!blocked || wasBlocked)
        return;
    // It has just become blocked: search back along the last movement for a valid spot, in
    // steps of at most 20 units, then put the objects back under the cursor.
    const Fixed length = fixed_math::sqrt(delta.x * delta.x + delta.y * delta.y);
    // A movement of (30, 40) has length 50, and 50 / 20 rounds up to 3 steps of about 16.7 units.
    // A zero movement gives no steps, and the test below then avoids dividing by zero.
    const Fixed steps = fixed_math::ceil(length / Fixed(20));
    Vector2F backed;
    if (steps > Fixed(0))
    {
        const Vector2F step = delta / steps;
        for (Fixed i; i < steps; i += Fixed(1))
        {
            // Offset and objects step back together, so the check that succeeds records the right
            // valid offset. The loop stops at the first free spot met on the way back from the
            // blocked one.
            m_offset -= step;
            backed += step;
            MoveObjects(-step);
            if (!CheckPlacement())
                break;
        }
    }
    // Cancels the steps taken back. The last check then marks the objects as blocked again and
    // shows the ghost at the spot just found.
    m_offset += backed;
    MoveObjects(backed);
    CheckPlacement();
}

bool MoveAction::DropTest()
{
    CreatorLinks& links = Links();
    const bool over = m_session && m_session->IsAnyObjectOverToolbar(m_objects);
    // Over the toolbar objects go into it; the hero, which never does, is tested wherever it is.
    if (!over || !m_toolbarAllowed)
    {
        bool failed = IsAnyObjectBlocked(m_session, m_objects);
        // An object that needs a holder and has none fails the drop even on a free spot.
        for (Object* object : m_objects)
            if (links.IsAttachable(*object) && links.AttachedTo(*object) == 0 &&
                links.MustBeAttached(*object))
                failed = true;
        // Returns before the clean-up below, so marks, highlights and drag flags stay until Cancel
        // or Undo clears them.
        if (failed)
        {
            PlaySound("vrik2/GUI/error", nullptr);
            return false;
        }
    }
    if (m_attachTarget && !m_objects.empty())
    {
        auto* editor = EditorOf(m_objects[0]);
        auto* target = EditorOf(m_attachTarget);
        if (editor && target)
        {
            // The attached object keeps a flag only if it had it before and its holder allows it.
            // If both were set and the holder is hintable but not locked, the object stays
            // hintable and loses its lock.
            editor->SetHintable(m_savedHintable && (target->IsLocked() || target->IsHintable()));
            editor->SetLocked(m_savedLocked && target->IsLocked());
        }
    }
    HideAllAttachHighlights(Links(), LevelSimulator());
    for (Object* object : m_objects)
    {
        object->SetBlockedMark(0);
        if (auto* editor = EditorOf(object))
        {
            editor->ShowXMark(false);
            editor->ShowMoveGhost(false, Vector2F(), Vector2F());
            editor->SetDragging(false);
        }
    }
    PlaySound("Vrik2/GUI/place", nullptr);
    return true;
}

bool MoveAction::HasEffect()
{
    if (!DropTest())
        return false;
    // A changed holder alone is worth recording, even when the object ends where it began.
    return m_offset != Vector2F() || m_attachTarget != m_startAttachTarget;
}

void MoveAction::RestoreSingle()
{
    CreatorLinks& links = Links();
    Object& object = *m_objects[0];
    object.ForceFacing(m_startFacing);
    if (!links.IsAttachable(object))
        return;
    if (auto* editor = EditorOf(&object))
    {
        editor->SetHintable(m_savedHintable);
        editor->SetLocked(m_savedLocked);
    }
    if (m_attachTarget != m_startAttachTarget)
    {
        // Detaching and attaching may move the object, so its place is noted first and forced back
        // once the old holder is set.
        const Vector2F position = object.GetPosition();
        links.AttachTo(object, nullptr);
        if (m_startAttachTarget)
            links.AttachTo(object, m_startAttachTarget);
        object.ForcePosition(position);
        PlaySound("vrik2/GUI/attach", nullptr);
        m_attachTarget = m_startAttachTarget;
    }
}

bool MoveAction::Restore()
{
    CreatorLinks& links = Links();
    // With no valid spot on record the objects stay where they are and only their marks go.
    // AddObjectAction::Cancel reads the false answer as a failed restore.
    if (!m_hasValidSpot)
    {
        for (Object* object : m_objects)
        {
            object->SetBlockedMark(0);
            if (auto* editor = EditorOf(object))
            {
                editor->ShowXMark(false);
                editor->SetDragging(false);
            }
        }
        HideAllAttachHighlights(Links(), LevelSimulator());
        return false;
    }
    const bool singleAttachable = m_objects.size() == 1 && links.IsAttachable(*m_objects[0]);
    // It returns to its start and not to the last valid spot, because RestoreSingle also gives it
    // back its first holder.
    if (singleAttachable)
        m_lastValidOffset = Vector2F();
    for (Object* object : m_objects)
    {
        object->SetBlockedMark(0);
        // The same sum as for the ghost: back to the start, then out to the last valid spot.
        const Vector2F target = object->GetPosition() - m_offset + m_lastValidOffset;
        if (auto* editor = EditorOf(object))
        {
            editor->ShowXMark(false);
            editor->SetDragging(false);
            editor->StartSlide(target, object->GetRawFacing());
        }
        else
        {
            object->ForcePosition(target);
        }
    }
    // Set only after the loop, whose targets still need the old offset.
    m_offset = m_lastValidOffset;
    if (m_objects.size() == 1)
        RestoreSingle();
    HideAllAttachHighlights(Links(), LevelSimulator());
    // False means the objects are back at their start, which leaves nothing to record.
    return m_offset != Vector2F();
}

bool MoveAction::Cancel()
{
    if (!m_hasValidSpot)
    {
        Warning("Move action restoring to an invalid position.\n");
        // Setting the flag makes Restore take its full path to m_lastValidOffset instead of only
        // clearing the marks.
        m_hasValidSpot = true;
    }
    return Restore();
}

bool MoveAction::Undo()
{
    for (Object* object : m_objects)
    {
        object->SetBlockedMark(0);
        if (auto* editor = EditorOf(object))
        {
            editor->ShowXMark(false);
            editor->SetDragging(false);
        }
        // Undo jumps straight back, where Restore slides objects that have an editor extension.
        object->ForcePosition(object->GetPosition() - m_offset);
    }
    if (m_objects.size() == 1)
        RestoreSingle();
    HideAllAttachHighlights(Links(), LevelSimulator());
    // The gathered objects leave the list only now, after they too have been moved back. A later
    // movement gathers them afresh.
    if (m_groupGathered)
    {
        for (Object* object : m_gathered)
            m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), object),
                            m_objects.end());
        m_gathered.clear();
        m_groupGathered = false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// AddObjectAction

AddObjectAction::AddObjectAction(EditSession* session, const std::vector<Object*>& objects,
                                 const Vector2F& position)
    : MoveAction(session, objects), m_returnPosition(position)
{
    m_stock = session ? &session->GetStock() : nullptr;
    for (Object* object : m_objects)
        Prepare(object);
    if (Simulator* simulator = LevelSimulator())
        simulator->MergePendingObjects();
    // The objects are in the level only now: test them against it.
    CheckPlacement();
}

AddObjectAction::AddObjectAction(EditSession* session, const std::vector<Object*>& objects,
                                 size_t split)
    : MoveAction(session, objects), m_returnPosition(m_startCursor)
{
    m_stock = session ? &session->GetStock() : nullptr;
    Simulator* simulator = LevelSimulator();
    // Objects already waiting to join go in first, ahead of the ones this action brings.
    if (simulator)
        simulator->MergePendingObjects();
    // A split beyond the list is cut to its length: 5 with three objects prepares all three in the
    // first loop and none in the second.
    split = std::min(split, m_objects.size());
    for (size_t i = 0; i < split; ++i)
        Prepare(m_objects[i]);
    if (simulator)
    {
        // The platforms join the level before the platforms-first sort so that they land in
        // the platforms' block.
        simulator->MergePendingObjects();
        simulator->SortPlatformsFirst();
    }
    // These join after the sort and therefore do not take part in it.
    for (size_t i = split; i < m_objects.size(); ++i)
        Prepare(m_objects[i]);
    if (simulator)
        simulator->MergePendingObjects();
    CheckPlacement();
}

void AddObjectAction::Prepare(Object* object)
{
    object->SetUpdate(false);
    // The collision data is brought up to date before the object joins the level, ahead of the
    // placement test that closes both constructors.
    if (Model* model = object->GetModel())
    {
        model->EnablePhysics();
        model->SyncCollision();
    }
    if (auto* physics = object->GetExtension<PhysicsExtension>())
        physics->UpdateCollisionShape();
    if (Simulator* simulator = LevelSimulator())
        simulator->AddObject(object);
}

const char* AddObjectAction::GetName() const
{
    switch (m_kind)
    {
    case AddKind::kFromToolbar:
        return "Add Object";
    case AddKind::kCopy:
        return "Copy";
    case AddKind::kPaste:
        return "Paste";
    case AddKind::kNotAdded:
        break;
    }
    return "WTF";
}

void AddObjectAction::Update()
{
    // Cancel and Undo pass this place to ReturnAction, so it follows the cursor for as long as the
    // drag lasts.
    m_returnPosition = CreatorCursor(m_session);
    MoveAction::Update();
}

bool AddObjectAction::HasEffect()
{
    if (!DropTest())
        return false;
    // A drop over the toolbar passes DropTest, yet it adds nothing to the level and so does not
    // belong in the history.
    return !(m_session && m_session->IsAnyObjectOverToolbar(m_objects));
}

void AddObjectAction::RemoveAll()
{
    // The selection is left alone while a different action is in progress.
    if (m_session && (!m_session->GetCurrentAction() || m_session->GetCurrentAction() == this))
        m_session->ClearSelection();
    Simulator* simulator = LevelSimulator();
    for (Object* object : m_objects)
    {
        object->SetBlockedMark(0);
        if (auto* editor = EditorOf(object))
        {
            editor->ShowXMark(false);
            editor->SetDragging(false);
        }
        if (simulator)
            simulator->RemoveObject(object);
        else
            RemoveFromItsStore(object);
    }
    // The objects have been removed, so their pointers must not stay behind in the action.
    m_objects.clear();
}

bool AddObjectAction::Cancel()
{
    // Asked before Restore, which can move the objects or start them sliding.
    const bool over = m_session && m_session->IsAnyObjectOverToolbar(m_objects);
    const bool restored = Restore();
    // After a restore, the last valid spot tells whether the objects belong in the toolbar.
    // Without one, the way they were added decides: items from the toolbar go back there.
    const bool toToolbar = restored ? m_lastValidOverToolbar : (m_kind == AddKind::kFromToolbar);
    if (toToolbar && !over)
    {
        // The items go back where they came from; nothing is left in the level.
        ReturnAction back(m_session, m_objects, m_stock, &m_returnPosition);
        back.Discard();
        m_objects.clear();
        return false;
    }
    if (restored)
        return !toToolbar && !over;
    // A copy or a pasted object has no place in the toolbar to return to, so it is taken out of
    // the level.
    if (!toToolbar && !over)
    {
        RemoveAll();
        return false;
    }
    return false;
}

bool AddObjectAction::Undo()
{
    if (m_kind == AddKind::kCopy || m_kind == AddKind::kPaste)
    {
        RemoveAll();
        return true;
    }
    // The constructor takes the objects out of the level and hands them to the toolbar, and
    // Discard then deletes them. That is why the list is cleared right after.
    ReturnAction back(m_session, m_objects, m_stock, &m_returnPosition);
    back.Discard();
    m_objects.clear();
    return true;
}

// ---------------------------------------------------------------------------------------------
// ReturnAction

ReturnAction::ReturnAction(EditSession* session, const std::vector<Object*>& objects,
                           ItemStock* stock, const Vector2F* position, bool ownStep)
    : CreatorAction(session, objects), m_ownStep(ownStep), m_stock(stock)
{
    Simulator* simulator = LevelSimulator();
    CreatorLinks& links = Links();
    // Every place is taken before the first object leaves, so the indices are those of one
    // list and undo puts each object back where it was.
    for (Object* object : m_objects)
    {
        // Handles and not plain pointers, so that Discard can tell when an object is already gone.
        m_handles.push_back(object->GetHandle());
        m_places.emplace_back(object, simulator ? simulator->GetObjectIndex(object) : -1);
    }
    for (Object* object : m_objects)
    {
        ReturnToToolbar(LevelSimulator(), object, m_stock, position, false, true);
        if (m_session)
            m_session->NotifyObjectReturned(object->GetName().c_str());
        // The holder forgets the object here, while m_holders keeps the pair of ids from which
        // Undo rebuilds the link.
        if (links.IsAttachable(*object))
            if (const int holder = links.AttachedTo(*object); holder != 0)
            {
                if (simulator)
                    for (Object* other : simulator->GetCurrentObjects())
                        if (other->GetID() == holder)
                            links.RemoveAttached(*other, object->GetID());
                m_holders[object->GetID()] = holder;
            }
        object->RemoveFromPhysics();
    }
    HideAllAttachHighlights(Links(), LevelSimulator());
    PlaySound("vrik2/GUI/remove", nullptr);
    if (m_session)
        m_session->ClearSelection();
}

ReturnAction::~ReturnAction() = default;

void ReturnAction::Discard()
{
    // The returned objects have stayed alive outside the level for a possible undo; here they are
    // finally deleted. Clearing the handles makes a second call do nothing.
    for (const ObjectHandle& handle : m_handles)
        if (Object* object = handle.Get())
            RemoveFromItsStore(object);
    m_handles.clear();
}

bool ReturnAction::Undo()
{
    Simulator* simulator = LevelSimulator();
    CreatorLinks& links = Links();
    // Lowest index first, so that placing one object does not push an earlier one off its place.
    // If B and C left A B C D, they rejoin as A D B C; B to 1 gives A B D C, then C to 2 gives A B
    // C D. The other way round, C would end up last.
    std::stable_sort(m_places.begin(), m_places.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    for (Object* object : m_objects)
    {
        object->AddToPhysics();
        if (simulator)
            simulator->AddObject(object);
        // Takes the item out of the stock again, as the object is back in the level.
        if (m_stock)
            m_stock->TakeItem(object->GetName().c_str());
    }
    // Merged before the links are rebuilt, because a holder may have been returned by this same
    // action and is looked up in the level's list.
    if (simulator)
        simulator->MergePendingObjects();
    for (const auto& [objectId, holderId] : m_holders)
    {
        if (!simulator)
            break;
        Object* object = nullptr;
        for (Object* o : m_objects)
            if (o->GetID() == objectId)
                object = o;
        if (!object)
            continue;
        for (Object* holder : simulator->GetCurrentObjects())
            if (holder->GetID() == holderId)
            {
                // Both sides are restored: the holder lists the object again, and the object
                // points to its holder.
                links.AddAttached(*holder, objectId);
                links.AttachTo(*object, holder);
            }
    }
    // Comes last, once all the objects are back in the list.
    if (simulator)
        for (const auto& [object, index] : m_places)
            simulator->SetObjectIndex(object, index);
    // When the return is not a step of its own, the false answer has the next older action undone
    // along with it.
    return m_ownStep;
}
