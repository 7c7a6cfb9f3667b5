// PuzzleMap: the front-end screen between the title and the levels (the World's state 1). It
// owns the hub list and the level map on one screen, moves between them, starts the chosen
// level or the level editor and returns to the main menu.
#pragma once

#include "gui/GUIScreen.h"
#include "screens/LevelMapDialog.h"
#include "screens/PuzzleMapDialog.h"

#include <string>

struct InputEvent;

class PuzzleMap
{
public:
    // What the World opened on the map last.
    enum class Shown
    {
        Nothing,
        HubList,   // ShowPuzzleMapDialog
        HubListAt, // ShowPuzzleMapDialogAt
        Hub,       // OpenHub
    };
    static constexpr const char* kScreenPath = "DATA:gui/puzzlemap_screen.lua";

    PuzzleMap();
    // Remembers the hub list's scroll state for the next puzzle map.
    ~PuzzleMap();
    PuzzleMap(const PuzzleMap&) = delete;
    PuzzleMap& operator=(const PuzzleMap&) = delete;

    // The hub list; the hub list scrolled to a hub (snapped or gliding); a hub's levels.
    void ShowPuzzleMapDialog();
    void ShowPuzzleMapDialogAt(const char* hub, bool snap);
    void OpenHub(const char* hub);

    void Update(float dt);
    void Render();
    bool HandleInput(const InputEvent& event);
    GUIScreen& GetScreen() { return m_screen; }
    PuzzleMapDialog& GetHubList() { return m_hubList; }
    LevelMapDialog& GetLevelMap() { return m_levelMap; }

    Shown GetShown() const { return m_shown; }
    const std::string& GetShownHub() const { return m_hub; }
    bool IsSnapped() const { return m_snap; }

    // Results of the two dialogs.
    void OnPuzzleMapDialogClosed(int result);
    void OnLevelMapDialogClosed(int result);
    // Fills and shows the level map of the current hub by its type.
    void OpenHubLevels(bool keepScroll);
    // Forgets the remembered hub-list scroll state (process-wide).
    static void ForgetHubListState();

private:
    void Begin();

    GUIScreen m_screen;
    PuzzleMapDialog m_hubList;
    LevelMapDialog m_levelMap;
    Shown m_shown = Shown::Nothing;
    std::string m_hub;
    bool m_snap = false;
};
