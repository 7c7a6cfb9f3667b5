// Achievements: the table, the statistics answer and the unlock requests.
#include "progress/VrikGameService.h"

#include "progress/GameUtil.h"
#include "script/LuaTable.h"
#include "util/HashString.h"
#include "util/Log.h"

#include <algorithm>

// Matches the names the game reports to the store's achievement ids and sends the store those not
// yet unlocked. Construction fills m_entries from the table, then asks for the local user; a
// successful answer leads on to the statistics request. Until the statistics answer sets
// m_statsLoaded, reports do not reach the store. Both that answer and the store's confirmation of
// a request go through MarkUnlocked, and an unlocked entry is no longer sent. Store callbacks go
// through a weak handle, so an answer that finds the service gone does nothing.
VrikGameService::VrikGameService(const Filepath::Path& table)
{
    LoadAchievements(table);
    RequestUserAndStats(nullptr);
}

VrikGameService::~VrikGameService() = default;

void VrikGameService::LoadAchievements(const Filepath::Path& path)
{
    // Cleared before anything can fail, so a table that does not load leaves no entries and later
    // reports match nothing.
    m_entries.clear();
    // A data table like any other: run in the data mode, never as a script of the game.
    LuaTable table;
    if (!table.LoadDataResource(path))
        return;
    int count = 0;
    if (!table.GetInt("count", &count) || count <= 0)
        return;
    // Clamped before the reserve, so a count of 5000 in the table reserves and reads 1024 entries.
    count = std::min(count, kMaxAchievements);
    m_entries.reserve(static_cast<size_t>(count));
    if (!table.PushTable("achievements"))
        return;
    // Stops at the first index that has no table: a count of 10 with three tables gives three
    // entries. Each entry's table is popped before the next index is looked up.
    for (int i = 1; i <= count && table.PushTable(i); ++i)
    {
        Entry entry;
        std::string text;
        if (table.GetRawString("name", &text))
            entry.nameHash = HashString(text);
        if (table.GetRawString("steam_id", &text))
            entry.storeId = GameService::Id::FromName(text);
        m_entries.push_back(entry);
        table.PopTable();
    }
    table.PopTable();
}

void VrikGameService::RequestUserAndStats(GameService::Callback completion)
{
    // Kept in the member until OnLocalUser calls it; the constructor passes none.
    m_completion = std::move(completion);
    Util::WeakHandle<VrikGameService> self(this, m_life);
    GameService::RequestLocalUser(
        [self](const GameService::Result& result)
        {
            if (VrikGameService* service = self.Get())
                service->OnLocalUser(result);
        });
}

void VrikGameService::OnLocalUser(const GameService::Result& result)
{
    // Without a user no statistics are requested. The completion below reports on the user request
    // alone and does not wait for the statistics.
    if (result.status == GameService::kSuccess && result.player)
    {
        const GameService::Player& player = *result.player;
        // The id alone: a name (the workshop's author name) stays out of the log.
        Printf("\tPlayer [Id:%s]\n", player.id.ToString().c_str());
        Util::WeakHandle<VrikGameService> self(this, m_life);
        GameService::RequestStats(
            [self](const GameService::Result& stats)
            {
                if (VrikGameService* service = self.Get())
                    service->OnStatsReceived(stats);
            });
    }
    if (m_completion)
        m_completion(
            GameService::Result{MapStatus(result.status), result.player, nullptr, nullptr});
}

void VrikGameService::MarkUnlocked(const std::vector<GameService::AchievementState>& states)
{
    for (const GameService::AchievementState& state : states)
    {
        // An id that is not in the table is skipped. The flag is assigned, not just set, so a
        // state that is not achieved also clears it.
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e) { return e.storeId == state.id; });
        if (it != m_entries.end())
            it->unlocked = state.IsAchieved();
    }
}

void VrikGameService::OnStatsReceived(const GameService::Result& result)
{
    if (result.status == GameService::kSuccess && result.states)
        MarkUnlocked(*result.states);
    // Set after a failed answer too; no entry is marked then, and reports go out from here on. The
    // marking comes first, so the check below already skips what the store has unlocked.
    m_statsLoaded = true;
    // Reports dropped while the statistics were on their way are made again now.
    if (GameUtil::IGameState* game = GameUtil::GetGameState())
        game->CheckAchievements();
}

void VrikGameService::UnlockAchievements(const std::vector<Report>& reports)
{
    // The memento belongs to this service's pool, and OnAchievementsStored gives it back on both
    // ways out of this method. The callback hands it on only while the service still exists.
    Memento* memento = m_mementos.Acquire();
    memento->owner = this;
    GameService::StoreRequest request;
    Util::WeakHandle<VrikGameService> self(this, m_life);
    request.callback = [self, memento](const GameService::Result& result)
    {
        if (VrikGameService* service = self.Get())
            service->OnAchievementsStored(result, memento);
    };
    for (const Report& report : reports)
    {
        const uint32_t hash = HashString(report.name);
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry& e) { return e.nameHash == hash && !e.unlocked; });
        // Names that are unknown or already unlocked add nothing to the request.
        if (it != m_entries.end())
            request.states.push_back({it->storeId, report.progress, report.max});
    }
    // The request is moved away here, so the code below must not run after it.
    if (m_statsLoaded && !request.states.empty())
    {
        GameService::StoreAchievements(std::move(request));
        return;
    }
    // With nothing to send the answer is made up on the spot: success with an empty list once the
    // statistics are in, otherwise kNoStore, which keeps MarkUnlocked from taking unsent states as
    // confirmed.
    const GameService::Result result{m_statsLoaded ? GameService::kSuccess : GameService::kNoStore,
                                     nullptr, &request.states, &request};
    OnAchievementsStored(result, memento);
}

void VrikGameService::OnAchievementsStored(const GameService::Result& result, Memento* memento)
{
    if (result.status == GameService::kSuccess && result.request)
        MarkUnlocked(result.request->states);
    // Taken out before the release, because the completion may report again and be given this same
    // memento.
    GameService::Callback completion = std::move(memento->completion);
    m_mementos.Release(memento);
    if (completion)
        completion(GameService::Result{MapStatus(result.status), nullptr, nullptr, result.request});
}

int32_t VrikGameService::MapStatus(int32_t status)
{
    // Not to be applied twice: 9 becomes 8, and 8 would then become 1.
    if (status == 0)
        return 0;
    if (status == 1 || status == 7 || status == 8)
        return 1;
    if (status >= 2 && status <= 6)
        return status;
    return 8;
}

bool CreateVrikGameService()
{
    if (VrikGameService::Exists())
        return false;
    // The implementation comes first because the front's constructor already sends it a request.
    // The front is created even when this returns false.
    const bool created = GameService::CreateGameServiceImpl();
    VrikGameService::Create();
    return created;
}

bool DestroyVrikGameService()
{
    if (!VrikGameService::Exists())
        return false;
    // The reverse of creation: the front goes while the implementation still exists.
    VrikGameService::Destroy();
    return GameService::DestroyGameServiceImpl();
}
