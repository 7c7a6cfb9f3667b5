// The game's achievements in the store: the table "DATA:achievements.lua" maps the names the
// game reports to the store's achievement names; reports become store calls once the store's
// statistics have arrived.
#pragma once

#include "platform/GameService.h"
#include "util/Filepath.h"
#include "util/Pool.h"
#include "util/Singleton.h"
#include "util/WeakHandle.h"

#include <cstdint>
#include <vector>

class VrikGameService : public Singleton<VrikGameService>
{
public:
    // The entries read from the table are at most this many.
    static constexpr int kMaxAchievements = 1024;

    struct Entry
    {
        uint32_t nameHash = 0; // HashString of the game's name
        GameService::Id storeId;
        bool unlocked = false; // only once the store has confirmed it
    };
    // One report of the game: an achievement reached (progress >= max) or progress towards it.
    struct Report
    {
        const char* name;
        int progress;
        int max;
    };

    // Reads the table, then asks for the local user and the statistics.
    explicit VrikGameService(const Filepath::Path& table = Filepath::Path("DATA:achievements.lua"));
    ~VrikGameService();
    VrikGameService(const VrikGameService&) = delete;
    VrikGameService& operator=(const VrikGameService&) = delete;

    void LoadAchievements(const Filepath::Path& table);
    // Sends the reports whose entries are not unlocked yet. Before the statistics arrive the
    // reports are dropped; the achievement check that follows their arrival sends them again.
    void UnlockAchievements(const std::vector<Report>& reports);
    // A store status as the front's completions see it: 0; 1 for 1, 7, 8; 2..6 as they are;
    // 8 for anything else.
    static int32_t MapStatus(int32_t status);

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    bool IsStatsLoaded() const { return m_statsLoaded; }
    size_t GetMementosInUse() const { return m_mementos.GetInUse(); }

private:
    struct Memento
    {
        VrikGameService* owner = nullptr;
        GameService::Callback completion;
    };

    void RequestUserAndStats(GameService::Callback completion);
    void OnLocalUser(const GameService::Result& result);
    void OnStatsReceived(const GameService::Result& result);
    void OnAchievementsStored(const GameService::Result& result, Memento* memento);
    // Marks the first entry of each confirmed state.
    void MarkUnlocked(const std::vector<GameService::AchievementState>& states);

    std::vector<Entry> m_entries;
    Util::Pool<Memento> m_mementos{8};
    GameService::Callback m_completion;
    bool m_statsLoaded = false;
    Util::LifeToken m_life;
};

// Module "Game Service": the store implementation, then the front.
bool CreateVrikGameService();
bool DestroyVrikGameService();
