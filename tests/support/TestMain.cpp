// The main of every test executable: GoogleTest plus a guard that fails any test (or test
// suite) that leaves process-wide state other than it found it, so no test depends on run order.
#include "support/TestSupport.h"
#include "util/CloudStorage.h"
#include "util/FileIO.h"
#include "util/Filepath.h"
#include "util/Log.h"
#include "util/MessageRouter.h"
#include "util/Random.h"
#include "util/RepoBrowser.h"
#include "util/StringPool.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

extern char** environ;

namespace
{
// What one test may change only for its own length: the generator's mode and deterministic
// state, the open-file list, the path aliases, the core singletons and those the folder's
// probes name, the working folder and the environment.
struct ProcessState
{
    std::vector<std::string> items;

    static ProcessState Take()
    {
        ProcessState s;
        s.items.push_back("random mode " + std::to_string(Random::GetMode()));
        {
            RandomModeScope deterministic(true);
            s.items.push_back("random state " + std::to_string(Random::GetSeed("")));
        }
        s.items.push_back("open files " + std::to_string(Util::GetOpenFileCount()));
        for (const char* alias : TestSupport::kAliasNames)
            if (Filepath::HasAlias(alias))
                s.items.push_back(std::string("alias ") + alias + " = " + Filepath::Lookup(alias));
        s.items.push_back("cloud storage " + TestSupport::Presence(Util::GetCloudStorage()));
        s.items.push_back("string pool " + TestSupport::Presence(StringPool::GetInstance()));
        s.items.push_back("repository " + TestSupport::Presence(RepoBrowser::GetInstance()));
        s.items.push_back("message router " + TestSupport::Presence(MessageRouter::GetInstance()));
        for (const auto& [name, read] : TestSupport::GetStateProbes())
            s.items.push_back(name + " " + read());
        std::error_code ec;
        s.items.push_back("working folder " + std::filesystem::current_path(ec).string());
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e)
            environment.emplace_back(*e);
        std::sort(environment.begin(), environment.end());
        for (std::string& e : environment)
            s.items.push_back("environment " + e);
        return s;
    }

    // The differences as lines "was: ..." and "now: ...".
    static std::string Compare(const ProcessState& before, const ProcessState& after)
    {
        std::string text;
        for (const std::string& item : before.items)
            if (std::find(after.items.begin(), after.items.end(), item) == after.items.end())
                text += "  was: " + item + "\n";
        for (const std::string& item : after.items)
            if (std::find(before.items.begin(), before.items.end(), item) == before.items.end())
                text += "  now: " + item + "\n";
        return text;
    }
};

class ProcessStateGuard : public testing::EmptyTestEventListener
{
public:
    void OnTestSuiteStart(const testing::TestSuite&) override { m_suite = ProcessState::Take(); }
    // Each test counts its warnings afresh: what an earlier test logged hides none of its own;
    // and in a window that does not end, so its counts do not depend on how long it takes.
    void OnTestStart(const testing::TestInfo&) override
    {
        ResetRepeatedWarnings(std::numeric_limits<double>::infinity());
        m_test = ProcessState::Take();
    }
    // Runs before the result printer reports the test, so the failure counts for it.
    void OnTestEnd(const testing::TestInfo&) override
    {
        const std::string changed = ProcessState::Compare(m_test, ProcessState::Take());
        if (!changed.empty())
            ADD_FAILURE() << "the test left process-wide state changed:\n" << changed;
    }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override
    {
        const std::string changed = ProcessState::Compare(m_suite, ProcessState::Take());
        if (!changed.empty())
            ADD_FAILURE() << "test suite " << suite.name() << " left process-wide state changed:\n"
                          << changed;
    }

private:
    ProcessState m_suite;
    ProcessState m_test;
};
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateGuard);
    return RUN_ALL_TESTS();
}
