// The one way a level read from its file joins the Simulator, for the Creator and the headless
// replay runner alike, so a replayed run starts from the level the game plays.
#pragma once

#include "level/LevelFile.h"

#include <string>

class LevelCollectibles;
class Simulator;

// Takes a level being read into the Simulator: its pictures and ambient preset, its heroes (the
// level's "EmotionManager"; only the hero of the current emotion plays, the others wait outside
// the lists), its objects in file order, and reports its collectibles to `collectibles`. A
// level without "EmotionManager" plays the first object of the blueprint "hero". Without
// `collectibles` the collectibles are not counted.
class SimulatorLevelSink : public LevelSink
{
public:
    SimulatorLevelSink(Simulator& simulator, LevelCollectibles* collectibles);

    // The Simulator's store: the level's objects are made into it.
    ObjectStore* GetObjectStore() override;
    // The Simulator's blueprints: a level handed none makes none of its objects.
    ObjectManager* GetBlueprints() override;
    void OnLevelProperties(const LevelProperties& properties, LuaTable& level) override;
    void LoadHeroes(LuaTable& level) override;
    void AddObject(Object* object) override;
    // Merges the objects into the Simulator's lists and names the hero; false when the level
    // was refused.
    bool FinishLevel(LuaTable& level) override;
    void OnRefused(const std::string& reason) override { m_refusal = reason; }

    // Why the level or its heroes were refused; empty when they were not.
    const std::string& GetRefusal() const { return m_refusal; }

protected:
    // Each hero and each object, before it joins the Simulator.
    virtual void PrepareObject(Object* /*object*/) {}

private:
    bool IsListed(const Object* object) const;

    Simulator& m_simulator;
    LevelCollectibles* m_collectibles;
    Object* m_hero = nullptr;
    bool m_heroes = false;
    std::string m_refusal;
};
