// Achievements over the local store: the table, statistics that arrive on a later pump,
// progress and unlocks confirmed by the store, reports made too early, and no store at all.
#include "progress/VrikGameService.h"

#include "platform/GameService.h"
#include "platform/StoreClient.h"
#include "progress/GameUtil.h"
#include "support/TestSupport.h"
#include "util/Filepath.h"

#include <fstream>
#include <gtest/gtest.h>

namespace
{
// The level manager's part: the achievements the profile has reached.
class ServiceGame : public GameUtil::IGameState
{
public:
    std::string GetCurrentHubName() const override { return {}; }
    bool IsCurrentLevelFirst() const override { return false; }
    std::wstring GetLevelDisplayName(int, const char*) const override { return {}; }
    // The service calls this when the statistics arrive. Reporting back from inside that call is
    // what repeats a report that came too early and was dropped.
    void CheckAchievements() override
    {
        ++checks;
        if (!reached.empty())
            VrikGameService::GetInstance()->UnlockAchievements(reached);
    }
    std::vector<VrikGameService::Report> reached;
    int checks = 0;
};

// The order here fixes the indexes that Entry takes: 0 is UnlockFirstItem, 1 is Get50Treats, 2 is
// InhalePigBarf.
const char* const kTable = R"(
count = 3
achievements = {
    { name = "UnlockFirstItem", steam_id = "ACH_UNLOCK_FIRST_ITEM" },
    { name = "Get50Treats", steam_id = "ACH_GET_50_TREATS" },
    { name = "InhalePigBarf", steam_id = "ACH_INHALE_PIG_BARF" },
})";

class VrikGameServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDebugOutputEnabled(false);
        dir = TestSupport::MakeScratchDir("gameservice");
        // The service reads achievements.lua through the DATA alias when it is built, so alias and
        // file must be in place before a test creates it.
        Filepath::CreateAliasTable();
        Filepath::AddAlias("DATA", dir.c_str());
        std::ofstream(dir + "achievements.lua") << kTable;
        GameUtil::SetGameState(&game);
    }
    void TearDown() override
    {
        // The service goes first, while the game state and the store it uses still exist. If a
        // test has already destroyed it, this call just returns false.
        DestroyVrikGameService();
        GameUtil::SetGameState(nullptr);
        SetStoreClient(nullptr);
        Filepath::DestroyAliasTable();
        SetDebugOutputEnabled(true);
    }
    // Each call opens the same folder, so what one store has kept is there for the next one, as
    // after a restart of the game.
    void UseLocalStore() { SetStoreClient(CreateLocalStore(dir + "store")); }
    const VrikGameService::Entry& Entry(size_t i)
    {
        return VrikGameService::GetInstance()->GetEntries()[i];
    }
    // Asks the store itself rather than the service's unlocked flag, which changes only once the
    // store confirms.
    bool InStore(const char* id)
    {
        bool achieved = false;
        GetStoreClient()->GetAchievement(id, achieved);
        return achieved;
    }

    std::string dir;
    ServiceGame game;
};

TEST_F(VrikGameServiceTest, ReportsBeforeTheStatisticsAreMadeAgainWhenTheyArrive)
{
    UseLocalStore();
    ASSERT_TRUE(CreateVrikGameService());
    EXPECT_FALSE(CreateVrikGameService()); // once only
    VrikGameService* service = VrikGameService::GetInstance();
    ASSERT_EQ(service->GetEntries().size(), 3u);
    EXPECT_FALSE(service->IsStatsLoaded());

    game.reached = {{"UnlockFirstItem", 1, 1}};
    service->UnlockAchievements(game.reached); // too early: dropped
    EXPECT_FALSE(InStore("ACH_UNLOCK_FIRST_ITEM"));
    EXPECT_EQ(service->GetMementosInUse(), 0u);

    // One pump delivers the statistics, runs the check and hands the unlock to the store. The
    // confirmation waits for the next pump, and until then the report holds one memento.
    GetStoreClient()->RunCallbacks(); // the statistics arrive; the check reports again
    EXPECT_TRUE(service->IsStatsLoaded());
    EXPECT_EQ(game.checks, 1);
    EXPECT_TRUE(InStore("ACH_UNLOCK_FIRST_ITEM"));
    EXPECT_FALSE(Entry(0).unlocked); // not before the store confirms
    EXPECT_EQ(service->GetMementosInUse(), 1u);
    GetStoreClient()->RunCallbacks();
    EXPECT_TRUE(Entry(0).unlocked);
    EXPECT_EQ(service->GetMementosInUse(), 0u);

    // The store kept it: a new run sees it unlocked when the statistics arrive.
    DestroyVrikGameService();
    UseLocalStore();
    // With nothing left to report, the unlocked flag below can only come from the store's
    // statistics.
    game.reached.clear();
    ASSERT_TRUE(CreateVrikGameService());
    GetStoreClient()->RunCallbacks();
    EXPECT_TRUE(Entry(0).unlocked);
    EXPECT_FALSE(Entry(1).unlocked);
}

TEST_F(VrikGameServiceTest, ProgressThenUnlockThenNothingMore)
{
    UseLocalStore();
    ASSERT_TRUE(CreateVrikGameService());
    VrikGameService* service = VrikGameService::GetInstance();
    GetStoreClient()->RunCallbacks();
    ASSERT_TRUE(service->IsStatsLoaded());

    // 3 of 10 is progress and must not unlock; a name that the table does not hold is passed over.
    service->UnlockAchievements({{"Get50Treats", 3, 10}, {"NotInTheTable", 1, 1}});
    GetStoreClient()->RunCallbacks();
    EXPECT_FALSE(Entry(1).unlocked);
    EXPECT_FALSE(InStore("ACH_GET_50_TREATS"));

    service->UnlockAchievements({{"Get50Treats", 10, 10}});
    GetStoreClient()->RunCallbacks();
    EXPECT_TRUE(Entry(1).unlocked);
    EXPECT_TRUE(InStore("ACH_GET_50_TREATS"));

    // Unlocked entries are skipped: nothing goes to the store.
    service->UnlockAchievements({{"Get50Treats", 10, 10}});
    // No pump has run since the call, so a report that went out would still hold a memento here.
    EXPECT_EQ(service->GetMementosInUse(), 0u);
}

TEST_F(VrikGameServiceTest, TablesWithoutACountOrWithAHugeOne)
{
    struct Case
    {
        const char* text;
        size_t entries;
    };
    // The result is the smaller of count and the rows present: 2e9 with two rows gives 2, 1 with
    // two rows gives 1. A missing count acts as 0, and a row without steam_id still counts. A
    // script that fails or is cut off yields no entries, even when count and rows were already
    // set.
    const Case cases[] = {
        {"achievements = { { name = 'a', steam_id = 'A' } }", 0},
        {"count = 0 achievements = { { name = 'a', steam_id = 'A' } }", 0},
        {"count = 2e9 achievements = { { name = 'a', steam_id = 'A' }, { name = 'b' } }", 2},
        {"count = 1 achievements = { { name = 'a', steam_id = 'A' }, { name = 'b' } }", 1},
        {"count = 2 achievements = 5", 0},
        // The table is data: no library of the game's scripts, no endless run.
        {"os.remove('x') count = 1 achievements = { { name = 'a', steam_id = 'A' } }", 0},
        {"count = 1 achievements = { { name = 'a', steam_id = 'A' } } while true do end", 0},
        {"count = 1 achievements = { { name = string.upper('a'), steam_id = 'A' } }", 1},
    };
    SetStoreClient(CreateNoStore());
    for (const Case& c : cases)
    {
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the service reads it.
        std::ofstream(dir + "achievements.lua", std::ios::trunc) << c.text;
        VrikGameService service;
        EXPECT_EQ(service.GetEntries().size(), c.entries) << c.text;
    }
}

TEST_F(VrikGameServiceTest, WithoutAStoreEverythingAnswersNoStore)
{
    SetStoreClient(CreateNoStore());
    ASSERT_TRUE(CreateVrikGameService());
    GetStoreClient()->RunCallbacks();
    VrikGameService* service = VrikGameService::GetInstance();
    EXPECT_FALSE(service->IsStatsLoaded());
    // -1 is not the expected answer, so a callback that never ran would show. No pump follows the
    // requests below: the answer has to come within the call itself.
    int32_t status = -1;
    GameService::RequestStats([&](const GameService::Result& r) { status = r.status; });
    EXPECT_EQ(status, GameService::kNoStore);
    GameService::StoreRequest request;
    request.callback = [&](const GameService::Result& r) { status = r.status; };
    request.states.push_back({GameService::Id::FromName("ACH_UNLOCK_FIRST_ITEM"), 1, 1});
    status = -1;
    GameService::StoreAchievements(request);
    EXPECT_EQ(status, GameService::kNoStore);
    service->UnlockAchievements({{"UnlockFirstItem", 1, 1}});
    EXPECT_FALSE(Entry(0).unlocked);

    // Without the implementation the front functions answer at once as well.
    EXPECT_TRUE(DestroyVrikGameService());
    EXPECT_FALSE(DestroyVrikGameService());
    status = -1;
    GameService::RequestLocalUser([&](const GameService::Result& r) { status = r.status; });
    EXPECT_EQ(status, GameService::kNoStore);
    GameService::RequestStats(nullptr); // an empty callback is not called
}

TEST_F(VrikGameServiceTest, AnswersAfterShutdownFindNothing)
{
    UseLocalStore();
    ASSERT_TRUE(CreateVrikGameService());
    // Creating the service asked for the statistics, and that answer is still due when the service
    // goes. The pump below must neither reach the destroyed service nor run the game's check.
    EXPECT_TRUE(DestroyVrikGameService());
    GetStoreClient()->RunCallbacks(); // the statistics answer of the gone service
    EXPECT_EQ(game.checks, 0);
}

TEST(GameServiceIds, CompareInFull)
{
    using GameService::Id;
    const std::string longName(40, 'a');
    EXPECT_EQ(Id::FromName(longName), Id::FromName(longName));
    // The second name has 32 characters and first differs at the last of them, so a comparison
    // that stopped after 31 would call the two equal.
    EXPECT_NE(Id::FromName(longName), Id::FromName(longName.substr(0, 31) + "b"));
    // The low 32 bits are 5 in both; only the high part tells them apart.
    EXPECT_NE(Id::FromNumber(0x100000005ull), Id::FromNumber(0x5ull));
    EXPECT_EQ(Id::FromNumber(77), Id::FromNumber(77));
    // An empty id equals nothing, not even another empty one.
    EXPECT_NE(Id(), Id());
    EXPECT_NE(Id::FromName("77"), Id::FromNumber(77));
}

TEST(VrikGameServiceStatus, MapsStoreStatuses)
{
    // 0 to 6 pass unchanged, 7 and 8 fold into 1, and the values outside that range, here 9 and
    // -1, become 8.
    const std::pair<int32_t, int32_t> table[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5},
                                                 {6, 6}, {7, 1}, {8, 1}, {9, 8}, {-1, 8}};
    for (auto [in, out] : table)
        EXPECT_EQ(VrikGameService::MapStatus(in), out) << in;
}

TEST(ShippedAchievements, TableHoldsTheAchievementsTheGameReports)
{
    // No fixture here: the alias points at the shipped data, and the inner block ends the service
    // before the store and the alias table are taken away.
    Filepath::CreateAliasTable();
    Filepath::AddAlias("DATA", TestSupport::SourcePath("data/data_common/").c_str());
    SetStoreClient(CreateNoStore());
    {
        VrikGameService service;
        // The count matches the 14 names below, so together the checks catch both a missing row
        // and an added one.
        EXPECT_EQ(service.GetEntries().size(), 14u);
        for (const char* name :
             {"InhalePigBarf", "MoveTreatWithCart", "UnlockFirstItem", "UnlockBonusLevel",
              "CompleteLevelInEveryWorld", "CompleteAllLevelsInWorld", "CompleteAllLevels",
              "Get50Treats", "Get100Treats", "GetAllTreats", "OneUnusedItem", "TwoUnusedItems",
              "CompleteSharedLevel", "ShareLevel"})
        {
            const auto& entries = service.GetEntries();
            EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                    [&](const VrikGameService::Entry& e) {
                                        return e.nameHash == HashString(name) &&
                                               e.storeId.kind == GameService::Id::kName;
                                    }))
                << name;
        }
    }
    SetStoreClient(nullptr);
    Filepath::DestroyAliasTable();
}
} // namespace
