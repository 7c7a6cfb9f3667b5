// The running level: the one Simulator of a game, a headless run or a test with its physics
// world and the store that owns its objects, held for the owner's life. The World owns the game's
// (made by the module "Simulator" after the World and gone before it); the replay and preview
// runners own theirs, tests and benches theirs (TestSupport::LevelScope). Everything else is handed
// the level it works on.
//
// While it lives the level is the current one: it answers the process-wide questions of the
// lower libraries (the simulation view and whether a level runs, the sound's hero, the object
// scripts' terrain and objects in play, the effects their "FX" library makes). A level made while
// another lives is current until it ends, and then the one before it answers again, so levels nest
// as scopes (one that ends under a later one is taken out of the chain: the later one gives back
// what answered before it).
#pragma once

#include "fxengine/LevelEffects.h"
#include "math/Vector2F.h"
#include "object/LuaLibObject.h"
#include "simulator/LevelServices.h"
#include "sound/SoundInterpreter.h"

#include <memory>

class ISimulationView;
class InputRecorder;
class Object;
class ObjectStore;
class PhysicsWorld;
class Simulator;

class RunningLevel
{
public:
    // Makes the level's physics world, its object store and its Simulator over them and the
    // services, and makes the level current.
    explicit RunningLevel(const LevelServices& services);
    // Deletes the Simulator (with everything left in its level), then the objects still in the
    // store (their GUIDs go back to the pool), then the physics world; the previous level
    // answers again.
    ~RunningLevel();
    RunningLevel(const RunningLevel&) = delete;
    RunningLevel& operator=(const RunningLevel&) = delete;

    // Setting a level up, as scenes, tests and runners do: an object of the blueprint made into
    // the level's store at `at` (flipped as asked), its collision shape built from its pose as a
    // level file's load builds it, in the level's lists at once before a run and from the next
    // step during one (initialised at once, as the Simulator adds objects). Null, with the
    // manager's warning, when the blueprint makes none.
    Object* Add(const char* blueprint, const Vector2F& at, bool flipped = false);
    // One of the level's heroes, made as Add makes objects and filed with the emotion manager,
    // which keeps it; the hero of the current emotion joins the lists at the start. Null when
    // the blueprint makes none or the manager refuses the hero (which is deleted).
    Object* AddHero(const char* blueprint, const Vector2F& at, bool flipped = false);
    // Takes the object out of the level and deletes it.
    void Remove(Object* object);
    // A run starts, as the Creator's Play starts one: the current hero joins the lists if it
    // is not there yet; `input` (may be null) queues the player's clicks and keys.
    void Start(std::shared_ptr<InputRecorder> input);
    // One fixed step of the run.
    void Step();
    // The run ends: what it spawned is deleted, the level's objects go back to their starts.
    void Stop();

    // The level that answers now (the newest one still living); null while there is none.
    static RunningLevel* Current();

    Simulator& GetSimulator() const { return *m_simulator; }
    PhysicsWorld& GetPhysics() const { return *m_physics; }
    // The store that owns the level's objects.
    ObjectStore& GetObjects() const { return *m_objects; }

private:
    void MakeCurrent();
    // An object of the blueprint made into the store and placed, with its shape built.
    Object* Make(const char* blueprint, const Vector2F& at, bool flipped);

    std::unique_ptr<PhysicsWorld> m_physics;
    std::unique_ptr<ObjectStore> m_objects;
    std::unique_ptr<Simulator> m_simulator;
    // The effects its objects' scripts make go to (its services' effects).
    LevelEffects m_scriptEffects;
    // What answered before this level, given back at its end.
    struct Previous
    {
        ISimulationView* view = nullptr;
        const LevelEffects* scriptEffects = nullptr;
        HeroLocator heroLocator = nullptr;
        decltype(ObjectScriptHooks::terrain) terrain;
        decltype(ObjectScriptHooks::objectsInPlay) objectsInPlay;
    } m_previous;
    RunningLevel* m_below; // the level that answered before this one, if any
};
