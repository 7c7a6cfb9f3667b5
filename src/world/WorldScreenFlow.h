// The screens' and the Creator's game flow while a World runs.
#pragma once

#include "screens/ScreenFlow.h"

class World;

// Sends every request to its World. The World owns one and installs it as the game's screen
// flow for its life.
class WorldScreenFlow : public IScreenFlow
{
public:
    // Borrowed: the World owns the flow.
    explicit WorldScreenFlow(World& world) : m_world(world) {}

    void ShowMainMenu() override;
    void ShowPuzzleMap(const char* hub) override;
    void PlayLevel(const Filepath::Path& level, int directory) override;
    void EditLevel(const Filepath::Path& level) override;
    std::string GetSelectedHub() const override;
    void SelectHub(const char* hub) override;
    FileListEntry GetLastLevelPlayed() const override;
    void ReloadCurrentLevel() override;
    void QuitGame() override;
    std::optional<int> GetRunSpeed() const override;
    void SetRunSpeed(int speed) override;
    std::string TakeMenuNotice() override;
    void PlayStateMusic() override;
    void RefuseCurrentLevel() override;

private:
    World& m_world;
};
