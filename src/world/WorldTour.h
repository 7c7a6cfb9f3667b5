// A drive through the game's states for the end-to-end tests, started by the option
// "-worldtour [level file]": main menu, puzzle map, a game level and the main menu again, each
// shown for a second and left through the World's requests; then the game quits.
#pragma once

#include "util/Filepath.h"

#include <cstdint>

class World;

class WorldTour
{
public:
    // True when the option was given.
    static bool IsRequested();
    // The level is a game level's designation (alias = level name, path = file name).
    explicit WorldTour(const Filepath::Path& level);

    // After every World update: the next request once the state has been shown long enough.
    void Step(World& world);
    bool IsComplete() const { return m_stage >= kStageCount; }

private:
    static constexpr int kStageCount = 4;
    int m_stage = 0;
    int m_seenState = -1;
    int64_t m_enteredAt = 0;
    Filepath::Path m_level;
};
