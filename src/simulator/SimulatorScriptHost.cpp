// The game script host over a running level.
#include "simulator/SimulatorScriptHost.h"

#include "extensions/EmotionManager.h"
#include "object/LevelRunning.h"
#include "object/Object.h"
#include "simulator/LevelCollectibles.h"
#include "simulator/Simulator.h"

namespace
{
// The list getters return references, so without a Simulator they need an empty list that outlives
// the call; the static provides one.
const std::vector<Object*>& NoObjects()
{
    static const std::vector<Object*> none;
    return none;
}
} // namespace

SimulatorScriptHost::SimulatorScriptHost(Simulator* simulator, LevelCollectibles* collectibles)
    : m_simulator(simulator), m_collectibles(collectibles)
{
}

// Null both when there is no Simulator and when the Simulator gives no manager, so callers need
// just one test.
EmotionManager* SimulatorScriptHost::GetEmotions() const
{
    Simulator* simulator = GetSimulator();
    return simulator ? simulator->GetEmotionManager() : nullptr;
}

Object* SimulatorScriptHost::CreateObject(const char* blueprint, const Vector2F& position)
{
    return CreateObjectInLevel(GetSimulator(), blueprint, position);
}

void SimulatorScriptHost::CollectItem(uint32_t blueprintHash)
{
    // Needs no Simulator: without collectibles the pickup is simply not counted.
    if (m_collectibles)
        m_collectibles->CollectItem(blueprintHash);
}

bool SimulatorScriptHost::HasSimulator() const
{
    return GetSimulator() != nullptr;
}

bool SimulatorScriptHost::IsSimulating() const
{
    // Asks IsLevelRunning() and not this host's Simulator, unlike HasSimulator and IsPaused, so do
    // not treat the answers as interchangeable.
    return IsLevelRunning();
}

bool SimulatorScriptHost::IsPaused() const
{
    const Simulator* simulator = GetSimulator();
    return simulator && simulator->IsPaused();
}

void SimulatorScriptHost::SetPaused(bool paused)
{
    if (Simulator* simulator = GetSimulator())
        simulator->SetPaused(paused);
}

void SimulatorScriptHost::SetWinFlag()
{
    if (Simulator* simulator = GetSimulator())
        simulator->SetWinFlagFromScript();
}

Vector2F SimulatorScriptHost::GetGravity() const
{
    const Simulator* simulator = GetSimulator();
    // Without a Simulator the script gets a default-made vector, and SetGravity drops its value.
    return simulator ? simulator->GetGravity() : Vector2F();
}

void SimulatorScriptHost::SetGravity(const Vector2F& gravity)
{
    if (Simulator* simulator = GetSimulator())
        simulator->SetGravity(gravity);
}

// False covers two cases the caller cannot tell apart: there is no Simulator, or the Simulator
// itself returned false.
bool SimulatorScriptHost::CreateExplosion(const Vector2F& position, Fixed holeRadius,
                                          Fixed blastRadius, Fixed strength, Fixed lift)
{
    Simulator* simulator = GetSimulator();
    return simulator &&
           simulator->CreateExplosion(position, holeRadius, blastRadius, strength, lift);
}

void SimulatorScriptHost::WakeUpNearbyObjects(const Object* object)
{
    // The Simulator wakes the objects around this one; the object itself is not changed.
    if (Simulator* simulator = GetSimulator(); simulator && object)
        simulator->WakeUpNearbyObjects(const_cast<Object*>(object));
}

void SimulatorScriptHost::AddEmotion(unsigned emotion, unsigned amount)
{
    // The amount is widened from unsigned straight to 64 bits, so large values stay positive:
    // 4294967295 arrives as that number, where a 32-bit int would turn it into -1.
    if (EmotionManager* emotions = GetEmotions())
        emotions->AddEmotion(static_cast<int>(emotion), static_cast<int64_t>(amount), false);
}

unsigned SimulatorScriptHost::GetCurrentEmotion() const
{
    const EmotionManager* emotions = GetEmotions();
    // The 0 given without a manager looks the same as an emotion numbered 0, so it does not show
    // that a manager exists.
    return emotions ? static_cast<unsigned>(emotions->GetCurrentEmotion()) : 0u;
}

Object* SimulatorScriptHost::GetHero(unsigned emotion) const
{
    // The manager's own hero wins. A missing manager and a manager with no hero for this emotion
    // both fall through to the Simulator's hero below.
    if (const EmotionManager* emotions = GetEmotions())
        if (Object* hero = emotions->GetObject(static_cast<int>(emotion)))
            return hero;
    // A level whose emotion manager holds no heroes has one hero, the happy one.
    const Simulator* simulator = GetSimulator();
    // Other emotions get null here, so a script that asks for each emotion in turn does not meet
    // the single hero several times.
    return simulator && emotion == EMOTION_Happy ? simulator->GetHero() : nullptr;
}

void SimulatorScriptHost::AddBackgroundImage(const char* name, const Vector2& position,
                                             const Vector2& velocity, float speed,
                                             const Colour& colour, float scale, float repeat,
                                             float offset)
{
    // The Simulator checks the name and refuses an unsafe one with a warning. Unlike setting an
    // ambient preset, this adds to the images already there and clears none.
    if (Simulator* simulator = GetSimulator())
        simulator->AddBackgroundImage(name, position, velocity, speed, colour, scale, repeat,
                                      offset);
}

void SimulatorScriptHost::AddForegroundImage(const char* name, const Vector2& position,
                                             const Vector2& velocity, float speed,
                                             const Colour& colour, float scale, float repeat,
                                             float offset)
{
    if (Simulator* simulator = GetSimulator())
        simulator->AddForegroundImage(name, position, velocity, speed, colour, scale, repeat,
                                      offset);
}

Object* SimulatorScriptHost::GetObjectByID(unsigned id) const
{
    const Simulator* simulator = GetSimulator();
    // Null means either no Simulator or whatever the Simulator's own lookup gave as null.
    return simulator ? simulator->GetObjectByID(static_cast<int>(id)) : nullptr;
}

const std::vector<Object*>& SimulatorScriptHost::GetCurrentObjects() const
{
    const Simulator* simulator = GetSimulator();
    // Both sides of the conditional have to be references to a const vector. If the Simulator's
    // getter returned by value, this would hand out a reference to a temporary.
    return simulator ? simulator->GetCurrentObjects() : NoObjects();
}

const std::vector<Object*>& SimulatorScriptHost::GetSpawnedObjects() const
{
    const Simulator* simulator = GetSimulator();
    // The list is handed out without a copy, so a caller should not hold the reference beyond the
    // Simulator's life.
    return simulator ? simulator->GetSpawnedObjects() : NoObjects();
}

const ObjectManager* SimulatorScriptHost::GetBlueprints() const
{
    const Simulator* simulator = GetSimulator();
    // Null without a Simulator, so a caller has to test the result before looking up a blueprint.
    return simulator ? simulator->GetBlueprints() : nullptr;
}
