// The Creator: the screen on which a level is built or edited and simulated.
#pragma once

class Creator
{
public:
    virtual ~Creator() = default;
    // Pauses a running simulation by opening the in-game menu.
    virtual void OnWindowMinimized() {}
};
