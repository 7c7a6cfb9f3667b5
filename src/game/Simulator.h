// The Simulator: runs a level's simulation step by step. A stand-in until the simulation
// lands: it offers what the World and the Creator call, keeps the objects handed to it, never
// simulates, and draws the four effect layers of the level.
#pragma once

#include "object/ObjectHandle.h"

#include <vector>

class Object;

class Simulator
{
public:
    static Simulator* GetInstance() { return s_instance; }

    bool IsSimulating() const { return m_simulating; }
    bool IsPaused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    // The object joins the level (it stays owned by the object manager, so it is kept by a
    // weak handle).
    void AddObject(Object* object);
    const std::vector<ObjectHandle>& GetObjects() const { return m_objects; }
    // The interface tick's editing update, elapsed seconds.
    void UpdateEditing(float elapsed);
    // The interface tick's platforms-layer check.
    void UpdatePlatformsLayer() {}
    // Draws the level at the interpolation fraction: here only the effect layers of the level
    // (background, midground, goal, foreground).
    void Render(float fraction);

private:
    static Simulator* s_instance;
    friend bool InitSimulatorModule();
    friend bool ShutdownSimulatorModule();

    std::vector<ObjectHandle> m_objects;
    bool m_simulating = false;
    bool m_paused = false;
};

bool InitSimulatorModule();
bool ShutdownSimulatorModule();
