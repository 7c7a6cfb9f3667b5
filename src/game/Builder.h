// Stand-in for the Builder (a level being solved) until the level building subsystem lands.
#pragma once

#include "game/Creator.h"

class Builder : public Creator
{
public:
    // A custom Builder plays a level of the player's own or the workshop's; the other one
    // plays a level of the game's story hubs.
    explicit Builder(bool custom) : Creator(1), m_custom(custom) {}

    bool IsEditor() const override { return false; }
    bool IsCustom() const { return m_custom; }

private:
    bool m_custom;
};
