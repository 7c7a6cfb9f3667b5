// The player's progress through the game's own levels: hubs of levels read from the puzzle
// map, completion and collectibles, unlock credits and unlockables, the custom-level
// libraries, achievement checks and the player profile that saves all of it.
#pragma once

#include "progress/MenuProgress.h"
#include "progress/ProfileGuard.h"
#include "util/FileSystem.h"
#include "util/InputLimits.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CustomLevelLibrary;
class LuaTable;

// The stored state of one collectible of a level; also what a won level reports of each of
// its collectibles (its collectibles group at the moment of the win, in level order).
struct CollectibleRecord
{
    bool collected = false;
    uint32_t blueprintHash = 0; // HashString of the blueprint name
    std::string blueprint;
};

struct HubLevel
{
    FileListEntry key; // name (file name without extension) and file name
    std::string title; // display title from the puzzle map ("$<id>" or text); empty if none;
                       // shown only, never saved (the profile keys levels by name)
    bool unlocked = false;
    bool complete = false;
    std::vector<CollectibleRecord> collectibles; // as of the best recorded win
};

struct Hub
{
    std::vector<HubLevel> levels; // in the order of the hub's "puzzles"
    bool unlocked = false;
    std::vector<std::string> unlockHubs; // opened when the hub's last level is won
    std::string title;                   // localized display title
};

// A named group of toolbar items paid for with unlock credits; owned once progress reaches
// the cost. Progress never exceeds the cost.
struct Unlockable
{
    std::string name;
    std::vector<std::pair<std::string, uint32_t>> items; // blueprint name and its hash
    int cost = 0;
    int progress = 0;
    bool IsOwned() const { return progress >= cost; }
};

enum HubType
{
    HT_Story = 0,       // every other name; "Bonus" is the story hub of the bonus levels
    HT_LevelEditor = 1, // "LevelEditor": the player's own levels
    HT_Workshop = 2,    // "Workshop": downloaded levels
};

// One instance, a member of the World. Main thread only. Bad hub or level names are logged
// as warnings and answered with a neutral value; nothing throws. The World hands it to the
// front-end screens as their view of the player's progress.
class LevelManager : public IMenuProgress
{
public:
    // One achievement reached, as the game service takes it (progress 1 of 1).
    struct AchievementReport
    {
        const char* name; // a static text: "UnlockFirstItem", "GetAllTreats", ...
        int progress;
        int max;
    };
    // Where the achievement checks report; the game service's UnlockAchievements when unset.
    using AchievementSink = std::function<void(const std::vector<AchievementReport>&)>;

    static constexpr const char* kBonusHub = "Bonus";
    static constexpr const char* kProfileFolder = "CLOUD:Profiles\\";
    // The puzzle map and the unlockables (aliased paths; aliases lower-case them).
    static constexpr const char* kPuzzleMapPath = "DATA:Levels/PuzzleMap.lua";
    static constexpr const char* kUnlockablesPath = "DATA:Unlockables.lua";
    static constexpr unsigned kProfileVersion = 1001;

    // Reads the unlockables, the hubs, the custom-level libraries and the profile "profile"
    // (file "profile.prf"), in that order; a missing or broken profile is a fresh game.
    LevelManager();
    ~LevelManager();
    LevelManager(const LevelManager&) = delete;
    LevelManager& operator=(const LevelManager&) = delete;

    // ---- Data ----
    void LoadPuzzlePieces();
    // The libraries of kinds 0 (custom levels) and 4 (workshop), loaded from their folders.
    void CreateLevelLibraries();
    CustomLevelLibrary* GetLevelLibrary(int kind);
    // Every hub unlocked, only the first level of each hub but "Bonus" unlocked, nothing
    // complete or collected, no credits or unlockables paid.
    void ResetProgress();

    // ---- Hubs ----
    void SetCurrentHub(const char* name); // null is ""
    const char* GetCurrentHub() const { return m_currentHub.c_str(); }
    const std::string& GetCurrentHubName() const { return m_currentHub; }
    static HubType GetHubType(const char* name);
    using IMenuProgress::GetHubType;
    // The first hub of the puzzle map; "" when there is none.
    const char* GetFirstHub() const;
    // The hub after `name` (null: the current hub) in puzzle-map order; the same name, with a
    // warning, when it is the last or unknown.
    const char* GetNextHub(const char* name) const;
    // An unknown name gives a warning and the first hub (an empty hub when there is none).
    Hub& GetHub(const char* name);
    std::vector<HubLevel>& GetCurrentHubLevels();
    bool HasHub(const char* name) const;
    void UnlockHub(const char* name);
    bool IsHubComplete(const char* name);
    // Collected collectibles of the hub (at most three per level) and 3 x its level count.
    void GetHubCollectibleCounts(const char* hub, int* collected, int* total) const;
    // The first hub (puzzle-map order) holding the level; null when none does.
    const char* FindHubOfLevel(const FileListEntry& key) const;
    // Hub names in puzzle-map order, each once.
    const std::vector<std::string>& GetHubOrder() const override { return m_hubOrder; }

    // ---- Levels ----
    // The level's complete flag, looked up in the current hub and then in every hub; false
    // (with a warning) for a level no hub holds.
    bool IsLevelComplete(const FileListEntry& key);
    bool IsNextLevelUnlocked(const FileListEntry& key, const char* hub);
    bool IsFirstLevel(const FileListEntry& key) const;
    // Without a key the hub's first level, else the level after it (the first level, with a
    // warning, after the last). Null for an unknown hub or key, or a hub without levels.
    HubLevel* GetNextLevel(const char* hub, const FileListEntry* key);
    // The level offered after winning `key` in the current hub: the next level of the hub,
    // else the first level of the next unlocked hub, else the current hub's first level.
    HubLevel* FindNextLevel(const FileListEntry& key);
    // A level whose file name is not a plain name in the level folder is not kept (the profile
    // would refuse it when read).
    void SetLastPlayed(const FileListEntry& level, const char* hub);
    const FileListEntry& GetLastPlayedLevel() const { return m_lastPlayedLevel; }
    const std::string& GetLastPlayedHub() const { return m_lastPlayedHub; }

    // ---- Completion ----
    // Records a won level of the current hub: completion, collectibles, unlock credits, bonus
    // levels, the next level or hubs, metrics, then saves the profile.
    void CompleteLevel(const FileListEntry& key, const std::vector<CollectibleRecord>& collectibles,
                       int seconds);
    // Completion and the next level only, then the profile save.
    void MarkCurrentLevelComplete(const FileListEntry& key);
    // Every level of the current hub unlocked and all but the last complete; its unlock hubs
    // opened. Not saved.
    void UnlockAll();
    int GetBonusLevelsUnlocked() const { return m_bonusLevelsUnlocked; }
    void SetBonusLevelsUnlocked(int count) { m_bonusLevelsUnlocked = count; }

    // ---- Unlockables ----
    void LoadUnlockables();
    void ResetUnlocks();
    int GetUnlockCredits() const override { return m_unlockCredits; }
    int GetBonusLevelCost() const { return m_bonusLevelCost; }
    Unlockable* GetUnlockInProgress();
    // Moves the cursor to the first unlockable not yet owned; false when none is left.
    bool FindNextUnlock();
    // Pays up to `amount` credits into the unlockable in progress; moves on when it is owned.
    bool ObtainUnlockable(int amount) override;
    // False only when unlockables list the item and none of them is owned.
    bool IsItemUnlocked(uint32_t itemHash) const;
    const Unlockable* FindUnlockable(const char* name) const;
    const std::vector<uint32_t>& GetUnlockOrder() const { return m_unlockOrder; }
    void SaveUnlocks(LuaTable& table);
    void LoadUnlocks(LuaTable& table);

    // ---- Achievements ----
    // Recomputes every achievement condition and reports those that hold.
    void CheckAchievements();
    std::vector<AchievementReport> ComputeAchievements() const;
    void SetAchievementSink(AchievementSink sink) { m_achievementSink = std::move(sink); }

    // ---- Profile ----
    // Writes the profile (a compiled table in its container) in one step: a failure is
    // logged and leaves the old profile whole. Then the achievement checks. True when saved.
    [[nodiscard]] bool SaveProfile() override;
    // Resets the progress, then reads the profile; false (a fresh game) when it is missing or
    // refused.
    [[nodiscard]] bool LoadProfile(const char* displayName, const char* fileName);
    // A profile file that is there but could not be read is never replaced unseen: the first
    // save copies it to a free name beside it ("<file>.bak", "<file>.bak2", ...) and checks
    // the copy; when that fails, no save replaces it in this session.
    ProfileGuard& GetProfileGuard() { return m_guard; }
    bool IsProfileUnreadable() const
    {
        return m_guard.GetStatus() == ProfileGuard::Status::Unreadable;
    }
    // The copy made of an unreadable profile; empty before and when it failed.
    const Filepath::Path& GetProfileBackup() const { return m_guard.GetBackupPath(); }
    static constexpr int kMaxProfileBackups = ProfileGuard::kMaxBackups;
    const std::string& GetProfileName() const { return m_profileName; }
    const std::string& GetProfileFileName() const { return m_profileFileName; }
    // CLOUD:profiles/<file name>.
    Filepath::Path GetProfilePath() const;

    // ---- The screens' view (IMenuProgress) ----
    // The hub's title as the puzzle map reads it; empty for an unknown hub (no warning: the
    // screens ask for every hub their layout names).
    std::string GetHubTitle(const std::string& hub) const override;
    // Counts of a hub the screens name; an unknown hub counts 0 of 0 without a warning.
    void GetHubCollectibleCounts(const std::string& hub, int* collected, int* total) const override;
    // The current hub's levels as the level map lays them out; none for an unknown hub.
    std::vector<MenuHubLevel> GetCurrentHubMenuLevels() const override;
    // A copy of the unlockable at the cursor, kept until the next call.
    const MenuUnlockable* GetUnlockInProgress() const override;
    int GetNewBonusLevelCount() const override { return m_bonusLevelsUnlocked; }
    void ClearNewBonusLevelCount() override { m_bonusLevelsUnlocked = 0; }

    // Reads a game data table (archives first, then the loose file) through the data mode.
    [[nodiscard]] static bool LoadDataTable(LuaTable& table, const Filepath::Path& path);

private:
    Hub* FindHub(const std::string& name);
    const Hub* FindHub(const std::string& name) const;
    // A level file name the profile keeps as the last played: a plain name inside the level
    // folder, or none.
    static bool IsPlainLevelFileName(const std::string& name);
    // Index of the key in the levels, or -1.
    static int FindLevel(const std::vector<HubLevel>& levels, const FileListEntry& key);
    // Index of the key in the current hub's levels, with that hub in *hub; -1 (warned) when
    // the hub or the level is unknown.
    int FindCurrentHubLevel(const FileListEntry& key, Hub** hub);
    Unlockable* UnlockableAt(size_t position);
    // The positive integer keys of the current table in ascending order: profile arrays may
    // have holes, and an element is placed by its contents, not its position.
    static std::vector<int> ElementIndices(LuaTable& table);
    // Calls `visit` (index) for the elements of the current table in index order, while the
    // profile read's budget lasts (visit answers false to stop this list); the elements past
    // the budget are counted, not visited.
    void ForEachProfileElement(LuaTable& table, const std::function<bool(int)>& visit);
    // An element of the profile was refused (its warning is logged by the caller).
    void RefuseProfileElement() { ++m_profileRead.refused; }
    void SaveHubs(LuaTable& table);
    void LoadHubs(LuaTable& table);
    // One element of "Hubs", and one of a hub's "Levels"; `records` counts the collectible
    // records read so far.
    void LoadHubElement(LuaTable& table, int i, size_t& records);
    void LoadLevelElement(LuaTable& table, int j, const std::string& hubName, Hub& hub,
                          size_t& records);

    // What one read of the profile has walked: the game writes a few hundred elements, so a
    // file of a million refused ones costs no more than the budget and one line of the log.
    struct ProfileRead
    {
        size_t elements = 0;
        size_t refused = 0;
        size_t passedOver = 0;
    };
    static constexpr size_t kMaxProfileElements = 2 * Limits::kMaxProfileRecords;
    static constexpr size_t kMaxRefusedProfileElements = 100;
    ProfileRead m_profileRead;

    std::map<std::string, Hub> m_hubs;
    std::vector<std::string> m_hubOrder;
    std::map<int, std::unique_ptr<CustomLevelLibrary>> m_levelLibraries;
    std::string m_currentHub;
    std::string m_profileName;
    std::string m_profileFileName;
    ProfileGuard m_guard;
    FileListEntry m_lastPlayedLevel;
    std::string m_lastPlayedHub;
    int m_bonusLevelsUnlocked = 0;

    std::map<uint32_t, Unlockable> m_unlockables;
    std::vector<uint32_t> m_unlockOrder;
    size_t m_unlockCursor = 0; // position in m_unlockOrder; its size when none is in progress
    int m_unlockCredits = 0;
    int m_bonusLevelCost = 0;

    AchievementSink m_achievementSink;
    Hub m_noHub;                         // answered by GetHub when the puzzle map has no hubs
    mutable MenuUnlockable m_menuUnlock; // the screens' copy of the unlockable in progress
};
