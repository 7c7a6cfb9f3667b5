// The LevelEditor: the edit mode of the Creator. Until its own commands join it edits with the
// Creator's selection, actions and undo history and writes the level back to its folder.
#pragma once

#include "game/Creator.h"

class LevelEditor : public Creator
{
public:
    LevelEditor() : Creator(0, "DATA:GUI/LevelEditor_Screen.lua")
    {
        GetToolbar().SetEditorMode(true);
    }
    ~LevelEditor() override { ResetLevel(); }

    bool CheckReturnToToolbar(CreatorAction& action, std::unique_ptr<CreatorAction>*) override
    {
        return action.HasEffect();
    }
    bool RefreshToolbarItems(LuaTable&) override { return true; }
    void OnSimulationEnded(bool) override { m_playable = false; }
    bool CanSelectObject(Object*) override { return true; }
    bool IsEditor() const override { return true; }
    void UpdateButtons() override {}
    void ClearPlacedItems() override {}
    void OnStartSimulation() override {}
    void OnStopSimulation() override {}
    bool CanTestLevel() override { return true; }

    // Starts an empty level with no file.
    void NewLevel()
    {
        m_levelFile.Clear();
        ++newLevels;
    }

    int newLevels = 0;
};
