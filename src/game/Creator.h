// Stand-in for the Creator (the play and edit context of one level, the World's state 2) until
// the level building and editing subsystem lands: it keeps the level's designation, owns the
// run's input recorder, drains the input the World leaves to it and draws the level's name.
// Builder.h and LevelEditor.h hold its two modes.
#pragma once

#include "game/StandInScreen.h"
#include "util/Filepath.h"

#include <memory>

class InputRecorder;

class Creator
{
public:
    // Mode 0 edits a level (LevelEditor), mode 1 plays one (Builder).
    explicit Creator(int mode);
    virtual ~Creator();
    Creator(const Creator&) = delete;
    Creator& operator=(const Creator&) = delete;

    virtual bool IsEditor() const = 0;
    int GetMode() const { return m_mode; }

    // Reads the level (alias = level name, path = file name) of a folder kind; the stand-in
    // only takes the designation. False while `s_failLoads` is set (tests).
    bool LoadLevel(const Filepath::Path& level, int directory);
    // Writes the level into a folder kind; the stand-in only takes the designation.
    bool SaveLevelToFolder(const Filepath::Path& level, int directory, bool full);
    // Empties the level; the designation is forgotten (after `stubbornResets` more calls when
    // tests set it).
    void ResetLevel();
    const Filepath::Path& GetLevelFile() const { return m_levelFile; }
    void PreloadResources() { ++preloads; }
    // Starts the level's building music (the stand-in has none).
    void PlayBuildMusic() {}

    // The simulation tick: drains the input queue (the Creator takes its own input).
    void Update();
    // The interface tick.
    void UpdateGUI(float dt);
    void RefreshDragHighlights() {}
    // Drawing passes 1 and 2 around the interface, at the frame's interpolation fraction.
    void Render(int pass, float fraction);
    void RenderGUI();
    void UpdateHoverState() {}
    // The window was minimised (the real Creator opens its menu during a run).
    virtual void OnWindowMinimized() {}

    StandInScreen& GetScreen() { return m_screen; }
    const std::shared_ptr<InputRecorder>& GetInputRecorder() const { return m_inputRecorder; }

    // Counters and knobs for tests.
    int loads = 0;
    int saves = 0;
    int resets = 0;
    int preloads = 0;
    int updates = 0;
    int guiUpdates = 0;
    int stubbornResets = 0;
    static inline bool s_failLoads = false;
    static inline bool s_failSaves = false;

protected:
    Filepath::Path m_levelFile;

private:
    StandInScreen m_screen;
    std::shared_ptr<InputRecorder> m_inputRecorder;
    int m_mode;
};
