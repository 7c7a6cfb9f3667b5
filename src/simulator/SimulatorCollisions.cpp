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
#include "physics/Model.h"
#include "physics/SweepRules.h"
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
    // The ground moves a walker that is not standing even with its physics off.
    const auto* walker = object.GetExtension<WalkingExtension>();
    const bool forced =
        walker && !object.GetExtension(ET_Rolling) && walker->GetState() != WES_Standing;
    BodyHit hit;
    if (!ResolveBodyOnTerrain(mask, *object.GetModel(), forced, dt, hit))
        return;
    WorldCollisionReport report;
    report.collision_point = hit.point;
    report.relative_velocity = hit.velocity;
    report.collision_count = static_cast<uint32_t>(hit.count);
    report.id_1 = kTerrainId;
    report.id_2 = static_cast<uint32_t>(object.GetID());
    DeliverCollisionReport(object, report);
    if (rolling)
        object.GetExtension<RollingExtension>()->TryRoll();
}

void Simulator::CollidePair(Object& a, const CollisionFilter::CollisionView& viewA, Object& b,
                            const CollisionFilter::CollisionView& viewB, Fixed dt)
{
    if (!CollisionFilter::CanCollide(viewA, viewB, m_sweepWhileSimulating))
        return;
    const bool rollingA = IsRolling(a), rollingB = IsRolling(b);
    Model& ma = *a.GetModel();
    Model& mb = *b.GetModel();
    // A walker gives way to other bodies even with its physics off; next to a rolling body it
    // counts as giving way but the collision does not move it.
    PairPart partA = PairPart::Of(ma), partB = PairPart::Of(mb);
    const bool nearRoller = rollingA || rollingB;
    if (IsPlainWalker(a))
        partA = {true, !nearRoller};
    if (IsPlainWalker(b))
        partB = {true, !nearRoller};
    BodyHit hit;
    if (!ResolveBodyPair(ma, partA, mb, partB, dt, hit))
        return;
    WorldCollisionReport report;
    report.collision_point = hit.point;
    report.relative_velocity = hit.velocity;
    report.collision_count = static_cast<uint32_t>(hit.count);
    report.id_1 = static_cast<uint32_t>(a.GetID());
    report.id_2 = static_cast<uint32_t>(b.GetID());
    DeliverCollisionReport(a, report);
    DeliverCollisionReport(b, report);
    if (rollingA)
        a.GetExtension<RollingExtension>()->TryRoll();
    if (rollingB)
        b.GetExtension<RollingExtension>()->TryRoll();
}

namespace
{
// The Simulator's rules over the sweep's ids: its objects' collision rules, and the objects
// whose starts come next asked for ahead.
struct ObjectSweepRules
{
    Simulator& simulator;
    const std::vector<Object*>& objects;
    const std::vector<CollisionFilter::CollisionView>& views;
    const PixelCollision& ground;
    Fixed dt;
    size_t aheadStages;

    size_t AheadStages() const { return aheadStages; }
    size_t AheadDistance(size_t stage) const { return objectprefetch::Distance(stage); }
    void Ahead(int id, size_t stage) const
    {
        objectprefetch::Stage(objects[static_cast<size_t>(id)], stage,
                              objectprefetch::kParticles | objectprefetch::kExtensions);
    }
    void CollideWithTerrain(int id, Model&)
    {
        simulator.CollideWithTerrain(*objects[static_cast<size_t>(id)], ground, dt);
    }
    void CollidePair(int first, Model&, int second, Model&)
    {
        const size_t i = static_cast<size_t>(first), k = static_cast<size_t>(second);
        simulator.CollidePair(*objects[i], views[i], *objects[k], views[k], dt);
    }
};
} // namespace

void Simulator::ResolveCollisions(Fixed dt)
{
    m_sweep.Begin(GetAppliedGravity().y > Fixed(0));
    m_swept.clear();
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
            object->GetExtension(ET_Platform) || !m_sweep.Add(*object->GetModel()))
            continue;
        m_swept.push_back(object);
        // The view reads nothing the lines above change, so it is made while the object's
        // lines are in: a pass of its own found them gone again at a few thousand objects.
        m_sweptViews.push_back(CollisionFilter::MakeCollisionView(*object));
    }
    m_sweepWhileSimulating = IsLevelRunning();
    // No object dies during the sweep (it runs no script), so each takes its way out of the
    // ground at its end.
    ObjectSweepRules rules{
        *this,      m_swept, m_sweptViews,
        *m_terrain, dt,      objectprefetch::WorthIt(m_swept.size()) ? objectprefetch::kStages : 0};
    m_sweep.Run(*m_terrain, dt, rules);
}

void Simulator::BuildTerrainMask()
{
    m_terrain->ResetLevelMask();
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
        if ((!physics || physics->IsCollisionEnabled()) &&
            object->GetModel()->GetCollision().GetMask())
            m_terrain->Stamp(object->GetModel()->GetCollision(), true);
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
