// The game script hosts of the running game: one that answers from the Simulator alone (the
// headless runner's) and the World's, which adds its Creator and level manager.
#pragma once

#include "simulator/GameScriptHost.h"

class CollectiblesGroup;
class Creator;
class EmotionManager;
class LevelEditor;
class Simulator;
class World;

// Answers from the given Simulator (null: none, the neutral answers) and its emotion manager;
// what needs a World or a Creator stays neutral. Collected items go to the given tray (may be
// null: not counted). Main thread only; the Simulator and the tray must outlive the host.
class SimulatorScriptHost : public GameScriptHost
{
public:
    explicit SimulatorScriptHost(Simulator* simulator, CollectiblesGroup* collectibles = nullptr);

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
    void CreateExplosion(const Vector2F& position, Fixed holeRadius, Fixed blastRadius,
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

protected:
    virtual Simulator* GetSimulator() const { return m_simulator; }
    // The Simulator's emotion manager; null without one.
    EmotionManager* GetEmotions() const;
    void SetCollectibles(CollectiblesGroup* collectibles) { m_collectibles = collectibles; }

private:
    Simulator* m_simulator;
    CollectiblesGroup* m_collectibles;
};

// The World's host: the World's state and speed, its current Creator (the collectibles go to
// the Creator's tray) and its level manager. The World installs it for its whole life.
class WorldScriptHost : public SimulatorScriptHost
{
public:
    explicit WorldScriptHost(World& world) : SimulatorScriptHost(nullptr), m_world(world) {}

    bool IsInMainMenu() const override;
    int GetGameSpeed() const override;
    void SetGameSpeed(int speed) override;
    Object* CreateObject(const char* blueprint, const Vector2F& position) override;
    LevelManager* GetLevelManager() override;

    CreatorKind GetCreatorKind() const override;
    bool IsCreatorActing() const override;
    bool HasOpenModal() const override;
    FileListEntry GetCreatorLevel() const override;
    bool IsCustomLevel() const override;
    void SaveLevelToFolder(const char* name, int directory, int flag) override;
    void LoadLevel(const FileListEntry& key, int directory) override;
    void CopySelection() override;
    void PasteItems() override;
    void SelectAll() override;
    void ShowClickables(bool show) override;
    void ShowNewItem(const char* item, const char* title, const char* text) override;
    void UnlockToolbar() override;
    void Undo() override;
    void ReloadLevel() override;
    void CallTutorialFunction(const char* name) override;
    void ShowTutorialWidget(const char* name, bool visible) override;
    void CollectItem(uint32_t blueprintHash) override;

protected:
    // The World's running level; null outside the module "Simulator".
    Simulator* GetSimulator() const override;

private:
    Creator* GetCreator() const;
    // The current Creator when it is the level editor; null otherwise.
    LevelEditor* GetLevelEditor() const;

    World& m_world;
};
