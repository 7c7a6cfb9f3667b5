// Eating: the zone ahead of the eater, the path test, claiming, sucking and the eat cycle.
#include "extensions/EaterExtension.h"

#include "animation/Animation.h"
#include "animation/Motion.h"
#include "animation/MotionModel.h"
#include "extensions/EdibleExtension.h"
#include "extensions/EmotionManager.h"
#include "extensions/ExtensionServices.h"
#include "extensions/HoldingExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/PositionExtension.h"
#include "extensions/SimulationView.h"
#include "extensions/WalkingExtension.h"
#include "fxengine/PatternPolicies.h"
#include "math/FixedMath.h"
#include "object/Object.h"
#include "physics/MaskQueries.h"
#include "physics/Model.h"
#include "physics/PixelCollision.h"
#include "script/LuaTable.h"

#include <cstring>

// Runs the eater's side of a meal. Each update offers the owner to the edibles in play, whose
// extensions call back into TryEat with their food. An ordinary eater only claims there: m_pending
// is set, and the same update then starts the "eat" motion. A sucking eater takes food at once,
// but only while that motion is already in its eating window. The end of the motion, or a walker
// that stops walking, makes the eater idle again. Sucked effects and their positions live in two
// parallel lists that must change together.
const Fixed EaterExtension::SuckFactor = Fixed(0.8f);

void EaterExtension::LoadParams(LuaTable& table)
{
    table.GetFixed("length_forward", &m_lengthForward);
    table.GetFixed("length_sideways", &m_lengthSideways);
    table.GetFixed("radius", &m_radius);
    table.GetInt("frames_to_eat", &m_framesToEat);
    table.GetInt("excess_frames", &m_excessFrames);
    table.GetInt("windup_frames", &m_windupFrames);
    table.GetBool("sucks_food", &m_sucksFood);
    m_framesLeft = m_framesToEat;
    m_ready = true;
    m_pending = false;
}

std::unique_ptr<ObjectExtensionBase> EaterExtension::Clone(Object* newOwner) const
{
    // The copy takes the run state and the sucked effect lists along with the tuning, not just the
    // loaded values.
    auto copy = std::make_unique<EaterExtension>(*this);
    copy->SetOwner(newOwner);
    return copy;
}

void EaterExtension::Reset()
{
    m_ready = true;
    m_pending = false;
    m_framesLeft = m_framesToEat;
    m_suckedEffects.clear();
    m_suckedPositions.clear();
}

// Gives 0 when the owner, model, motion or animation is missing, so 0 alone does not prove that an
// animation is at its first frame.
uint32_t EaterExtension::GetCurrentAnimationFrame() const
{
    const Anim::MotionModel* model = GetOwner() ? GetOwner()->GetMotionModel() : nullptr;
    const Anim::Motion* motion = model ? model->GetCurrentMotion() : nullptr;
    const Anim::Animation* animation = motion ? motion->GetCurrentAnim() : nullptr;
    return animation ? animation->GetCurrentFrame() : 0;
}

bool EaterExtension::IsEating(int slack) const
{
    const Anim::MotionModel* model = GetOwner() ? GetOwner()->GetMotionModel() : nullptr;
    if (!model || std::strcmp(model->GetCurrentMotionName(), "eat") != 0)
        return false;
    const int64_t frame = GetCurrentAnimationFrame();
    // The 64-bit sum cannot overflow whatever the table held. With windup_frames 5, frames_to_eat
    // 20, excess_frames 10 and slack 0, frames 5 to 29 count as eating.
    return frame >= m_windupFrames &&
           frame < int64_t(m_framesToEat) + int64_t(m_excessFrames) + int64_t(slack);
}

// False for an owner without a walking extension, so such an eater is never held back by it. The
// owner is used unchecked: callers test it first.
bool EaterExtension::IsWalkerNotWalking() const
{
    const auto* walker = GetOwner()->GetExtension<WalkingExtension>();
    return walker && walker->GetState() != WES_Walking;
}

void EaterExtension::Update(Fixed dt)
{
    (void)dt;
    Object* owner = GetOwner();
    if (!owner)
        return;
    // 1. Offer this eater to the hero's edible first, then to every other edible in play. The
    // list is walked by index: a script called from here may queue changes to it.
    Object* hero = SimulationQuery::Hero();
    if (hero)
        if (auto* edible = hero->GetExtension<EdibleExtension>())
            edible->OfferTo(owner);
    const std::vector<Object*>& objects = SimulationQuery::CurrentObjects();
    for (size_t i = 0; i < objects.size(); ++i)
    {
        Object* object = objects[i];
        // The hero had its offer above; this keeps it from getting a second one in the same
        // update.
        if (object == hero)
            continue;
        if (auto* edible = object->GetExtension<EdibleExtension>())
            edible->OfferTo(owner);
    }
    // 2. A claimed food starts the eat motion while walking.
    if (m_ready && m_pending)
    {
        // The motion needs a walking extension in the walking state; an owner without that
        // extension never gets "eat" from here.
        const auto* walker = owner->GetExtension<WalkingExtension>();
        if (walker && walker->GetState() == WES_Walking)
        {
            // Cleared so that the following updates do not restart the motion for the same claim.
            m_ready = false;
            owner->SetMotion("eat");
        }
    }
    // 3. While eating, count down and pull the sucked effects in.
    if (IsEating(0))
    {
        m_framesLeft -= 1;
        // The index advances only past live effects, because an erase moves the next entry into
        // slot i.
        for (size_t i = 0; i < m_suckedEffects.size();)
        {
            if (!m_suckedEffects[i].IsValid())
            {
                m_suckedEffects.erase(m_suckedEffects.begin() + static_cast<std::ptrdiff_t>(i));
                // The position goes with its effect; otherwise the later effects would be moved
                // with their neighbours' positions.
                m_suckedPositions.erase(m_suckedPositions.begin() +
                                        static_cast<std::ptrdiff_t>(i));
                continue;
            }
            const Vector2F& centre = owner->GetPosition();
            Vector2F& position = m_suckedPositions[i];
            // Shrinks the distance to the owner's present position, so the effect also follows a
            // moving eater: 10 units away becomes 8, then 6.4.
            position = centre + (position - centre) * SuckFactor;
            m_suckedEffects[i].SetEffectPosition(position.ToFloats());
            ++i;
        }
    }
    // 4. The end of an eat.
    const Anim::MotionModel* model = owner->GetMotionModel();
    const bool finished = model && std::strcmp(model->GetCurrentMotionName(), "eat") == 0 &&
                          model->HasAnimationFinished();
    // A walker that is not walking also loses a claim whose motion has not started.
    if (IsWalkerNotWalking() || finished)
    {
        m_ready = true;
        m_pending = false;
        m_framesLeft = m_framesToEat;
    }
}

bool EaterExtension::TryEat(Object* food, bool& claimed)
{
    // Overwrites the caller's flag even when the food is refused, which is why OfferTo saves the
    // old value.
    claimed = false;
    Object* owner = GetOwner();
    if (!owner || !food || IsWalkerNotWalking())
        return false;
    Vector2F facing = owner->GetFacing();
    facing.Normalize();
    // Mirrored before the side vector is derived, so a flip turns both offsets of the zone.
    if (owner->GetFlipped())
        facing = -facing;
    const Vector2F side = facing.PerpDot();
    // With the owner at (100, 50), unflipped facing (1, 0), length_forward 30 and length_sideways
    // 0, the centre is (130, 50); flipped, it is (70, 50).
    const Vector2F centre =
        owner->GetPosition() + facing * m_lengthForward + side * m_lengthSideways;
    const Vector2F offset = centre - food->GetPosition();
    // Compares squares, which spares a root. Food exactly at the radius is accepted, and only its
    // position counts, not its size.
    if (offset.Dot(offset) > m_radius * m_radius)
        return false;
    if (!m_sucksFood)
    {
        const Fixed dx = food->GetPosition().x - owner->GetPosition().x;
        // Food straight above or below the owner has no side, so the direction test is skipped.
        if (dx.IsNonZero())
        {
            const bool down = SimulationQuery::AppliedGravity().y > Fixed();
            // With gravity towards positive y, an unflipped eater refuses food at smaller x and a
            // flipped one food at larger x. Otherwise the sides swap.
            if (down == (owner->GetFlipped() == (dx > Fixed())))
                return false;
        }
        // No new claim during the eating window. The path walk comes last, so it runs only for
        // food that passed the other tests.
        if (IsEating(0) || IsPathBlocked(*owner, *food))
            return false;
        m_ready = true;
        m_pending = true;
        claimed = true;
        return true;
    }
    // Sucking stops at frames_to_eat; the excess frames do not count. The max keeps a negative
    // setting from becoming a huge unsigned limit.
    if (!IsEating(0) || GetCurrentAnimationFrame() >= uint32_t(std::max(m_framesToEat, 0)))
        return false;
    const auto* holding = owner->GetExtension<HoldingExtension>();
    // An eater with a holding extension takes nothing more while it holds something; one without
    // it has no such limit.
    if ((holding && holding->IsHoldingAny()) || IsPathBlocked(*owner, *food))
        return false;
    Suck(*food);
    return true;
}

void EaterExtension::Suck(Object& food)
{
    Object& owner = *GetOwner();
    if (auto* physics = food.GetExtension<PhysicsExtension>())
        physics->SetCollisionsEnabled(false);
    food.SetVisibility(false);
    food.SetUpdate(false);
    // Copied before the food is handed over, since both the effect and its list entry start from
    // this point.
    const Vector2F at = food.GetPosition();
    const std::string effect = "Spiral/" + food.GetName();
    FXHandle handle = ExtensionServices::SpawnEffect(effect.c_str(), at.ToFloats());
    handle.SetFacing(food.GetRawFacing());
    // The sign tells which way round the eater the food was moving; a negative one reverses the
    // spiral to match.
    if ((at - owner.GetPosition()).PerpDot().Dot(food.GetVelocity()) < Fixed())
        if (auto* spiral = handle.GetPatternPolicy<SpiralPatternPolicy>())
            spiral->ReverseDirection();
    m_suckedEffects.push_back(handle);
    m_suckedPositions.push_back(at);
    // Read before the food is held or destroyed, so that "OnEat" needs nothing from the food
    // afterwards.
    const int guid = food.GetID();
    if (auto* holding = owner.GetExtension<HoldingExtension>())
        holding->HoldObject(&food);
    else
    {
        // The longer delay is set before Destroy, while the food can still be recognised as the
        // hero.
        if (&food == SimulationQuery::Hero())
            SimulationQuery::SetHeroDeadDelayLong();
        food.Destroy(false);
    }
    owner.CallScriptFunctionWithInt("OnEat", guid);
}

namespace
{
// Walks the segment between the two points one whole x unit at a time (the error-term line
// walk of the eater's path test) and asks `solid` at every point; true at the first solid one.
template <class Solid> bool WalkLine(Vector2F a, Vector2F b, Solid&& solid)
{
    // Ordering the ends by x lets the loop step only rightwards; the answer covers the same
    // segment either way.
    const Vector2F& left = a.x <= b.x ? a : b;
    const Vector2F& right = a.x <= b.x ? b : a;
    const int64_t dx = (right.x - left.x).ToInt();
    const int64_t dy = fixed_math::abs(right.y - left.y).ToInt();
    const Fixed stepY = right.y < left.y ? Fixed(-1) : Fixed(1);
    // The sign of the error decides whether y moves with x. From (0, 0) to (4, 2) the points
    // tested are (0, 0), (1, 0), (2, 1), (3, 1) and (4, 2).
    int64_t error = 2 * dy - dx;
    Vector2F point = left;
    while (point.x <= right.x)
    {
        if (solid(point))
            return true;
        if (error > 0)
        {
            point.y += stepY;
            error += 2 * (dy - dx);
        }
        else
            error += 2 * dy;
        point.x += Fixed(1);
    }
    return false;
}

// A cheap filter before the pixel tests. Objects without a physics or position extension pass
// those two checks.
bool IsCandidate(const Object& object, const Vector2F& a, const Vector2F& b)
{
    if (!object.IsVisible() || object.GetExtension(ET_Platform))
        return false;
    const auto* physics = object.GetExtension<PhysicsExtension>();
    if (physics && !physics->IsCollisionEnabled())
        return false;
    const auto* position = object.GetExtension<PositionExtension>();
    if (position && !position->IsForeground())
        return false;
    // The box is a square: half the width serves for the height too.
    const Fixed half = object.GetWidth() / Fixed(2);
    const Vector2F& p = object.GetPosition();
    const Fixed left = p.x - half, right = p.x + half, top = p.y - half, bottom = p.y + half;
    const auto inside = [&](const Vector2F& q)
    { return q.x >= left && q.x <= right && q.y >= top && q.y <= bottom; };
    if (inside(a) || inside(b))
        return true;
    const Fixed minX = fixed_math::min(a.x, b.x), maxX = fixed_math::max(a.x, b.x);
    const Fixed minY = fixed_math::min(a.y, b.y), maxY = fixed_math::max(a.y, b.y);
    // Compares the box with the segment's bounding box, so an object beside a slanted line can
    // still pass; the pixel walk then decides.
    return minX <= right && maxX >= left && minY <= bottom && maxY >= top;
}
} // namespace

bool EaterExtension::IsPathBlocked(const Object& a, const Object& b)
{
    const Vector2F from = a.GetPosition();
    const Vector2F to = b.GetPosition();
    const PixelCollision* level = SimulationQuery::LevelCollision();
    // Terrain is skipped when there is no level collision or it has no mask.
    if (level && level->GetMask())
    {
        const auto terrain = [&](const Vector2F& point)
        { return MaskBitAtPoint(*level->GetMask(), level->position, point); };
        if (WalkLine(from, to, terrain))
            return true;
    }
    std::vector<const Object*> candidates;
    // The eater and the food are left out because the line starts and ends at their own positions.
    for (const Object* object : SimulationQuery::CurrentObjects())
        if (object != &a && object != &b && IsCandidate(*object, from, to))
            candidates.push_back(object);
    if (candidates.empty())
        return false;
    const auto objects = [&](const Vector2F& point)
    {
        for (const Object* object : candidates)
            if (object->GetModel()->IsPointSolid(point))
                return true;
        return false;
    };
    return WalkLine(from, to, objects);
}

void EaterExtension::AddEmotionByName(const char* name, int amount)
{
    if (EmotionManager* emotions = SimulationQuery::Emotions())
        emotions->AddEmotionByName(name, amount);
}
