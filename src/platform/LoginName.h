// The login name of the user running the game. The game reads it in two places only: the local
// workshop's author name, when the player first publishes a level and has none set
// (LocalStore), and taking it out of usage-data records, which are made only while usage data
// is on (Metrics). Nothing else reads a name that names the player.
#pragma once

#include <string>

// $USER, else the name of this user's passwd entry; empty when neither gives one.
std::string GetLoginName();
