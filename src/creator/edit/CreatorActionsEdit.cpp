// The rotate action and the one-shot editing actions: flip, drawing order, platform picture,
// lock and hint flags, the hero's start emotion and the level properties; the factory that
// hands them to the Creator.
#include "creator/edit/ActionSupport.h"
#include "creator/edit/CreatorActions.h"
#include "creator/edit/CreatorLinks.h"
#include "creator/edit/EditSession.h"
#include "creator/edit/ItemKind.h"
#include "extensions/FlippableExtension.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/PlatformExtension.h"
#include "fxengine/FXManager.h"
#include "math/FixedConstants.h"
#include "math/FixedMath.h"
#include "math/FixedMatrix3.h"
#include "object/ExtensionType.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "simulator/Simulator.h"
#include "util/Log.h"

#include <algorithm>
#include <climits>

namespace
{
// One degree in radians as a raw value: 74961320 / 2^32 is about 0.01745. RotateAction::Step
// treats a smaller turn as no turn at all.
constexpr Fixed kOneDegree = Fixed::FromRaw(74961320);
constexpr Fixed kSnapSoundAngle = Fixed::FromRaw(214748368); // 0.05 radian
constexpr Fixed kTwoPi = FixedPi + FixedPi;

Fixed Atan2(const Vector2F& v)
{
    return fixed_math::atan2(v.y, v.x);
}

// The signed angle from unit vector `from` to unit vector `to`.
Fixed SignedAngle(const Vector2F& from, const Vector2F& to)
{
    // acos alone gives 0 to pi and loses the side, so the sign comes from the cross product. From
    // (1, 0) to (0, -1) the dot is 0 and the cross is -1, which gives -pi/2. Exactly opposite
    // vectors have a zero cross and give +pi. Both arguments must be unit length for the dot
    // product to be a cosine.
    const Fixed angle = fixed_math::acos(from.Dot(to));
    const Fixed cross = from.x * to.y - from.y * to.x;
    return cross < Fixed(0) ? -angle : angle;
}

// A piece of the level's terrain: a ledge ("platform"), or a static platform of another kind
// (ground, floor, ramp, wall, cliff); not one that follows the hero's emotion, answers clicks
// or is decoration.
bool IsTerrainPiece(const Object* object)
{
    if (IsLedge(object))
        return true;
    const auto* platform = object ? object->GetExtension<PlatformExtension>() : nullptr;
    return platform && !platform->IsDecor() && !object->GetExtension(ET_EmotionPlatform) &&
           !object->GetExtension(ET_Clickable);
}

bool Overlap(const Object* a, const Object* b)
{
    // An object without a model overlaps nothing, so the drawing order then falls back to the next
    // piece.
    return a->GetModel() && b->GetModel() && ModelsOverlap(*a->GetModel(), *b->GetModel());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// RotateAction

Fixed RotateAction::SnapAngle(Fixed angle, int divisions)
{
    // No divisions means free rotation: the angle comes back as it is, and the division below
    // never sees a zero.
    if (divisions <= 0)
        return angle;
    const Fixed step = kTwoPi / Fixed(divisions);
    // The nearest whole number of steps, exactly half-way going to the lower one: k is the
    // smallest integer with k >= angle / step - 1/2, taken on the raw values so that no
    // rounding of a division decides a half.
    const __int128 num = static_cast<__int128>(angle.GetRaw()) * 2 - step.GetRaw();
    // Numerator and denominator are both doubled so that the half step stays a whole number. With
    // 8 divisions (45 degrees) and an angle of 67.5, num is 90 and den is 90, so k is 1 and the
    // half goes down to 45 degrees. At 70 degrees num is 95, the remainder lifts k to 2, and the
    // result is 90 degrees.
    const __int128 den = static_cast<__int128>(step.GetRaw()) * 2;
    __int128 k = num / den;
    // Integer division cuts towards zero, which already rounds a negative quotient up; only a
    // positive one with a remainder needs the extra step. For -30 degrees at 45-degree steps, -105
    // / 90 gives -1, hence -45 degrees.
    if (num % den != 0 && num > 0)
        ++k;
    return Fixed(static_cast<int>(k)) * step;
}

// The facings a turn keeps are the stored ones, which ForceFacing and the slides take: a flipped
// object shows the opposite way and turns with the cursor all the same.
RotateAction::RotateAction(EditSession* session, const std::vector<Object*>& objects,
                           bool interactive)
    : CreatorAction(session, objects), m_startCursorF(m_startCursor)
{
    Vector2F sum;
    for (Object* object : m_objects)
        sum += object->GetPosition();
    // The pivot is the average of the start positions, so a single object turns about its own
    // position. It stays fixed for the whole action; Step and Update both measure from it.
    if (!m_objects.empty())
        m_pivot = sum / Fixed(static_cast<int>(m_objects.size()));
    m_startDirection = m_startCursorF - m_pivot;
    m_startDirection.Normalize();
    m_startAngle = Atan2(m_startDirection);
    for (Object* object : m_objects)
    {
        Record record;
        record.object = object;
        record.startPosition = record.lastValidPosition = object->GetPosition();
        record.startFacing = record.freeFacing = record.lastValidFacing = object->GetRawFacing();
        if (interactive)
        {
            // The angle from the cursor's direction to the object's facing. Step adds it to the
            // cursor's current angle, so the object does not jump when grabbed: with the cursor at
            // 30 degrees and a facing of 90 the offset is 60, and a cursor moved to 50 degrees
            // gives 110.
            record.angleOffset = SignedAngle(m_startDirection, record.startFacing);
            // The direction equals the start direction, so this takes the no-turn branch of Step:
            // it writes the start pose and reads freeFacing back from the object.
            Step(record, m_startDirection);
            if (auto* editor = EditorOf(object))
                editor->SetRotating(true);
        }
        else if (EditorOf(object))
        {
            // The reset turns the object to (1, 0) but leaves freeFacing at the old facing. Check
            // below therefore tests the reset facing, keeps it as lastValidFacing if nothing
            // blocks it, and then puts the old facing back. Cancel is what slides the object to
            // the reset facing; if that was blocked, lastValidFacing is still the start and Cancel
            // reports no change.
            const Vector2F facing = object->GetRawFacing();
            if (facing.y != Fixed(0) || !(facing.x > Fixed(0)))
                object->ForceFacing(Vector2F(Fixed(1), Fixed(0)));
        }
        m_records.push_back(record);
    }
    Check();
    if (interactive)
    {
        if (FXManager* effects = LevelEffects())
        {
            const Vector2 at = m_pivot.ToFloats();
            m_effect = effects->TrySpawnEffect("world/item_rotate", nullptr, &at);
        }
    }
    else
    {
        // Called for its side effects, with the result dropped: it clears the rotating state and
        // gives the error sound for a blocked object.
        HasEffect();
    }
}

// Poses one object for a cursor direction, always from the values noted at the start and not from
// the previous step, so rounding does not build up during a long drag. It leaves the snapped
// facing on the object for Check to test, and Check then brings back the free one.
void RotateAction::Step(Record& record, const Vector2F& direction)
{
    Object* object = record.object;
    LevelEditorExtension* editor = EditorOf(object);
    if (!editor)
        return;
    const Fixed a = Atan2(direction);
    const Fixed delta = fixed_math::abs(a - m_startAngle);
    // Both ends of the range count as no turn, because atan2 jumps at half a turn. With a start of
    // 179.5 degrees and a cursor at -179.9 the difference is 359.4, although the real turn is only
    // 0.6 degrees.
    if (kOneDegree < delta && delta < kTwoPi - kOneDegree)
    {
        // An object that cannot rotate keeps its facing but still travels round the pivot with the
        // rest of the group.
        if (editor->CanRotate())
        {
            const Fixed angle = record.angleOffset + a;
            const Vector2F free(fixed_math::cos(angle), fixed_math::sin(angle));
            Vector2F shown = free;
            if (const int n = editor->GetRotateDivisions(); n > 0)
            {
                const Fixed snapped = SnapAngle(angle, n);
                shown = Vector2F(fixed_math::cos(snapped), fixed_math::sin(snapped));
            }
            // The free facing is set first and read back, so that Check compares like with like:
            // the object's stored value against the stored value. Only then does the snapped
            // facing replace it. Reading it after the snap would make the two equal, and the
            // object would no longer follow the cursor smoothly.
            object->ForceFacing(free);
            record.freeFacing = object->GetRawFacing();
            if (shown != free)
                object->ForceFacing(shown);
        }
        // The position turns about the pivot by the cursor's angle: the row-vector transform
        // by the negated angle is the column-vector rotation by the angle.
        const Fixed r = SignedAngle(m_startDirection, direction);
        const Vector2F from = record.startPosition - m_pivot;
        const FixedVector3 turned = FixedMatrix3::Transform(FixedVector3(from.x, from.y, Fixed(0)),
                                                            FixedMatrix3::CreateRotation(-r));
        // Positions land on whole units. An object 10 units to the right of a pivot at (0, 0),
        // turned by 45 degrees, comes to about (7.07, 7.07) and is placed at (7, 7).
        object->ForcePosition(
            Vector2F((m_pivot.x + turned[0]).Round(), (m_pivot.y + turned[1]).Round()));
    }
    else
    {
        // Within a degree of the start the exact start pose returns, without rounding or snapping,
        // so a turn brought back to its beginning can end as no change.
        object->ForcePosition(record.startPosition);
        object->ForceFacing(record.startFacing);
        record.freeFacing = object->GetRawFacing();
    }
}

// Judges the pose that Step left on the objects, then updates marks, ghosts and the last valid
// pose. It must run after every object has been stepped, since the group is tested as a whole.
void RotateAction::Check()
{
    // One result for the whole group: a single blocked object, or one over the toolbar, keeps the
    // last valid pose of all the others from moving on. That way the poses Cancel slides back to
    // belong to the same moment.
    const bool blocked = (m_session && m_session->IsAnyObjectOverToolbar(m_objects)) ||
                         IsAnyObjectBlocked(m_session, m_objects);
    if (m_session && m_session->IsEditor() && m_effect.IsValid())
        m_effect.SetIsHidden(blocked);
    for (Record& record : m_records)
    {
        Object* object = record.object;
        // False when Step left a snapped facing that differs from the free one. It has to be read
        // before the free facing is put back at the end of the loop.
        const bool same = object->GetRawFacing() == record.freeFacing;
        if (!blocked)
        {
            record.lastValidFacing = object->GetRawFacing();
            record.lastValidPosition = object->GetPosition();
        }
        object->SetBlockedMark(blocked ? 1 : 0);
        if (auto* editor = EditorOf(object))
        {
            editor->ShowXMark(blocked);
            // The ghost shows where the object would come to rest. It is needed when the current
            // pose is blocked, and also when snapping makes the resting facing differ from the one
            // on screen.
            editor->ShowMoveGhost(blocked || !same, record.lastValidPosition,
                                  record.lastValidFacing);
        }
        // The snapped facing was only there for the test and the record above; the object itself
        // goes on turning freely with the cursor.
        if (!same)
            object->ForceFacing(record.freeFacing);
    }
}

void RotateAction::Update()
{
    const Vector2F d = CreatorCursor(m_session) - m_pivot;
    // Within 5 units of the pivot (squared distance 25) the direction swings too much with small
    // cursor moves, so the last pose stays. An offset of (3, 4) is still ignored.
    if (d.x * d.x + d.y * d.y <= Fixed(25))
        return;
    Vector2F direction = d;
    direction.Normalize();
    // All objects take their new pose before the one Check, so none is tested against a neighbour
    // that still stands in the old pose.
    for (Record& record : m_records)
        Step(record, direction);
    Check();
}

// Always returns false. It ends the visible rotating state and sounds the error for a blocked
// pose; whether the turn changed anything is what Cancel reports.
bool RotateAction::HasEffect()
{
    if (m_effect.IsValid())
        m_effect.Stop(false);
    for (Object* object : m_objects)
        if (auto* editor = EditorOf(object))
            editor->SetRotating(false);
    if (IsAnyObjectBlocked(m_session, m_objects))
        PlaySound("vrik2/GUI/error", nullptr);
    return false;
}

// Settles the turn: each object slides to its last valid pose, which is the snapped one where
// there are divisions. Returns true when that pose differs from the start for at least one object,
// so a turn that never found a free spot yields false.
bool RotateAction::Cancel()
{
    if (m_effect.IsValid())
        m_effect.Stop(false);
    bool snapped = false;
    bool changed = false;
    for (Record& record : m_records)
    {
        Object* object = record.object;
        LevelEditorExtension* editor = EditorOf(object);
        if (!editor)
            continue;
        editor->ShowXMark(false);
        editor->SetRotating(false);
        // The snap sound is played once at most, however many objects snap.
        if (!snapped)
        {
            const Fixed turn =
                fixed_math::abs(Atan2(object->GetRawFacing()) - Atan2(record.lastValidFacing));
            // As in Step, the upper bound covers angles on both sides of the half turn. A free
            // facing of 50 degrees settling at 45 moves by about 0.087 radian, more than 0.05, and
            // is heard; one degree is not.
            if (kSnapSoundAngle < turn && turn < kTwoPi - kSnapSoundAngle)
            {
                PlaySound("vrik2/GUI/snap", nullptr);
                snapped = true;
            }
        }
        editor->StartSlide(record.lastValidPosition, record.lastValidFacing);
        editor->SetSlideActive(false);
        changed = changed || record.lastValidFacing != record.startFacing ||
                  record.lastValidPosition != record.startPosition;
    }
    return changed;
}

bool RotateAction::Undo()
{
    if (m_effect.IsValid())
        m_effect.Stop(false);
    for (Record& record : m_records)
    {
        Object* object = record.object;
        object->ForceFacing(record.startFacing);
        object->ForcePosition(record.startPosition);
        // The collision shape is rebuilt only after both facing and position are back, so that it
        // matches the restored pose.
        if (auto* physics = object->GetExtension<PhysicsExtension>())
            physics->UpdateCollisionShape();
        if (auto* editor = EditorOf(object))
        {
            editor->ShowXMark(false);
            editor->SetRotating(false);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// FlipAction

FlipAction::FlipAction(EditSession* session, const std::vector<Object*>& objects)
    : CreatorAction(session, objects)
{
    if (m_objects.empty())
        return;
    // Read before FlipAll, because afterwards the extension reports the new state.
    if (auto* flippable = m_objects[0]->GetExtension<FlippableExtension>())
        m_wasFlipped = flippable->IsFlipped();
    FlipAll();
}

// Flipping is its own inverse, so the constructor and Undo share this method. Only the first
// object is handled; MakeFlipAction builds the action for exactly one.
void FlipAction::FlipAll()
{
    if (m_objects.empty())
        return;
    Object* object = m_objects[0];
    if (Links().IsHero(*object))
    {
        CreatorLinks& links = Links();
        // The hero is a separate object for each emotion. All three are flipped together, so a
        // later change of emotion does not show a hero facing the other way.
        for (int emotion : {2, 0, 1})
            if (Object* hero = links.HeroOf(emotion))
                if (auto* flippable = hero->GetExtension<FlippableExtension>())
                    flippable->Flip();
        return;
    }
    if (auto* flippable = object->GetExtension<FlippableExtension>())
        flippable->Flip();
}

bool FlipAction::Undo()
{
    FlipAll();
    return true;
}

bool FlipAction::HasEffect()
{
    // Platforms that do not follow the hero's emotion may be flipped without a placement test.
    // Anything else is refused with an error sound if it is blocked after the flip; this method
    // leaves the flip itself in place.
    if (!m_objects.empty() && m_objects[0]->GetExtension(ET_Platform) &&
        !m_objects[0]->GetExtension(ET_EmotionPlatform))
        return true;
    if (!IsAnyObjectBlocked(m_session, m_objects))
        return true;
    PlaySound("Error", nullptr);
    return false;
}

// ---------------------------------------------------------------------------------------------
// ChangeDrawOrderAction

ChangeDrawOrderAction::ChangeDrawOrderAction(EditSession* session,
                                             const std::vector<Object*>& objects, unsigned kind)
    : CreatorAction(session, objects)
{
    Simulator* simulator = LevelSimulator();
    if (m_objects.empty() || !simulator)
        return;
    m_object = m_objects[0];
    m_oldIndex = simulator->GetObjectIndex(m_object);
    // A negative index means the object is not in the level's list. Undo checks the same value and
    // then leaves the order alone.
    if (m_oldIndex < 0)
        return;
    const std::vector<Object*> list = simulator->GetCurrentObjects();
    const int count = static_cast<int>(list.size());
    const int old = m_oldIndex;
    int index = old;
    if (IsTerrainPiece(m_object))
    {
        // A terrain piece changes places with terrain pieces alone (the level draws them in
        // the order it keeps among them, whatever kind each is): one step goes to the nearest
        // piece it overlaps that way, else to the next piece; the back and the front are the
        // first and the last piece. With no piece that way nothing changes.
        int next = -1, overlapping = -1, end = -1;
        // Kinds 0 and 1 search towards the end of the list, which is drawn later; kinds 2 and 3
        // search towards the beginning.
        const int step = (kind == 1 || kind == 0) ? 1 : -1;
        for (int i = old + step; i >= 0 && i < count; i += step)
        {
            if (!IsTerrainPiece(list[i]))
                continue;
            // `end` is overwritten with every piece found and so finishes as the farthest one,
            // while `next` and `overlapping` keep the first. For a piece at index 0 with other
            // pieces at 2, 3 and 4, of which it overlaps only the one at 3, kind 1 goes to 3 and
            // kind 0 goes to 4.
            end = i;
            if (next < 0)
                next = i;
            if (overlapping < 0 && Overlap(m_object, list[i]))
                overlapping = i;
        }
        // An unknown kind changes nothing. This includes a negative one, which MakeDrawOrderAction
        // has cast to a very large unsigned value.
        if (kind > 3)
            return;
        if (kind == 0 || kind == 2)
            index = end >= 0 ? end : old;
        else
            index = overlapping >= 0 ? overlapping : next >= 0 ? next : old;
        if (index != old)
            simulator->SetObjectIndex(m_object, static_cast<unsigned>(index));
        return;
    }
    switch (kind)
    {
    case 0:
        // Stands for the last place; the limits below bring it down to count - 1.
        index = INT_MAX;
        break;
    case 1:
        index = old + 1;
        break;
    case 2:
        index = 0;
        break;
    case 3:
        // Already first. Stepping down would give -1, which must not reach the unsigned index.
        if (old == 0)
            return;
        index = old - 1;
        break;
    default:
        return;
    }
    // The terrain is drawn first: any other object stays out of the level's leading run of
    // platforms.
    const int platforms = static_cast<int>(std::count_if(list.begin(), list.end(), IsLedge));
    // True when all the ledges stand together at the front of the list. If another object is
    // already mixed in among them there is no block to protect, and only the upper limit applies.
    const bool blockIntact = std::all_of(list.begin(), list.begin() + platforms, IsLedge);
    if (blockIntact)
        index = std::clamp(index, platforms, count - 1);
    simulator->SetObjectIndex(m_object, static_cast<unsigned>(std::min(index, count - 1)));
}

bool ChangeDrawOrderAction::Undo()
{
    if (Simulator* simulator = LevelSimulator(); simulator && m_object && m_oldIndex >= 0)
        simulator->SetObjectIndex(m_object, m_oldIndex);
    return true;
}

// ---------------------------------------------------------------------------------------------
// ChangePlatformAction

ChangePlatformAction::ChangePlatformAction(EditSession* session,
                                           const std::vector<Object*>& objects,
                                           const std::string& image)
    : CreatorAction(session, objects)
{
    if (m_objects.empty())
        return;
    CreatorLinks& links = Links();
    Simulator* simulator = LevelSimulator();
    Object& object = *m_objects[0];
    m_oldImage = links.PlatformImage(object);
    // The index is noted before the picture changes and the list is sorted, since sorting may move
    // the object. Undo needs the old place as well as the old picture.
    m_oldIndex = simulator ? simulator->GetObjectIndex(&object) : -1;
    links.SetPlatformImage(object, image);
    if (simulator)
        simulator->SortObjects();
}

bool ChangePlatformAction::Undo()
{
    if (m_objects.empty())
        return true;
    CreatorLinks& links = Links();
    links.SetPlatformImage(*m_objects[0], m_oldImage);
    if (Simulator* simulator = LevelSimulator(); simulator && m_oldIndex >= 0)
        simulator->SetObjectIndex(m_objects[0], m_oldIndex);
    // The index is put back after the picture, and only if the object was found in the list when
    // the action was built.
    return true;
}

// ---------------------------------------------------------------------------------------------
// TogglePropertyAction

TogglePropertyAction::TogglePropertyAction(EditSession* session,
                                           const std::vector<Object*>& objects)
    : CreatorAction(session, objects)
{
}

// Kept out of the base constructor because Toggle is pure virtual: while the base is being built
// the derived version cannot be reached. The derived classes call this from their own
// constructors, where the call finds their Toggle.
void TogglePropertyAction::Apply()
{
    if (m_objects.empty())
        return;
    Object* object = m_objects[0];
    LevelEditorExtension* editor = EditorOf(object);
    if (!editor)
        return;
    CreatorLinks& links = Links();
    Simulator* simulator = LevelSimulator();
    m_oldHintable = editor->IsHintable();
    m_oldLocked = editor->IsLocked();
    // Toggle switches one flag and always clears the other, so the object never ends up both
    // hintable and locked. Making a locked object hintable turns (false, true) into (true, false).
    bool flags[2] = {m_oldHintable, m_oldLocked};
    Toggle(flags);
    editor->SetHintable(flags[0]);
    editor->SetLocked(flags[1]);

    if (links.IsHolder(*object) && simulator)
    {
        // A holder passes its change on to the first attached object only.
        const std::vector<int> ids = links.AttachedIds(*object);
        m_attached = ids.empty() ? nullptr : simulator->GetObjectByID(ids.front());
    }
    if (LevelEditorExtension* attached = EditorOf(m_attached))
    {
        m_attachedOldHintable = attached->IsHintable();
        m_attachedOldLocked = attached->IsLocked();
        // What hangs on a holder can only lose flags here. It stays hintable while the holder is
        // hintable or locked, and stays locked only while the holder is locked. Unlocking a holder
        // thus unlocks a locked object attached to it.
        const bool hintable = m_attachedOldHintable && (flags[1] || flags[0]);
        const bool locked = m_attachedOldLocked && flags[1];
        if (hintable != m_attachedOldHintable || locked != m_attachedOldLocked)
        {
            attached->SetHintable(hintable);
            attached->SetLocked(locked);
            m_attachedChanged = true;
        }
    }
    // An id of 0 means that the object is attached to nothing.
    if (links.IsAttachable(*object) && simulator)
        if (const int id = links.AttachedTo(*object); id != 0)
            m_holder = simulator->GetObjectByID(id);
    if (LevelEditorExtension* holder = EditorOf(m_holder))
    {
        m_holderOldHintable = holder->IsHintable();
        m_holderOldLocked = holder->IsLocked();
        bool hintable = false;
        bool locked = false;
        // In this direction the holder takes flags over from what it carries, and a lock outranks
        // a hint. If an attached object is locked, a hintable holder becomes locked and is no
        // longer hintable. Clearing the flag of the attached object does not clear the holder's.
        if (m_holderOldLocked || flags[1])
            locked = true;
        else
            hintable = m_holderOldHintable || flags[0];
        if (hintable != m_holderOldHintable || locked != m_holderOldLocked)
        {
            holder->SetHintable(hintable);
            holder->SetLocked(locked);
            m_holderChanged = true;
        }
    }
}

// Puts back the saved flags of the object itself, and those of its partner only where Apply
// changed them. The saved values are used, not a second toggle, because Toggle also clears the
// other flag and is not its own inverse.
bool TogglePropertyAction::Undo()
{
    if (m_objects.empty())
        return true;
    if (LevelEditorExtension* editor = EditorOf(m_objects[0]))
    {
        editor->SetHintable(m_oldHintable);
        editor->SetLocked(m_oldLocked);
    }
    if (LevelEditorExtension* attached = EditorOf(m_attached); attached && m_attachedChanged)
    {
        attached->SetHintable(m_attachedOldHintable);
        attached->SetLocked(m_attachedOldLocked);
    }
    if (LevelEditorExtension* holder = EditorOf(m_holder); holder && m_holderChanged)
    {
        holder->SetHintable(m_holderOldHintable);
        holder->SetLocked(m_holderOldLocked);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// ChangeEmotionAction

ChangeEmotionAction::ChangeEmotionAction(EditSession* session, const std::vector<Object*>& objects,
                                         int emotion)
    : CreatorAction(session, objects)
{
    // Noted before ApplyEmotion changes it, so that Undo can run the same swap the other way.
    m_oldEmotion = Links().CurrentEmotion();
    ApplyEmotion(emotion);
}

void ChangeEmotionAction::ApplyEmotion(int emotion)
{
    // An emotion outside 0 to 2 is reported and replaced by 0, so the swap below still takes
    // place.
    if (emotion < 0 || emotion > 2)
    {
        Warning("Unknown emotion\n");
        emotion = 0;
    }
    CreatorLinks& links = Links();
    Simulator* simulator = LevelSimulator();
    // Must be looked up before SetEmotion, after which CurrentEmotion leads to the new hero.
    Object* oldHero = links.HeroOf(links.CurrentEmotion());
    if (simulator && oldHero)
        simulator->QueueRemoveObject(oldHero);
    links.SetEmotion(emotion);
    Object* newHero = links.HeroOf(links.CurrentEmotion());
    if (simulator)
    {
        // The hero objects belong to the emotion manager: leaving the level does not delete
        // them.
        simulator->FlushPendingRemovals();
        if (newHero)
            simulator->AddObject(newHero);
        simulator->MergePendingObjects();
    }
    // With the same hero, or without a new one, there is no state to hand over. Going on with the
    // same hero would clear its selection a few lines below.
    if (oldHero == newHero || !newHero)
        return;
    LevelEditorExtension* newEditor = EditorOf(newHero);
    LevelEditorExtension* oldEditor = EditorOf(oldHero);
    // The selection moves to the new hero before the old one loses it; the other order would copy
    // a cleared flag.
    if (newEditor && oldEditor)
        newEditor->SetSelected(oldEditor->IsSelected());
    if (oldEditor)
    {
        oldEditor->SetSelected(false);
        oldEditor->StopEffects();
    }
    if (auto* physics = newHero->GetExtension<PhysicsExtension>())
        physics->UpdateCollisionShape();
}

bool ChangeEmotionAction::Undo()
{
    ApplyEmotion(m_oldEmotion);
    return true;
}

// ---------------------------------------------------------------------------------------------
// ChangePropertiesAction

ChangePropertiesAction::ChangePropertiesAction(EditSession* session,
                                               const std::vector<Object*>& objects, int type,
                                               const char* oldValue)
    : CreatorAction(session, objects), m_type(type), m_oldValue(oldValue ? oldValue : "")
{
}

// The constructor only stores the former value, as the change has already been made, so this is
// the one place where the action touches the level. A null former value was stored as an empty
// string. An unknown type is warned about and still counts as undone.
bool ChangePropertiesAction::Undo()
{
    switch (m_type)
    {
    case 0:
        if (m_session)
            m_session->SetBackgroundPicture(m_oldValue.c_str());
        break;
    case 1:
        // The preset the level had; one that did not run then is warned again.
        if (Simulator* simulator = LevelSimulator())
            (void)simulator->SetAmbientPreset(m_oldValue.c_str());
        break;
    default:
        Warning("ChangePropertiesAction::Undo: Unknown Type!");
        break;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

std::unique_ptr<CreatorAction> MakeMoveAction(EditSession* session, const CreatorObjects& objects)
{
    return std::make_unique<MoveAction>(session, objects);
}

std::unique_ptr<CreatorAction> MakeNudgeAction(EditSession* session, const CreatorObjects& objects,
                                               const Vector2F& offset)
{
    auto move = std::make_unique<MoveAction>(session, objects);
    move->SetNudgeOffset(offset);
    return move;
}

bool MergeNudge(CreatorAction& nudge, CreatorAction& previous)
{
    // AddObjectAction derives from MoveAction and passes the cast too, so the kind is compared as
    // well; otherwise a nudge could absorb the step that added the object.
    auto* a = dynamic_cast<MoveAction*>(&nudge);
    auto* b = dynamic_cast<MoveAction*>(&previous);
    return a && b && a->GetKind() == CreatorAction::kMove && b->GetKind() == CreatorAction::kMove &&
           a->MergeWith(*b);
}

std::unique_ptr<CreatorAction> MakeAddAction(EditSession* session, Object* object,
                                             const Vector2F& position)
{
    return std::make_unique<AddObjectAction>(session, std::vector<Object*>{object}, position);
}

std::unique_ptr<CreatorAction> MakeReturnAction(EditSession* session, const CreatorObjects& objects,
                                                ItemStock* stock, const Vector2F* position)
{
    // ownStep stays false, so undoing this return goes on to the move before it.
    return std::make_unique<ReturnAction>(session, objects, stock, position);
}

std::unique_ptr<CreatorAction> MakeReturnStep(EditSession* session, Object* object,
                                              ItemStock* stock)
{
    // The last argument marks a step of its own, which ends the undo here and is not dropped for
    // being the oldest entry.
    return std::make_unique<ReturnAction>(session, std::vector<Object*>{object}, stock, nullptr,
                                          true);
}

std::unique_ptr<CreatorAction> MakeFlipAction(EditSession* session, const CreatorObjects& objects)
{
    if (objects.size() != 1)
        return nullptr;
    return std::make_unique<FlipAction>(session, objects);
}

std::unique_ptr<CreatorAction> MakeDrawOrderAction(EditSession* session,
                                                   const CreatorObjects& objects, int kind)
{
    return std::make_unique<ChangeDrawOrderAction>(session, objects, static_cast<unsigned>(kind));
}

std::unique_ptr<CreatorAction> MakeRotateAction(EditSession* session, const CreatorObjects& objects,
                                                bool interactive)
{
    // The reset works on one object only, while an interactive turn takes a group of any size.
    if (!interactive && objects.size() != 1)
        return nullptr;
    return std::make_unique<RotateAction>(session, objects, interactive);
}
