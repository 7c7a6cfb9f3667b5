// The World's game script host: the running level's host with the World's Creator and level
// manager.
#pragma once

#include "simulator/SimulatorScriptHost.h"

class Creator;
class LevelEditor;
class World;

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
    bool SaveLevelToFolder(const char* name, int directory, int flag) override;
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
