// What the game utilities and the running level ask of the running game, answered by the World
// while it exists.
#pragma once

#include "progress/GameUtil.h"
#include "simulator/LevelOwner.h"

#include <memory>

class World;

// The World's answers to the game utilities and, as the owner of its running level, to the
// level: the hub, the libraries, the first-level and listed-level tests and the achievement
// check from its level manager; the hero's loss to its Creator (nothing while there is none).
class WorldState : public GameUtil::IGameState, public LevelOwner
{
};
std::unique_ptr<WorldState> CreateWorldGameState(World& world);
