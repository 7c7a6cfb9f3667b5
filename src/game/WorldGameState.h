// What the game utilities ask of the running game, answered by the World while it exists.
#pragma once

#include "game/GameUtil.h"

#include <memory>

class World;

// The World's answers: the simulation state from the Simulator, the hub from the level
// manager's state; the Creator's hero checks and the level manager's libraries and first-level
// test answer neutrally until those subsystems join the World.
std::unique_ptr<GameUtil::IGameState> CreateWorldGameState(World& world);
