// The World: the game's state machine and its frame scheduler.
// A stand-in until the World lands: it loads the common pack and shows the loading screen.
#pragma once

#include <cstdint>
#include <memory>

class Creator;
class ScreenViewer;

class World
{
public:
    static World* GetInstance() { return s_instance; }

    // Queues the first transition, to the main menu. Until the game's screens exist, a screen
    // named by the option "-screen <name>" or the environment variable VRIK_SCREEN (the
    // option wins) is shown instead of the loading screen: "DATA:gui/<name>.lua", for example
    // "-screen demo" for the toolkit's demo of every widget extension.
    void Start();
    // One pass of the frame scheduler; draws and presents a frame when its tick is due.
    void Update();
    // Draws the scene; handed to the graphics engine as its render callback.
    void Render();
    bool IsQuitRequested() const { return m_quitRequested; }
    void RequestQuit() { m_quitRequested = true; }
    // Deletes the current Creator while every service still exists.
    void ResetCreator();
    Creator* GetCreator() const { return m_creator.get(); }

private:
    World();
    ~World();
    void PollInput();
    static World* s_instance;
    friend bool InitWorldModule();
    friend bool ShutdownWorldModule();

    std::unique_ptr<Creator> m_creator;
    std::unique_ptr<ScreenViewer> m_viewer;
    bool m_quitRequested = false;
    uint64_t m_lastFrame = 0;
};

bool InitWorldModule();
bool ShutdownWorldModule();
