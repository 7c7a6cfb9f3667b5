// The game-flow requests the screens make (the World's, unless tests install their own), so
// each screen can be driven and checked without a running World.
#pragma once

#include "util/FileSystem.h"
#include "util/Filepath.h"

#include <optional>
#include <string>

class IScreenFlow
{
public:
    virtual ~IScreenFlow() = default;
    virtual void ShowMainMenu() = 0;
    // Null shows the hub list.
    virtual void ShowPuzzleMap(const char* hub) = 0;
    // The level: alias = level name, path = file name.
    virtual void PlayLevel(const Filepath::Path& level, int directory) = 0;
    virtual void EditLevel(const Filepath::Path& level) = 0;
    virtual std::string GetSelectedHub() const = 0;
    virtual void SelectHub(const char* hub) = 0;
    virtual FileListEntry GetLastLevelPlayed() const = 0;

    // What the Creator's screens and the menus ask of the running game. Without a game they do
    // nothing and answer empty.
    // Reloads the current level (an edited level being test-played).
    virtual void ReloadCurrentLevel() {}
    // Ends the main loop after this pass (when the quit event cannot be queued).
    virtual void QuitGame() {}
    // The game speed index (0 slow, 1 normal, 2 fast); empty without a game.
    virtual std::optional<int> GetRunSpeed() const { return std::nullopt; }
    virtual void SetRunSpeed(int) {}
    // The notice the player must read on the main menu (taken once; empty when none).
    virtual std::string TakeMenuNotice() { return std::string(); }
    // Plays the current state's music again (music switched back on in the options).
    virtual void PlayStateMusic() {}
    // The level in play was refused while it ran (the Creator's refusal says why): the player
    // is told, and goes back to where the level was chosen.
    virtual void RefuseCurrentLevel() {}
};

// Borrowed; null goes back to the game's flow.
void SetScreenFlow(IScreenFlow* flow);
// The game's own flow: the World installs its flow for its life (borrowed; null removes it).
void SetGameScreenFlow(IScreenFlow* flow);
IScreenFlow* GetGameScreenFlow();
// A flow that does nothing and answers empty (no game).
IScreenFlow& NoScreenFlow();
// Never null: the installed flow, else the game's; without either a flow that does nothing and
// answers empty.
IScreenFlow& GetScreenFlow();
