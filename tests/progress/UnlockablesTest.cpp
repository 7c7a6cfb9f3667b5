// Unlockables, the unlock cursor and credits, and the achievement checks.
#include "platform/GameService.h"
#include "platform/StoreClient.h"
#include "progress/VrikGameService.h"
#include "support/LevelManagerFixture.h"

using namespace GameTest;

namespace
{
// Checks how treats become credits, how credits pay for unlockables one after another, and which
// achievements a given state of the level manager reports. Tests get a manager from Make, fill it
// through Earn or by writing hub records directly, and read back the cursor, the credits or the
// report list. A later Make reads the data and profile files as they are then, so changes to them
// must come before it. The last test sends a save's check through the game service into a local
// store.
class UnlockablesTest : public LevelManagerFixture
{
protected:
    // Credits as a won level earns them.
    void Earn(int credits)
    {
        manager->SetCurrentHub("Cave");
        // The first completion records the treats as not collected, so the second is credited with
        // all of them as new. Earn can therefore be repeated on one level: 2 earned, 1 spent and
        // Earn(3) leave 2 - 1 + 3 = 4.
        manager->CompleteLevel(Key("c1"), std::vector<CollectibleRecord>(credits, Treat(false)), 1);
        manager->CompleteLevel(Key("c1"), std::vector<CollectibleRecord>(credits, Treat(true)), 1);
    }
};

TEST_F(UnlockablesTest, PayingOneAtATimeInOrder)
{
    LevelManager& lm = Make();
    Earn(4);
    ASSERT_EQ(lm.GetUnlockCredits(), 4);
    TestSupport::LogCapture log;
    // A costs 3, so the third payment completes it, yet the cursor stays on A until the next call.
    // That leaves 4 - 3 = 1 credit for B.
    for (int progress = 1; progress <= 3; ++progress)
    {
        EXPECT_TRUE(lm.ObtainUnlockable(1));
        EXPECT_EQ(lm.GetUnlockInProgress()->name, "A");
        EXPECT_EQ(lm.GetUnlockInProgress()->progress, progress);
    }
    EXPECT_EQ(log.Count("Unlockable obtained: A"), 1);
    EXPECT_TRUE(lm.ObtainUnlockable(1)); // moves on without paying
    EXPECT_EQ(lm.GetUnlockInProgress()->name, "B");
    EXPECT_EQ(lm.GetUnlockInProgress()->progress, 0);
    EXPECT_EQ(lm.GetUnlockCredits(), 1);
    EXPECT_TRUE(lm.ObtainUnlockable(1));
    EXPECT_EQ(lm.GetUnlockInProgress()->progress, 1);
    EXPECT_FALSE(lm.ObtainUnlockable(1)); // no credits left
    EXPECT_FALSE(lm.ObtainUnlockable(-5));
    EXPECT_EQ(lm.GetUnlockInProgress()->progress, 1);
}

TEST_F(UnlockablesTest, SurplusGoesBackAndEverythingOwnedIsNotSaved)
{
    LevelManager& lm = Make();
    Earn(2);
    ASSERT_TRUE(lm.ObtainUnlockable(1)); // A 1/3
    Earn(3);
    ASSERT_EQ(lm.GetUnlockCredits(), 4);
    // A still needs 2 of its 3, so of the 10 asked for and the 4 held only 2 are taken.
    EXPECT_TRUE(lm.ObtainUnlockable(10));
    EXPECT_EQ(lm.FindUnlockable("A")->progress, 3);
    EXPECT_EQ(lm.GetUnlockCredits(), 2);
    EXPECT_TRUE(lm.ObtainUnlockable(10)); // to B
    EXPECT_TRUE(lm.ObtainUnlockable(10));
    EXPECT_TRUE(lm.FindUnlockable("B")->IsOwned());
    EXPECT_FALSE(lm.ObtainUnlockable(10)); // nothing left
    EXPECT_EQ(lm.GetUnlockInProgress(), nullptr);
    EXPECT_EQ(lm.GetUnlockCredits(), 0);
    Earn(4);
    EXPECT_EQ(lm.GetUnlockCredits(), 4);
    ASSERT_TRUE(lm.SaveProfile());

    // Credits are kept only with an unlockable to pay for.
    LevelManager& again = Make();
    EXPECT_TRUE(again.FindUnlockable("A")->IsOwned());
    EXPECT_TRUE(again.FindUnlockable("B")->IsOwned());
    EXPECT_EQ(again.GetUnlockInProgress(), nullptr);
    EXPECT_EQ(again.GetUnlockCredits(), 0);
}

TEST_F(UnlockablesTest, ItemsAreUsableWhenSomeOwnerIsOwned)
{
    LevelManager& lm = Make();
    EXPECT_FALSE(lm.IsItemUnlocked(HashString("fan")));
    EXPECT_FALSE(lm.IsItemUnlocked(HashString("balloon")));
    EXPECT_TRUE(lm.IsItemUnlocked(HashString("rope"))); // cost 0
    EXPECT_TRUE(lm.IsItemUnlocked(HashString("box")));  // listed by none
    Earn(3);
    for (int i = 0; i < 3; ++i)
        lm.ObtainUnlockable(1);
    EXPECT_TRUE(lm.IsItemUnlocked(HashString("fan"))); // A is owned, B not
    EXPECT_FALSE(lm.IsItemUnlocked(HashString("balloon")));
}

TEST_F(UnlockablesTest, BadEntriesAreRefused)
{
    WriteData(kPuzzleMap, R"(
BonusLevelCost = -4
Unlockables = {
    { name = "Neg", cost = -2, items = { "fan" } },
    { cost = 1, items = { "x" } },
    { name = "Empty", cost = 1 },
    { name = "Dup", cost = 1, items = { "a" } },
    { name = "Dup", cost = 2, items = { "b" } },
})");
    TestSupport::LogCapture log;
    LevelManager& lm = Make();
    EXPECT_TRUE(log.Contains("Unlockable Neg has a negative cost (-2); refused"));
    EXPECT_TRUE(log.Contains("BonusLevelCost -4 is negative; refused"));
    EXPECT_TRUE(log.Contains("Unlockable has no items: Empty"));
    EXPECT_EQ(lm.FindUnlockable("Neg"), nullptr);
    // With Neg refused nothing lists fan, so it is usable like an item that no unlockable names.
    EXPECT_TRUE(lm.IsItemUnlocked(HashString("fan")));
    EXPECT_EQ(lm.GetBonusLevelCost(), 0);
    // A name given twice shares one record, listed twice in the order.
    EXPECT_EQ(lm.GetUnlockOrder().size(), 3u);
    // The later Dup entry replaces the earlier one: cost 2 instead of 1, and one item rather than
    // a and b together.
    EXPECT_EQ(lm.FindUnlockable("Dup")->cost, 2);
    EXPECT_EQ(lm.FindUnlockable("Dup")->items.size(), 1u);

    // Without the table there is nothing to pay for and nothing that holds an item back.
    std::filesystem::remove(dataDir + "unlockables.lua");
    LevelManager& none = Make();
    EXPECT_TRUE(none.GetUnlockOrder().empty());
    EXPECT_TRUE(none.IsItemUnlocked(HashString("fan")));
    EXPECT_FALSE(none.ObtainUnlockable(1));
}

TEST_F(UnlockablesTest, OutOfRangeProfileValuesAreClamped)
{
    Make();
    // The credits are INT_MAX, to which an int could not add one more treat. Loading cuts them to
    // 1 << 24 = 16777216 and raises the progress of -7 to 0.
    ASSERT_TRUE(WriteProfile(Bytes(R"(Profile = { Unlocks = {
        InProgress = { unlockable = "A", progress = -7, points_remaining = 2147483647 } } })")));
    TestSupport::LogCapture log;
    LevelManager& lm = Make();
    EXPECT_EQ(lm.GetUnlockInProgress()->progress, 0);
    EXPECT_EQ(lm.GetUnlockCredits(), 1 << 24);
    EXPECT_TRUE(log.Contains("out of range"));
    lm.SetCurrentHub("Cave");
    lm.CompleteLevel(Key("c1"), {Treat(true)}, 1); // one more does not overflow
    EXPECT_EQ(lm.GetUnlockCredits(), (1 << 24) + 1);
}

// ---- Achievements ----

struct AchievementCase
{
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::function<void(LevelManager&)> play;
    // The complete expected set, in no particular order; an achievement reported beyond it fails
    // the case as well.
    std::vector<const char*> reached;
};

// Completes each level of the hub with 3 treats and collects the first ones, level after level: 4
// would give 3 in the first level and 1 in a second. The records are written directly, without
// going through CompleteLevel.
void CompleteHub(LevelManager& lm, const char* hub, int treats)
{
    for (HubLevel& level : lm.GetHub(hub).levels)
    {
        level.complete = true;
        level.collectibles.assign(3, Treat(false));
        for (int i = 0; i < 3 && treats > 0; ++i, --treats)
            level.collectibles[static_cast<size_t>(i)].collected = true;
    }
}

const AchievementCase kAchievementCases[] = {
    {"FreshGame", [](LevelManager&) {}, {"UnlockFirstItem"}},
    {"OneLevelInEveryWorld",
     [](LevelManager& lm)
     {
         for (const char* hub : {"Forest", "Desert", "Cave", "Bonus"})
             lm.GetHub(hub).levels[0].complete = true;
     },
     {"UnlockFirstItem", "CompleteLevelInEveryWorld", "CompleteAllLevelsInWorld"}}, // Cave has one
    {"OneWorldComplete",
     [](LevelManager& lm) { CompleteHub(lm, "Cave", 0); },
     {"UnlockFirstItem", "CompleteAllLevelsInWorld"}},
    {"EverythingWithEveryTreat",
     [](LevelManager& lm)
     {
         // 100 is a ceiling that collects every treat, not a total: the hubs hold fewer than 50,
         // or Get50Treats would have to be expected here.
         for (const char* hub : {"Forest", "Desert", "Cave"})
             CompleteHub(lm, hub, 100);
         CompleteHub(lm, "Bonus", 0);
     },
     {"UnlockFirstItem", "CompleteLevelInEveryWorld", "CompleteAllLevelsInWorld",
      "CompleteAllLevels", "GetAllTreats"}},
    // Bonus treats count towards the totals but neither block nor stand in for story treats.
    {"BonusTreatsDoNotBlockAllTreats",
     [](LevelManager& lm)
     {
         for (const char* hub : {"Forest", "Desert", "Cave"})
             CompleteHub(lm, hub, 100);
         CompleteHub(lm, "Bonus", 9);
     },
     {"UnlockFirstItem", "CompleteLevelInEveryWorld", "CompleteAllLevelsInWorld",
      "CompleteAllLevels", "GetAllTreats"}},
    {"BonusTreatsDoNotStandIn",
     [](LevelManager& lm)
     {
         for (const char* hub : {"Forest", "Desert", "Cave"})
             CompleteHub(lm, hub, 100);
         // One story treat missing and one bonus treat found leave the sum equal to the number of
         // story treats, so a check that compared only sums would report GetAllTreats.
         lm.GetHub("Cave").levels[0].collectibles[0].collected = false;
         lm.GetHub("Bonus").levels[0].collectibles = {Treat(true)};
     },
     {"UnlockFirstItem", "CompleteAllLevelsInWorld"}},
    {"FiftyAndAHundredTreats",
     [](LevelManager& lm)
     {
         // 60 + 40 = 100 reaches the second mark only with the bonus treats counted. The levels
         // are not marked complete, so treats count without that.
         lm.GetHub("Forest").levels[0].collectibles.assign(60, Treat(true));
         lm.GetHub("Bonus").levels[0].collectibles.assign(40, Treat(true));
     },
     {"UnlockFirstItem", "Get50Treats", "Get100Treats"}},
    {"BonusLevelOpened",
     [](LevelManager& lm) { lm.SetBonusLevelsUnlocked(1); },
     {"UnlockFirstItem", "UnlockBonusLevel"}},
};

class AchievementTest : public UnlockablesTest,
                        public ::testing::WithParamInterface<AchievementCase>
{
};

TEST_P(AchievementTest, ReportsWhatHolds)
{
    LevelManager& lm = Make();
    GetParam().play(lm);
    std::vector<std::string> names;
    // Only reached achievements are returned, each as 1 of 1, so the names alone decide the case.
    for (const auto& report : lm.ComputeAchievements())
    {
        names.emplace_back(report.name);
        EXPECT_EQ(report.progress, 1);
        EXPECT_EQ(report.max, 1);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected(GetParam().reached.begin(), GetParam().reached.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AchievementTest, ::testing::ValuesIn(kAchievementCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The real path: the save's check reaches the store through the game service.
TEST_F(UnlockablesTest, ChecksReachTheStoreThroughTheGameService)
{
    // A failing ASSERT returns from the test at once, and the destructor still runs then. The
    // service goes before the store it works with.
    struct Cleanup
    {
        ~Cleanup()
        {
            DestroyVrikGameService();
            SetStoreClient(nullptr);
        }
    } cleanup;
    SetStoreClient(CreateLocalStore(root + "achievements-store"));
    std::ofstream(dataDir + "achievements.lua") << R"(
count = 2
achievements = {
    { name = "UnlockFirstItem", steam_id = "ACH_UNLOCK_FIRST_ITEM" },
    { name = "CompleteAllLevelsInWorld", steam_id = "ACH_COMPLETE_ALL_LEVELS_IN_WORLD" },
})";
    ASSERT_TRUE(CreateVrikGameService());
    // Reports made before the statistics are dropped, so this pump has to come before the level is
    // completed.
    GetStoreClient()->RunCallbacks(); // the statistics arrive
    LevelManager& lm = Make();
    // With no sink set, the manager's reports go to the game service.
    lm.SetAchievementSink(nullptr);
    lm.SetCurrentHub("Cave");
    lm.CompleteLevel(Key("c1"), {}, 5);
    GetStoreClient()->RunCallbacks();
    bool achieved = false;
    EXPECT_TRUE(GetStoreClient()->GetAchievement("ACH_COMPLETE_ALL_LEVELS_IN_WORLD", achieved));
    EXPECT_TRUE(achieved);
}
} // namespace
