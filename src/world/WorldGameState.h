// What the game utilities ask of the running game, answered by the World while it exists.
#pragma once

#include "progress/GameUtil.h"

#include <memory>

class World;

// The World's answers: the simulation state from the Simulator; the hub, the libraries, the
// first-level and listed-level tests and the achievement check from its level manager; the
// hero checks from its Creator (nothing while there is none).
std::unique_ptr<GameUtil::IGameState> CreateWorldGameState(World& world);
