// Level manager: reading the puzzle map, the hub and level questions, the next-level search
// and the record of a won level.
#include "progress/CustomLevelLibrary.h"
#include "script/LuaTable.h"
#include "support/LevelManagerFixture.h"
#include "util/StringPool.h"

using namespace GameTest;

namespace
{
// Adds nothing to the shared fixture; it only gives the plain tests here their own suite name. The
// parameterised tests need a second class, since GoogleTest wants one fixture class per suite.
class LevelManagerTest : public LevelManagerFixture
{
};

TEST_F(LevelManagerTest, ReadsHubsAndStartsAFreshGame)
{
    LevelManager& lm = Make();
    // The hubs come back in the order the map lists them, which is also the order GetNextHub and
    // FindNextLevel walk.
    EXPECT_EQ(lm.GetHubOrder(), (std::vector<std::string>{"Forest", "Desert", "Cave", "Bonus",
                                                          "LevelEditor", "Workshop"}));
    EXPECT_STREQ(lm.GetFirstHub(), "Forest");
    EXPECT_EQ(lm.GetHub("Forest").title, "Forest title");
    EXPECT_EQ(lm.GetHub("Forest").unlockHubs, (std::vector<std::string>{"Desert", "Bonus"}));
    // The file name is taken as written, not lower-cased.
    EXPECT_EQ(Level("Desert", 0).key.name, "d1");
    // A key holds name and file name separately: d1's file is its name plus ".vrk", while d2's
    // file has a different name altogether.
    EXPECT_EQ(Level("Desert", 0).key.filename, "d1.vrk");
    EXPECT_EQ(Level("Desert", 1).key.name, "d2");
    EXPECT_EQ(Level("Desert", 1).key.filename, "Other.vrk");

    // No profile: every hub open, the first level of each but Bonus.
    for (const std::string& name : lm.GetHubOrder())
    {
        const Hub& hub = lm.GetHub(name.c_str());
        EXPECT_TRUE(hub.unlocked) << name;
        for (size_t i = 0; i < hub.levels.size(); ++i)
        {
            // For Forest only index 0 is expected open; for Bonus not even that. A hub without
            // levels never enters this loop.
            EXPECT_EQ(hub.levels[i].unlocked, i == 0 && name != "Bonus") << name << i;
            EXPECT_FALSE(hub.levels[i].complete);
        }
    }
    // The type is asked by name alone, without a manager. Bonus counts as a story hub, so code
    // that wants to leave it out has to compare the name.
    EXPECT_EQ(LevelManager::GetHubType("LevelEditor"), HT_LevelEditor);
    EXPECT_EQ(LevelManager::GetHubType("Workshop"), HT_Workshop);
    EXPECT_EQ(LevelManager::GetHubType("Bonus"), HT_Story);
    EXPECT_TRUE(lm.IsFirstLevel(Key("f1")));
    EXPECT_FALSE(lm.IsFirstLevel(Key("f2")));
    // Only some numbers have a library behind them; for the others the answer is null, which a
    // caller has to check.
    EXPECT_NE(lm.GetLevelLibrary(0), nullptr);
    EXPECT_NE(lm.GetLevelLibrary(4), nullptr);
    EXPECT_EQ(lm.GetLevelLibrary(1), nullptr);
}

TEST_F(LevelManagerTest, HubQuestionsAndTheirWarnings)
{
    LevelManager& lm = Make();
    // Created after Make, so that only lines logged by the questions below can satisfy the checks.
    TestSupport::LogCapture log;
    lm.SetCurrentHub("Desert");
    // Null stands for the current hub, so the answer is the one after Desert.
    EXPECT_STREQ(lm.GetNextHub(nullptr), "Cave");
    // The last hub and an unknown name are both answered with the name that was asked. Code
    // walking the order has to stop when the answer equals the question, not wait for an empty
    // one.
    EXPECT_STREQ(lm.GetNextHub("Workshop"), "Workshop");
    EXPECT_TRUE(log.Contains("Hub Workshop is the last hub!"));
    EXPECT_STREQ(lm.GetNextHub("Nowhere"), "Nowhere");
    EXPECT_TRUE(log.Contains("Hub does not exist in hub order: Nowhere!"));
    // An unknown name yields a reference to the first hub, not a copy or an empty hub. Writing
    // through it would change Forest, so ask HasHub first where the name is in doubt.
    EXPECT_EQ(&lm.GetHub("Nowhere"), &lm.GetHub("Forest"));
    EXPECT_TRUE(log.Contains("Invalid hub: Nowhere!"));
    EXPECT_TRUE(lm.IsHubComplete("LevelEditor")); // no levels
    EXPECT_FALSE(lm.IsHubComplete("Forest"));
    // No fallback to the first hub here: an unknown hub is simply not complete, while a known hub
    // with no levels is.
    EXPECT_FALSE(lm.IsHubComplete("Nowhere"));
    lm.UnlockHub("Nowhere");
    EXPECT_TRUE(log.Contains("Trying to unlock invalid hub: Nowhere!"));
    EXPECT_STREQ(lm.FindHubOfLevel(Key("c1")), "Cave");
    EXPECT_EQ(lm.FindHubOfLevel(Key("zz")), nullptr);
    // Null is stored as an empty name, which is why the warning below has nothing between the
    // colon and the exclamation mark.
    lm.SetCurrentHub(nullptr);
    EXPECT_STREQ(lm.GetCurrentHub(), "");
    EXPECT_EQ(&lm.GetCurrentHubLevels(), &lm.GetHub("Forest").levels);
    EXPECT_TRUE(log.Contains("Invalid current hub: !"));

    // Neither start value is a possible count, so an output left unwritten would fail the checks.
    int collected = -1, total = -1;
    // Only the first three positions of a level count: d1 gives 2, because its fourth treat is
    // ignored, and d4 gives 1, so 3 in all. The total is three for each of Desert's four levels,
    // 12, however many records are stored.
    Level("Desert", 0).collectibles = {Treat(true), Treat(true), Treat(false), Treat(true)};
    Level("Desert", 3).collectibles = {Treat(true)};
    lm.GetHubCollectibleCounts("Desert", &collected, &total);
    EXPECT_EQ(collected, 3); // at most three counted per level
    EXPECT_EQ(total, 12);
    // The outputs still hold 3 and 12 here, so this shows that a refused hub writes zeros rather
    // than leaving them alone.
    lm.GetHubCollectibleCounts("Nowhere", &collected, &total);
    EXPECT_EQ(collected, 0);
    EXPECT_EQ(total, 0);
    EXPECT_TRUE(log.Contains("GetHubCollectibleCounts; Invalid hub: Nowhere!"));
}

TEST_F(LevelManagerTest, LevelQuestions)
{
    LevelManager& lm = Make();
    TestSupport::LogCapture log;
    lm.SetCurrentHub("Forest");
    Level("Forest", 1).complete = true;
    Level("Cave", 0).complete = true;
    EXPECT_FALSE(lm.IsLevelComplete(Key("f1")));
    EXPECT_TRUE(lm.IsLevelComplete(Key("f2")));
    // A level the current hub does not hold counts as complete, won elsewhere or not, and so
    // does one that no hub holds; each is logged.
    EXPECT_TRUE(lm.IsLevelComplete(Key("c1")));
    // Makes sure d1 really is not won, so that the true answer on the next line can only come from
    // the current hub not holding it.
    EXPECT_FALSE(Level("Desert", 0).complete);
    EXPECT_TRUE(lm.IsLevelComplete(Key("d1")));
    EXPECT_TRUE(log.Contains("d1 not found in hub Forest"));
    EXPECT_TRUE(lm.IsLevelComplete(Key("unknown")));
    EXPECT_TRUE(log.Contains("unknown not found in hub Forest"));
    // With a current hub that does not exist the answer turns round: the same unknown level now
    // counts as not complete.
    lm.SetCurrentHub("Nowhere");
    EXPECT_FALSE(lm.IsLevelComplete(Key("unknown")));

    lm.SetCurrentHub("Forest");
    Level("Forest", 1).unlocked = true;
    // The question is about the level after the one named: f1 asks for f2, opened just above, and
    // f2 asks for f3, which is still locked. A null hub means the current one.
    EXPECT_TRUE(lm.IsNextLevelUnlocked(Key("f1"), nullptr));
    EXPECT_FALSE(lm.IsNextLevelUnlocked(Key("f2"), nullptr));
    EXPECT_FALSE(lm.IsNextLevelUnlocked(Key("f3"), "Forest")); // the last
    EXPECT_FALSE(lm.IsNextLevelUnlocked(Key("zz"), nullptr));
    EXPECT_TRUE(log.Contains("Invalid level [zz] in hub [Forest]!"));

    // Without a level the search starts at the hub's first one.
    EXPECT_EQ(lm.GetNextLevel(nullptr, nullptr), &Level("Forest", 0));
    const FileListEntry f1 = Key("f1"), f3 = Key("f3"), zz = Key("zz");
    EXPECT_EQ(lm.GetNextLevel("Forest", &f1), &Level("Forest", 1));
    // After the last level this wraps to the first level of the same hub; it never moves to
    // another hub, as FindNextLevel does.
    EXPECT_EQ(lm.GetNextLevel(nullptr, &f3), &Level("Forest", 0));
    EXPECT_TRUE(log.Contains("No more levels in the hub Forest!"));
    EXPECT_EQ(lm.GetNextLevel(nullptr, &zz), nullptr);
    EXPECT_EQ(lm.GetNextLevel("LevelEditor", nullptr), nullptr); // no levels
    // Null for an unknown hub, although GetHub would have handed back Forest for the same name.
    EXPECT_EQ(lm.GetNextLevel("Nowhere", nullptr), nullptr);
}

TEST_F(LevelManagerTest, NextLevelSearchAcrossHubs)
{
    LevelManager& lm = Make();
    TestSupport::LogCapture log;
    lm.SetCurrentHub("Forest");
    EXPECT_EQ(lm.FindNextLevel(Key("f1")), &Level("Forest", 1)); // locked or not
    // f3 is Forest's last level, so the search goes on to the next hub in the order and takes its
    // first level.
    EXPECT_EQ(lm.FindNextLevel(Key("f3")), &Level("Desert", 0));
    EXPECT_TRUE(log.Contains("End of Hub Forest"));
    EXPECT_TRUE(log.Contains("Checking Hub Desert"));

    // Locked hubs are skipped; hubs without levels are passed.
    lm.GetHub("Desert").unlocked = false;
    lm.GetHub("Cave").unlocked = false;
    lm.GetHub("Bonus").unlocked = false;
    // Desert, Cave and Bonus are locked, LevelEditor and Workshop are empty, so nothing is left
    // after Forest and the search returns to the first level of the hub it started from.
    EXPECT_EQ(lm.FindNextLevel(Key("f3")), &Level("Forest", 0));
    EXPECT_TRUE(log.Contains("Skipping Hub Desert (locked)"));
    EXPECT_TRUE(log.Contains("No more levels in the hub Forest!"));

    lm.SetCurrentHub("Cave");
    // The search only goes forward. Forest is open but comes before Cave, so it is not tried, and
    // the result is Cave's own first level even though Cave is locked.
    EXPECT_EQ(lm.FindNextLevel(Key("c1")), &Level("Cave", 0));
    lm.SetCurrentHub("");
    // With no current hub there is nowhere to start, so the result is null even for a level that
    // some hub holds.
    EXPECT_EQ(lm.FindNextLevel(Key("c1")), nullptr);
    lm.SetCurrentHub("Forest");
    EXPECT_EQ(lm.FindNextLevel(Key("zz")), nullptr);
}

// If the order were C, A, B, A, a step that looks a hub up by name would find the first A again
// after B. With A and B both locked the search would circle between them for ever, so a name may
// appear only once.
TEST_F(LevelManagerTest, DuplicateHubsAreKeptOnceSoTheSearchEnds)
{
    WriteData(R"(
PuzzlePieces = {
    { name = "C", puzzles = { { name = "c1" } } },
    { name = "A", puzzles = { { name = "old" } } },
    { name = "B", puzzles = { { name = "b1" } } },
    { name = "A", puzzles = { { name = "a1" }, { name = "a1" } } },
})",
              UnlockablesText(10));
    TestSupport::LogCapture log;
    LevelManager& lm = Make();
    // A keeps the place of its first listing but takes its levels from the later one.
    EXPECT_EQ(lm.GetHubOrder(), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(lm.GetHub("A").levels.size(), 1u); // the later one, its level once
    EXPECT_EQ(Level("A", 0).key.name, "a1");
    EXPECT_TRUE(log.Contains("Hub A is listed twice"));
    // Locking both hubs after C makes the search run through the whole order, the situation in
    // which a repeated name would matter.
    lm.GetHub("A").unlocked = false;
    lm.GetHub("B").unlocked = false;
    lm.SetCurrentHub("C");
    EXPECT_EQ(lm.FindNextLevel(Key("c1")), &Level("C", 0));
}

TEST_F(LevelManagerTest, NoPuzzleMapGivesNoHubs)
{
    // Removed before Make, because the map is read when the manager is made.
    std::filesystem::remove(dataDir + "levels/puzzlemap.lua");
    LevelManager& lm = Make();
    EXPECT_TRUE(lm.GetHubOrder().empty());
    EXPECT_STREQ(lm.GetFirstHub(), "");
    // GetHub returns a reference even when there is no first hub to fall back on; what it returns
    // then has no levels.
    EXPECT_TRUE(lm.GetHub("Forest").levels.empty());
    EXPECT_TRUE(lm.GetCurrentHubLevels().empty());
    EXPECT_FALSE(lm.IsFirstLevel(Key("f1")));
    EXPECT_EQ(lm.FindNextLevel(Key("f1")), nullptr);
    lm.SetCurrentHub("Forest");
    // Winning a level that no hub holds must do no harm: the search still finds nothing and the
    // profile can still be saved.
    lm.CompleteLevel(Key("f1"), {}, 3);
    EXPECT_EQ(lm.FindNextLevel(Key("f1")), nullptr);
    EXPECT_TRUE(lm.SaveProfile());
    // With no levels at all, "every level is complete" would be true of nothing, so the empty map
    // must not count as having completed them.
    EXPECT_EQ(Reported("CompleteAllLevels"), 0); // nothing to have completed

    // A file without the table, or of the wrong shape.
    for (const char* text :
         {"x = 1", "PuzzlePieces = 5", "PuzzlePieces = { 1, 'a', {} }", "while true do end"})
    {
        // The last text never finishes by itself, so this loop ends only because the reader cuts a
        // running script short.
        WriteData(text, UnlockablesText(10));
        TestSupport::LogCapture log;
        LevelManager& again = Make();
        // One hub at most: the empty table in the third text may or may not be taken as a hub, and
        // the other texts describe none.
        EXPECT_LE(again.GetHubOrder().size(), 1u) << text;
    }
}

// ---- The record of a won level ----

struct CompleteCase
{
    const char* name;
    // Collected treats needed per bonus level. At 10, 25 treats elsewhere plus 1 won make 26,
    // which pays for 2 levels; 19 plus 1 make 20, also 2, but a bonus level already open uses one
    // of them, so 1 is opened. At 0 all three open, provided the win earned a credit.
    int bonusLevelCost;
    const char* hub;
    const char* level;
    std::vector<CollectibleRecord> before;   // the level's stored records
    int collectedElsewhere;                  // collected in another story level (Desert d1)
    // Opened in addition to what a new game has open.
    std::vector<const char*> unlockedBefore; // "Hub/level"
    std::vector<CollectibleRecord> won;
    // One for each position collected now that was not collected in the stored record.
    int creditsEarned;
    // A win with fewer of the same treats leaves the record as it was. An equal number, other
    // blueprints or a list of another length replaces it, even if that loses flags.
    std::vector<bool> after; // the stored collected flags
    // Only the levels this win opened, not those open before.
    int bonusLevelsUnlocked;
    std::vector<const char*> unlockedAfter; // "Hub/level", or "Hub" for the hub itself
    // Only what is listed is checked; an empty list claims nothing about the rest.
    std::vector<const char*> lockedAfter;
};

// Both carry the same default blueprint, so lists made of them differ only in what was collected.
// They have to stand before the table, which copies them while it is initialised.
const CollectibleRecord C = Treat(true);
const CollectibleRecord N = Treat(false);

// For example, SameNumberEarnsOnlyNewPositions has C, N, N stored and wins N, C, N: the second
// position is new and earns 1 credit, and the record becomes 0, 1, 0, so the first flag is lost.
// The last level of a hub opens the hubs its map entry names: f3 opens Desert and Bonus, d4 opens
// Cave, and neither opens a further level.
const CompleteCase kCompleteCases[] = {
    {"FirstWinEarnsPerPosition",
     10,
     "Forest",
     "f1",
     {},
     0,
     {},
     {C, C, N},
     2,
     {1, 1, 0},
     0,
     {"Forest/f2"},
     {"Forest/f3", "Bonus/b1", "Desert"}},
    {"FewerOfTheSameKeepsTheRecord",
     10,
     "Forest",
     "f1",
     {C, C, N},
     0,
     {},
     {C, N, N},
     0,
     {1, 1, 0},
     0,
     {"Forest/f2"},
     {}},
    {"SameNumberEarnsOnlyNewPositions",
     10,
     "Forest",
     "f1",
     {C, N, N},
     0,
     {},
     {N, C, N},
     1,
     {0, 1, 0},
     0,
     {"Forest/f2"},
     {}},
    {"OtherBlueprintsReplaceEvenWithFewer",
     10,
     "Forest",
     "f1",
     {C, C},
     0,
     {},
     {Treat(false, "cake"), Treat(false, "cake")},
     0,
     {0, 0},
     0,
     {},
     {}},
    {"LongerListAppends",
     10,
     "Forest",
     "f2",
     {C},
     0,
     {},
     {C, C, C},
     2,
     {1, 1, 1},
     0,
     {"Forest/f3"},
     {"Desert"}},
    {"ShorterListCuts", 10, "Forest", "f2", {C, C, C}, 0, {}, {N}, 0, {0}, 0, {}, {}},
    {"BonusLevelsByCost",
     10,
     "Forest",
     "f1",
     {},
     25,
     {},
     {C},
     1,
     {1},
     2,
     {"Bonus/b1", "Bonus/b2"},
     {"Bonus/b3"}},
    {"OpenBonusLevelsUseTheirShare",
     10,
     "Forest",
     "f1",
     {},
     19,
     {"Bonus/b1"},
     {C},
     1,
     {1},
     1,
     {"Bonus/b1", "Bonus/b2"},
     {"Bonus/b3"}},
    {"CostZeroOpensEveryBonusLevel",
     0,
     "Forest",
     "f1",
     {},
     0,
     {},
     {C},
     1,
     {1},
     3,
     {"Bonus/b1", "Bonus/b2", "Bonus/b3"},
     {}},
    {"NoCreditNoBonusLevel", 0, "Forest", "f1", {}, 30, {}, {N}, 0, {0}, 0, {}, {"Bonus/b1"}},
    {"LastLevelOpensItsHubsAndNoLevel",
     10,
     "Desert",
     "d4",
     {},
     0,
     {},
     {},
     0,
     {},
     0,
     {"Cave"},
     {"Desert/d2", "Forest"}},
    {"LastForestLevelOpensTwoHubs",
     10,
     "Forest",
     "f3",
     {},
     0,
     {},
     {N},
     0,
     {0},
     0,
     {"Desert", "Bonus"},
     {"Cave", "Forest/f2"}},
    {"BonusNeverOpensTheNext",
     10,
     "Bonus",
     "b1",
     {},
     0,
     {"Bonus/b1"},
     {C},
     1,
     {1},
     0,
     {"Bonus/b1"},
     {"Bonus/b2"}},
    {"CustomHubEarnsNothing", 10, "LevelEditor", "f1", {}, 0, {}, {C}, 0, {}, 0, {}, {}},
};

class CompleteLevelTest : public LevelManagerFixture,
                          public ::testing::WithParamInterface<CompleteCase>
{
protected:
    // Answers for a path from the table: "Forest/f2" asks about a level, "Desert" about the hub
    // itself.
    bool Unlocked(const std::string& path)
    {
        const size_t slash = path.find('/');
        if (slash == std::string::npos)
            return manager->GetHub(path.c_str()).unlocked;
        const std::string hub = path.substr(0, slash);
        const std::string level = path.substr(slash + 1);
        for (const HubLevel& l : manager->GetHub(hub.c_str()).levels)
            if (l.key.name == level)
                return l.unlocked;
        // A level name that matches nothing fails the test. Returning false alone would let a
        // misspelt entry in lockedAfter pass.
        ADD_FAILURE() << "no level " << path;
        return false;
    }
};

TEST_P(CompleteLevelTest, RecordsTheWin)
{
    const CompleteCase& c = GetParam();
    // Written before Make, since the cost is read along with the map when the manager is made.
    WriteData(kPuzzleMap, UnlockablesText(c.bonusLevelCost));
    LevelManager& lm = Make();
    lm.SetCurrentHub(c.hub);
    // A new game has every hub open, which would hide what a win opens. Only the hub being played
    // stays open, so any other open hub afterwards is the win's doing.
    for (const std::string& name : lm.GetHubOrder())
        lm.GetHub(name.c_str()).unlocked = name == c.hub;
    for (const char* path : c.unlockedBefore)
    {
        const std::string text = path;
        const size_t slash = text.find('/');
        for (HubLevel& l : lm.GetHub(text.substr(0, slash).c_str()).levels)
            if (l.key.name == text.substr(slash + 1))
                l.unlocked = true;
    }
    // HasHub is asked first because GetHub would give Forest for an unknown name. LevelEditor
    // exists but has no levels, so its case is the one that is not known.
    const bool known = lm.HasHub(c.hub) && !lm.GetHub(c.hub).levels.empty();
    if (known)
        for (HubLevel& l : lm.GetHub(c.hub).levels)
            if (l.key.name == c.level)
                l.collectibles = c.before;
    // All of these records count towards bonus levels, without the three per level of
    // GetHubCollectibleCounts. The assignment replaces whatever d1 held, so a case must not play
    // d1 itself.
    Level("Desert", 0).collectibles.assign(static_cast<size_t>(c.collectedElsewhere), C);
    const int credits = lm.GetUnlockCredits();

    TestSupport::LogCapture log;
    lm.CompleteLevel(Key(c.level), c.won, 42);

    EXPECT_EQ(lm.GetUnlockCredits() - credits, c.creditsEarned);
    EXPECT_EQ(lm.GetBonusLevelsUnlocked(), c.bonusLevelsUnlocked);
    for (const char* path : c.unlockedAfter)
        EXPECT_TRUE(Unlocked(path)) << path;
    for (const char* path : c.lockedAfter)
        EXPECT_FALSE(Unlocked(path)) << path;
    // A level the current hub does not hold is logged and nothing else happens: no report and no
    // profile written.
    if (!known)
    {
        EXPECT_TRUE(log.Contains("Invalid level [" + std::string(c.level) + "]"));
        EXPECT_EQ(reportCalls, 0);
        EXPECT_FALSE(HasProfile());
        return;
    }
    const HubLevel* level = nullptr;
    for (HubLevel& l : lm.GetHub(c.hub).levels)
        if (l.key.name == c.level)
            level = &l;
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->complete);
    std::vector<bool> flags;
    for (const CollectibleRecord& record : level->collectibles)
        flags.push_back(record.collected);
    // Comparing whole lists checks the length too, so records that should have been appended or
    // cut show up here.
    EXPECT_EQ(flags, c.after);
    if (c.creditsEarned > 0)
    {
        EXPECT_TRUE(log.Contains("Unlock credits earned: " + std::to_string(c.creditsEarned)));
    }
    // Every recorded win is saved and checked, whatever it earned.
    EXPECT_TRUE(HasProfile());
    EXPECT_EQ(reportCalls, 1);
    EXPECT_EQ(Reported("UnlockFirstItem"), 1); // the free unlockable
    // The report is a yes or no: BonusLevelsByCost opens two levels and still reports 1.
    EXPECT_EQ(Reported("UnlockBonusLevel"), c.bonusLevelsUnlocked > 0 ? 1 : 0);
}

// The case name becomes part of the test name, so each has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CompleteLevelTest, ::testing::ValuesIn(kCompleteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelManagerTest, MarkCompleteAndUnlockAll)
{
    LevelManager& lm = Make();
    lm.SetCurrentHub("Bonus");
    lm.MarkCurrentLevelComplete(Key("b1"));
    EXPECT_TRUE(Level("Bonus", 0).complete);
    // Unlike CompleteLevel, which leaves the next bonus level locked, marking a level complete
    // opens the next one in this hub as well.
    EXPECT_TRUE(Level("Bonus", 1).unlocked); // also in the bonus hub
    // Marking records the level as complete without paying for it.
    EXPECT_EQ(lm.GetUnlockCredits(), 0);
    EXPECT_EQ(reportCalls, 1);

    lm.SetCurrentHub("Desert");
    // Locked by hand, as a new game has it open and the check below would prove nothing.
    lm.GetHub("Cave").unlocked = false;
    lm.UnlockAll();
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(Level("Desert", i).unlocked);
        // Every level of the current hub is opened, but the last of the four is left to be won.
        EXPECT_EQ(Level("Desert", i).complete, i < 3);
    }
    EXPECT_TRUE(lm.GetHub("Cave").unlocked);
    EXPECT_EQ(reportCalls, 1); // not saved

    TestSupport::LogCapture log;
    lm.SetCurrentHub("Nowhere");
    lm.UnlockAll();
    lm.MarkCurrentLevelComplete(Key("b1"));
    // One line from each of the two calls. b1 exists in Bonus, but only the current hub is
    // consulted.
    EXPECT_EQ(log.Count("Invalid current hub: Nowhere!"), 2);
}
} // namespace

namespace
{
// The game's own puzzle map and unlockables read without a warning.
TEST_F(LevelManagerTest, ShippedDataReads)
{
    // Points the data folder at the game's own files; it has to happen before Make reads them.
    Filepath::AddAlias("DATA", TestSupport::SourcePath("data/loose/data/").c_str());
    TestSupport::LogCapture log;
    LevelManager& lm = Make();
    // No profile yet: a note, not a warning.
    EXPECT_EQ(log.Count("Warning"), 0);
    EXPECT_TRUE(log.Contains("No profile profile.prf yet"));
    int story = 0;
    for (const std::string& name : lm.GetHubOrder())
    {
        // Bonus has the story type too, so it is left out by name and checked separately below.
        if (LevelManager::GetHubType(name.c_str()) == HT_Story && name != "Bonus")
        {
            ++story;
            EXPECT_FALSE(lm.GetHub(name.c_str()).levels.empty()) << name;
        }
    }
    // Without a lower bound the loop could pass by finding no story hubs at all.
    EXPECT_GE(story, 3);
    EXPECT_TRUE(lm.HasHub("Bonus"));
    EXPECT_TRUE(lm.HasHub("LevelEditor"));
    EXPECT_TRUE(lm.HasHub("Workshop"));
    EXPECT_FALSE(lm.GetUnlockOrder().empty());
    EXPECT_GT(lm.GetBonusLevelCost(), 0);
}
} // namespace

namespace
{
// A level's title comes with its record and its menu entry, for showing only: the profile
// keeps levels by name.
TEST_F(LevelManagerTest, LevelTitlesAreShownButNeverSaved)
{
    // Three kinds of title: a strings-file entry, plain words and none. The manager passes the
    // first on unresolved and gives an empty string for the last.
    WriteData(R"(
PuzzlePieces = {
    { name = "Forest", puzzles = { { name = "f1", title = "$2800" },
                                   { name = "f2", title = "Plain Words" }, { name = "f3" } } },
})",
              UnlockablesText(10));
    LevelManager& lm = Make();
    EXPECT_EQ(Level("Forest", 0).title, "$2800");
    EXPECT_EQ(Level("Forest", 1).title, "Plain Words");
    EXPECT_EQ(Level("Forest", 2).title, "");
    lm.SetCurrentHub("Forest");
    const std::vector<MenuHubLevel> menu = lm.GetCurrentHubMenuLevels();
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].title, "$2800");
    EXPECT_EQ(menu[1].title, "Plain Words");
    EXPECT_EQ(menu[2].title, "");

    lm.CompleteLevel(Key("f1"), {Treat(true)}, 3);
    ASSERT_TRUE(lm.SaveProfile());
    // New titles over the saved profile: the progress stays with the level names, and the
    // titles shown are the puzzle map's.
    WriteData(R"(
PuzzlePieces = {
    { name = "Forest", puzzles = { { name = "f1", title = "Renamed" }, { name = "f2" },
                                   { name = "f3" } } },
})",
              UnlockablesText(10));
    // Reads the saved profile together with the new map. From here on Level is used, since lm was
    // taken from the earlier manager.
    Make();
    EXPECT_TRUE(Level("Forest", 0).complete);
    EXPECT_EQ(Level("Forest", 0).title, "Renamed");
    // f2 had a title when the profile was saved and has none in the new map, so "Plain Words"
    // would reappear here if titles were saved.
    EXPECT_EQ(Level("Forest", 1).title, "");
}

// Every shipped story level has a title in the strings file, and it is the same text as the
// level file's own name, so the two cannot drift apart.
TEST_F(LevelManagerTest, ShippedLevelTitlesMatchTheLevelFiles)
{
    Filepath::AddAlias("DATA", TestSupport::SourcePath("data/loose/data/").c_str());
    TestSupport::LogCapture log;
    LevelManager& lm = Make();
    StringPool strings;
    ASSERT_TRUE(strings.Load(TestSupport::SourcePath("data/localize.dat").c_str()));
    int levels = 0;
    for (const std::string& hubName : lm.GetHubOrder())
    {
        for (const HubLevel& level : lm.GetHub(hubName.c_str()).levels)
        {
            // Names the level in any failure below, since the checks themselves do not.
            SCOPED_TRACE(level.key.name);
            ++levels;
            ASSERT_FALSE(level.title.empty());
            ASSERT_EQ(level.title[0], '$') << "a title is a strings-file entry";
            const std::string title = strings.Resolve(level.title.c_str());
            EXPECT_FALSE(title.empty());
            // Checked apart from the empty text, because a failed lookup can also yield this
            // placeholder, which is not empty.
            EXPECT_NE(title, StringPool::kMissingText);

            LuaTable file;
            const std::string path =
                TestSupport::SourcePath("data/loose/data/levels/game/") + level.key.filename;
            ASSERT_TRUE(file.LoadDataFile(Filepath::Path(path)));
            // Has to be paired with the PopTable at the end of the loop body; GetString reads from
            // the table pushed last.
            ASSERT_TRUE(file.PushTable("Level"));
            std::string name;
            EXPECT_TRUE(file.GetString("Name", &name));
            EXPECT_EQ(title, name);
            file.PopTable();
        }
    }
    // Guards against an empty or shortened map, with which the loop would pass having compared
    // little.
    EXPECT_GE(levels, 47);
    // Asked after the loop, so it covers the loading of the strings file and every title resolved
    // from it.
    EXPECT_FALSE(log.Contains("localization")) << "every line of the strings file reads";
}
} // namespace
