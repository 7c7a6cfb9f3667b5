// The Simulator's collision pass, its terrain mask, picking and the touch test.
#include "extensions/CollisionRules.h"
#include "extensions/EmotionPlatformExtension.h"
#include "extensions/LevelEditorExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/RollingExtension.h"
#include "extensions/WalkingExtension.h"
#include "object/ExtensionType.h"
#include "object/LevelRunning.h"
#include "object/Object.h"
#include "physics/Contact.h"
#include "physics/Model.h"
#include "physics/ModelCollision.h"
#include "simulator/ObjectPrefetch.h"
#include "simulator/Simulator.h"
#include "simulator/SimulatorObjectKinds.h"
#include "util/HashString.h"

#include <algorithm>

namespace
{
bool IsRolling(const Object& object)
{
    const auto* rolling = object.GetExtension<RollingExtension>();
    return rolling && rolling->IsRolling();
}

// A walker that is not a roller: the terrain and other bodies move it even with physics off.
bool IsPlainWalker(const Object& object)
{
    return object.GetExtension(ET_Walking) && !object.GetExtension(ET_Rolling);
}

void HorizontalExtent(const Object& object, Fixed& left, Fixed& right)
{
    const PixelCollision& shape = object.GetModel()->GetCollision();
    left = shape.position.x + shape.GetOffset().x;
    right = left + Fixed(shape.GetMask()->GetWidth());
}
} // namespace

void Simulator::DeliverCollisionReport(Object& object, WorldCollisionReport report)
{
    auto* physics = object.GetExtension<PhysicsExtension>();
    if (!physics)
        return;
    const uint32_t guid = static_cast<uint32_t>(object.GetID());
    if (report.id_1 != guid)
    {
        report.id_2 = report.id_1;
        report.id_1 = guid;
        report.relative_velocity = -report.relative_velocity;
    }
    physics->AddCollisionReport(report);
}

void Simulator::CollideWithTerrain(Object& object, const PixelCollision& mask, Fixed dt)
{
    const auto* physics = object.GetExtension<PhysicsExtension>();
    if (object.IsDead() || (physics && !physics->IsCollisionEnabled()))
        return;
    const bool rolling = IsRolling(object);
    Model& body = *object.GetModel();
    const auto* walker = object.GetExtension<WalkingExtension>();
    if (walker && !object.GetExtension(ET_Rolling) && walker->GetState() != WES_Standing)
        body.SetMovableInCollision(true);
    else if (!body.IsPhysicsEnabled())
        return;
    int count = 0;
    Vector2F point, velocity;
    const bool hit = ResolveTerrainCollision(mask, body, count, point, velocity, dt, 0, false);
    body.SetMovableInCollision(false);
    if (!hit)
        return;
    WorldCollisionReport report;
    report.collision_point = point;
    report.relative_velocity = velocity;
    report.collision_count = static_cast<uint32_t>(count);
    report.id_1 = kTerrainId;
    report.id_2 = static_cast<uint32_t>(object.GetID());
    DeliverCollisionReport(object, report);
    if (rolling)
        object.GetExtension<RollingExtension>()->TryRoll();
    body.SetSupportDepth(99);
}

void Simulator::CollidePair(Object& a, const CollisionFilter::CollisionView& viewA, Object& b,
                            const CollisionFilter::CollisionView& viewB, Fixed dt)
{
    if (!CollisionFilter::CanCollide(viewA, viewB, m_sweepWhileSimulating))
        return;
    const bool rollingA = IsRolling(a), rollingB = IsRolling(b);
    Model& ma = *a.GetModel();
    Model& mb = *b.GetModel();
    bool movableA = ma.IsPhysicsEnabled(), movableB = mb.IsPhysicsEnabled();
    if (rollingA || rollingB)
    {
        movableA = movableA || IsPlainWalker(a);
        movableB = movableB || IsPlainWalker(b);
    }
    else
    {
        if (IsPlainWalker(a))
            ma.SetMovableInCollision(true), movableA = true;
        if (IsPlainWalker(b))
            mb.SetMovableInCollision(true), movableB = true;
    }
    if (!movableA && !movableB)
    {
        ma.SetMovableInCollision(false);
        mb.SetMovableInCollision(false);
        return;
    }
    if (!movableA && ma.GetSupportDepth() < 99)
        ma.SetSupportDepth(99);
    if (!movableB && mb.GetSupportDepth() < 99)
        mb.SetSupportDepth(99);
    const bool awakeA = movableA || ma.IsAtRest(), awakeB = movableB || mb.IsAtRest();
    int count = 0;
    Vector2F point, velocity;
    bool hit;
    if (!awakeA)
        hit = ResolveTerrainCollision(ma.GetCollision(), mb, count, point, velocity, dt, 0, false);
    else if (awakeB)
        hit = ResolveModelCollision(ma, mb, count, point, velocity, dt, 0, false);
    else
        hit = ResolveTerrainCollision(mb.GetCollision(), ma, count, point, velocity, dt, 0, false);
    ma.SetMovableInCollision(false);
    mb.SetMovableInCollision(false);
    if (hit)
    {
        WorldCollisionReport report;
        report.collision_point = point;
        report.relative_velocity = awakeB ? velocity : -velocity;
        report.collision_count = static_cast<uint32_t>(count);
        report.id_1 = static_cast<uint32_t>(a.GetID());
        report.id_2 = static_cast<uint32_t>(b.GetID());
        DeliverCollisionReport(a, report);
        DeliverCollisionReport(b, report);
        if (awakeA && awakeB)
            ma.AddContact(mb), mb.AddContact(ma);
        if (rollingA)
            a.GetExtension<RollingExtension>()->TryRoll();
        if (rollingB)
            b.GetExtension<RollingExtension>()->TryRoll();
        const int da = ma.GetSupportDepth(), db = mb.GetSupportDepth();
        ma.SetSupportDepth(std::min(99, std::max(da + 1, db)));
        mb.SetSupportDepth(std::min(99, std::max(db + 1, da)));
    }
    else if (awakeA && awakeB && ModelsOverlapBounds(ma, mb))
        ma.AddContact(mb), mb.AddContact(ma);
}

void Simulator::ResolveCollisions(Fixed dt)
{
    const bool negate = GetAppliedGravity().y > Fixed(0);
    m_sweptBefore.swap(m_swept);
    m_swept.clear();
    m_sweptValues.clear();
    m_sweptViews.clear();
    const std::vector<Object*>& active = m_objects.active;
    for (size_t i = 0; i < active.size(); ++i)
    {
        objectprefetch::Ahead(active, i,
                              objectprefetch::kBody | objectprefetch::kPhysics |
                                  objectprefetch::kExtensions);
        Object* object = active[i];
        // Objects without a physics extension take part in no collision. Every one with it
        // starts the pass without the last step's reports.
        auto* physics = object ? object->GetExtension<PhysicsExtension>() : nullptr;
        if (physics)
            physics->ClearCollisionReports();
        if (!physics || object->IsDead() || !physics->IsCollisionEnabled() ||
            object->GetExtension(ET_Platform))
            continue;
        const PixelCollision& shape = object->GetModel()->GetCollision();
        if (!shape.GetMask())
            continue;
        const Fixed top = shape.position.y + shape.GetOffset().y;
        const Fixed bottom = top + Fixed(shape.GetMask()->GetHeight());
        if (!(bottom > top))
            continue;
        m_sweptValues.push_back(negate ? -bottom : top);
        m_sweptValues.push_back(negate ? -top : bottom);
        object->GetModel()->SetSupportDepth(0);
        m_swept.push_back(object);
        // The view reads nothing the lines above change, so it is made while the object's
        // lines are in: a pass of its own found them gone again at a few thousand objects.
        m_sweptViews.push_back(CollisionFilter::MakeCollisionView(*object));
    }
    m_sweepWhileSimulating = IsLevelRunning();
    // The same objects as last step keep their ids, and last step's order of their endpoints
    // is close to this step's.
    const bool sameObjects = m_swept == m_sweptBefore && m_endpoints.size() == m_sweptValues.size();
    if (!sameObjects)
    {
        m_endpoints.clear();
        for (size_t id = 0; id < m_swept.size(); ++id)
        {
            m_endpoints.push_back({static_cast<int>(id), true, Fixed()});
            m_endpoints.push_back({static_cast<int>(id), false, Fixed()});
        }
    }
    for (SweepEndpoint& e : m_endpoints)
        e.value = m_sweptValues[2 * static_cast<size_t>(e.id) + (e.isStart ? 0 : 1)];
    SortSweepEndpoints(m_endpoints, static_cast<int>(m_swept.size()), sameObjects, m_endpointKeys);
    // Only the pair being resolved moves, so the open objects not yet tested keep their
    // extents during the walk: the overlapping ones can be picked out first.
    m_open.Clear(static_cast<int>(m_swept.size()));
    const size_t prefetchStages =
        objectprefetch::WorthIt(m_swept.size()) ? objectprefetch::kStages : 0;
    for (size_t j = 0; j < m_endpoints.size(); ++j)
    {
        const SweepEndpoint& e = m_endpoints[j];
        // The objects whose starts come next (their terrain contact and first pairs).
        for (size_t stage = 0; stage < prefetchStages; ++stage)
            if (const size_t at = j + objectprefetch::Distance(stage);
                at < m_endpoints.size() && m_endpoints[at].isStart)
                objectprefetch::Stage(m_swept[static_cast<size_t>(m_endpoints[at].id)], stage,
                                      objectprefetch::kParticles | objectprefetch::kExtensions);
        if (!e.isStart)
        {
            m_open.Close(e.id);
            // The pushes between bodies come before each body's way out of the ground, so that
            // one they left buried in it gets out before the step ends. Past its end the walk
            // reads and moves this body no more, and the way out reads only the body and the
            // ground, so it is taken here, while the body is still in the caches.
            if (Object& closed = *m_swept[static_cast<size_t>(e.id)]; !closed.IsDead())
                ResolveBuriedBody(*m_terrain, *closed.GetModel(), dt);
            continue;
        }
        Object& object = *m_swept[e.id];
        CollideWithTerrain(object, *m_terrain, dt);
        Fixed l1, r1;
        HorizontalExtent(object, l1, r1);
        const size_t found = m_open.FindOverlapping(l1, r1);
        for (size_t k = 0; k < found; ++k)
        {
            const uint32_t slot = m_open.Found(k);
            const int otherId = m_open.IdAt(slot);
            Object& other = *m_swept[otherId];
            const CollisionFilter::CollisionView& view = m_sweptViews[static_cast<size_t>(e.id)];
            const CollisionFilter::CollisionView& otherView =
                m_sweptViews[static_cast<size_t>(otherId)];
            if (otherId < e.id)
                CollidePair(other, otherView, object, view, dt);
            else
                CollidePair(object, view, other, otherView, dt);
            Fixed l2, r2;
            HorizontalExtent(other, l2, r2);
            m_open.SetExtent(slot, l2, r2);
        }
        HorizontalExtent(object, l1, r1);
        m_open.Open(e.id, l1, r1);
        Model& body = *object.GetModel();
        if (body.GetSupportDepth() != 0)
            body.SetSupportDepth(100);
    }
}

void Simulator::BuildTerrainMask()
{
    m_terrain->ResetLevelMask();
    m_openPlatforms.clear();
    for (Object* object : GetCurrentObjects())
    {
        if (!simkind::IsPlatform(object) || simkind::IsDecor(object))
            continue;
        if (auto* emotional = object->GetExtension<EmotionPlatformExtension>())
        {
            if (!emotional->MatchesCurrentEmotion())
                emotional->SetActive(false);
            else if (object->GetModel()->GetCollision().GetMask())
                m_terrain->Stamp(object->GetModel()->GetCollision(), true);
            continue;
        }
        const auto* physics = object->GetExtension<PhysicsExtension>();
        const bool shut = (!physics || physics->IsCollisionEnabled()) &&
                          (!simkind::IsClickablePlatform(object) || object->IsVisible());
        if (shut && object->GetModel()->GetCollision().GetMask())
            m_terrain->Stamp(object->GetModel()->GetCollision(), true);
        else if (!shut && simkind::IsClickablePlatform(object))
            m_openPlatforms.push_back(object->GetID());
    }
}

void Simulator::SwitchClickablePlatforms()
{
    for (Object* platform : m_objects.active)
    {
        if (!simkind::IsClickablePlatform(platform) || simkind::IsDecor(platform))
            continue;
        const auto* physics = platform->GetExtension<PhysicsExtension>();
        const bool shut = platform->IsVisible() && (!physics || physics->IsCollisionEnabled());
        const auto open =
            std::find(m_openPlatforms.begin(), m_openPlatforms.end(), platform->GetID());
        if (shut == (open == m_openPlatforms.end()))
            continue;
        if (shut)
            m_openPlatforms.erase(open);
        else
            m_openPlatforms.push_back(platform->GetID());
        const PixelCollision& shape = platform->GetModel()->GetCollision();
        if (!shape.GetMask())
            continue;
        m_terrain->Stamp(shape, shut);
        // What rests on it, or lies in it, moves again; walkers find their ground gone (or
        // back) on their next probe.
        WakeUpNearbyObjects(platform, Fixed(4));
    }
}

bool Simulator::IsObjectTouchingAny(Object* object)
{
    if (!object || !object->IsVisible())
        return false;
    auto* physics = object->GetExtension<PhysicsExtension>();
    if (physics && !physics->IsCollisionEnabled())
        return false;
    if (physics)
        physics->UpdateCollisionShape();
    for (Object* other : GetCurrentObjects())
        if (other && other != object && other->IsVisible() &&
            CollisionFilter::CanCollide(object, other) &&
            ModelsOverlap(*object->GetModel(), *other->GetModel()))
            return true;
    return false;
}

bool Simulator::IsBuilderPicking() const
{
    if (m_builderOverride)
        return *m_builderOverride;
    // The Creator in charge names its kind through the editor services (1: the Builder).
    return LevelEditorServices::Get().Kind() == CreatorKind::kBuilder;
}

Object* Simulator::PickObjectAt(const Vector2F& point, Fixed radius)
{
    struct Candidate
    {
        Object* object;
        Fixed pickRadius;
        Fixed circle;
        Fixed distanceSquared;
    };
    const bool locksApart = !m_simulating && IsBuilderPicking();
    std::vector<Candidate> groups[2];
    for (Object* object : GetCurrentObjects())
    {
        if (!object || !object->IsVisible())
            continue;
        if (m_simulating && !object->GetExtension(ET_Clickable))
            continue;
        const auto* editor = object->GetExtension<LevelEditorExtension>();
        const Fixed r = editor ? radius * Fixed(editor->GetSelectionRadiusK()) : radius;
        const Fixed c = editor ? Fixed(editor->GetSelectionCircleRadius()) : Fixed(0);
        const Vector2F d = object->GetPosition() - point;
        const Fixed d2 = d.x * d.x + d.y * d.y;
        const bool inCircle = c > Fixed(0) && d2 <= (r + c) * (r + c);
        if (!inCircle)
        {
            const Fixed w = object->GetWidth() / 2 + r;
            const Fixed h = object->GetHeight() / 2 + r;
            if (w * w + h * h < d2)
                continue;
        }
        const bool second = locksApart && simkind::IsLocked(object);
        groups[second ? 1 : 0].push_back({object, r, c, d2});
    }
    // Between the leading platforms and the trailing decor, foreground objects come after the
    // others, so that they are tried first.
    for (std::vector<Candidate>& group : groups)
    {
        auto first =
            std::find_if(group.begin(), group.end(),
                         [](const Candidate& c) { return !simkind::IsPlainPlatform(c.object); });
        auto last = group.end();
        while (last != first && simkind::IsDecor((last - 1)->object))
            --last;
        std::stable_partition(
            first, last, [](const Candidate& c) { return !simkind::IsInForeground(c.object); });
    }
    // Only the first group's objects are caught by their selection circle.
    const auto tryGroups = [&](bool tolerance) -> Object*
    {
        for (int g = 0; g < 2; ++g)
            for (auto it = groups[g].rbegin(); it != groups[g].rend(); ++it)
            {
                const Fixed reach = tolerance ? it->circle + it->pickRadius : it->circle;
                if (g == 0 && it->circle > Fixed(0) && it->distanceSquared <= reach * reach)
                    return it->object;
                if (it->object->ContainsPoint(point, tolerance ? it->pickRadius : Fixed(0)))
                    return it->object;
            }
        return nullptr;
    };
    if (Object* hit = tryGroups(false))
        return hit;
    if (radius <= Fixed(0))
        return nullptr;
    return tryGroups(true);
}
