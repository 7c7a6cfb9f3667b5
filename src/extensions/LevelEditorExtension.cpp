// The level-editor extension: flags, saved keys, slide, pop, wobble and editor effects.
#include "extensions/LevelEditorExtension.h"

#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "extensions/CanBeAttachedExtension.h"
#include "extensions/CanHaveThingsAttachedExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/PlatformExtension.h"
#include "extensions/SimulationView.h"
#include "fxengine/FXConstants.h"
#include "fxengine/FXManager.h"
#include "fxengine/SpawnPolicies.h"
#include "math/Colour.h"
#include "math/FixedMath.h"
#include "object/Object.h"
#include "script/LuaTable.h"

#include <algorithm>

namespace
{
// Just under 0.01 rad: a facing this close to the slide's target has arrived.
constexpr Fixed kFacingArrived = Fixed::FromRaw(42949672);
// Pi / 180, for the wobble's extent and speed, which the parameters give in degrees.
constexpr float kDegreesToRadians = 0.0174532924f;

// Effects take float positions while objects keep theirs in fixed point. The result goes to
// effects and not back into an object.
Vector2 ToFloat(const Vector2F& v)
{
    return Vector2(v.x.ToFloat(), v.y.ToFloat());
}

// v turned by `angle` radians.
Vector2F Rotated(const Vector2F& v, Fixed angle)
{
    // With y pointing down, a positive angle turns clockwise on the screen: (1, 0) turned by a
    // quarter becomes (0, 1).
    const Fixed c = fixed_math::cos(angle);
    const Fixed s = fixed_math::sin(angle);
    return Vector2F(v.x * c - v.y * s, v.x * s + v.y * c);
}
} // namespace

// One shared set of services for the whole program, created on the first call.
LevelEditorServices& LevelEditorServices::Get()
{
    static LevelEditorServices services;
    return services;
}

void LevelEditorExtension::LoadParams(LuaTable& table)
{
    table.GetInt("rotate_divisions", &m_rotateDivisions);
    table.GetBool("rotateable_only_in_editor", &m_rotateableOnlyInEditor);
    table.GetFloat("selection_radius_k", &m_selectionRadiusK);
    table.GetFloat("selection_circle_radius", &m_selectionCircleRadius);
    table.GetFloat("hover_rotate_extent", &m_hoverRotateExtent);
    table.GetFloat("hover_rotate_speed", &m_hoverRotateSpeed);
    table.GetBool("main_character", &m_mainCharacter);
    table.GetBool("immobile", &m_immobile);
    table.GetBool("locked", &m_locked);
    table.GetBool("selected", &m_selected);
    table.GetFixed("slide_lock_radius", &m_slideLockRadius);
    table.GetFixed("min_slide_speed", &m_minSlideSpeed);
    table.GetFixed("max_slide_speed", &m_maxSlideSpeed);
    table.GetFixed("slide_speed_k", &m_slideSpeedK);
    // Keeps the locked flag the parameters gave, apart from m_locked, which Load may overwrite
    // later.
    m_lockedAsLoaded = m_locked;
    // Loading parameters also ends any slide, drag or turn in progress, without moving the object
    // to the slide's target.
    m_wobbleBack = m_sliding = m_dragging = m_rotating = false;
}

// Builds a fresh extension and copies the settings one by one, so the clone does not share effect
// handles, a running slide, a drag or pop timers. A new setting has to be added here too, or
// clones lose it.
std::unique_ptr<ObjectExtensionBase> LevelEditorExtension::Clone(Object* newOwner) const
{
    auto copy = std::make_unique<LevelEditorExtension>(newOwner);
    copy->m_locked = m_locked;
    copy->m_immobile = m_immobile;
    copy->m_selected = m_selected;
    copy->m_hintable = m_hintable;
    copy->m_mainCharacter = m_mainCharacter;
    copy->m_rotateDivisions = m_rotateDivisions;
    copy->m_rotateableOnlyInEditor = m_rotateableOnlyInEditor;
    copy->m_hoverRotateExtent = m_hoverRotateExtent;
    copy->m_hoverRotateSpeed = m_hoverRotateSpeed;
    copy->m_selectionRadiusK = m_selectionRadiusK;
    copy->m_selectionCircleRadius = m_selectionCircleRadius;
    copy->m_slideLockRadius = m_slideLockRadius;
    copy->m_maxSlideSpeed = m_maxSlideSpeed;
    copy->m_minSlideSpeed = m_minSlideSpeed;
    copy->m_slideSpeedK = m_slideSpeedK;
    copy->m_lockedAsLoaded = m_lockedAsLoaded;
    return copy;
}

void LevelEditorExtension::Save(LuaTable& table)
{
    table.NewTable("LevelEditor");
    // The new table has to be entered before the flags are written, and left again so that the
    // caller's table is current once more.
    table.PushTable("LevelEditor");
    table.SetBool("immobile", m_immobile);
    table.SetBool("locked", m_locked);
    table.SetBool("hintable", m_hintable);
    table.PopTable();
}

void LevelEditorExtension::Load(LuaTable& table)
{
    // Cleared before the lookup, so data without the table or the key makes the object not
    // hintable. The other two flags keep their values in that case.
    m_hintable = false;
    if (!table.PushTable("LevelEditor"))
        return;
    table.GetBool("immobile", &m_immobile);
    table.GetBool("locked", &m_locked);
    table.GetBool("hintable", &m_hintable);
    table.PopTable();
}

// A running slide is not cancelled halfway: StopSlide puts the object at its target. The pop
// timers are cleared so that the next update does not scale the object again.
void LevelEditorExtension::Reset()
{
    SetRotation(0.0f);
    SetScaleFactor(1.0f);
    m_highlight.Stop(false);
    if (m_sliding)
        StopSlide();
    m_popGrowTime = m_popShrinkTime = 0.0f;
}

// The member and the owner's draw rotation are set together, because the wobble in UpdateInactive
// computes its next angle from the member.
void LevelEditorExtension::SetRotation(float radians)
{
    m_rotation = radians;
    if (Object* owner = GetOwner())
        owner->SetDrawRotation(radians);
}

void LevelEditorExtension::SetScaleFactor(float factor)
{
    m_scaleFactor = factor;
    if (Object* owner = GetOwner())
        owner->SetDrawScaleFactor(factor);
}

// The pop starts on the change to selected. Selecting again does not restart it, and deselecting
// lets a running pop finish.
void LevelEditorExtension::SetSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    if (selected)
        m_popGrowTime = m_popShrinkTime = kPopTime;
}

void LevelEditorExtension::StopEffects()
{
    m_cross.Stop(false);
    m_highlight.Stop(false);
    m_ghost.Stop(false);
}

// Works in the level editor alone. For any other creator kind the call returns at once, whether it
// shows or hides.
void LevelEditorExtension::ShowXMark(bool show)
{
    if (LevelEditorServices::Get().Kind() != CreatorKind::kLevelEditor)
        return;
    if (!show)
    {
        m_cross.Stop(false);
        return;
    }
    FXManager* effects = SimulationQuery::Effects();
    // A valid handle means the mark is already up, so repeated calls do not stack effects.
    // UpdateInactive moves it along with the object.
    if (m_cross.IsValid() || !effects || !GetOwner())
        return;
    const Vector2 position = ToFloat(GetOwner()->GetPosition());
    m_cross = effects->TrySpawnEffect("world/x", nullptr, &position);
}

// May be called again and again during a drag: a valid ghost is moved, and a new one is spawned
// just when there is none. The picture is chosen at the spawn, while flip and facing are refreshed
// on each call that shows it.
void LevelEditorExtension::ShowMoveGhost(bool show, const Vector2F& position,
                                         const Vector2F& facing)
{
    if (!show)
    {
        m_ghost.Stop(false);
        return;
    }
    Object* owner = GetOwner();
    if (!owner)
        return;
    const Vector2 at = ToFloat(position);
    if (m_ghost.IsValid())
        m_ghost.SetEffectPosition(at);
    else if (FXManager* effects = SimulationQuery::Effects())
    {
        m_ghost = effects->TrySpawnEffect("world/move_ghost", nullptr, &at);
        // The ghost shows the object's own picture: a platform's image, else the frame its
        // current animation shows.
        if (const auto* platform = owner->GetExtension<PlatformExtension>())
            m_ghost.SetParticleAnim(platform->GetImageAliasedPath().c_str());
        else if (const Anim::MotionModel* model = owner->GetMotionModel())
            if (const Anim::Motion* motion = model->GetCurrentMotion())
                if (const Anim::Animation* animation = motion->GetCurrentAnim())
                {
                    m_ghost.SetParticleAnim(animation->GetPath().c_str());
                    // The ghost is held on the frame the object shows now, provided that the
                    // effect uses a static spawn policy.
                    if (auto* spawn = m_ghost.GetSpawnPolicy<StaticSpawnPolicy>())
                        spawn->SetParticleAnimFrame(static_cast<int>(animation->GetCurrentFrame()));
                }
    }
    // Still invalid if there is no effect manager or the spawn failed.
    if (!m_ghost.IsValid())
        return;
    m_ghost.SetFlipped(owner->GetFlipped());
    m_ghost.SetEffectFacing(ToFloat(facing));
}

void LevelEditorExtension::ShowMoveGhostHere(bool show, const Vector2F& position)
{
    ShowMoveGhost(show, position, GetOwner() ? GetOwner()->GetRawFacing() : Vector2F());
}

// Just records the goal; UpdateSlide does the moving. A call during a slide replaces the target.
// m_afterSlide outlives the slide and lets CheckDropOnToolbar act once it has ended.
void LevelEditorExtension::StartSlide(const Vector2F& target, const Vector2F& targetFacing)
{
    m_slideTarget = target;
    m_slideTargetFacing = targetFacing;
    m_sliding = true;
    m_afterSlide = true;
}

// Ends the slide by placing the object exactly on its target, from wherever it is. UpdateSlide
// calls it on arrival and Reset calls it to cut a slide short.
void LevelEditorExtension::StopSlide()
{
    if (!m_sliding)
        return;
    Object* owner = GetOwner();
    if (owner)
    {
        owner->ForceFacing(m_slideTargetFacing);
        owner->ForcePosition(m_slideTarget);
    }
    m_sliding = false;
    // The position is not read when the ghost is hidden, so a zero vector will do.
    ShowMoveGhostHere(false, Vector2F());
    if (owner)
        if (auto* physics = owner->GetExtension<PhysicsExtension>())
            physics->UpdateCollisionShape();
}

// Acts once after each slide, and not before the slide has ended.
void LevelEditorExtension::CheckDropOnToolbar()
{
    if (m_sliding || !m_afterSlide)
        return;
    // Cleared before the other tests, so a check that finds a drag going on or a service not set
    // is used up and not repeated later.
    m_afterSlide = false;
    Object* owner = GetOwner();
    const LevelEditorServices& services = LevelEditorServices::Get();
    if (!owner || m_dragging || !services.isOverToolbar || !services.returnToToolbar)
        return;
    // Last: the return removes this extension's owner from the level.
    if (services.isOverToolbar(owner))
        services.returnToToolbar(owner);
}

// Moves and turns the object by a share of what is left, so it slows down near the target.
// Position and facing arrive independently, and StopSlide is called in the step that finds both
// close enough.
void LevelEditorExtension::UpdateSlide(Fixed dt)
{
    Object* owner = GetOwner();
    const Vector2F d = m_slideTarget - owner->GetPosition();
    const Fixed distance = d.Length();
    bool positionArrived = true;
    if (distance >= m_slideLockRadius)
    {
        // With a distance of 100 and a factor of 5 the speed is 500, and at dt = 1/60 the step is
        // about 8.3 units. At a distance of 50 it is half that.
        Fixed speed = distance * m_slideSpeedK;
        // A maximum of zero or less means no upper limit. The minimum is applied afterwards, so it
        // wins if the two contradict each other.
        if (m_maxSlideSpeed > Fixed(0))
            speed = std::min(speed, m_maxSlideSpeed);
        speed = std::max(speed, m_minSlideSpeed);
        owner->ForcePosition(owner->GetPosition() + (d / distance) * speed * dt);
        positionArrived = false;
    }
    const Vector2F f = owner->GetRawFacing();
    // For unit vectors the arc cosine gives the size of the angle but not its side. The dot
    // product with the perpendicular supplies the sign, so that the turn goes the short way.
    Fixed angle = fixed_math::acos(f.Dot(m_slideTargetFacing));
    if (f.PerpDot().Dot(m_slideTargetFacing) < Fixed(0))
        angle = -angle;
    bool facingArrived = true;
    if ((angle < Fixed(0) ? -angle : angle) >= kFacingArrived)
    {
        // Each step turns by the share m_slideSpeedK * dt of the remaining angle: with a factor of
        // 5 and dt = 1/60 that is one twelfth.
        owner->ForceFacing(Rotated(f, -(m_slideSpeedK * angle * dt)));
        facingArrived = false;
    }
    if (positionArrived && facingArrived)
        StopSlide();
}

void LevelEditorExtension::UpdateInactive(Fixed dt)
{
    Object* owner = GetOwner();
    if (!owner)
        return;
    // The slide moves first, so that the cross below follows the position of this same update.
    if (m_sliding)
        UpdateSlide(dt);
    if (m_cross.IsValid())
        m_cross.SetEffectPosition(ToFloat(owner->GetPosition()));

    const float seconds = dt.ToFloat();
    float scale = 1.0f;
    // The pop grows from 1 to 1 + m_popScale and then shrinks back. With m_popScale = 0.2 the
    // scale is 1.1 halfway through the growing, 1.2 at its end and 1.1 again halfway through the
    // shrinking.
    if (m_popGrowTime > 0.0f)
    {
        m_popGrowTime = std::max(0.0f, m_popGrowTime - seconds);
        scale = 1.0f + (1.0f - m_popGrowTime / kPopTime) * m_popScale;
    }
    else if (m_popShrinkTime > 0.0f)
    {
        m_popShrinkTime = std::max(0.0f, m_popShrinkTime - seconds);
        scale = 1.0f + (m_popShrinkTime / kPopTime) * m_popScale;
    }
    // Set on every update, so the scale returns to 1 after the pop, and a factor set elsewhere
    // lasts no longer than the next update.
    SetScaleFactor(scale);

    if (m_hintable && LevelEditorServices::Get().Kind() == CreatorKind::kBuilder)
    {
        const float extent = m_hoverRotateExtent * kDegreesToRadians;
        // The step is an angle for each call; dt does not enter into it.
        const float step = m_hoverRotateSpeed * kDegreesToRadians;
        if (m_wobbleBack)
        {
            const float r = m_rotation - step;
            // Past the limit the angle is held at the limit and the direction changes, so the
            // wobble stays within the extent on both sides.
            if (r < -extent)
            {
                SetRotation(-extent);
                m_wobbleBack = false;
            }
            else
                SetRotation(r);
        }
        else
        {
            // With an extent of 5 degrees and a step of 2, the angles from rest are 2, 4, then 5
            // instead of 6, then 3 and 1 on the way back.
            const float r = m_rotation + step;
            if (r > extent)
            {
                SetRotation(extent);
                m_wobbleBack = true;
            }
            else
                SetRotation(r);
        }
    }
    // Objects shown in a widget get no glow from here.
    if (!IsGuiObject())
        UpdateHighlight();
}

bool LevelEditorExtension::IsGuiObject() const
{
    const Object* owner = GetOwner();
    return owner && owner->IsShownInWidget();
}

// Gathers the states of the object and of what is attached to it, decides whether a glow is
// wanted, and then spawns, tints or stops it.
void LevelEditorExtension::UpdateHighlight()
{
    Object* owner = GetOwner();
    if (!owner)
        return;
    // An attached object is shown through its holder's highlight.
    if (const auto* attached = owner->GetExtension<CanBeAttachedExtension>();
        attached && attached->IsAttached())
    {
        m_highlight.Stop(false);
        return;
    }
    // In order: dragged, turned, selected, free to move, and marked with the cross. Local copies
    // are used because the attached objects may add to them without changing this object's own
    // flags.
    bool d = m_dragging;
    bool r = m_rotating;
    bool s = m_selected;
    bool h = !m_locked && !m_hintable;
    bool x = m_cross.IsValid();
    // A holder shows what its attached objects are going through: dragged, turned, selected,
    // or free to move.
    if (const auto* holder = owner->GetExtension<CanHaveThingsAttachedExtension>())
        for (const int32_t id : holder->GetAttachedIDs())
        {
            if (d && s && h)
                break;
            const Object* other = SimulationQuery::ObjectByID(id);
            // An ID that finds no object, or an object without this extension, adds nothing.
            const auto* editor = other ? other->GetExtension<LevelEditorExtension>() : nullptr;
            if (!editor)
                continue;
            // The cross of an attached object counts while that object is being dragged or turned.
            if (editor->m_dragging)
                d = true, x = x || editor->m_cross.IsValid();
            if (editor->m_rotating)
                r = true, x = x || editor->m_cross.IsValid();
            if (editor->m_selected)
                s = true;
            if (!editor->m_hintable && !editor->m_locked)
                h = true;
        }
    // Being free to move is enough for a glow in the builder alone; being dragged, turned or
    // selected is enough everywhere.
    const bool wanted =
        d || r || s || (h && LevelEditorServices::Get().Kind() == CreatorKind::kBuilder);
    if (!wanted)
    {
        m_highlight.Stop(false);
        return;
    }
    // The glow is attached to its object and its particle is carried along with it (the
    // effect file's type follows the owner); it takes its tint and layer while it runs.
    if (!m_highlight.IsValid())
    {
        // The tint is left to the next update, which finds the handle valid. If the spawn failed,
        // that update tries again.
        if (FXManager* effects = SimulationQuery::Effects())
        {
            const Vector2 position = ToFloat(owner->GetPosition());
            m_highlight = effects->TrySpawnEffect("world/item_highlight", owner, &position);
        }
        return;
    }
    if (d || r)
    {
        // Red for the cross comes first, then the turning tint, then the dragging one. An object
        // both dragged and turned therefore gets (100, 255, 255).
        m_highlight.SetModulate(x   ? Colour(255, 0, 0, 255)
                                : r ? Colour(100, 255, 255, 255)
                                    : Colour(100, 255, 100, 255));
        m_highlight.SetLayer(FXL_GUIForeground);
    }
    else
    {
        // Selected or merely free to move: a plain white tint on the background layer, which also
        // undoes the colour and layer of a finished drag.
        m_highlight.SetModulate(Colour(255, 255, 255, 255));
        m_highlight.SetLayer(FXL_Background);
    }
}
