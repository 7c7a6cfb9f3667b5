// The Simulator's lifecycle, step and object lists.
//
// The lists themselves, and what deleting an object does to them, are LevelObjects'.
#include "simulator/Simulator.h"

#include "extensions/ClickableExtension.h"
#include "extensions/EmotionPlatformExtension.h"
#include "extensions/PhysicsExtension.h"
#include "extensions/WalkingExtension.h"
#include "fxengine/FXManager.h"
#include "graphicsengine/GraphicsEngine.h"
#include "graphicsengine/SpriteManager.h"
#include "gui/InputEvent.h"
#include "object/ExtensionType.h"
#include "object/GuidPool.h"
#include "object/LuaLibObject.h"
#include "object/Object.h"
#include "object/ObjectHooks.h"
#include "object/ObjectManager.h"
#include "object/ObjectStore.h"
#include "physics/Force.h"
#include "physics/Model.h"
#include "physics/Particle.h"
#include "physics/PhysicsWorld.h"
#include "progress/GameUtil.h"
#include "simulator/InputRecorder.h"
#include "simulator/KeySource.h"
#include "simulator/ObjectPrefetch.h"
#include "simulator/SimulatorObjectKinds.h"
#include "sound/SoundInterpreter.h"
#include "util/HashString.h"
#include "util/Log.h"
#include "util/MessageRouter.h"
#include "util/Random.h"

#include <algorithm>

namespace
{
using simkind::Has;
using simkind::IsDecor;
using simkind::IsPlainPlatform;

bool IsHeroObject(const Object* object)
{
    return simkind::IsHero(object);
}

// Takes out every occurrence and keeps the order of the rest. It compares addresses and does not
// read the object.
void Erase(std::vector<Object*>& list, const Object* object)
{
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

} // namespace

// The level's usual gravity is (0, 500), and positive y points down the level. The physics world
// gets only a plain pointer to the gravity force, which the Simulator owns, so the destructor has
// to take it out again.
Simulator::Simulator(PhysicsWorld& physics, ObjectStore& objects, const LevelServices& services)
    : m_physics(physics), m_store(objects), m_services(services),
      m_baseGravity(Fixed(0), Fixed(500)), m_gravity(std::make_unique<GravityForce>(m_baseGravity)),
      m_emotions(std::make_unique<EmotionManager>(services.blueprints, &objects)),
      m_terrain(PixelCollision::CreateLevelMask())
{
    m_emotions->SetSimulator(this);
    m_physics.AddForce(m_gravity.get());
}

// Clear runs first because it still needs the emotion manager to destroy the heroes. The gravity
// force leaves the physics world before the member that owns it is destroyed, otherwise the world
// would keep a dangling pointer.
Simulator::~Simulator()
{
    Clear();
    m_emotions.reset();
    if (FXManager* effects = m_services.effects)
        effects->StopAllEffects();
    m_physics.RemoveForce(m_gravity.get());
    DestroyPlatformsLayer();
}

// ---- Lifecycle ----

void Simulator::SaveStartStates()
{
    // Heroes are passed over here because the emotion manager saves its own in the call after the
    // loop.
    for (Object* object : m_objects.level)
        if (object && !IsHeroObject(object))
            object->SaveStartState();
    m_emotions->SaveStartState();
}

// Saves the start states, resets and initialises every object, builds the terrain and then sorts
// the active objects into the run's separate lists. The states must be saved before the first
// Reset or OnInit, since StopSimulation returns the level to them.
void Simulator::StartSimulation(std::shared_ptr<InputRecorder> input)
{
    if (m_simulating)
    {
        // A second start would save the run's state as the level's: the run ends first.
        Warning("StartSimulation: a simulation is running; it is stopped first");
        StopSimulation();
    }
    SaveStartStates();
    m_input = std::move(input);
    // The run works on a copy of the list, so m_objects.level keeps its full contents and order
    // for the stop.
    m_objects.active = m_objects.level;
    m_simulating = true;
    SetPaused(false);
    {
        // Both random modes start from the same seed, so a run does not depend on what was drawn
        // before it.
        RandomModeScope deterministic(true);
        Random::SetSeed(VRIK_RANDOM_TAG("SET RANDOM SEED"), Random::kInitialSeed);
    }
    {
        RandomModeScope standard(false);
        Random::SetSeed(VRIK_RANDOM_TAG("SET RANDOM SEED"), Random::kInitialSeed);
    }
    // From here to the end of the function, random numbers drawn by the objects' OnInit come from
    // the deterministic mode.
    RandomModeScope deterministic(true);
    m_gravity->SetAppliedGravity(m_gravity->GetGravity());
    m_heldKeys.reset();
    // Keys pressed while the level was being built are not the run's.
    TakeKeyPresses();
    // The resize stands on the left of the || so that it is carried out even when the layer is not
    // in use.
    bool redraw = ResizePlatformsLayer() || !m_usePlatformsLayer;
    // This resets the heroes, which is why the walk below only switches their updates on and
    // leaves out Reset and OnInit.
    m_emotions->Reset();
    Walk(m_objects.active,
         [&redraw](Object* object)
         {
             if (IsHeroObject(object))
             {
                 object->SetUpdate(true);
                 return;
             }
             object->Reset();
             object->SetUpdate(true);
             object->OnInit(true);
             object->CollectScriptGarbage(true);
             if (!redraw && simkind::IsUnlockedStaticPlatform(object))
                 redraw = true;
         });
    // The terrain mask is built after the resets and OnInit calls, so it is made from the poses
    // they leave behind.
    m_emotions->EnableObjects();
    BuildTerrainMask();
    if (redraw)
        RedrawPlatformsLayer();

    // The kept objects are gathered apart because m_objects.active is emptied and refilled below
    // while they are still needed.
    std::vector<Object*> remaining;
    for (Object* object : m_objects.active)
        if (IsDecor(object))
            m_objects.decor.push_back(object);
        else
            remaining.push_back(object);
    m_objects.active.clear();
    for (Object* object : remaining)
    {
        // Platforms mostly leave the active list and so get no Tick. A plain platform joins no run
        // list here, another platform goes to customPlatforms, and one with the emotion extension
        // also stays active.
        if (Has(object, ET_Platform))
        {
            if (!IsPlainPlatform(object))
                m_objects.customPlatforms.push_back(object);
            // ReplaceObjects finds the platforms to switch by walking the current list, so these
            // have to remain in it.
            if (Has(object, ET_EmotionPlatform))
                m_objects.active.push_back(object);
            continue;
        }
        m_objects.active.push_back(object);
        if (auto* walker = object->GetExtension<WalkingExtension>())
            m_objects.walkers.push_back(walker);
    }
}

// List changes come first, so nothing is added or removed by them in the middle of a walk; then
// come input, physics, the objects' updates, collisions and messages. Additions are merged before
// removals are flushed, so an object queued for both since the last step ends up removed.
void Simulator::Step()
{
    if (!m_simulating || m_paused)
        return;
    MergePendingObjects();
    FlushPendingRemovals();
    ReapDeadObjects();
    RemoveOutOfWorldObjects();

    RandomModeScope deterministic(true);
    // Clicks and keys are applied before physics and updates, so scripts see this step's input in
    // the same step.
    TakeQueuedClicks();
    ScrollImages(m_stepLength.ToFloat());
    m_physics.Step(m_stepLength);
    // The forces are cleared after the physics step and before the updates, so what a walker notes
    // from here on belongs to this step.
    for (WalkingExtension* walker : m_objects.walkers)
        walker->ClearLastAppliedForce();

    ++m_stepCounter;
    // Walkers landing during the updates ask for the objects near a point (GetObjectsNear).
    m_updatingObjects = true;
    // This guard lives until Step returns, not just until the walk below ends, so explosions,
    // collisions and messages use the lookup tables too. Its destructor drops them on every way
    // out, because the lists may change freely between steps.
    struct EndUpdates
    {
        Simulator& simulator;
        ~EndUpdates()
        {
            simulator.m_updatingObjects = false;
            simulator.m_neighbours.Clear();
            simulator.m_byGuid.built = false;
        }
    } endUpdates{*this};
    Walk(m_objects.active,
         objectprefetch::kParticles | objectprefetch::kExtensions | objectprefetch::kScript,
         [this](Object* object)
         {
             // Deleted during its own update: only then was anything forgotten meanwhile.
             const size_t forgets = m_objects.ForgetCount();
             object->Tick(m_stepLength);
             // The cheap count comparison spares most objects the IsWatched question. An object no
             // longer watched has been deleted, so the callback must return before IsDead would
             // read it.
             if (m_objects.ForgetCount() != forgets && !m_objects.IsWatched(object))
                 return;
             // A dead object stays in the lists for a while but stops colliding at once. For a
             // living one the sum of id and step counter decides on garbage collection: id 5 is
             // collected at counters 6, 17 and 28.
             if (object->IsDead())
             {
                 if (auto* physics = object->GetExtension<PhysicsExtension>())
                     physics->SetCollisionsEnabled(false);
             }
             // Each script state is collected on every eleventh step, the objects spread over
             // the eleven phases by GUID; scripts cannot see when it runs.
             else if ((static_cast<uint32_t>(object->GetID()) + m_stepCounter) % 11 == 0)
                 object->CollectScriptGarbage(false);
         });
    ApplyExplosions();
    ResolveCollisions(m_stepLength);
    // Rest is judged only after the collisions have been resolved, since these can still move the
    // bodies.
    Walk(m_objects.active, objectprefetch::kParticles,
         [](Object* object) { object->CheckAtRest(); });
    // Messages go out last, so their receivers see a step whose movement and collisions are
    // finished.
    if (m_services.messages)
        m_services.messages->DispatchMessages();
}

// Runs before the physics step, on the positions the last step left. Objects are only told to
// destroy themselves here; the spawned ones are deleted later by ReapDeadObjects.
void Simulator::RemoveOutOfWorldObjects()
{
    const Object* hero = GetHero();
    Walk(m_objects.active, objectprefetch::kBody,
         [hero](Object* object)
         {
             const Vector2F& p = object->GetPosition();
             // The limits belong to the world: an object exactly at kWorldRight is still inside.
             if (p.x >= Fixed(kWorldLeft) && p.x <= Fixed(kWorldRight) && p.y >= Fixed(kWorldTop) &&
                 p.y <= Fixed(kWorldBottom))
                 return;
             if (object == hero)
                 GameUtil::SetHeroDeadDelayShort();
             object->Destroy(false);
         });
}

// Turns the live keyboard into recorded key changes. It does not touch m_heldKeys itself:
// TakeQueuedClicks reads the changes back from the recorder and applies them, so live play and
// playback share one path. In playback the keyboard is ignored.
void Simulator::SampleHotKeys()
{
    const KeySource* keys = m_services.keys;
    if (!m_input || m_input->IsPlayingBack() || !keys)
        return;
    // Only keys that some active object uses as its hotkey are followed, and 0 or less means no
    // hotkey.
    std::bitset<kKeyCount> watched;
    for (const Object* object : m_objects.active)
        if (const auto* clickable = object ? object->GetExtension<ClickableExtension>() : nullptr)
            if (clickable->GetHotkey() > 0 && clickable->GetHotkey() < kKeyCount)
                watched.set(static_cast<size_t>(clickable->GetHotkey()));
    for (int key = 1; key < kKeyCount; ++key)
    {
        // A key tapped between two steps (down and up again before this one) is down for this
        // step and goes up at the next, so the tap is filed like a short press.
        const bool held = m_heldKeys.test(size_t(key));
        const bool tapped = keys->GetKeyPressCount(key) != m_keyPresses[key];
        // Take a key tapped once between steps, its count going from 3 to 4: it is not held, so
        // down is true and a press is recorded. At the next step the count still matches and the
        // key is up, so a release is recorded. A held key whose last watching object is gone is
        // released as well.
        const bool down = watched.test(size_t(key)) && (keys->IsKeyDown(key) || (tapped && !held));
        if (down != held)
            m_input->RecordKeyState(key, down);
    }
    TakeKeyPresses();
}

// Makes the current press counts the baseline that the next sampling compares with. Without a key
// source they are all 0.
void Simulator::TakeKeyPresses()
{
    for (int key = 0; key < kKeyCount; ++key)
        m_keyPresses[key] = m_services.keys ? m_services.keys->GetKeyPressCount(key) : 0;
}

void Simulator::TakeQueuedClicks()
{
    if (!m_input)
        return;
    // Sampling comes before the loop so that key changes of this very step are already in the
    // queue the loop empties.
    SampleHotKeys();
    InputEvent event;
    while (m_input->NextPlaybackEvent(event))
    {
        if (InputRecorder::IsKeyStateEvent(event))
        {
            // The range check matters because the number comes from an event, and bitset::set
            // throws for a position outside the set.
            if (event.button > 0 && event.button < kKeyCount)
                m_heldKeys.set(size_t(event.button), event.type == InputRecorder::kHotKeyDown);
            continue;
        }
        if (event.type != IET_ButtonDown || event.button != 1)
            continue;
        // The object is picked at the moment the click is applied, from where things stand at this
        // step, so a replayed click hits the same object only if the run has gone the same way.
        Object* object =
            PickObjectAt(Vector2F(Fixed(event.x), Fixed(event.y)), Fixed(kClickPickRadius));
        if (auto* clickable = object ? object->GetExtension<ClickableExtension>() : nullptr)
            clickable->OnClick();
    }
}

void Simulator::SetHeroDeadDelayLong()
{
    GameUtil::SetHeroDeadDelayLong();
}

// Answers from the recorded key state and not from the keyboard, so scripts get the same answer in
// playback. Numbers out of range count as not pressed.
bool Simulator::IsKeyDown(int key) const
{
    return key > 0 && key < kKeyCount && m_heldKeys.test(size_t(key));
}

// Moves the queued objects into the lists: during a run into the active and spawned lists,
// otherwise into the level itself. The choice hangs on m_simulating, so callers that change that
// flag must mind when they merge.
void Simulator::MergePendingObjects()
{
    if (m_objects.pendingAdd.empty())
        return;
    std::vector<Object*> pending;
    // The queue is swapped out first, so an object added from here on waits for the next merge
    // instead of disturbing this one.
    pending.swap(m_objects.pendingAdd);
    if (m_simulating)
    {
        m_objects.active.insert(m_objects.active.begin(), pending.begin(), pending.end());
        m_objects.spawned.insert(m_objects.spawned.begin(), pending.begin(), pending.end());
        for (Object* object : pending)
        {
            // An object can come back after being taken out earlier in the run, as a hero does
            // when emotions switch; it must then no longer count as removed.
            Erase(m_objects.removedDuringRun, object);
            if (auto* walker = object->GetExtension<WalkingExtension>())
                m_objects.walkers.push_back(walker);
        }
    }
    else
        m_objects.level.insert(m_objects.level.end(), pending.begin(), pending.end());
    SortObjects();
}

// Takes queued objects out of the lists without deleting them. During a run they are kept in
// removedDuringRun, where GetObjectByID still finds them, and spawned ones also in removedSpawned.
void Simulator::FlushPendingRemovals()
{
    if (m_objects.pendingRemove.empty())
        return;
    std::vector<Object*> pending;
    pending.swap(m_objects.pendingRemove);
    for (Object* object : pending)
    {
        if (m_simulating)
        {
            // The walker list holds pointers to extensions, not objects, so it needs its own
            // erase; otherwise Step would go on addressing a walker that has left.
            if (auto* walker = object->GetExtension<WalkingExtension>())
                m_objects.walkers.erase(
                    std::remove(m_objects.walkers.begin(), m_objects.walkers.end(), walker),
                    m_objects.walkers.end());
            Erase(m_objects.active, object);
            if (LevelObjects::Holds(m_objects.spawned, object))
            {
                Erase(m_objects.spawned, object);
                if (!LevelObjects::Holds(m_objects.removedSpawned, object))
                    m_objects.removedSpawned.push_back(object);
            }
            // The same object may have been queued twice, so it is entered only if it is not
            // listed yet.
            if (!LevelObjects::Holds(m_objects.removedDuringRun, object))
                m_objects.removedDuringRun.push_back(object);
        }
        else
            Erase(m_objects.level, object);
    }
}

// Gives each dead spawned object a countdown and deletes it when that runs out. The step that
// first finds it dead only starts the count: with a kDeadCountdown of 3, an object found at step 1
// is deleted at step 4. Level objects are not looked at, since the stop needs them again.
void Simulator::ReapDeadObjects()
{
    std::vector<Object*> expired;
    for (Object* object : m_objects.spawned)
    {
        // Heroes are exempt, both by kind and by the GUID set through SetHero.
        if (!object->IsDead() || IsHeroObject(object) || object->GetID() == m_heroGuid)
            continue;
        auto it = m_objects.deadCountdowns.find(object);
        if (it == m_objects.deadCountdowns.end())
        {
            m_objects.deadCountdowns[object] = kDeadCountdown;
            continue;
        }
        if (--it->second <= 0)
            expired.push_back(object);
    }
    // Deleting waits until the loop is over because Delete changes the lists and countdowns being
    // walked.
    for (Object* object : expired)
        m_objects.Delete(object);
}

// Returns -1 for an object that has no countdown, which includes a dead one not yet seen by
// ReapDeadObjects.
int Simulator::GetDeadCountdown(const Object* object) const
{
    auto it = m_objects.deadCountdowns.find(const_cast<Object*>(object));
    return it == m_objects.deadCountdowns.end() ? -1 : it->second;
}

void Simulator::StopSimulation()
{
    m_terrain->ResetLevelMask();
    if (IGraphicsEngine* graphics = IGraphicsEngine::GetInstance())
        graphics->SetCameraOffset(Vector2(0, 0));
    // This has to happen while m_simulating is still true: objects still queued then join the
    // spawned list and go with the run, instead of entering the level for good.
    MergePendingObjects();
    FlushPendingRemovals();
    // Asked before the holes and regions are cleared below, as their presence is what makes a
    // redraw necessary. Unlike at the start, the layer is resized only when it is in use.
    bool redraw =
        m_usePlatformsLayer && (ResizePlatformsLayer() || !m_holes.empty() || !m_regions.empty());
    m_objects.deadCountdowns.clear();
    m_holes.clear();
    m_explosions.clear();
    m_regions.clear();
    if (FXManager* effects = m_services.effects)
        effects->StopAllEffects();
    // The run's own lists are wound up before the level's objects are reset, so the walk below
    // meets only objects that stay.
    m_objects.EndRun();
    {
        RandomModeScope deterministic(true);
        Walk(m_objects.level,
             [this, &redraw](Object* object)
             {
                 if (IsHeroObject(object))
                     return;
                 object->Reset();
                 object->CollectScriptGarbage(true);
                 if (m_usePlatformsLayer && !redraw && simkind::IsUnlockedStaticPlatform(object))
                     redraw = true;
             });
        m_emotions->Reset();
    }
    if (SoundInterpreter* sound = m_services.sound)
        sound->StopAllSharedPatches();
    RestoreImageOffsets();
    // The flag falls before SetPaused, so stopping a paused run does not call the scripts'
    // OnUnpause.
    m_simulating = false;
    SetPaused(false);
    m_winFlag = false;
    // Set on the force directly, not through SetGravity, because the reset objects need neither
    // waking nor turning.
    m_gravity->SetGravity(m_baseGravity);
    m_input.reset();
    m_heldKeys.reset();
    if (redraw)
        RedrawPlatformsLayer();
}

// Asking for the state already set does nothing, so scripts hear OnPause and OnUnpause only on a
// real change, and only while a run is on.
void Simulator::SetPaused(bool paused)
{
    if (paused == m_paused)
        return;
    if (IGraphicsEngine* graphics = IGraphicsEngine::GetInstance())
        graphics->SetCameraOffset(Vector2(0, 0));
    m_paused = paused;
    if (!m_simulating)
        return;
    Walk(m_objects.active, [paused](Object* object)
         { object->CallScriptFunctionIfDefined(paused ? "OnPause" : "OnUnpause"); });
}

// Empties the level completely, heroes included, and leaves the Simulator ready for another one.
// Unlike StopSimulation it restores no start states, since every object is deleted.
void Simulator::Clear()
{
    if (m_simulating)
    {
        m_terrain->ResetLevelMask();
        if (IGraphicsEngine* graphics = IGraphicsEngine::GetInstance())
            graphics->SetCameraOffset(Vector2(0, 0));
    }
    // Queued objects are brought into the lists first so that DeleteAll finds them there.
    MergePendingObjects();
    FlushPendingRemovals();
    m_objects.deadCountdowns.clear();
    m_holes.clear();
    m_explosions.clear();
    m_regions.clear();
    if (FXManager* effects = m_services.effects)
        effects->StopAllEffects();
    m_objects.DeleteAll();
    m_emotions->DestroyObjects();
    if (SoundInterpreter* sound = m_services.sound)
        sound->StopAllSharedPatches();
    ClearImages();
    // No name is never refused.
    (void)SetForegroundPicture(nullptr);
    (void)SetBackgroundPicture(nullptr);
    m_simulating = false;
    SetPaused(false);
    m_winFlag = false;
    m_gravity->SetGravity(m_baseGravity);
    m_input.reset();
    m_usePlatformsLayer = false;
    // The GUID must be forgotten with the objects, or a later object given the same number could
    // pass for the hero.
    m_heroGuid = -1;
    m_heldKeys.reset();
}

// Keeps the lists up to date and gives the level's objects their inactive update while no run is
// on. During a run only the queues are worked off.
void Simulator::UpdateEditing(float elapsed)
{
    MergePendingObjects();
    FlushPendingRemovals();
    if (m_simulating)
        return;
    RandomModeScope deterministic(true);
    const Fixed dt(elapsed);
    Walk(m_objects.level, [dt](Object* object) { object->UpdateInactive(dt); });
}

// ---- Gravity ----

const Vector2F& Simulator::GetGravity() const
{
    return m_gravity->GetGravity();
}

Vector2F Simulator::GetAppliedGravity() const
{
    return m_gravity->GetAppliedGravity();
}

// During a run a change of gravity also wakes the visible living objects, as resting bodies would
// otherwise not notice it. Walkers on their feet are reset too, and turned around when the
// vertical direction reverses.
void Simulator::SetGravity(const Vector2F& gravity)
{
    const Vector2F old = m_gravity->GetGravity();
    if (gravity == old)
        return;
    if (m_simulating)
    {
        // Only the sign of y counts: from (0, 500) to (0, -500) is a turn, from (0, 500) to (0,
        // 200) is not.
        const bool turned = old.y.IsNegative() != gravity.y.IsNegative();
        for (Object* object : m_objects.active)
        {
            if (!object->IsVisible() || object->IsDead())
                continue;
            Model& body = *object->GetModel();
            body.WakeUp(0);
            auto* walker = object->GetExtension<WalkingExtension>();
            // A falling walker has no ground to lose, so waking its body is enough.
            if (!walker || walker->GetState() == WES_Falling)
                continue;
            walker->ResetWalking();
            if (!turned || !body.IsPhysicsEnabled())
                continue;
            // A walker that is not rolling has its facing negated, (1, 0) becoming (-1, 0), and
            // its flip toggled. A rolling one keeps its flip, and only when unflipped has the y of
            // its facing negated.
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
    }
    m_gravity->SetGravity(gravity);
}

// Wakes the movable bodies whose boxes meet the object's box, for instance when what they lean on
// changes.
void Simulator::WakeUpNearbyObjects(Object* object)
{
    if (!object)
        return;
    const Model& body = *object->GetModel();
    Vector2F lo, hi;
    if (!body.GetBounds(lo, hi))
        return;
    // GetBounds gives corners relative to the body, so its position is added before boxes of
    // different bodies are compared.
    lo = body.GetPosition() + lo;
    hi = body.GetPosition() + hi;
    for (Object* other : GetCurrentObjects())
    {
        if (!other || other == object || !other->IsVisible())
            continue;
        Model& near = *other->GetModel();
        Vector2F otherLo, otherHi;
        // Bodies with physics off that are not merely resting are fixed and must not be woken.
        if (!(near.IsPhysicsEnabled() || near.IsAtRest()) || !near.GetBounds(otherLo, otherHi))
            continue;
        otherLo = near.GetPosition() + otherLo;
        otherHi = near.GetPosition() + otherHi;
        // Boxes that only touch count as overlapping.
        if (otherLo.x > hi.x || otherLo.y > hi.y || otherHi.x < lo.x || otherHi.y < lo.y)
            continue;
        near.WakeUp(0);
    }
}

// ---- Lists ----

void Simulator::JoinLevel(Object& object)
{
    // The level takes over ownership as well: an object made in another store is released there
    // and adopted here, so it ends with this level. An object without a store is left as it is.
    object.SetPhysicsWorld(&m_physics);
    if (ObjectStore* owner = object.GetStore(); owner && owner != &m_store)
        m_store.Adopt(owner->Release(&object));
}

// Queues the object; it enters the lists at the next MergePendingObjects, though GetObjectByID
// finds it at once. During a run OnInit is called right here, before the object is in the active
// list. Outside a run StartSimulation does that later.
void Simulator::AddObject(Object* object)
{
    if (!object)
        return;
    JoinLevel(*object);
    m_objects.Watch(object);
    m_objects.pendingAdd.push_back(object);
    if (m_simulating)
        object->OnInit(!IsHeroObject(object));
}

// Only marks the object for FlushPendingRemovals, so it can be called while the lists are being
// walked.
void Simulator::QueueRemoveObject(Object* object)
{
    if (object)
        m_objects.pendingRemove.push_back(object);
}

// Deletes at once instead of queueing, so the caller's pointer is dead afterwards.
void Simulator::RemoveObject(Object* object)
{
    if (!object)
        return;
    if (LevelObjects::Holds(m_objects.level, object))
        Erase(m_objects.level, object);
    else
        Erase(m_objects.pendingAdd, object);
    // Effects tied to the object are stopped while it still exists.
    if (FXManager* effects = m_services.effects)
        effects->StopObjectEffects(object);
    m_objects.Delete(object);
}

void Simulator::SortObjects()
{
    if (!m_simulating)
    {
        SortLevelObjects();
        return;
    }
    if (const ObjectManager* blueprints = m_services.blueprints)
        blueprints->SortByDrawingOrder(m_objects.active.begin(), m_objects.active.end());
}

// Arranges the level as leading plain platforms, then other objects by drawing order, then decor.
// With platforms P, decor D and others A and B, the list P P A D B becomes P P, then A and B
// sorted, then D. Only platforms already at the front are treated as such; a later one is sorted
// among the others.
void Simulator::SortLevelObjects()
{
    auto first = std::find_if(m_objects.level.begin(), m_objects.level.end(),
                              [](const Object* o) { return !IsPlainPlatform(o); });
    auto decor = std::stable_partition(first, m_objects.level.end(),
                                       [](const Object* o) { return !IsDecor(o); });
    if (const ObjectManager* blueprints = m_services.blueprints)
        blueprints->SortByDrawingOrder(first, decor);
}

// Warns only the first time, so a script asking at every step does not flood the log. Callers must
// handle null.
ObjectManager* Simulator::GetBlueprintsToMake()
{
    if (!m_services.blueprints && !m_warnedNoBlueprints)
    {
        m_warnedNoBlueprints = true;
        Warning("The level was handed no blueprints: it makes no objects");
    }
    return m_services.blueprints;
}

// Brings all plain platforms to the front, which SortLevelObjects relies on; both groups keep
// their order.
void Simulator::SortPlatformsFirst()
{
    std::stable_partition(m_objects.level.begin(), m_objects.level.end(), IsPlainPlatform);
}

// Puts the whole queue behind the leading platforms without checking what it holds, so call it
// only when plain platforms alone are pending. It writes to the level list even during a run.
void Simulator::MergePendingPlatforms()
{
    if (m_objects.pendingAdd.empty())
        return;
    auto first = std::find_if(m_objects.level.begin(), m_objects.level.end(),
                              [](const Object* o) { return !IsPlainPlatform(o); });
    m_objects.level.insert(first, m_objects.pendingAdd.begin(), m_objects.pendingAdd.end());
    m_objects.pendingAdd.clear();
    SortObjects();
}

bool Simulator::SetObjectIndex(Object* object, unsigned index)
{
    auto it = std::find(m_objects.level.begin(), m_objects.level.end(), object);
    if (m_objects.level.empty() || !object || it == m_objects.level.end())
    {
        Warning("SetObjectIndex: the object is not in the level");
        return false;
    }
    // An index past the end means the last place: in a level of 4 objects, 9 becomes 3.
    index = std::min<unsigned>(index, static_cast<unsigned>(m_objects.level.size() - 1));
    if (GetObjectIndex(object) == index)
        return true;
    m_objects.level.erase(it);
    m_objects.level.insert(m_objects.level.begin() + index, object);
    // The drawing order still rules, so the object may end up at another index than the one asked
    // for.
    SortObjects();
    return true;
}

// Answers with candidates, not exact hits: outside the updates, or when set to WholeList, it is
// the complete current list, so callers must test each object themselves.
const std::vector<Object*>& Simulator::GetObjectsNear(const Vector2F& min, const Vector2F& max)
{
    const std::vector<Object*>& list = GetCurrentObjects();
    if (!m_updatingObjects || m_neighbourSearch == NeighbourSearch::WholeList)
        return list;
    // Built at the step's first question; built again once the list has changed.
    if (!m_neighbours.IsBuilt() || m_indexedList != list.data() || m_indexedSize != list.size() ||
        m_indexedForgets != m_objects.ForgetCount())
    {
        // Address and size reveal a list that grew or moved, and the forget count a deletion that
        // leaves both looking the same.
        m_neighbours.Build(list);
        m_indexedList = list.data();
        m_indexedSize = list.size();
        m_indexedForgets = m_objects.ForgetCount();
    }
    const std::vector<Object*>& near = m_neighbours.Find(min, max);
    // The checking mode compares the index with a full scan and counts each object whose mask box
    // meets the area but was left out.
    if (m_neighbourSearch == NeighbourSearch::Checked)
    {
        ++m_neighbourQuestions;
        for (const Object* object : list)
            if (object && object->GetModel() &&
                NeighbourIndex::MaskBoxMeets(object->GetModel()->GetCollision(), min, max) &&
                std::find(near.begin(), near.end(), object) == near.end())
                ++m_neighbourMisses;
    }
    return near;
}

const std::vector<Object*>& Simulator::GetCurrentObjects() const
{
    return m_simulating ? m_objects.active : m_objects.level;
}

Object* Simulator::GetObjectByID(int guid) const
{
    if (guid == -1)
        return nullptr;
    // During the step's updates (collision reports and links are read by GUID there, many per
    // object) from a table of the lists, made at the step's first question and again once the
    // lists have changed; the same first object in the lists' order.
    if (m_updatingObjects && guid >= 0 && guid <= GuidPool::Capacity)
    {
        const std::vector<Object*>& current = GetCurrentObjects();
        const ObjectsByGuid::Lists lists{current.data(),
                                         current.size(),
                                         m_objects.pendingAdd.data(),
                                         m_objects.pendingAdd.size(),
                                         m_objects.removedDuringRun.data(),
                                         m_objects.removedDuringRun.size(),
                                         m_objects.ForgetCount()};
        if (!m_byGuid.built || !(m_byGuid.lists == lists))
        {
            // Only slots filled last time are emptied, which is far less work than wiping the
            // whole table.
            for (int taken : m_byGuid.taken)
                m_byGuid.objects[static_cast<size_t>(taken)] = nullptr;
            m_byGuid.taken.clear();
            m_byGuid.objects.resize(static_cast<size_t>(GuidPool::Capacity) + 1);
            for (const std::vector<Object*>* list :
                 {&current, &m_objects.pendingAdd, &m_objects.removedDuringRun})
                for (Object* object : *list)
                {
                    const int id = object ? object->GetID() : -1;
                    // A slot already filled is left alone, so the first object in list order wins,
                    // just as in FindObjectByID.
                    if (id < 0 || id > GuidPool::Capacity || m_byGuid.objects[size_t(id)])
                        continue;
                    m_byGuid.objects[static_cast<size_t>(id)] = object;
                    m_byGuid.taken.push_back(id);
                }
            m_byGuid.lists = lists;
            m_byGuid.built = true;
        }
        Object* found = m_byGuid.objects[static_cast<size_t>(guid)];
        if (m_neighbourSearch == NeighbourSearch::Checked && found != FindObjectByID(guid))
            ++m_neighbourMisses;
        return found;
    }
    return FindObjectByID(guid);
}

// Searches the current list, then the queued additions, then the objects removed during the run,
// so links to an object resolve before it joins and after it leaves.
Object* Simulator::FindObjectByID(int guid) const
{
    for (const std::vector<Object*>* list :
         {&GetCurrentObjects(), &m_objects.pendingAdd, &m_objects.removedDuringRun})
        for (Object* object : *list)
            if (object && object->GetID() == guid)
                return object;
    return nullptr;
}

bool Simulator::IsPendingRemoval(const Object* object) const
{
    return LevelObjects::Holds(m_objects.pendingRemove, object);
}

bool Simulator::IsPendingAddition(const Object* object) const
{
    return LevelObjects::Holds(m_objects.pendingAdd, object);
}

// An object that is not in the level gives the size of the list, which is no valid index.
unsigned Simulator::GetObjectIndex(const Object* object) const
{
    auto it = std::find(m_objects.level.begin(), m_objects.level.end(), object);
    return static_cast<unsigned>(it - m_objects.level.begin());
}

// Switches from one emotion to another: the heroes are queued for exchange, the platforms of both
// emotions are switched in the terrain at once, and bodies touching them are woken. Bodies and
// walkers are gathered first and handled afterwards, because a platform that affects them may come
// later in the list.
void Simulator::ReplaceObjects(int oldEmotion, Object* oldHero, int newEmotion, Object* newHero)
{
    if (oldHero)
        QueueRemoveObject(oldHero);
    if (newHero)
        AddObject(newHero);
    std::vector<const Model*> switchedOff, switchedOn;
    std::vector<Object*> noted;
    std::vector<WalkingExtension*> walkers;
    for (Object* object : CurrentList())
    {
        if (!object)
            continue;
        if (auto* platform = object->GetExtension<EmotionPlatformExtension>())
        {
            // Platforms of any third emotion are not concerned and keep their state.
            const int emotion = platform->GetCurrentEmotion();
            if (emotion != oldEmotion && emotion != newEmotion)
                continue;
            const bool on = emotion == newEmotion;
            const PixelCollision& mask = object->GetModel()->GetCollision();
            if (mask.GetMask())
                m_terrain->Stamp(mask, on);
            platform->SetActive(on);
            (on ? switchedOn : switchedOff).push_back(object->GetModel());
            continue;
        }
        if (!object->IsVisible())
            continue;
        const Model& body = *object->GetModel();
        if (body.IsPhysicsEnabled() || body.IsAtRest())
            noted.push_back(object);
        if (auto* walker = object->GetExtension<WalkingExtension>())
            if (walker->GetState() != WES_Falling && walker->GetState() != WES_Inactive)
                walkers.push_back(walker);
    }
    if (switchedOff.empty() && switchedOn.empty())
        return;
    const auto overlapsAny = [](const Model& body, const std::vector<const Model*>& platforms)
    {
        return std::any_of(platforms.begin(), platforms.end(),
                           [&body](const Model* platform)
                           { return ModelsOverlapBounds(body, *platform); });
    };
    for (Object* object : noted)
    {
        Model& body = *object->GetModel();
        // A moving body needs waking only where a platform vanished. A resting one also where a
        // platform appeared, since it would not notice either change by itself.
        const bool wake =
            (body.IsPhysicsEnabled() && overlapsAny(body, switchedOff)) ||
            (body.IsAtRest() && (overlapsAny(body, switchedOff) || overlapsAny(body, switchedOn)));
        if (wake)
            body.WakeUp(0);
    }
    for (WalkingExtension* walker : walkers)
    {
        const Model& body = *walker->GetOwner()->GetModel();
        // Here ModelsOverlap is asked instead of the bounds test used for waking, so a walker is
        // reset only when it really meets a platform that has just appeared.
        if (std::any_of(switchedOn.begin(), switchedOn.end(),
                        [&body](const Model* platform) { return ModelsOverlap(body, *platform); }))
            walker->ResetWalking();
    }
}

// Keeps the GUID and not the pointer, so once the hero is deleted GetHero finds nothing instead of
// returning a dead address.
void Simulator::SetHero(Object* hero)
{
    m_heroGuid = hero ? hero->GetID() : -1;
}

// There is no hero outside a run. The emotion manager's current hero comes first, and the one from
// SetHero counts only when there is none.
Object* Simulator::GetHero() const
{
    if (!m_simulating)
        return nullptr;
    if (Object* current = m_emotions->GetCurrentObject())
        return current;
    if (m_heroGuid == -1)
        return nullptr;
    for (Object* object : m_objects.active)
        if (object && object->GetID() == m_heroGuid)
            return object;
    return nullptr;
}

bool Simulator::IsStoryHub() const
{
    return GameUtil::IsStoryHub();
}

// ---- State hash ----

uint64_t Simulator::ComputeStateHash() const
{
    // Two runs in the same state give the same number, so they can be compared step by step. The
    // order of the list matters, and the previous particle positions are included because they
    // carry the movement.
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v)
    {
        // Bytes are taken lowest first by shifting, so the result does not depend on the machine's
        // byte order. For 0x0102 that is 02, then 01, then six zeros, which still change the hash
        // through the multiplication.
        for (int i = 0; i < 8; ++i)
        {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    };
    for (const Object* object : GetCurrentObjects())
    {
        if (!object)
            continue;
        mix(static_cast<uint32_t>(object->GetID()));
        mix(object->IsDead() ? 1 : 0);
        mix(static_cast<uint64_t>(object->GetPosition().x.GetRaw()));
        mix(static_cast<uint64_t>(object->GetPosition().y.GetRaw()));
        for (const Particle* p : object->GetModel()->GetParticles())
        {
            mix(static_cast<uint64_t>(p->GetPosition().x.GetRaw()));
            mix(static_cast<uint64_t>(p->GetPosition().y.GetRaw()));
            mix(static_cast<uint64_t>(p->GetPreviousPosition().x.GetRaw()));
            mix(static_cast<uint64_t>(p->GetPreviousPosition().y.GetRaw()));
        }
    }
    mix(m_winFlag ? 1 : 0);
    return h;
}

Object* CreateObjectInLevel(Simulator* level, const char* blueprint, const Vector2F& position)
{
    // Without a level the object is of none: the process's manager makes it into its own store.
    ObjectManager* blueprints = level ? level->GetBlueprintsToMake() : ObjectManager::GetInstance();
    ObjectStore* into = level ? &level->GetObjectStore() : nullptr;
    Object* object =
        blueprints ? blueprints->CreateObject(blueprint, blueprints->StoreOr(into)) : nullptr;
    if (!object)
        return nullptr;
    // During a run AddObject calls OnInit, so the script initialises before the object is moved to
    // its position below.
    if (level)
        level->AddObject(object);
    object->ForcePosition(position);
    object->SetUpdate(true);
    return object;
}
