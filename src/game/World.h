// The World: the game's state machine and its frame scheduler.
// A stand-in until the World lands: it loads the common pack and shows the loading screen.
#pragma once

#include <cstdint>
#include <memory>

class Creator;

class World
{
public:
    static World* GetInstance() { return s_instance; }

    // Queues the first transition, to the main menu.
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
    static World* s_instance;
    friend bool InitWorldModule();
    friend bool ShutdownWorldModule();

    std::unique_ptr<Creator> m_creator;
    bool m_quitRequested = false;
    uint64_t m_lastFrame = 0;
};

bool InitWorldModule();
bool ShutdownWorldModule();
