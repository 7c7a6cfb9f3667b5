// The level script's hosting: a game level's own ".lua" loaded as a screen file over the creator
// screen, under the bounds of level scripts. Its widgets see the input first, its functions hear
// the Creator's level events, and a run that meets a bound drops it and refuses the level.
#pragma once

#include "script/DataMode.h"

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

class GUIScreen;
struct InputEvent;

// Main thread only. The Creator holds one for its life.
class LevelScriptHost
{
public:
    // What the level script asks of the Creator that holds it.
    class Host
    {
    public:
        virtual ~Host() = default;
        // A call into the script met a bound (the script is already dropped): the level is
        // refused for `reason` ("its script ran too long").
        virtual void RefuseLevel(const std::string& reason) = 0;
    };

    // The shared layout every level script runs on (its hint panel helpers), when present.
    static constexpr const char* kLayout = "DATA:gui/level_script.lua";
    // What one run of a level script (its files, each call of its functions) may take, and the
    // widgets its screen may make; the shipped scripts use a small part of either.
    static constexpr size_t kMemory = 64u << 20;
    static constexpr size_t kMaxWidgets = 256;
    // Its share of the game's time, frame after frame: its runs' processor time may run ahead of
    // this fraction of the time gone by by kShareExcessSeconds at most; past that it is stopped
    // ("took too long each frame"). A script that takes a moment now and then stays within it.
    static constexpr double kShareOfTime = 0.25;
    static constexpr double kShareExcessSeconds = 2.0;

    explicit LevelScriptHost(Host& host);
    ~LevelScriptHost();
    LevelScriptHost(const LevelScriptHost&) = delete;
    LevelScriptHost& operator=(const LevelScriptHost&) = delete;

    // Loads the level script's screen file under the bounds of level scripts. False when it
    // cannot be run: with `refusal` empty when it failed as a script does (the level plays
    // without it), else with why it was refused (it met a bound: the level is refused).
    [[nodiscard]] bool Load(const std::string& path, std::string* refusal);
    // Forgets the level script. Its screen may be the one dispatching right now (a script that
    // reloads the level from a click), so it is kept until the next update.
    void Drop();
    // The file of the level script; empty when the level has none.
    const std::string& GetPath() const { return m_path; }
    // The level script's own screen; null when the level has none.
    GUIScreen* GetScreen() const { return m_screen.get(); }

    // The script's widgets lie over everything and see the input first; true when they took
    // `event` (the level must not see it). While `dragging` (an action in progress) a motion
    // or a release still goes on to the drag under them.
    bool TakeInput(const InputEvent& event, bool dragging);
    // The interface tick of the script's screen.
    void Update(float dt);
    // At the creator update: the screens dropped since the last one go.
    void ReleaseDropped();
    // Draws the script's widgets (over the creator screen).
    void Render();

    // Shows (enabled) or hides (disabled) a widget of the level script's screen; false when
    // there is no such widget.
    bool ShowWidget(const std::string& name, bool visible);
    // Calls the level script's function `name`, when defined (the Creator's level events, the
    // tutorial functions the game's scripts name). A function that fails is warned of with its
    // error the first time only while the level plays (some are called every frame); the level
    // plays on.
    void SendEvent(const char* name);
    void SendEvent(const char* name, unsigned value);
    void SendEvent(const char* name, float value);
    void SendEvent(const char* name, const char* text);

private:
    template <typename... Args> void Send(const char* name, Args... args);
    // After a call into the script: a script that met a bound is dropped, and the level is
    // refused unless the game is quitting.
    void CheckRun();
    // A call of the script's function `name` failed with `error`: warned once per level.
    void TellFailure(const char* name, const std::string& error);

    Host& m_host;
    std::unique_ptr<GUIScreen> m_screen;
    std::vector<std::unique_ptr<GUIScreen>> m_dropped;
    std::string m_path;
    // The functions of the level's script that failed (and were told) since it was loaded.
    std::set<std::string> m_failed;
    // The script's widgets took the last press, so they own its release.
    bool m_pressed = false;
    // What the script's runs have taken of the game's time; made anew for each script.
    Script::RunShare m_share;
};
