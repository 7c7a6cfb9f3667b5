// Machine-wide preferences: window, sound, music, lighting, cloud use and the last profile,
// kept in "APPDATA:settings.ini" as the Lua table GlobalSettings.
#pragma once

#include "util/Filepath.h"
#include "util/Singleton.h"

#include <climits>
#include <string>

class GlobalSettings : public Singleton<GlobalSettings>
{
public:
    // screen_x and screen_y hold this while the window position is unset (open centred).
    static constexpr int kUnsetPosition = INT_MIN;

    // Sets the defaults for the desktop, then Load. `path` is the settings file. The desktop
    // size (0 when unknown) chooses the default window size: 2048x1536 on a desktop of at
    // least 2100x1600, else 1024x768. Module "GlobalSettings" makes the one instance with
    // Create(desktopWidth, desktopHeight).
    GlobalSettings(int desktopWidth, int desktopHeight,
                   const Filepath::Path& path = Filepath::Path("APPDATA:settings.ini"));

    // Reads the file as data; a missing file is written with the current values first. Keys
    // that are missing or of the wrong type keep their value (numbers truncate toward zero).
    void Load();
    // Rewrites the whole file; the old file is replaced in one step, so a failed write leaves
    // it as it was. False (logged) on failure; the values in memory stay.
    [[nodiscard]] bool Save();
    bool IsCloudDisabled() const { return DISABLECLOUD; }

    std::string lastProfileDisplayName;
    std::string lastProfileFileName;
    bool leveleditor_help_shown = false;
    bool lighting = true;
    bool music = true;
    bool sound = true;
    bool windowed = true;
    bool CheckedDirectX = false;
    bool DISABLECLOUD = false;
    // A wipe of every cloud file at the next store pass (RunStoreCallbacks), which clears the
    // flag in the file first, so one request wipes once.
    bool WIPECLOUD = false;
    int screen_width = 1024;
    int screen_height = 768;
    int screen_x = kUnsetPosition;
    int screen_y = kUnsetPosition;
    // Usage metrics, off unless the player turns them on: the Options switch, or an endpoint URL
    // of their own that is accepted (https; it counts as the switch on); the 32-character client
    // key (empty keeps the built-in one); the random install id that stands for the player in every
    // record, made when metrics are turned on and forgotten when they are turned off. The texts are
    // written back only when set.
    bool metrics = false;
    std::string metrics_endpoint;
    std::string metrics_key;
    std::string metrics_id;
    // The local store's shared workshop folder; empty keeps the store's own.
    std::string workshop_folder;

private:
    Filepath::Path m_path;
};
