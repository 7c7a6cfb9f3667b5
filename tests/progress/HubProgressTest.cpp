// A new player's evening with the shipped puzzle map: winning the first hub's levels one after
// the other through the level manager opens each next level, completes the hub and earns a
// credit per treat, and a fresh process reading the saved profile sees the same progress.
#include "support/LevelManagerFixture.h"

#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace GameTest;

class HubProgressTest : public LevelManagerFixture
{
protected:
    void SetUp() override
    {
        LevelManagerFixture::SetUp();
        Filepath::AddAlias("DATA", TestSupport::SourcePath("data/loose/data/").c_str());
    }
    // What the player sees of the progress: each hub's state, complete levels and treats (the
    // bonus hub's levels show which the treats opened), then the credits. The count of bonus
    // levels the last win opened is left out: it only feeds that win's message.
    static std::string Summary(LevelManager& levels)
    {
        std::ostringstream out;
        for (const std::string& name : levels.GetHubOrder())
        {
            Hub& hub = levels.GetHub(name.c_str());
            out << name << (hub.unlocked ? "+" : "-");
            for (const HubLevel& level : hub.levels)
            {
                int treats = 0;
                for (const CollectibleRecord& record : level.collectibles)
                    treats += record.collected ? 1 : 0;
                out << (level.complete ? "c" : level.unlocked ? "u" : ".") << treats;
            }
            out << " ";
        }
        out << "credits " << levels.GetUnlockCredits();
        return out.str();
    }
    // The summary a new process gives from the saved profile alone.
    static std::string SummaryInFreshProcess()
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return "no pipe";
        const pid_t child = fork();
        if (child == 0)
        {
            close(pipeEnds[0]);
            std::string text;
            {
                LevelManager loaded;
                text = Summary(loaded);
            }
            (void)!write(pipeEnds[1], text.data(), text.size());
            close(pipeEnds[1]);
            _exit(0);
        }
        close(pipeEnds[1]);
        std::string text;
        char buffer[512];
        ssize_t count = 0;
        while ((count = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(count));
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "the child failed";
        return text;
    }
};

TEST_F(HubProgressTest, WinningTheFirstHubEarnsCreditsAndSurvivesARestart)
{
    LevelManager& levels = Make();
    const std::string firstHub = levels.GetFirstHub();
    ASSERT_EQ(firstHub, "Forest");
    const std::string nextHub = levels.GetNextHub(firstHub.c_str());
    ASSERT_FALSE(nextHub.empty());
    // A new player: every hub open, only its first level playable.
    EXPECT_TRUE(levels.GetHub(nextHub.c_str()).unlocked);
    EXPECT_FALSE(levels.GetHub(nextHub.c_str()).levels.at(1).unlocked);
    EXPECT_EQ(0, levels.GetUnlockCredits());

    levels.SetCurrentHub(firstHub.c_str());
    const size_t count = levels.GetHub(firstHub.c_str()).levels.size();
    ASSERT_GE(count, 5u);
    for (size_t i = 0; i < count; ++i)
    {
        const HubLevel level = levels.GetHub(firstHub.c_str()).levels[i];
        EXPECT_TRUE(level.unlocked) << "level " << i << " is open when its turn comes";
        // Every solution collects the level's three treats.
        levels.CompleteLevel(level.key, {Treat(true), Treat(true), Treat(true)}, 60);
        EXPECT_TRUE(levels.IsLevelComplete(level.key)) << i;
        if (i + 1 < count)
        {
            EXPECT_TRUE(levels.GetHub(firstHub.c_str()).levels[i + 1].unlocked) << i;
        }
    }
    EXPECT_TRUE(levels.IsHubComplete(firstHub.c_str()));
    EXPECT_TRUE(levels.GetHub(nextHub.c_str()).unlocked);
    EXPECT_TRUE(levels.GetHub(nextHub.c_str()).levels.front().unlocked);
    EXPECT_EQ(static_cast<int>(3 * count), levels.GetUnlockCredits()) << "a credit per treat";
    EXPECT_TRUE(levels.GetHub(LevelManager::kBonusHub).levels.front().unlocked)
        << "the first hub's treats open a bonus level";
    EXPECT_FALSE(levels.GetHub(nextHub.c_str()).levels.at(1).unlocked)
        << "the next hub starts at its first level";

    const std::string played = Summary(levels);
    EXPECT_EQ(played, SummaryInFreshProcess());
    // And the same from a second manager in this process, after the first is gone.
    manager.reset();
    EXPECT_EQ(played, Summary(Make()));
}
} // namespace
