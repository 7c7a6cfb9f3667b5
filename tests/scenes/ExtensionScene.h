// Reference level of the extension tests and benchmarks: objects from blueprints in a running
// level of the scene's own (TestSupport::LevelScope), set up, started and stepped through the
// running level's own API. The scene adds what the Creator and the World would: the input recorder
// that files the keys held, and the level's owner, which names the hub and counts the long
// hero-dead countdowns.
#pragma once

#include "extensions/EmotionManager.h"
#include "extensions/PhysicsExtension.h"
#include "object/Object.h"
#include "physics/Model.h"
#include "physics/Particle.h"
#include "physics/PhysicsWorld.h"
#include "physics/PixelCollision.h"
#include "progress/GameUtil.h"
#include "simulator/InputRecorder.h"
#include "simulator/LevelOwner.h"
#include "simulator/RunningLevel.h"
#include "simulator/Simulator.h"
#include "support/TestLevel.h"
#include "util/Random.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scenes
{
class ExtensionScene
{
public:
    static constexpr Fixed StepLength = Simulator::kStepLength;

    // A level with gravity (0, 500) and an empty terrain over its own physics world. The
    // deterministic generator's state is given back at the end.
    ExtensionScene() = default;
    ExtensionScene(const ExtensionScene&) = delete;
    ExtensionScene& operator=(const ExtensionScene&) = delete;

    // Creates an object from its blueprint at the position; null (with the manager's warning)
    // when the blueprint fails. Before the start it joins the level at once; while simulating
    // it joins at the next step and is initialised at once, as the Simulator adds objects.
    Object* Add(const char* blueprint, const Vector2F& position, bool flipped = false)
    {
        return Level().Add(blueprint, position, flipped);
    }
    // Takes the object out of the level and deletes it.
    void Remove(Object* object) { Level().Remove(object); }

    // Gravity before the start, or a script's change of it during the run.
    void SetGravity(const Vector2F& gravity) { Sim().SetGravity(gravity); }
    void ChangeGravity(const Vector2F& gravity) { Sim().SetGravity(gravity); }
    // The level's theme (0 none, 1 forest, 2 desert, 3 cave, 4 peak), named by its background.
    void SetTheme(int theme)
    {
        static const char* const backgrounds[] = {"", "forest", "desert", "cave", "peak"};
        // The names are safe ones, never refused.
        (void)Sim().SetBackgroundPicture(theme > 0 && theme < 5 ? backgrounds[theme] : "");
    }
    // A story hub's level, or (the default) one of the player's own.
    void SetStoryHub(bool story) { m_state.hub = story ? "hub1" : "LevelEditor"; }
    // The hero of a level without the emotion manager's heroes.
    void SetHero(Object* hero) { Sim().SetHero(hero); }

    // Creates one of the level's hero objects at the position and files it with the emotion
    // manager, which owns it from then on; the hero of the manager's current emotion joins the
    // level at the start. Null when the blueprint fails or the manager refuses the hero.
    Object* AddHero(const char* blueprint, const Vector2F& position, bool flipped = false)
    {
        return Level().AddHero(blueprint, position, flipped);
    }
    EmotionManager& Emotions() { return Sim().GetEmotions(); }
    // A key held (or let go) from the next step on, as the recorder hands it to a step.
    void SetKeyDown(int key, bool down) { m_recorder->RecordKeyState(key, down); }
    int HeroDeadDelays() const { return m_state.longDelays; }

    // The simulation start, as the Creator's Play: the current hero joins the level as a
    // level file puts it there, and the Simulator starts the run.
    void Start() { Level().Start(m_recorder); }
    // One step of the game's, as the Creator opens it.
    void Step()
    {
        m_recorder->NextFrame();
        Level().Step();
        ++m_steps;
    }
    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
            Step();
    }

    void BuildTerrainMask() { Sim().BuildTerrainMask(); }
    PixelCollision& Terrain() { return Sim().GetTerrainMask(); }
    int Steps() const { return m_steps; }
    const std::vector<Object*>& Active() const { return Sim().GetActiveObjects(); }
    Object* GetHero() const { return Sim().GetHero(); }
    Simulator& Sim() const { return m_level.GetSimulator(); }
    RunningLevel& Level() const { return m_level.Get(); }

    // FNV-1a over every active object's particles (positions and previous positions, raw).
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
        for (const Object* object : Active())
            for (const Particle* p : object->GetModel()->GetParticles())
            {
                mix(p->GetPosition().x.GetRaw()), mix(p->GetPosition().y.GetRaw());
                mix(p->GetPreviousPosition().x.GetRaw()), mix(p->GetPreviousPosition().y.GetRaw());
            }
        return h;
    }

private:
    // The deterministic generator's state, given back when the scene has gone.
    struct SavedSeed
    {
        unsigned seed;
        SavedSeed()
        {
            RandomModeScope deterministic(true);
            seed = Random::GetSeed("GET RANDOM_SEED scene :");
        }
        ~SavedSeed()
        {
            RandomModeScope deterministic(true);
            Random::SetSeed("SET RANDOM SEED scene :", seed);
        }
    };
    // What the World answers its level: the hub, and the Creator's long countdowns.
    struct Owner final : LevelOwner
    {
        std::string hub = "LevelEditor";
        int longDelays = 0;
        void OnHeroLost(HeroLoss loss) override { longDelays += loss == HeroLoss::Eaten; }
        bool IsStoryHub() const override { return GameUtil::GetHubType(hub) == 0; }
    };

    SavedSeed m_seed;
    Owner m_state;
    TestSupport::LevelScope m_level{&m_state};
    std::shared_ptr<InputRecorder> m_recorder = std::make_shared<InputRecorder>();
    int m_steps = 0;
};
} // namespace scenes
