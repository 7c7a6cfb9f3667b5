// The game service: the local user, and statistics and achievements in the store. Every
// request answers through its callback with a status and a result record, at once or on a
// later frame from the store's callback pump. Main thread only.
#pragma once

#include "util/WeakHandle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IStoreClient;

namespace GameService
{
enum Status : int32_t
{
    kSuccess = 0,
    kStoreFailed = 1,  // the store answered with a failure
    kNoStore = 4,      // no store, or statistics not received yet
    kNotSupported = 7, // not offered by this implementation
    kOtherFailure = 8,
};

// A store identifier: an achievement's name or a user's number. Ids compare in full: names
// by their whole text, numbers by all 64 bits; cleared ids are never equal.
struct Id
{
    enum Kind : int32_t
    {
        kNone = 0,
        kName = 1,
        kNumber = 2,
    };
    Kind kind = kNone;
    std::string name;
    uint64_t number = 0;

    static Id FromName(std::string text);
    static Id FromNumber(uint64_t value);
    void Clear() { *this = Id(); }
    // The name, or the number in decimal; "" when cleared.
    std::string ToString() const;
    bool operator==(const Id& other) const;
    bool operator!=(const Id& other) const { return !(*this == other); }
};

struct Player
{
    static constexpr size_t kMaxNameLength = 31;
    Id id;                 // the store user's number
    std::wstring nickname; // at most kMaxNameLength characters
    std::wstring fullName;
    int32_t loggedOn = 0;
    void Clear() { *this = Player(); }
};

struct AchievementState
{
    Id id; // the store's achievement name
    int32_t progress = 0;
    int32_t max = 0;
    bool IsAchieved() const { return progress >= max; }
};

struct StoreRequest;

// What a callback receives; the pointers are valid only during the call.
struct Result
{
    int32_t status = kSuccess;
    const Player* player = nullptr;
    const std::vector<AchievementState>* states = nullptr;
    const StoreRequest* request = nullptr;
};
using Callback = std::function<void(const Result&)>;

struct StoreRequest
{
    Callback callback;
    std::vector<AchievementState> states;
};

class IGameService
{
public:
    virtual ~IGameService() = default;
    virtual void GetLocalUser(Callback callback) = 0;
    // Answers later with every achievement the store knows and whether it is achieved.
    virtual void RequestStats(Callback callback) = 0;
    // Unlocks or advances the achievements of the request; answers once the store confirms.
    virtual void StoreAchievements(StoreRequest request) = 0;
    virtual bool IsStatsAvailable() const = 0;
    virtual bool IsLoggedOn() const = 0;
};

// The game service over the store client (the run's client when none is given).
class GameServiceImpl final : public IGameService
{
public:
    explicit GameServiceImpl(IStoreClient* store = nullptr);
    ~GameServiceImpl() override;

    void GetLocalUser(Callback callback) override;
    void RequestStats(Callback callback) override;
    void StoreAchievements(StoreRequest request) override;
    bool IsStatsAvailable() const override;
    bool IsLoggedOn() const override;
    bool IsStatsReceived() const { return m_statsReceived; }

private:
    IStoreClient* Store() const;
    void OnUserStatsReceived(bool ok);

    IStoreClient* m_store;
    bool m_statsReceived = false;
    Player m_player;
    Callback m_pendingStats;
    Util::LifeToken m_life; // the store's answers find the service only while it lives
};

// Front functions: the one implementation's answers, or status kNoStore at once without one.
// An empty callback is not called.
void RequestLocalUser(Callback callback);
void RequestStats(Callback callback);
void StoreAchievements(StoreRequest request);

// Creates the implementation once: true, or false when one existed already.
bool CreateGameServiceImpl(IStoreClient* store = nullptr);
// Deletes it: true, or false when there was none.
bool DestroyGameServiceImpl();
IGameService* GetGameServiceImpl();
} // namespace GameService
