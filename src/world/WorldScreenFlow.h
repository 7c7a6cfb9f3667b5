// The screens' and the Creator's game flow while a World runs.
#pragma once

class IScreenFlow;

// Sends every request to the running World (World::GetInstance()), and answers empty while
// there is none. The World installs it as the game's screen flow for its life.
IScreenFlow& GetWorldScreenFlow();
