// Stand-in for the LevelEditor (a level being edited) until the level editing subsystem lands.
#pragma once

#include "game/Creator.h"

class LevelEditor : public Creator
{
public:
    LevelEditor() : Creator(0) {}

    bool IsEditor() const override { return true; }
    // Starts an empty level with no file.
    void NewLevel()
    {
        m_levelFile.Clear();
        ++newLevels;
    }

    int newLevels = 0;
};
