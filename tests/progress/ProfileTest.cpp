// The player profile: round trips, the container and what it refuses, and saves that survive
// a kill at any moment.
#include "progress/CustomLevelLibrary.h"
#include "progress/GameUtil.h"
#include "progress/ProfileContainer.h"
#include "script/LuaTable.h"
#include "support/LevelManagerFixture.h"
#include "util/InputLimits.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace GameTest;

namespace
{
// The chunk with its string "x" (a size_t length of 2, then "x\0") cut to a string of length 0,
// which Lua loads as no string at all.
std::vector<uint8_t> WithEmptyName(std::vector<uint8_t> bytes)
{
    const std::string named("\x02\0\0\0\0\0\0\0x\0", 10);
    const auto at = std::search(bytes.begin(), bytes.end(), named.begin(), named.end());
    EXPECT_NE(at, bytes.end());
    if (at != bytes.end())
    {
        *at = 0;
        bytes.erase(at + 8, at + 10);
    }
    return bytes;
}

class ProfileTest : public LevelManagerFixture
{
protected:
    // A game with gaps: Desert has only d2 and d4 open, d2 unlocked but not won.
    void MakeProgress(LevelManager& lm)
    {
        lm.SetCurrentHub("Forest");
        lm.CompleteLevel(Key("f1"), {Treat(true), Treat(false), Treat(true, "cake")}, 10);
        Level("Desert", 0).unlocked = false;
        Level("Desert", 1).unlocked = true;
        Level("Desert", 3).unlocked = true;
        Level("Desert", 3).complete = true;
        Level("Desert", 3).collectibles = {Treat(true, "pie")};
        lm.GetHub("Cave").unlocked = false;
        lm.SetLastPlayed(Key("f1"), "Forest");
        lm.ObtainUnlockable(1); // A: 1 of 3, one credit left
    }
    // The table inside the saved container.
    LuaTable SavedTable()
    {
        ProfileContainer container;
        EXPECT_TRUE(container.Read(manager->GetProfilePath()));
        Script::DataLimits limits;
        limits.allowCompiled = true;
        LuaTable table;
        EXPECT_TRUE(table.LoadDataBuffer(reinterpret_cast<const char*>(container.GetData()),
                                         container.GetDataSize(), "profile", limits));
        return table;
    }
};

TEST_F(ProfileTest, RoundTripWithGapsAndCollectibles)
{
    MakeProgress(Make());
    ASSERT_TRUE(manager->SaveProfile());
    const std::vector<uint8_t> bytes = ReadProfile();
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VSPP");

    // Only unlocked levels are written, each placed by its index.
    LuaTable table = SavedTable();
    ASSERT_TRUE(table.PushTable("Profile"));
    std::vector<uint32_t> desertIndices;
    bool sawCave = false;
    ASSERT_TRUE(table.PushTable("Hubs"));
    for (int i = 1; i <= 6; ++i)
    {
        if (!table.PushTable(i))
            continue;
        std::string hub;
        table.GetRawString("hub", &hub);
        sawCave |= hub == "Cave";
        if (hub == "Desert" && table.PushTable("Levels"))
        {
            for (int j = 1; j <= 4; ++j)
            {
                uint32_t index = 0;
                if (table.PushTable(j))
                {
                    EXPECT_TRUE(table.GetUnsigned("level_index", &index));
                    desertIndices.push_back(index);
                    table.PopTable();
                }
            }
            table.PopTable();
        }
        table.PopTable();
    }
    table.PopTable();
    std::sort(desertIndices.begin(), desertIndices.end());
    EXPECT_EQ(desertIndices, (std::vector<uint32_t>{1, 3}));
    EXPECT_FALSE(sawCave); // a locked hub is not written

    LevelManager& lm = Make();
    EXPECT_TRUE(Level("Forest", 0).complete);
    ASSERT_EQ(Level("Forest", 0).collectibles.size(), 3u);
    EXPECT_TRUE(Level("Forest", 0).collectibles[0].collected);
    EXPECT_FALSE(Level("Forest", 0).collectibles[1].collected);
    EXPECT_EQ(Level("Forest", 0).collectibles[2].blueprint, "cake");
    EXPECT_EQ(Level("Forest", 0).collectibles[2].blueprintHash, HashString("cake"));
    EXPECT_TRUE(Level("Forest", 1).unlocked);
    EXPECT_FALSE(Level("Forest", 2).unlocked);
    // d1 stays open (every hub's first level is open in a new game), d2 unlocked not won.
    EXPECT_TRUE(Level("Desert", 1).unlocked);
    EXPECT_FALSE(Level("Desert", 1).complete);
    EXPECT_TRUE(Level("Desert", 1).collectibles.empty());
    EXPECT_FALSE(Level("Desert", 2).unlocked);
    EXPECT_TRUE(Level("Desert", 3).complete);
    EXPECT_EQ(Level("Desert", 3).collectibles[0].blueprint, "pie");
    EXPECT_TRUE(lm.GetHub("Cave").unlocked); // every hub opens with a new game
    EXPECT_EQ(lm.GetLastPlayedLevel().name, "f1");
    EXPECT_EQ(lm.GetLastPlayedLevel().filename, "f1.vrk");
    EXPECT_EQ(lm.GetLastPlayedHub(), "Forest");
    ASSERT_NE(lm.GetUnlockInProgress(), nullptr);
    EXPECT_EQ(lm.GetUnlockInProgress()->name, "A");
    EXPECT_EQ(lm.GetUnlockInProgress()->progress, 1);
    EXPECT_EQ(lm.GetUnlockCredits(), 1);
}

TEST_F(ProfileTest, OddEntriesAreWarnedAndSkipped)
{
    Make();
    const std::string text = R"(Profile = {
        last_played_level = "../../etc/passwd",
        Hubs = {
            [3] = { hub = "Desert", Levels = {
                [9] = { level_index = 7, complete = true },
                [2] = { level_index = 2, complete = "yes",
                        Collectibles = { { collected = true, blueprint = "x" } } },
                [4] = { complete = true } } },
            [1] = { hub = "Atlantis", Levels = { { level_index = 0 } } },
        },
        Unlocks = { InProgress = { unlockable = "B", progress = 9, points_remaining = 2 },
                    Owned = { { unlockable = "Gone" }, { unlockable = "A" } } },
    })";
    ASSERT_TRUE(WriteProfile(Bytes(text)));
    TestSupport::LogCapture log;
    LevelManager& lm = Make();
    EXPECT_TRUE(log.Contains(
        "Trying to unlock level 7 in hub Desert -- hub doesn't have that many levels!"));
    EXPECT_TRUE(log.Contains("Trying to load hub Atlantis. Does not exist!"));
    EXPECT_TRUE(log.Contains("Loading profile unlock not found: Gone"));
    EXPECT_TRUE(
        log.Contains("Loading profile unlock in progress (B) cost mismatch: Progress=9 Cost=2"));
    EXPECT_TRUE(log.Contains("Unlock credits refunded: 7 (Total=9)"));
    EXPECT_TRUE(log.Contains("ignoring last played level"));
    EXPECT_EQ(lm.GetLastPlayedLevel().filename, "");
    EXPECT_TRUE(Level("Desert", 2).unlocked);
    EXPECT_FALSE(Level("Desert", 2).complete); // not a boolean: unchanged
    EXPECT_EQ(Level("Desert", 2).collectibles.size(), 1u);
    EXPECT_FALSE(Level("Desert", 3).unlocked);
    EXPECT_TRUE(lm.FindUnlockable("A")->IsOwned());
    EXPECT_EQ(lm.GetUnlockInProgress()->name, "B");
    EXPECT_EQ(lm.GetUnlockInProgress()->progress, 2);
    EXPECT_EQ(lm.GetUnlockCredits(), 9);
}

// A profile of endless refused entries (a few bytes of text make 150,000) is read up to its
// budget: the menu comes at once, and the log names the refused ones a few times and the rest
// once, with their count.
TEST_F(ProfileTest, EndlessRefusedEntriesAreReadOnlyUpToTheBudget)
{
    Make();
    const std::string text = "local L = {} for i = 1, 150000 do L[i] = { level_index = 99 } end "
                             "Profile = { Hubs = { { hub = 'Forest', Levels = L }, "
                             "{ hub = 'Desert' } } }";
    ASSERT_TRUE(WriteProfile(Bytes(text)));
    TestSupport::LogCapture log;
    LevelManager& lm = Make();
    EXPECT_TRUE(lm.GetHub("Forest").unlocked);
    EXPECT_EQ(log.Count("Trying to unlock level 99 in hub Forest"), kWarningsShown);
    EXPECT_EQ(log.Count("more entries were not read"), 1);
    // The refused ones end the read: the rest of Forest's levels and the Desert element too.
    EXPECT_TRUE(log.Contains("149901 more entries were not read (it had 100 refused entries"));
}

// ---- The container ----

TEST(ProfileContainerTest, HeaderBytesAndCheckWord)
{
    ProfileContainer container;
    ASSERT_TRUE(container.Wrap(5, "hello"));
    const std::vector<uint8_t> bytes = container.Serialize();
    const std::vector<uint8_t> header = {0x56, 0x53, 0x50, 0x50, 0x05, 0x00, 0x00, 0x00,
                                         0xc0, 0xed, 0x91, 0x54, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(bytes.size(), 21u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16), header);
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.end()), "hello");

    ProfileContainer back;
    std::string error;
    EXPECT_TRUE(back.Parse(bytes.data(), bytes.size(), &error)) << error;
    EXPECT_EQ(back.GetDataSize(), 5u);
    EXPECT_FALSE(container.Wrap(ProfileContainer::kMaxDataSize + 1, "x"));
}

struct ContainerCase
{
    const char* name;
    std::function<void(std::vector<uint8_t>&, const std::string& root)> change;
    bool loads;
};

void SetWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> Contain(const std::vector<uint8_t>& data)
{
    ProfileContainer container;
    EXPECT_TRUE(container.Wrap(static_cast<uint32_t>(data.size()), data.data()));
    return container.Serialize();
}

class ProfileContainerFileTest : public ProfileTest,
                                 public ::testing::WithParamInterface<ContainerCase>
{
};

TEST_P(ProfileContainerFileTest, LoadsOrStartsAFreshGame)
{
    MakeProgress(Make());
    ASSERT_TRUE(manager->SaveProfile());
    std::vector<uint8_t> bytes = ReadProfile();
    GetParam().change(bytes, root);
    ASSERT_TRUE(WriteProfile(bytes));

    TestSupport::LogCapture log;
    LevelManager& lm = Make();
    EXPECT_EQ(Level("Forest", 0).complete, GetParam().loads);
    EXPECT_EQ(lm.GetLastPlayedHub(), GetParam().loads ? "Forest" : "");
    EXPECT_EQ(log.Contains("Failed to load profile: profile.prf!"), !GetParam().loads);
    EXPECT_FALSE(std::filesystem::exists(root + "marker"));
}

std::string MarkerScript(const std::string& where)
{
    return "os.execute('touch " + where + "marker') io.open('" + where +
           "marker', 'w') Profile = { last_played_hub = 'Forest' }";
}

const ContainerCase kContainerCases[] = {
    {"Unchanged", [](std::vector<uint8_t>&, const std::string&) {}, true},
    // The check covers only the size: a changed byte of a name still loads.
    {"ChangedDataByte",
     [](std::vector<uint8_t>& b, const std::string&)
     {
         const std::string text(b.begin(), b.end());
         const size_t at = text.find("cake");
         ASSERT_NE(at, std::string::npos);
         b[at + 1] = 'o';
     },
     true},
    {"ChangedSize", [](std::vector<uint8_t>& b, const std::string&) { b[4] ^= 1; }, false},
    {"Truncated", [](std::vector<uint8_t>& b, const std::string&) { b.resize(b.size() / 2); },
     false},
    {"HeaderOnly", [](std::vector<uint8_t>& b, const std::string&) { b.resize(16); }, false},
    {"Empty", [](std::vector<uint8_t>& b, const std::string&) { b.clear(); }, false},
    {"HugeSizeWithItsCheck",
     [](std::vector<uint8_t>& b, const std::string&)
     {
         SetWord(b, 4, 0xFFFFFFFFu);
         SetWord(b, 8, ProfileContainer::ComputeCheck(0xFFFFFFFFu));
     },
     false},
    {"ChunkOutsideAContainer",
     [](std::vector<uint8_t>& b, const std::string&) { b.erase(b.begin(), b.begin() + 16); },
     false},
    {"PlainText",
     [](std::vector<uint8_t>& b, const std::string&)
     {
         const std::string text =
             "Profile = { last_played_hub = [[Forest]], Hubs = { { hub = [[Forest]], Levels = "
             "{ { level_index = 0, complete = true } } } } }";
         b.assign(text.begin(), text.end());
     },
     true},
    {"PlainTextThatCallsOut",
     [](std::vector<uint8_t>& b, const std::string& root)
     {
         const std::string text = MarkerScript(root);
         b.assign(text.begin(), text.end());
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileContainerFileTest, ::testing::ValuesIn(kContainerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The writer keeps only what its reader takes back: a path is no last played level.
TEST_F(ProfileTest, ALastPlayedLevelThatIsNoPlainFileNameIsNotKept)
{
    LevelManager& lm = Make();
    lm.SetLastPlayed(Key("f1"), "Forest");
    for (const char* path : {"data/levels/game/f2.vrk", "/abs/f2.vrk", "..\\f2.vrk", "../f2.vrk"})
    {
        SCOPED_TRACE(path);
        TestSupport::LogCapture log;
        lm.SetLastPlayed({"f2", path}, "Desert");
        EXPECT_TRUE(log.Contains("Not kept as the last played level"));
        EXPECT_EQ(lm.GetLastPlayedLevel().filename, Key("f1").filename);
        EXPECT_EQ(lm.GetLastPlayedHub(), "Forest");
    }
    ASSERT_TRUE(lm.SaveProfile());
    LuaTable saved = SavedTable();
    ASSERT_TRUE(saved.PushTable("Profile"));
    std::string level;
    EXPECT_TRUE(saved.GetString("last_played_level", &level));
    EXPECT_EQ(level, Key("f1").filename);
    saved.PopTable();
}

TEST_F(ProfileTest, HostileChunksInAValidContainerNeverRun)
{
    Make();
    const std::string marker = root + "marker";
    const std::string calls = "os.execute('touch " + marker + "') Profile = {}";
    const std::string opens = "local f = io.open('" + marker + "', 'w') Profile = {}";
    const std::string dumps = "Profile = { x = string.dump(function() end) }";
    const std::string loops = "Profile = {} for i = 1, 10 do Profile[i] = i end";
    const std::string reads = "Profile = { hub = _G }";
    const std::string closes = "Profile = { f = function() end }";
    // Stores under a string constant of length 0, which crashed the loader.
    const std::string empty = "Profile = { x = 1 }";
    for (const std::string& script : {calls, opens, dumps, loops, reads, closes, empty})
    {
        const std::vector<uint8_t> chunk = CompileToBytecode(script);
        ASSERT_TRUE(WriteProfile(Contain(script == empty ? WithEmptyName(chunk) : chunk)));
        TestSupport::LogCapture log;
        Make();
        EXPECT_TRUE(log.Contains("refused")) << script;
        EXPECT_TRUE(log.Contains("Failed to load profile")) << script;
        EXPECT_FALSE(std::filesystem::exists(marker)) << script;
    }
    // The same kind of chunk with only a table in it is taken.
    ASSERT_TRUE(WriteProfile(
        Contain(CompileToBytecode("Profile = { last_played_hub = 'Desert', Hubs = { {} } }"))));
    EXPECT_EQ(Make().GetLastPlayedHub(), "Desert");
}

TEST(ProfileChunkTest, OnlyTableBuildingChunksPass)
{
    std::string error;
    const std::vector<uint8_t> plain = CompileToBytecode(
        "Profile = { a = 1, b = 'x', c = true, d = { { e = false }, { -2.5, 7 } }, [3] = 4 }");
    EXPECT_TRUE(IsPlainTableChunk(plain.data(), plain.size(), &error)) << error;
    for (const char* script :
         {"x = y", "print(1)", "Profile = {} Profile.a = 1", "Profile = { a = 1 + 2 * x }",
          "while true do end", "local a = {} setmetatable(a, a)"})
    {
        const std::vector<uint8_t> bytes = CompileToBytecode(script);
        EXPECT_FALSE(IsPlainTableChunk(bytes.data(), bytes.size(), &error)) << script;
    }
    // Every truncation of a good chunk is refused, never read past its end.
    for (size_t n = 0; n < plain.size(); ++n)
        EXPECT_FALSE(IsPlainTableChunk(plain.data(), n, nullptr)) << n;
    // A string of length 0: as a constant the first store under it crashed the loader; as a
    // local's name, the error message that names the local.
    for (const char* script : {"Profile = { x = 1 }", "local x = 1 x.y = 2"})
    {
        const std::vector<uint8_t> bytes = CompileToBytecode(script);
        EXPECT_TRUE(IsPlainTableChunk(bytes.data(), bytes.size(), &error)) << script << error;
        const std::vector<uint8_t> emptied = WithEmptyName(bytes);
        EXPECT_FALSE(IsPlainTableChunk(emptied.data(), emptied.size(), &error)) << script;
    }
}

// ---- Saves that survive a kill ----

TEST_F(ProfileTest, KilledWhileSavingLeavesTheOldOrTheNewProfile)
{
    MakeProgress(Make());
    // Kill moments spread over about three saves, from before the first to after the third.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(manager->SaveProfile());
    const auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count() /
                         5;
    const unsigned spread = static_cast<unsigned>(std::max<long long>(3 * perSave, 1000));
    RecordProperty("save_microseconds", static_cast<int>(perSave));
    std::mt19937 random(20240611);
    std::string current = "Forest";
    int interrupted = 0, sawNew = 0, sawText = 0;
    for (int round = 0; round < 200; ++round)
    {
        // The game started again after the last kill: it holds what is on disk now, as its own.
        {
            TestSupport::LogCapture quiet;
            Make();
        }
        const std::string next = "Hub" + std::to_string(round);
        // Every other round waits for one finished save before the kill, so the new state is
        // seen whatever the machine's load does to the timing.
        int saved[2];
        ASSERT_EQ(pipe(saved), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // Saves the new state again and again until killed.
            close(saved[0]);
            // The parent may have stopped listening; the note must not end the child.
            signal(SIGPIPE, SIG_IGN);
            // The parent reads what is on disk: a save refused or failed here is its finding.
            manager->SetLastPlayed(Key("f1"), next.c_str());
            (void)manager->SaveProfile();
            const char done = 1;
            (void)!write(saved[1], &done, 1);
            for (;;)
                (void)manager->SaveProfile();
        }
        close(saved[1]);
        if (round % 2 == 0)
        {
            char done = 0;
            (void)!read(saved[0], &done, 1);
        }
        close(saved[0]);
        usleep(static_cast<useconds_t>(random() % spread));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        interrupted += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 1 : 0;

        const std::vector<uint8_t> bytes = ReadProfile();
        sawText += bytes.size() >= 4 && std::string(bytes.begin(), bytes.begin() + 4) != "VSPP";
        TestSupport::LogCapture log;
        LevelManager loaded;
        const std::string hub = loaded.GetLastPlayedHub();
        EXPECT_TRUE(hub == current || hub == next) << "round " << round << ": '" << hub << "'";
        EXPECT_TRUE(loaded.GetHub("Forest").levels[0].complete) << round;
        EXPECT_FALSE(log.Contains("Failed to load profile")) << round;
        if (hub == next)
            ++sawNew;
        else
        {
            manager->SetLastPlayed(Key("f1"), next.c_str());
            ASSERT_TRUE(manager->SaveProfile());
        }
        current = next;
    }
    EXPECT_EQ(interrupted, 200);
    EXPECT_GT(sawNew, 0);
    RecordProperty("new_profiles", sawNew);
    RecordProperty("text_profiles", sawText);
}
} // namespace

namespace
{
std::vector<uint8_t> ReadAny(const Filepath::Path& path)
{
    std::vector<uint8_t> bytes;
    // A file that is not there reads as no bytes.
    if (path.IsCloud())
        (void)Util::GetCloudStorage()->CloudRead(path.GetPath(), bytes);
    else
        bytes = ReadFileBytes(path.ToSystemPath());
    return bytes;
}

bool WriteAny(const Filepath::Path& path, const std::vector<uint8_t>& bytes)
{
    if (path.IsCloud())
        return Util::GetCloudStorage()->CloudWrite(path.GetPath(), bytes.data(), bytes.size());
    return WriteFileBytes(path.ToSystemPath(), bytes);
}
} // namespace

TEST_F(ProfileTest, AnUnreadableProfileIsCopiedAsideBeforeItIsReplaced)
{
    MakeProgress(Make());
    ASSERT_TRUE(manager->SaveProfile());
    std::vector<uint8_t> broken = ReadProfile();
    broken[4] ^= 1; // the size no longer matches its check
    ASSERT_TRUE(WriteProfile(broken));

    // Two sessions that cannot read it: each keeps what it found under a new name.
    for (const char* suffix : {".bak", ".bak2"})
    {
        TestSupport::LogCapture log;
        LevelManager& lm = Make();
        EXPECT_TRUE(lm.IsProfileUnreadable());
        EXPECT_TRUE(lm.GetProfileBackup().IsEmpty());
        EXPECT_TRUE(lm.SaveProfile());
        Filepath::Path backup = ProfilePath();
        backup += suffix;
        EXPECT_EQ(lm.GetProfileBackup().ToString(), backup.ToString());
        EXPECT_EQ(ReadAny(backup), broken) << suffix;
        EXPECT_TRUE(log.Contains("could not be read; it was kept as"));
        // The fresh profile replaced it, and later saves of the session just save.
        EXPECT_TRUE(lm.SaveProfile());
        EXPECT_EQ(log.Count("could not be read"), 1);
        ASSERT_TRUE(WriteProfile(broken));
    }

    // With every backup name taken the file is left as it is and nothing is saved.
    for (int n = 3; n <= LevelManager::kMaxProfileBackups; ++n)
    {
        Filepath::Path backup = ProfilePath();
        backup += (".bak" + std::to_string(n)).c_str();
        ASSERT_TRUE(WriteAny(backup, {1, 2, 3}));
    }
    TestSupport::LogCapture log;
    LevelManager& lm = Make();
    reportCalls = 0;
    EXPECT_FALSE(lm.SaveProfile());
    EXPECT_FALSE(lm.SaveProfile());
    EXPECT_EQ(ReadProfile(), broken);
    EXPECT_EQ(log.Count("nor copied aside; it is left untouched"), 1);
    EXPECT_EQ(reportCalls, 0);

    // A profile that is simply missing is no reason to hold back.
    ASSERT_TRUE(WriteProfile({}));
    std::filesystem::remove(ProfilePath().ToSystemPath());
    if (ProfilePath().IsCloud())
    {
        ASSERT_TRUE(Util::GetCloudStorage()->CloudDelete(ProfilePath().GetPath()));
    }
    LevelManager& fresh = Make();
    EXPECT_FALSE(fresh.IsProfileUnreadable());
    EXPECT_TRUE(fresh.SaveProfile());
}

namespace
{
// Where the profile's bytes lie on disk, in the cloud folder or not.
std::string ProfileSystemPath(const GameTest::TestPlayer& player)
{
    const Filepath::Path path = Filepath::Path(LevelManager::kProfileFolder).Append("profile.prf");
    return path.IsCloud() ? player.root + "store/cloud/" + path.GetPath() : path.ToSystemPath();
}

// A new player has no profile yet: the log says so in a plain line, with no warning. A profile
// that is there but gives none (a broken file, a link to nowhere) is warned.
TEST_F(ProfileTest, NoProfileYetIsANoteAndABrokenOneAWarning)
{
    struct Case
    {
        const char* name;
        std::function<void(const std::string& system)> make;
        bool warned;
    };
    const Case cases[] = {
        {"none yet", [](const std::string&) {}, false},
        {"broken", [](const std::string& system) { std::ofstream(system) << "Profile = {"; }, true},
        {"dangling link",
         [this](const std::string& system)
         { std::filesystem::create_symlink(root + "nowhere.prf", system); },
         true},
    };
    const std::string system = ProfileSystemPath(*player);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(system);
        std::filesystem::create_directories(std::filesystem::path(system).parent_path());
        c.make(system);
        TestSupport::LogCapture log;
        Make();
        EXPECT_EQ(log.Count("Warning") > 0, c.warned);
        EXPECT_EQ(log.Contains("Failed to load profile: profile.prf!"), c.warned);
        EXPECT_EQ(log.Contains("No profile profile.prf yet: a new game begins"), !c.warned);
    }
}

// Levels that each hold far more records than a level may: the reader keeps each level and
// the whole profile under their caps, and what is saved reads back. (A profile whose levels
// share one table of records is refused; see DescribedProfileTest.)
TEST_F(ProfileTest, RecordTablesAreCappedAndTheSaveReadsBack)
{
    Make();
    const std::string text = R"(
        local function Records()
            local C = {} for i = 1, 2000 do C[i] = { collected = true, blueprint = "treat" } end
            return C
        end
        local function Levels()
            local L = {} for i = 1, 4 do L[i] = { level_index = i - 1, Collectibles = Records() } end
            return L
        end
        Profile = { Hubs = { { hub = "Forest", Levels = Levels() }, { hub = "Desert", Levels = Levels() },
                             { hub = "Bonus", Levels = Levels() } } })";
    ASSERT_TRUE(WriteProfile(Bytes(text)));
    TestSupport::LogCapture log;
    LevelManager& lm = Make();
    EXPECT_FALSE(lm.IsProfileUnreadable());
    EXPECT_TRUE(log.Contains("too many collectible records"));
    size_t total = 0;
    for (const char* hub : {"Forest", "Desert", "Bonus"})
        for (const HubLevel& level : lm.GetHub(hub).levels)
        {
            EXPECT_LE(level.collectibles.size(), Limits::kMaxProfileRecordsPerLevel);
            total += level.collectibles.size();
        }
    EXPECT_LE(total, Limits::kMaxProfileRecords);
    EXPECT_GT(total, 0u);
    ASSERT_TRUE(lm.SaveProfile());
    LevelManager& again = Make();
    EXPECT_FALSE(again.IsProfileUnreadable());
    size_t reread = 0;
    for (const char* hub : {"Forest", "Desert", "Bonus"})
        for (const HubLevel& level : again.GetHub(hub).levels)
            reread += level.collectibles.size();
    EXPECT_EQ(reread, total);
}

// Profiles of a few hundred bytes that describe billions of entries, or make the reader warn
// half a million times. Each loads promptly: refused (kept for the guard to set aside, the
// player told) when a reader would walk more than the data limits, and otherwise read with
// the warnings it causes counted rather than logged one by one.
struct DescribedProfile
{
    const char* name;
    std::string text;
    bool compiled; // in a valid container
    bool refused;
};

std::string FanOut()
{
    // No loops, only tables of tables: each level holds 40 references to the one below.
    std::string text = "local t0 = { level_index = 0, complete = true }\n";
    for (int depth = 1; depth <= 5; ++depth)
    {
        text += "local t" + std::to_string(depth) + " = {";
        for (int i = 0; i < 40; ++i)
            text += " t" + std::to_string(depth - 1) + ",";
        text += " }\n";
    }
    return text + "Profile = { Hubs = { { hub = 'Forest', Levels = t5 } } }";
}

class DescribedProfileTest : public ProfileTest,
                             public ::testing::WithParamInterface<DescribedProfile>
{
};

TEST_P(DescribedProfileTest, LoadsPromptlyWithAFewLinesOfLog)
{
    const DescribedProfile& c = GetParam();
    Make();
    ASSERT_TRUE(WriteProfile(c.compiled ? Contain(CompileToBytecode(c.text)) : Bytes(c.text)));
    size_t logged = 0;
    {
        TestSupport::LogCapture log;
        LevelManager& lm = Make();
        EXPECT_EQ(lm.IsProfileUnreadable(), c.refused);
        EXPECT_EQ(log.Contains("it describes more than it holds"), c.refused);
        for (const std::string& line : log.lines)
            logged += line.size();
    }
    EXPECT_LT(logged, 64u * 1024u);
    if (c.refused)
    {
        // Set aside before anything replaces it.
        const std::vector<uint8_t> original = ReadProfile();
        ASSERT_TRUE(manager->SaveProfile());
        EXPECT_EQ(manager->GetProfileGuard().TakeNotice(), "$01400");
        std::vector<uint8_t> kept;
        EXPECT_TRUE(Util::GetCloudStorage()->CloudRead(ProfilePath().GetPath() + ".bak", kept));
        EXPECT_EQ(kept, original);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DescribedProfileTest,
    ::testing::Values(
        // 500,000 hubs that are one table holding 500,000 levels that are one table.
        DescribedProfile{"SharedHubs",
                         "local E = {level_index = 0, complete = true} local L = {hub = 'Forest'} "
                         "for i = 1, 500000 do L[i] = E end L.Levels = L local H = {} "
                         "for i = 1, 500000 do H[i] = L end Profile = {Hubs = H}",
                         false, true},
        DescribedProfile{"FanOutInAContainer", FanOut(), true, true},
        // 500,000 levels that are one bad level entry: the game never shares a table.
        DescribedProfile{"OneBadLevelRepeated",
                         "local E = {level_index = 99} local L = {} for i = 1, 500000 do "
                         "L[i] = E end Profile = {Hubs = {{hub = 'Forest', Levels = L}}}",
                         false, true},
        // Owned unlockables that are one 900-byte name, a million or 60,000.
        DescribedProfile{"MillionOwnedOneName",
                         "local E = {unlockable = string.rep('x', 900)} local O = {} "
                         "for i = 1, 1000000 do O[i] = E end Profile = {Unlocks = {Owned = O}}",
                         false, true},
        DescribedProfile{"ManyOwnedOneName",
                         "local E = {unlockable = string.rep('x', 900)} local O = {} "
                         "for i = 1, 60000 do O[i] = E end Profile = {Unlocks = {Owned = O}}",
                         false, true},
        // A million hubs that are one 1,000-byte name.
        DescribedProfile{"MillionHubsOneName",
                         "local E = {hub = string.rep('h', 1000)} local H = {} "
                         "for i = 1, 1000000 do H[i] = E end Profile = {Hubs = H}",
                         false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Earlier progress survives an index the game refuses: the profile beside it keeps every level
// won and every treat.
TEST_F(ProfileTest, AGoodProfileBesideARefusedIndexKeepsEveryLevelWon)
{
    MakeProgress(Make());
    ASSERT_TRUE(manager->SaveProfile());
    const std::string hostile =
        "local C = {collected = true, blueprint = 'treat'} local T = {} "
        "for i = 1, 400000 do T[i] = C end local E = {filename = 'a', Collectibles = T} "
        "local L = {} for i = 1, 400000 do L[i] = E end Levels = L";
    ASSERT_TRUE(Util::GetCloudStorage()->CloudWrite("custom levels/levels.vlq", hostile.data(),
                                                    hostile.size()));
    LevelManager& lm = Make();
    EXPECT_FALSE(lm.IsProfileUnreadable());
    EXPECT_TRUE(Level("Forest", 0).complete);
    EXPECT_EQ(Level("Forest", 0).collectibles.size(), 3u);
    EXPECT_TRUE(Level("Desert", 3).complete);
    EXPECT_EQ(lm.GetLastPlayedHub(), "Forest");
    CustomLevelLibrary* library = lm.GetLevelLibrary(GameUtil::LD_User);
    ASSERT_NE(library, nullptr);
    ASSERT_FALSE(library->GetRefusals().empty());
    EXPECT_EQ(library->GetRefusals()[0].filename, "levels.vlq");
    // Saving again keeps it all.
    ASSERT_TRUE(lm.SaveProfile());
    Make();
    EXPECT_TRUE(Level("Forest", 0).complete);
    EXPECT_TRUE(Level("Desert", 3).complete);
}

// A save that cannot be written is told to the player once a session, with the reason and the
// folder that failed: the store's folder of cloud files, cut to a length the message box holds.
TEST_F(ProfileTest, ASaveThatFailsIsToldOnce)
{
    MakeProgress(Make());
    const std::string system = ProfileSystemPath(*player);
    std::filesystem::remove(system);
    std::filesystem::create_directories(system + "/in the way");
    LevelManager& lm = Make();
    MakeProgress(lm);
    EXPECT_FALSE(lm.SaveProfile());
    std::string detail;
    EXPECT_EQ(lm.GetProfileGuard().TakeNotice(&detail), "$01405");
    EXPECT_NE(detail.find("could not be written"), std::string::npos) << detail;
    // The place named is the folder the profile was to be written into: the store's folder of
    // cloud files, never the save folder above it; a long path is cut in its middle.
    const std::string folder =
        std::filesystem::path(system).parent_path().lexically_normal().string();
    const std::string shown = folder.size() <= 64 ? folder : "store/cloud/profiles";
    EXPECT_NE(detail.find("the profile profile.prf in the folder "), std::string::npos) << detail;
    EXPECT_NE(detail.find(shown + " could not be written."), std::string::npos) << detail;
    EXPECT_LE(detail.size(), std::string("the profile profile.prf in the folder  could not be "
                                         "written.")
                                     .size() +
                                 64)
        << detail;
    EXPECT_FALSE(lm.SaveProfile());
    EXPECT_EQ(lm.GetProfileGuard().TakeNotice(&detail), "") << "once a session";
    EXPECT_TRUE(std::filesystem::is_directory(system + "/in the way"));
}

// A huge profile costs no whole read and no copy; a profile that is a link is never read
// through, and its target is never copied or replaced.
TEST_F(ProfileTest, HugeAndLinkedProfilesAreNeitherReadNorCopied)
{
    Make();
    const std::string system = ProfileSystemPath(*player);
    const std::string folder = std::filesystem::path(system).parent_path().string();
    std::filesystem::create_directories(folder);
    const uintmax_t huge = 2ull << 30;
    {
        std::ofstream(system, std::ios::binary) << "x";
        std::filesystem::resize_file(system, huge); // sparse: no disk space
        TestSupport::LogCapture log;
        LevelManager& lm = Make();
        EXPECT_TRUE(lm.IsProfileUnreadable());
        // A file too large to copy aside may keep this session from saving at all: either
        // way it is never copied.
        (void)lm.SaveProfile();
        int hugeFiles = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file() && entry.file_size() == huge)
                ++hugeFiles;
        EXPECT_EQ(hugeFiles, 1) << "moved aside or left as it is, never copied";
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove(entry.path());

    // A backup name that is a dangling link is taken: the copy is not written through it.
    std::ofstream(system, std::ios::binary) << "not a profile";
    const std::string elsewhere = root + "elsewhere.txt";
    std::filesystem::create_symlink(elsewhere, system + ".bak");
    {
        LevelManager& lm = Make();
        EXPECT_TRUE(lm.IsProfileUnreadable());
        EXPECT_TRUE(lm.SaveProfile());
        EXPECT_FALSE(std::filesystem::exists(elsewhere));
        EXPECT_EQ(ReadAny(lm.GetProfileBackup()), Bytes("not a profile"));
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove(entry.path());

    const std::string secret = root + "secret.txt";
    std::ofstream(secret) << "secret bytes";
    std::filesystem::create_symlink(secret, system);
    LevelManager& lm = Make();
    EXPECT_TRUE(lm.IsProfileUnreadable());
    MakeProgress(lm);
    // Whether the save is refused or goes elsewhere, nothing is written through the link.
    (void)lm.SaveProfile();
    EXPECT_EQ(ReadFileBytes(secret), Bytes("secret bytes"));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (!entry.is_symlink())
        {
            EXPECT_NE(ReadFileBytes(entry.path().string()), Bytes("secret bytes")) << entry.path();
        }
}

// Two copies of the game on one save root: copy B wins a level and saves; copy A, started
// earlier, then saves its older progress. The newer profile on disk is kept whole, copy A says
// so once and saves nothing more; a later start has B's win.
TEST_F(ProfileTest, NewerProgressOnDiskIsNeverReplacedByAnOlderCopy)
{
    MakeProgress(Make());
    ASSERT_TRUE(manager->SaveProfile());
    LevelManager copyA;
    EXPECT_FALSE(copyA.GetHub("Forest").levels[1].complete);

    LevelManager& copyB = Make();
    copyB.SetCurrentHub("Forest");
    copyB.CompleteLevel(Key("f2"), {Treat(true)}, 7);
    const std::vector<uint8_t> newer = ReadProfile();

    TestSupport::LogCapture log;
    copyA.SetLastPlayed(Key("f1"), "Forest");
    EXPECT_FALSE(copyA.SaveProfile());
    EXPECT_TRUE(copyA.GetProfileGuard().IsNewerOnDisk());
    EXPECT_EQ(copyA.GetProfileGuard().TakeNotice(), "$01411");
    EXPECT_TRUE(log.Contains("was changed by another copy of the game"));
    EXPECT_FALSE(copyA.SaveProfile()) << "nothing more in this session";
    EXPECT_EQ(copyA.GetProfileGuard().TakeNotice(), "") << "told once";
    EXPECT_EQ(ReadProfile(), newer);
    Make();
    EXPECT_TRUE(Level("Forest", 1).complete);

    // A copy's own saves never count as someone else's, and a profile that is gone (a wipe of
    // the cloud files) holds nothing to keep.
    LevelManager& copyC = Make();
    EXPECT_TRUE(copyC.SaveProfile());
    EXPECT_TRUE(copyC.SaveProfile());
    std::filesystem::remove(ProfileSystemPath(*player));
    EXPECT_TRUE(copyC.SaveProfile());
    EXPECT_EQ(copyC.GetProfileGuard().TakeNotice(), "");
}
} // namespace
