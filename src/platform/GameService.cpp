// The game service over the store client, and its front functions.
#include "platform/GameService.h"

#include "platform/StoreClient.h"
#include "util/Filepath.h"
#include "util/Log.h"

#include <algorithm>

namespace GameService
{
namespace
{
// Serves requests for the local user, statistics and achievements from the store client, and hands
// each outcome to the caller's callback. The front functions forward to this single instance and
// answer kNoStore themselves while it is empty. RequestStats has to succeed once before
// StoreAchievements passes anything to the store. Answers that arrive later go through a weak
// handle, so those that come after the service is destroyed are dropped without calling back.
std::unique_ptr<IGameService> g_service;

// The callback runs inside this call, which is why callers can pass pointers to their own locals.
void Answer(const Callback& callback, int32_t status, const Player* player = nullptr,
            const std::vector<AchievementState>* states = nullptr,
            const StoreRequest* request = nullptr)
{
    if (callback)
        callback(Result{status, player, states, request});
}

std::wstring ShortName(const std::string& utf8)
{
    // Cut after widening, so the limit counts wide characters and cannot split a UTF-8 sequence.
    std::wstring wide = Filepath::ToWide(utf8);
    if (wide.size() > Player::kMaxNameLength)
        wide.resize(Player::kMaxNameLength);
    return wide;
}
} // namespace

Id Id::FromName(std::string text)
{
    Id id;
    id.kind = kName;
    id.name = std::move(text);
    return id;
}

Id Id::FromNumber(uint64_t value)
{
    Id id;
    id.kind = kNumber;
    id.number = value;
    return id;
}

std::string Id::ToString() const
{
    switch (kind)
    {
    case kName:
        return name;
    case kNumber:
        return std::to_string(number);
    default:
        return {};
    }
}

bool Id::operator==(const Id& other) const
{
    // The name "7" and the number 7 differ although ToString gives the same text for both. A
    // cleared id does not even equal itself, so test `kind` to find one.
    if (kind != other.kind)
        return false;
    switch (kind)
    {
    case kName:
        return name == other.name;
    case kNumber:
        return number == other.number;
    default:
        return false;
    }
}

GameServiceImpl::GameServiceImpl(IStoreClient* store) : m_store(store) {}

GameServiceImpl::~GameServiceImpl()
{
    m_player.Clear();
}

// Looked up on each use rather than kept, so without a client of its own the service follows
// whatever GetStoreClient returns. Callers use the result without a null check.
IStoreClient* GameServiceImpl::Store() const
{
    return m_store ? m_store : GetStoreClient();
}

bool GameServiceImpl::IsStatsAvailable() const
{
    return Store()->IsAvailable();
}

bool GameServiceImpl::IsLoggedOn() const
{
    // A user number of 0 counts as logged off even while the store is available.
    return Store()->IsAvailable() && Store()->GetUserId() != 0;
}

void GameServiceImpl::GetLocalUser(Callback callback)
{
    IStoreClient* store = Store();
    if (!store->IsAvailable())
    {
        Answer(callback, kNoStore, &m_player);
        return;
    }
    m_player.id = Id::FromNumber(store->GetUserId());
    m_player.nickname = ShortName(store->GetUserName());
    // The store is asked for one name only, so both fields hold the same shortened text.
    m_player.fullName = m_player.nickname;
    m_player.loggedOn = IsLoggedOn() ? 1 : 0;
    Answer(callback, kSuccess, &m_player);
}

void GameServiceImpl::RequestStats(Callback callback)
{
    IStoreClient* store = Store();
    if (!store->IsAvailable())
    {
        const std::vector<AchievementState> none;
        Answer(callback, kNoStore, nullptr, &none);
        return;
    }
    // Put in place before the store is asked, so it is found even if the answer comes within that
    // call.
    m_pendingStats = std::move(callback);
    Util::WeakHandle<GameServiceImpl> self(this, m_life);
    store->RequestCurrentStats(
        [self](bool ok)
        {
            if (GameServiceImpl* service = self.Get())
                service->OnUserStatsReceived(ok);
        });
}

void GameServiceImpl::OnUserStatsReceived(bool ok)
{
    std::vector<AchievementState> states;
    int32_t status = kStoreFailed;
    if (ok)
    {
        Printf("Received stats and achievements from the store\n");
        IStoreClient* store = Store();
        for (const std::string& name : store->GetAchievementNames())
        {
            // Stays false if the store does not fill it in.
            bool achieved = false;
            store->GetAchievement(name, achieved);
            // The store's yes or no becomes progress 1 or 0 out of 1, which is what IsAchieved
            // compares.
            states.push_back({Id::FromName(name), achieved ? 1 : 0, 1});
            Printf("Retrieved achievement %s: %s\n", name.c_str(),
                   achieved ? "achieved" : "not achieved");
        }
        // Opens StoreAchievements for the rest of the service's life; a later failed answer does
        // not take it back.
        m_statsReceived = true;
        status = kSuccess;
    }
    else
        Printf("RequestStats - failed, %d\n", 2);
    // Emptied before the call, so a callback that requests statistics again keeps its new pending
    // callback. The explicit reset is needed because a moved-from std::function has no specified
    // content.
    Callback pending = std::move(m_pendingStats);
    m_pendingStats = nullptr;
    Answer(pending, status, nullptr, &states);
}

void GameServiceImpl::StoreAchievements(StoreRequest request)
{
    IStoreClient* store = Store();
    if (!m_statsReceived || !store->IsAvailable())
    {
        Answer(request.callback, kNoStore, nullptr, &request.states, &request);
        return;
    }
    // Nothing to write, so this succeeds at once without a store round trip.
    if (request.states.empty())
    {
        Answer(request.callback, kSuccess, nullptr, &request.states, &request);
        return;
    }
    for (const AchievementState& state : request.states)
    {
        const std::string name = state.id.ToString();
        // 3 of 10 is reported as progress, 10 of 10 unlocks, and so does 0 of 0. Negative progress
        // is raised to 0 first, since the unsigned cast would turn -1 into 4294967295.
        if (state.progress < state.max)
            store->IndicateAchievementProgress(name,
                                               static_cast<uint32_t>(std::max(state.progress, 0)),
                                               static_cast<uint32_t>(state.max));
        else
            store->SetAchievement(name);
    }
    // The request answers when the store has written the statistics, so nobody counts an
    // achievement as unlocked before the store holds it.
    auto held = std::make_shared<StoreRequest>(std::move(request));
    Util::WeakHandle<GameServiceImpl> self(this, m_life);
    // The lambda shares ownership of the request, keeping its callback and states alive until the
    // store answers.
    store->StoreStats(
        [self, held](bool ok)
        {
            if (self.Get() == nullptr)
                return;
            if (ok)
                Printf("Stored stats for the store\n");
            else
                Printf("StatsStored - failed, %d\n", 2);
            Answer(held->callback, ok ? kSuccess : kStoreFailed, nullptr, &held->states,
                   held.get());
        });
}

void RequestLocalUser(Callback callback)
{
    if (g_service)
        g_service->GetLocalUser(std::move(callback));
    else
    {
        const Player none;
        Answer(callback, kNoStore, &none);
    }
}

void RequestStats(Callback callback)
{
    if (g_service)
        g_service->RequestStats(std::move(callback));
    else
    {
        const std::vector<AchievementState> none;
        Answer(callback, kNoStore, nullptr, &none);
    }
}

void StoreAchievements(StoreRequest request)
{
    if (g_service)
        g_service->StoreAchievements(std::move(request));
    else
        Answer(request.callback, kNoStore, nullptr, &request.states, &request);
}

// When a service exists already it stays as it is, and `store` is ignored.
bool CreateGameServiceImpl(IStoreClient* store)
{
    if (g_service)
        return false;
    g_service = std::make_unique<GameServiceImpl>(store);
    return true;
}

bool DestroyGameServiceImpl()
{
    if (!g_service)
        return false;
    g_service.reset();
    return true;
}

// Null before creation and after destruction. Ownership stays here, so the pointer must not be
// deleted or kept past DestroyGameServiceImpl.
IGameService* GetGameServiceImpl()
{
    return g_service.get();
}
} // namespace GameService
