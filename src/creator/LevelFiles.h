// The Creator's level file: it reads a level into the running level (with its toolbar, tray,
// music and script), writes it back with a preview and the last run, saves it into a folder
// of levels, reloads it and empties the level. It knows the file the level came from and why
// the last read was refused.
#pragma once

#include "extensions/CreatorKind.h"
#include "util/Filepath.h"

#include <string>

class CollectiblesGroup;
class CreatorMode;
class CustomLevelLibrary;
class InputRecorder;
class LevelScriptHost;
class Object;
class Simulator;
class Toolbar;
class UndoHistory;

// Main thread only. The Creator holds one for its life; it borrows the Creator's parts below,
// which outlive it.
class LevelFiles
{
public:
    // What the files ask of the Creator around a read, a reset and a save.
    class Host
    {
    public:
        virtual ~Host() = default;
        // A level is about to be read: the play and death counts start again.
        virtual void OnLevelReading() = 0;
        // The level is about to be emptied: a run in progress stops; the action in progress
        // and the undo history go (their actions borrow the level's objects).
        virtual void OnLevelClearing() = 0;
        // The level was emptied: nothing stays selected, and whatever the recorder holds was
        // played on another level.
        virtual void OnLevelCleared() = 0;
        // Each object of a level being read, before it joins the level.
        virtual void PrepareObject(Object* object) = 0;
        // The level was read: its building music plays.
        virtual void PlayBuildMusic() = 0;
        // Before a save: objects still sliding come to rest where they were going.
        virtual void StopAllSlides() = 0;
        // The input of the last run when it was played on the level as it stands (a run began
        // since the level was read, and nothing was changed or undone since); null otherwise.
        virtual const InputRecorder* GetCurrentRun() const = 0;
        // The screen shows the level (or the emptied one after a failed load).
        virtual void ShowLevel() = 0;
        // The mode that fills the toolbar from a level read, empties its own at a reset and
        // counts the collectibles before a save.
        virtual CreatorMode& Mode() = 0;
    };

    // What the files borrow of their Creator.
    struct Parts
    {
        CreatorKind kind;
        Simulator& level;
        Toolbar& toolbar;
        CollectiblesGroup& tray;
        UndoHistory& history;
        LevelScriptHost& script; // the level script of a game level (its ".lua")
    };

    static constexpr int kNoFileKind = 5; // folder kind of a level without a file

    LevelFiles(const Parts& parts, Host& host);
    LevelFiles(const LevelFiles&) = delete;
    LevelFiles& operator=(const LevelFiles&) = delete;

    // Reads the level (alias = level name, path = file name) of a folder kind. False, and the
    // level file forgotten, when it cannot be read.
    [[nodiscard]] bool LoadLevel(const Filepath::Path& level, int directory);
    // Reads level text into the emptied level; `file` (may be null) becomes the level file.
    [[nodiscard]] bool ReadLevel(const std::string& text, const Filepath::Path* file);
    // Why the last LoadLevel or ReadLevel failed, or the level in play was refused, for the
    // player ("too many objects (...)"); empty after a success.
    const std::string& GetRefusal() const { return m_refusal; }
    // Writes the level to `target` with a preview when the graphics engine can capture one.
    // `name` null or empty: the file's base name. The library's entry of the level (when
    // given) gets the written collectibles.
    [[nodiscard]] bool SaveLevel(const Filepath::Path& target, const wchar_t* name,
                                 CustomLevelLibrary* library);
    // Editor only: saves into a folder kind (a clean level whose file holds its last run is
    // copied, not written again).
    [[nodiscard]] bool SaveLevelToFolder(const Filepath::Path& level, int directory,
                                         bool updateIndex);
    // Reads the level file again from its folder (nothing without a file). False, as LoadLevel,
    // when the file no longer reads: the caller refuses the level as on its first load.
    [[nodiscard]] bool ReloadLevel();
    // Empties the level; the level file is forgotten.
    void ResetLevel();
    const Filepath::Path& GetLevelFile() const { return m_levelFile; }
    int GetFolderKind() const { return m_folderKind; }
    // The level's name (the level file's alias); empty without a file.
    std::string GetLevelName() const { return m_levelFile.GetAlias(); }

    // The level file is named without reading it (empty: the level has none).
    void SetLevelFile(const Filepath::Path& file) { m_levelFile = file; }
    // A run began: the file no longer holds the level's last run.
    void OnRunStarted() { m_runSaved = false; }
    // The level in play (or being read) is refused for `reason`, which GetRefusal then gives.
    void Refuse(const std::string& reason) { m_refusal = reason; }
    // A level is being read (its script's start included): a refusal now fails the read.
    bool IsReading() const { return m_reading; }

private:
    class Sink;

    bool IsEditor() const { return m_kind == CreatorKind::kLevelEditor; }

    const CreatorKind m_kind;
    Simulator& m_level;
    Toolbar& m_toolbar;
    CollectiblesGroup& m_tray;
    UndoHistory& m_history;
    LevelScriptHost& m_script;
    Host& m_host;
    Filepath::Path m_levelFile;
    int m_folderKind = kNoFileKind;
    std::string m_refusal;
    bool m_reading = false;
    std::string m_music;
    bool m_runSaved = true; // the file holds the last run
};
