// Stand-in for the title screen (the World's state 0) until the user-interface subsystem's
// MainMenu lands: it starts the menu music when entered, shows the game's name and any notice
// the World has for the player, and takes no input.
#pragma once

#include "game/StandInScreen.h"

#include <string>

struct InputEvent;

class MainMenu
{
public:
    MainMenu();
    ~MainMenu();
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    // The state became the main menu: the menu music starts and the World's notice for the
    // player, if any, is taken to be shown.
    void OnEnter();
    // One screen tick of dt seconds.
    void Update(float dt);
    void Render();
    // Whether the screen took the event.
    bool HandleInput(const InputEvent& event);
    StandInScreen& GetScreen() { return m_screen; }
    const std::string& GetNotice() const { return m_notice; }

private:
    StandInScreen m_screen;
    std::string m_notice;
};
