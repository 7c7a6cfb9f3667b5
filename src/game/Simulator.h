// The Simulator: runs a level's simulation step by step. A stand-in until the simulation
// lands: it offers what the World and the Creator call, keeps the level's object lists and
// flags, restores the objects' start states when a run stops, and draws the four effect layers
// of the level. It never steps physics.
#pragma once

#include "math/Vector2F.h"
#include "object/ObjectHandle.h"

#include <memory>
#include <string>
#include <vector>

class InputRecorder;
class Object;

class Simulator
{
public:
    static Simulator* GetInstance() { return s_instance; }

    bool IsSimulating() const { return m_simulating; }
    bool IsPaused() const { return m_paused; }
    // No effect when unchanged.
    void SetPaused(bool paused) { m_paused = paused; }

    // ---- Object lists (objects stay owned by the object manager) ----
    // The object joins the pending-add list; MergePendingObjects moves it into the level.
    void AddObject(Object* object);
    void MergePendingObjects();
    // The level list, every live object (pending ones not included).
    std::vector<Object*> GetCurrentObjects() const;
    const std::vector<ObjectHandle>& GetObjects() const { return m_objects; }
    // Position of the object in the current list; -1 when absent.
    int GetObjectIndex(const Object* object) const;
    // Moves the object to a place of the current list; an index past the end means the last.
    void SetObjectIndex(Object* object, int index);
    // The first object of the current list with the GUID; null when none.
    Object* GetObjectByID(int id) const;
    // Platforms ("platform" blueprints) before every other object, each group keeping its order.
    void SortPlatformsFirst();
    // The drawing order after a platform changed its picture (here: platforms first).
    void SortObjects() { SortPlatformsFirst(); }
    // Another visible object of the current list overlaps the object's collision mask.
    bool IsObjectTouchingAny(const Object* object) const;
    // Takes the object out of the level and deletes it through the object manager.
    void RemoveObject(Object* object);
    // Marks the object for removal at the next FlushPendingRemovals.
    void QueueRemoveObject(Object* object);
    bool IsPendingRemoval(const Object* object) const;
    // Takes the queued objects out of the level (the caller deletes them).
    void FlushPendingRemovals();
    // The topmost visible object whose body contains the point; null when none.
    Object* PickObjectAt(const Vector2F& point) const;
    // Empties the level: every object of its lists is deleted, flags and pictures reset.
    void Clear();

    // ---- Running ----
    // Saves every object's start state; the run records its input into `recorder`.
    void StartSimulation(std::shared_ptr<InputRecorder> recorder);
    // Restores the start states; no effect while not simulating.
    void StopSimulation();
    // One step while simulating and not paused.
    void Step();
    // The interface tick's editing update, elapsed seconds.
    void UpdateEditing(float elapsed);
    // The interface tick's platforms-layer check.
    void UpdatePlatformsLayer() {}
    void SetUsePlatformsLayer(bool use) { m_usePlatformsLayer = use; }
    bool GetUsePlatformsLayer() const { return m_usePlatformsLayer; }

    bool IsWinFlagSet() const { return m_winFlag; }
    void SetWinFlag() { m_winFlag = true; }
    void ClearWinFlag() { m_winFlag = false; }

    // ---- Pictures and theme ----
    void SetBackgroundPicture(const std::string& name);
    void SetForegroundPicture(const std::string& name) { m_foreground = name; }
    void SetAmbientPreset(const std::string& name) { m_ambient = name; }
    const std::string& GetBackgroundPicture() const { return m_background; }
    const std::string& GetForegroundPicture() const { return m_foreground; }
    const std::string& GetAmbientPreset() const { return m_ambient; }
    // 0 none, 1 forest, 2 desert, 3 cave, 4 peak: from the background picture's name.
    int GetTheme() const { return m_theme; }
    static int GetThemeFromName(const std::string& name);

    // Draws the level at the interpolation fraction: here only the effect layers of the level
    // (background, midground, goal, foreground).
    void Render(float fraction);

private:
    static Simulator* s_instance;
    friend bool InitSimulatorModule();
    friend bool ShutdownSimulatorModule();

    std::vector<ObjectHandle> m_objects;
    std::vector<ObjectHandle> m_pending;
    std::vector<ObjectHandle> m_removals;
    std::shared_ptr<InputRecorder> m_recorder;
    std::string m_background;
    std::string m_foreground;
    std::string m_ambient;
    int m_theme = 0;
    bool m_simulating = false;
    bool m_paused = false;
    bool m_winFlag = false;
    bool m_usePlatformsLayer = false;
};

bool InitSimulatorModule();
bool ShutdownSimulatorModule();
