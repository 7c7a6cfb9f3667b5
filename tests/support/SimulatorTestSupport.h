// Fixture of the Simulator tests: the game's common data in a scratch DATA folder, the script
// libraries, image managers without a window, the object manager with the drawing order, the
// real extension classes, the message router and the test's level (its physics world and
// Simulator).
#pragma once

#include "support/AliasFixture.h"
#include "support/TestLevel.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameScriptHost;
class LevelCollectibles;
class Object;
class Simulator;
class SimulatorScriptHost;
struct Vector2F;

namespace SimulatorTest
{
class SimulatorFixture : public TestSupport::AliasFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes DATA:Objects/<name>.lua.
    void WriteBlueprint(const std::string& name, const std::string& text);
    // Writes a file below DATA:.
    void WriteData(const std::string& name, const std::string& text);
    // A new object of the blueprint at the position, added to the Simulator and merged.
    Object* Add(const char* blueprint, const Vector2F& position);
    // A new object added while the simulation runs (it joins at the next step).
    Object* Spawn(const char* blueprint, const Vector2F& position);

    Simulator& Sim() { return *m_simulator; }

    std::string m_dataDir;
    std::optional<TestSupport::LevelScope> m_level;
    Simulator* m_simulator = nullptr;
    unsigned m_savedSeed = 0;
};

// The same, with object scripts that reach the game as the headless runner's do: the "Game"
// and "Extensions" script libraries, and the runner's script host over the Simulator handed to
// the level for the test (collecting into the tray Tray() gives, none by default).
class ScriptHostFixture : public SimulatorFixture
{
protected:
    ScriptHostFixture();
    ~ScriptHostFixture() override;
    void SetUp() override;
    void TearDown() override;
    virtual LevelCollectibles* Tray() { return nullptr; }

    std::unique_ptr<SimulatorScriptHost> m_host;
};

// Records the achievements the objects' scripts unlock (the Object library's hook) while it
// lives, and puts the hook it found back at its end.
class AchievementRecorder
{
public:
    AchievementRecorder();
    ~AchievementRecorder();
    AchievementRecorder(const AchievementRecorder&) = delete;
    AchievementRecorder& operator=(const AchievementRecorder&) = delete;

    std::vector<std::string> unlocked;

private:
    std::function<void(const char*)> m_previous;
};

// The common data's level "first_steps" and its golden replay, as the game ships them.
std::string FirstLevelPath();
std::string GoldenReplayPath();
// The pinned state hash of the golden replay (tests/simulator/data/first_steps_replay.hash).
std::string PinnedGoldenHash();

// The game's window and graphics engine for the tests that draw, with display settings kept in
// memory. Closing it puts back fresh texture and sprite managers, as the other tests expect them.
void OpenTestWindow(int width, int height);
void CloseTestWindow();
} // namespace SimulatorTest
