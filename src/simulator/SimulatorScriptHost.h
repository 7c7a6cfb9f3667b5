// The game script host that answers from a running level alone: the headless runners' host,
// and the base of the World's.
#pragma once

#include "simulator/GameScriptHost.h"

class EmotionManager;
class LevelCollectibles;
class Simulator;

// Answers from the given Simulator (null: none, the neutral answers) and its emotion manager;
// what needs a World or a Creator stays neutral. Collected items are reported to `collectibles`
// (may be null: not counted). Main thread only; both must outlive the host.
class SimulatorScriptHost : public GameScriptHost
{
public:
    explicit SimulatorScriptHost(Simulator* simulator, LevelCollectibles* collectibles = nullptr);

    Object* CreateObject(const char* blueprint, const Vector2F& position) override;
    void CollectItem(uint32_t blueprintHash) override;

    bool HasSimulator() const override;
    // Whether the level runs, as every layer asks it (IsLevelRunning).
    bool IsSimulating() const override;
    bool IsPaused() const override;
    void SetPaused(bool paused) override;
    void SetWinFlag() override;
    Vector2F GetGravity() const override;
    void SetGravity(const Vector2F& gravity) override;
    bool CreateExplosion(const Vector2F& position, Fixed holeRadius, Fixed blastRadius,
                         Fixed strength, Fixed lift) override;
    void WakeUpNearbyObjects(const Object* object) override;
    void AddEmotion(unsigned emotion, unsigned amount) override;
    unsigned GetCurrentEmotion() const override;
    Object* GetHero(unsigned emotion) const override;
    void AddBackgroundImage(const char* name, const Vector2& position, const Vector2& velocity,
                            float speed, const Colour& colour, float scale, float repeat,
                            float offset) override;
    void AddForegroundImage(const char* name, const Vector2& position, const Vector2& velocity,
                            float speed, const Colour& colour, float scale, float repeat,
                            float offset) override;
    Object* GetObjectByID(unsigned id) const override;
    const std::vector<Object*>& GetCurrentObjects() const override;
    const std::vector<Object*>& GetSpawnedObjects() const override;
    const ObjectManager* GetBlueprints() const override;

protected:
    virtual Simulator* GetSimulator() const { return m_simulator; }
    // The Simulator's emotion manager; null without one.
    EmotionManager* GetEmotions() const;

private:
    Simulator* m_simulator;
    LevelCollectibles* m_collectibles;
};
