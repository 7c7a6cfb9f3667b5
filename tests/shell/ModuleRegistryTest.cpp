// Module tables: order, silent rows without finalizers, failure ends the process, and the
// script libraries the game's tables install.
#include "shell/ModuleRegistry.h"

#include "script/LuaLibManager.h"
#include "support/TestSupport.h"
#include "util/ExitStatus.h"
#include "util/Log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Checks how a module table is run forward and finalized backward, with small hooks that append
// their names to one shared list, so the list shows the order of the calls. One test walks a
// made-up table up and down, one starts the headless modules and looks at the script libraries
// they install, and one lets a module fail in a child process. The list outlives each test, so a
// test that compares it has to clear it first.
std::vector<std::string> g_calls;

using Capture = TestSupport::LogCapture;

bool InitA() { return g_calls.push_back("init A"), true; }
bool InitB() { return g_calls.push_back("init B"), true; }
bool InitC() { return g_calls.push_back("init C"), true; }
bool FinA() { return g_calls.push_back("fin A"), true; }
bool FinC() { return g_calls.push_back("fin C"), true; }
bool Fail() { return false; }

// The row of nulls ends the table: a group is built from the array alone, with no length passed.
const ModuleEntry kTable[] = {
    {"A", InitA, FinA},
    {"B", InitB, nullptr},
    {"C", InitC, FinC},
    {nullptr, nullptr, nullptr},
};

TEST(ModuleRegistry, RunsForwardAndFinalizesBackward)
{
    SetDebugOutputEnabled(false);
    Capture capture;
    g_calls.clear();
    ModuleGroup group(kTable);
    InitializeModuleGroup(group);
    EXPECT_EQ(group.initializedCount, 3);
    InitializeModuleGroup(group); // already complete: nothing runs again
    FinalizeModuleGroup(group);
    EXPECT_EQ(group.initializedCount, 0);
    // B ran but has no finalizer, so the way back goes from C straight to A, both here and in the
    // log.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"init A", "init B", "init C", "fin C", "fin A"}));
    EXPECT_EQ(capture.lines,
              (std::vector<std::string>{"Initializing Module: A\n", "Initializing Module: B\n",
                                        "Initializing Module: C\n", "Finalizing Module: C\n",
                                        "Finalizing Module: A\n"}));
    SetDebugOutputEnabled(true);
}

// The libraries take their slots as module "Lua Game Lib" installs them: Game, Animation, FX,
// Sound, Performance, Object, Extensions; every new state registers them in that order.
TEST(ModuleRegistry, TheScriptLibrariesAreInstalledInTheirOrder)
{
    const TestSupport::EnvironmentScope saveRoot("XDG_DATA_HOME");
    // Has to happen before the modules start, so that they run with the scratch folder as the data
    // root.
    setenv("XDG_DATA_HOME", TestSupport::MakeScratchDir("modules").c_str(), 1);
    const TestSupport::AliasTableScope aliases;
    SetDebugOutputEnabled(false);
    InitializeHeadlessModules();
    using L = LuaLibManager;
    EXPECT_EQ(L::GetDefaultLibraries(),
              (std::vector<unsigned>{L::kGame, L::kAnimation, L::kFX, L::kSound, L::kPerformance,
                                     L::kObject, L::kExtensions}));
    // Goes by slot number rather than by the list above, so a slot without a library fails under
    // its own number.
    for (unsigned slot = 0; slot < L::kSlotCount; ++slot)
        EXPECT_NE(L::GetInstance()->GetLibrary(slot), nullptr) << "slot " << slot;
    FinalizeHeadlessModules();
    EXPECT_TRUE(L::GetDefaultLibraries().empty());
    SetDebugOutputEnabled(true);
}

TEST(ModuleRegistryDeathTest, FailingModuleEndsProcessNamingIt)
{
    static const ModuleEntry failing[] = {
        {"A", InitA, FinA},
        {"Broken", Fail, nullptr},
        {"C", InitC, FinC},
        {nullptr, nullptr, nullptr},
    };
    ModuleGroup group(failing);
    // The pattern is searched for, so A's line may come before it, but the $ lets nothing follow
    // the failure line: C must not start.
    EXPECT_EXIT(InitializeModuleGroup(group), ::testing::ExitedWithCode(ExitStatus::kModuleFailed),
                "Initializing Module: Broken\nModule failed: Broken\n$");
}
} // namespace
