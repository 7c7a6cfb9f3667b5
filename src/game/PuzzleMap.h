// Stand-in for the puzzle map (the World's state 1) until the user-interface subsystem's
// PuzzleMap lands: it keeps which of its three entry points the World chose, and for which
// hub, and shows them as text.
#pragma once

#include "game/StandInScreen.h"

#include <string>

struct InputEvent;

class PuzzleMap
{
public:
    // What the World opened on the map.
    enum class Shown
    {
        Nothing,
        HubList,   // ShowPuzzleMapDialog
        HubListAt, // ShowPuzzleMapDialogAt
        Hub,       // OpenHub
    };

    PuzzleMap();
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
    StandInScreen& GetScreen() { return m_screen; }

    Shown GetShown() const { return m_shown; }
    const std::string& GetShownHub() const { return m_hub; }
    bool IsSnapped() const { return m_snap; }

private:
    StandInScreen m_screen;
    Shown m_shown = Shown::Nothing;
    std::string m_hub;
    bool m_snap = false;
};
