// Reference level of the extension tests and benchmarks: objects from blueprints on a terrain
// stamped from platform objects, started and stepped the way the Simulator runs a level (the
// simulation start, the step and its collision pass with collision reports). It stands in for
// the Simulator as the extensions' simulation view while it lives, and like the Simulator it
// owns the emotion manager of the level's heroes and swaps them when the emotion changes.
#pragma once

#include "extensions/CollisionReport.h"
#include "extensions/CollisionRules.h"
#include "extensions/EmotionManager.h"
#include "extensions/EmotionPlatformExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/RollingExtension.h"
#include "extensions/SimulationView.h"
#include "extensions/WalkingExtension.h"
#include "object/ExtensionType.h"
#include "object/Object.h"
#include "object/ObjectManager.h"
#include "physics/Contact.h"
#include "physics/Force.h"
#include "physics/MaskQueries.h"
#include "physics/Model.h"
#include "physics/ModelCollision.h"
#include "physics/Particle.h"
#include "physics/PhysicsWorld.h"
#include "physics/PixelCollision.h"
#include "physics/Sweep.h"
#include "util/HashString.h"
#include "util/MessageRouter.h"
#include "util/Random.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

namespace scenes
{
class ExtensionScene : public ISimulationView, public IHeroReplacer
{
public:
    // The Simulator's step: the single-precision 1/30 s in Q32.32.
    static constexpr Fixed StepLength = Fixed::FromRaw(0x08888890);

    // A physics world (made here unless one exists), gravity (0, 500), an empty terrain, and
    // this scene installed as the simulation view. Keeps the deterministic generator's state
    // to give it back at the end.
    ExtensionScene() : m_gravity(Vector2F(0, 500))
    {
        if (!PhysicsWorld::GetInstance())
        {
            PhysicsWorld::Create();
            m_ownsWorld = true;
        }
        PhysicsWorld::GetInstance()->AddForce(&m_gravity);
        m_terrain = PixelCollision::CreateLevelMask();
        RandomModeScope scope(true);
        m_savedSeed = Random::GetSeed("GET RANDOM_SEED scene :");
        m_previousView = GetSimulationView();
        SetSimulationView(this);
        m_emotions.SetSimulator(this);
    }

    ~ExtensionScene() override
    {
        m_emotions.DestroyObjects();
        ObjectManager* manager = ObjectManager::GetInstance();
        for (Object* object : m_owned)
            if (manager)
                manager->RemoveObject(object);
        PhysicsWorld::GetInstance()->RemoveForce(&m_gravity);
        if (m_ownsWorld)
            PhysicsWorld::Destroy();
        SetSimulationView(m_previousView);
        RandomModeScope scope(true);
        Random::SetSeed("SET RANDOM SEED scene :", m_savedSeed);
    }

    ExtensionScene(const ExtensionScene&) = delete;
    ExtensionScene& operator=(const ExtensionScene&) = delete;

    // Creates an object from its blueprint at the position; null (with the manager's warning)
    // when the blueprint fails. Before the start it joins the level list; while simulating it
    // waits in the pending list and is initialised at once, as the Simulator adds objects.
    Object* Add(const char* blueprint, const Vector2F& position, bool flipped = false)
    {
        Object* object = ObjectManager::GetInstance()->CreateObject(blueprint);
        if (!object)
            return nullptr;
        m_owned.push_back(object);
        object->SetFlipped(flipped);
        object->ForcePosition(position);
        if (auto* physics = object->GetExtension<PhysicsExtension>())
            physics->UpdateCollisionShape();
        if (m_simulating)
        {
            m_pending.push_back(object);
            object->OnInit(true);
        }
        else
            m_level.push_back(object);
        return object;
    }

    // Takes the object out of every list and deletes it, as the Simulator's RemoveObject does.
    void Remove(Object* object)
    {
        const auto drop = [object](std::vector<Object*>& list)
        { list.erase(std::remove(list.begin(), list.end(), object), list.end()); };
        for (auto* list :
             {&m_owned, &m_level, &m_active, &m_pending, &m_pendingRemove, &m_customPlatforms})
            drop(*list);
        if (auto* walker = object->GetExtension<WalkingExtension>())
            m_walkers.erase(std::remove(m_walkers.begin(), m_walkers.end(), walker),
                            m_walkers.end());
        if (m_hero == object)
            m_hero = nullptr;
        ObjectManager::GetInstance()->RemoveObject(object);
    }

    void SetGravity(const Vector2F& gravity) { m_gravity.SetGravity(gravity); }
    // A script's change of gravity during the run, as the Simulator makes it: every visible
    // body is woken, walkers on the ground fall, and walkers whose gravity turns over are
    // turned over with it; the new gravity applies from the next physics step.
    void ChangeGravity(const Vector2F& gravity)
    {
        const Vector2F old = m_gravity.GetGravity();
        if (gravity == old)
            return;
        const bool turned = old.y.IsNegative() != gravity.y.IsNegative();
        for (Object* object : m_simulating ? m_active : m_level)
        {
            if (!object->IsVisible() || object->IsDead())
                continue;
            Model& body = *object->GetModel();
            body.WakeUp(0);
            auto* walker = object->GetExtension<WalkingExtension>();
            if (!walker || walker->GetState() == WES_Falling)
                continue;
            walker->ResetWalking();
            if (!turned || !body.IsPhysicsEnabled())
                continue;
            Vector2F facing = object->GetRawFacing();
            if (walker->GetState() != WES_Rolling)
            {
                facing = -facing;
                object->SetFlipped(!object->GetFlipped());
            }
            else if (!object->GetFlipped())
                facing.y = -facing.y;
            object->SetFacing(facing);
        }
        m_gravity.SetGravity(gravity);
    }
    void SetTheme(int theme) { m_theme = theme; }
    void SetStoryHub(bool story) { m_storyHub = story; }
    // A hero other than the emotion manager's current one (tests of other heroes).
    void SetHero(Object* hero) { m_hero = hero; }

    // Creates one of the level's hero objects at the position and files it with the emotion
    // manager, which owns it from then on; the hero of the manager's current emotion joins the
    // level at the start. Null when the blueprint fails or the manager refuses the hero.
    Object* AddHero(const char* blueprint, const Vector2F& position, bool flipped = false)
    {
        Object* hero = ObjectManager::GetInstance()->CreateObject(blueprint);
        if (!hero)
            return nullptr;
        hero->SetFlipped(flipped);
        hero->ForcePosition(position);
        if (!m_emotions.AddObject(hero))
        {
            ObjectManager::GetInstance()->RemoveObject(hero);
            return nullptr;
        }
        if (auto* physics = hero->GetExtension<PhysicsExtension>())
            physics->UpdateCollisionShape();
        return hero;
    }
    EmotionManager& Emotions() { return m_emotions; }
    // The keys held during the next steps, as the input recorder would hand them to a step.
    void SetKeyDown(int key, bool down) { m_keys.set(size_t(key), down); }
    int HeroDeadDelays() const { return m_heroDeadDelays; }

    // The simulation start: start states, the seed, the applied gravity, every object reset,
    // updating and initialised, the terrain stamped from the platforms, and the platforms set
    // apart from the objects that move.
    void Start()
    {
        Object* current = m_emotions.GetCurrentObject();
        if (current && std::find(m_level.begin(), m_level.end(), current) == m_level.end())
            m_level.push_back(current);
        for (Object* object : m_level)
            if (!object->GetExtension(ET_Emotion))
                object->SaveStartState();
        m_emotions.SaveStartState();
        m_active = m_level;
        m_simulating = true;
        RandomModeScope scope(true);
        Random::SetSeed("SET RANDOM SEED scene :", Random::kInitialSeed);
        m_gravity.SetAppliedGravity(m_gravity.GetGravity());
        m_emotions.Reset();
        for (Object* object : m_active)
        {
            if (object->GetExtension(ET_Emotion))
            {
                object->SetUpdate(true);
                continue;
            }
            object->Reset();
            object->SetUpdate(true);
            object->OnInit(true);
        }
        m_emotions.EnableObjects();
        BuildTerrainMask();
        std::vector<Object*> moving;
        for (Object* object : m_active)
        {
            if (!object->GetExtension(ET_Platform))
            {
                moving.push_back(object);
                if (auto* walker = object->GetExtension<WalkingExtension>())
                    m_walkers.push_back(walker);
                continue;
            }
            if (object->GetBlueprint() &&
                HashString(object->GetName().c_str()) != HashString("platform"))
                m_customPlatforms.push_back(object);
            if (object->GetExtension(ET_EmotionPlatform))
                moving.push_back(object);
        }
        m_active = moving;
    }

    // One simulation step, in the Simulator's order.
    void Step()
    {
        MergePending();
        for (Object* object : m_active)
        {
            const Vector2F& p = object->GetPosition();
            if (p.x < Fixed(-500) || p.x > Fixed(1524) || p.y < Fixed(-500) || p.y > Fixed(1268))
                object->Destroy(false);
        }
        RandomModeScope scope(true);
        PhysicsWorld::GetInstance()->Step(StepLength);
        for (WalkingExtension* walker : m_walkers)
            walker->ClearLastAppliedForce();
        for (Object* object : m_active)
        {
            object->Tick(StepLength);
            if (object->IsDead())
                if (auto* physics = object->GetExtension<PhysicsExtension>())
                    physics->SetCollisionsEnabled(false);
        }
        ResolveCollisions();
        for (Object* object : m_active)
            object->CheckAtRest();
        if (MessageRouter* router = MessageRouter::GetInstance())
            router->DispatchMessages();
        ++m_steps;
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
            Step();
    }

    // The terrain: the union of the static platforms' body masks, and of the emotion platforms
    // of the current emotion (the others are switched off).
    void BuildTerrainMask()
    {
        m_terrain->ResetLevelMask();
        for (Object* object : m_simulating ? m_active : m_level)
        {
            if (!object->GetExtension(ET_Platform))
                continue;
            if (auto* mood = object->GetExtension<EmotionPlatformExtension>())
            {
                if (!mood->MatchesCurrentEmotion())
                {
                    mood->SetActive(false);
                    continue;
                }
            }
            const auto* physics = object->GetExtension<PhysicsExtension>();
            if ((!physics || physics->IsCollisionEnabled()) &&
                object->GetModel()->GetCollision().GetMask())
                m_terrain->Stamp(object->GetModel()->GetCollision(), true);
        }
    }

    PixelCollision& Terrain() { return *m_terrain; }
    GravityForce& Gravity() { return m_gravity; }
    int Steps() const { return m_steps; }
    const std::vector<Object*>& Active() const { return m_active; }

    // FNV-1a over every moving object's particles (positions and previous positions, raw).
    uint64_t Hash() const
    {
        uint64_t h = 1469598103934665603ull;
        const auto mix = [&h](uint64_t v)
        {
            for (int i = 0; i < 8; ++i)
            {
                h ^= (v >> (8 * i)) & 0xff;
                h *= 1099511628211ull;
            }
        };
        for (const Object* object : m_active)
            for (const Particle* p : object->GetModel()->GetParticles())
            {
                mix(p->GetPosition().x.GetRaw()), mix(p->GetPosition().y.GetRaw());
                mix(p->GetPreviousPosition().x.GetRaw()), mix(p->GetPreviousPosition().y.GetRaw());
            }
        return h;
    }

    // ISimulationView.
    Vector2F GetAppliedGravity() const override { return m_gravity.GetAppliedGravity(); }
    const PixelCollision* GetLevelCollision() const override { return m_terrain.get(); }
    Object* GetObjectByID(int guid) const override
    {
        for (Object* object : GetCurrentObjects())
            if (object->GetID() == guid)
                return object;
        return nullptr;
    }
    const std::vector<Object*>& GetCurrentObjects() const override
    {
        return m_simulating ? m_active : m_level;
    }
    const std::vector<Object*>& GetCustomPlatforms() const override { return m_customPlatforms; }
    bool IsPendingAddition(const Object* object) const override
    {
        return std::find(m_pending.begin(), m_pending.end(), object) != m_pending.end();
    }
    int GetTheme() const override { return m_theme; }
    bool IsSimulating() const override { return m_simulating; }
    bool IsStoryHub() const override { return m_storyHub; }
    Object* GetHero() const override
    {
        if (!m_simulating)
            return nullptr;
        return m_hero ? m_hero : m_emotions.GetCurrentObject();
    }
    EmotionManager* GetEmotionManager() const override
    {
        return const_cast<EmotionManager*>(&m_emotions);
    }
    void SetHeroDeadDelayLong() override { ++m_heroDeadDelays; }
    bool IsKeyDown(int key) const override
    {
        return key >= 0 && size_t(key) < m_keys.size() && m_keys.test(size_t(key));
    }

    // IHeroReplacer: the old hero leaves the lists at the next step's start, the new one joins
    // them, and the emotion platforms of the two emotions switch.
    void ReplaceObjects(int oldEmotion, Object* oldHero, int newEmotion, Object* newHero) override
    {
        m_pendingRemove.push_back(oldHero);
        if (m_simulating)
        {
            m_pending.push_back(newHero);
            newHero->OnInit(false);
        }
        else
            m_level.push_back(newHero);
        for (Object* object : m_simulating ? m_active : m_level)
        {
            auto* mood = object->GetExtension<EmotionPlatformExtension>();
            if (!mood || !object->GetModel()->GetCollision().GetMask())
                continue;
            if (mood->GetCurrentEmotion() == oldEmotion)
            {
                m_terrain->Stamp(object->GetModel()->GetCollision(), false);
                mood->SetActive(false);
            }
            else if (mood->GetCurrentEmotion() == newEmotion)
            {
                mood->SetActive(true);
                m_terrain->Stamp(object->GetModel()->GetCollision(), true);
            }
        }
    }

private:
    void MergePending()
    {
        for (Object* object : m_pendingRemove)
        {
            m_active.erase(std::remove(m_active.begin(), m_active.end(), object), m_active.end());
            m_level.erase(std::remove(m_level.begin(), m_level.end(), object), m_level.end());
            if (auto* walker = object->GetExtension<WalkingExtension>())
                m_walkers.erase(std::remove(m_walkers.begin(), m_walkers.end(), walker),
                                m_walkers.end());
        }
        m_pendingRemove.clear();
        if (m_pending.empty())
            return;
        for (Object* object : m_pending)
        {
            if (auto* walker = object->GetExtension<WalkingExtension>())
                m_walkers.push_back(walker);
        }
        m_active.insert(m_active.begin(), m_pending.begin(), m_pending.end());
        m_pending.clear();
    }

    static bool IsRolling(const Object& object)
    {
        const auto* rolling = object.GetExtension<RollingExtension>();
        return rolling && rolling->IsRolling();
    }

    static void Deliver(Object& object, WorldCollisionReport report)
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

    void CollideWithTerrain(Object& object)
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
        const bool hit =
            ResolveTerrainCollision(*m_terrain, body, count, point, velocity, StepLength, 0, false);
        body.SetMovableInCollision(false);
        if (!hit)
            return;
        WorldCollisionReport report;
        report.collision_point = point;
        report.relative_velocity = velocity;
        report.collision_count = static_cast<uint32_t>(count);
        report.id_1 = TerrainCollisionId;
        report.id_2 = static_cast<uint32_t>(object.GetID());
        Deliver(object, report);
        if (rolling)
            object.GetExtension<RollingExtension>()->TryRoll();
        body.SetSupportDepth(99);
    }

    static bool MovableWalker(const Object& object)
    {
        return object.GetExtension(ET_Walking) && !object.GetExtension(ET_Rolling);
    }

    void CollidePair(Object& a, Object& b)
    {
        if (!CollisionFilter::CanCollide(&a, &b))
            return;
        const bool rollingA = IsRolling(a), rollingB = IsRolling(b);
        Model& ma = *a.GetModel();
        Model& mb = *b.GetModel();
        bool movableA = ma.IsPhysicsEnabled(), movableB = mb.IsPhysicsEnabled();
        if (rollingA || rollingB)
        {
            movableA = movableA || MovableWalker(a);
            movableB = movableB || MovableWalker(b);
        }
        else
        {
            if (MovableWalker(a))
                ma.SetMovableInCollision(true), movableA = true;
            if (MovableWalker(b))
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
            hit = ResolveTerrainCollision(ma.GetCollision(), mb, count, point, velocity, StepLength,
                                          0, false);
        else if (awakeB)
            hit = ResolveModelCollision(ma, mb, count, point, velocity, StepLength, 0, false);
        else
            hit = ResolveTerrainCollision(mb.GetCollision(), ma, count, point, velocity, StepLength,
                                          0, false);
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
            Deliver(a, report);
            Deliver(b, report);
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

    // The sweep against gravity over the bodies' vertical extents.
    void ResolveCollisions()
    {
        for (Object* object : m_active)
            if (auto* physics = object->GetExtension<PhysicsExtension>())
                physics->ClearCollisionReports();
        m_endpoints.clear();
        m_swept.clear();
        const bool negate = m_gravity.GetAppliedGravity().y > Fixed();
        for (Object* object : m_active)
        {
            const auto* physics = object->GetExtension<PhysicsExtension>();
            if (object->IsDead() || !physics || !physics->IsCollisionEnabled() ||
                object->GetExtension(ET_Platform))
                continue;
            const PixelCollision& shape = object->GetModel()->GetCollision();
            if (!shape.GetMask())
                continue;
            const Fixed top = shape.position.y + shape.GetOffset().y;
            const Fixed bottom = top + Fixed(shape.GetMask()->GetHeight());
            if (!(bottom > top))
                continue;
            const int id = static_cast<int>(m_swept.size());
            m_endpoints.push_back({id, true, negate ? -bottom : top});
            m_endpoints.push_back({id, false, negate ? -top : bottom});
            object->GetModel()->SetSupportDepth(0);
            m_swept.push_back(object);
        }
        SortSweepEndpoints(m_endpoints, static_cast<int>(m_swept.size()), false, m_endpointKeys);
        const auto extent = [](const Object& o, Fixed& left, Fixed& right)
        {
            const PixelCollision& shape = o.GetModel()->GetCollision();
            left = shape.position.x + shape.GetOffset().x;
            right = left + Fixed(shape.GetMask()->GetWidth());
        };
        // As the Simulator's sweep: only the pair being resolved moves, so the open objects'
        // extents are kept in the list and refreshed after each pair.
        m_open.Clear(static_cast<int>(m_swept.size()));
        for (const SweepEndpoint& e : m_endpoints)
        {
            if (!e.isStart)
            {
                m_open.Close(e.id);
                continue;
            }
            Object& object = *m_swept[e.id];
            CollideWithTerrain(object);
            Fixed l1, r1;
            extent(object, l1, r1);
            const size_t found = m_open.FindOverlapping(l1, r1);
            for (size_t k = 0; k < found; ++k)
            {
                const uint32_t slot = m_open.Found(k);
                const int otherId = m_open.IdAt(slot);
                Object& other = *m_swept[otherId];
                if (otherId < e.id)
                    CollidePair(other, object);
                else
                    CollidePair(object, other);
                Fixed l2, r2;
                extent(other, l2, r2);
                m_open.SetExtent(slot, l2, r2);
            }
            extent(object, l1, r1);
            m_open.Open(e.id, l1, r1);
            Model& body = *object.GetModel();
            if (body.GetSupportDepth() != 0)
                body.SetSupportDepth(100);
        }
    }

    GravityForce m_gravity;
    bool m_ownsWorld = false;
    std::unique_ptr<PixelCollision> m_terrain;
    unsigned m_savedSeed = 0;
    ISimulationView* m_previousView = nullptr;
    std::vector<Object*> m_owned;
    std::vector<Object*> m_level;
    std::vector<Object*> m_active;
    std::vector<Object*> m_pending;
    std::vector<Object*> m_pendingRemove;
    std::vector<Object*> m_customPlatforms;
    std::vector<WalkingExtension*> m_walkers;
    // The collision sweep: its objects by id, their endpoints in sweep order and the open list.
    std::vector<Object*> m_swept;
    std::vector<SweepEndpoint> m_endpoints;
    std::vector<uint64_t> m_endpointKeys;
    SweepOpenList m_open;
    Object* m_hero = nullptr;
    EmotionManager m_emotions;
    std::bitset<101> m_keys;
    int m_heroDeadDelays = 0;
    int m_theme = 0;
    bool m_storyHub = false;
    bool m_simulating = false;
    int m_steps = 0;
};
} // namespace scenes
