// Running a level from a recorded replay with no window: the "-replay" command
// and the level loading it uses.
#pragma once

#include "simulator/CollectibleTally.h"
#include "util/Filepath.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class InputRecorder;
class Object;
class Simulator;

// What a headless run keeps of a level besides the Simulator's lists and its
// emotion manager (which holds the three heroes): the count of its collectibles.
// Main thread only; it must outlive the run.
class ReplayLevel
{
public:
    CollectibleTally& GetCollectibles() { return m_collectibles; }
    void Clear() { m_collectibles.Clear(); }

private:
    CollectibleTally m_collectibles;
};

// Reads the level file at the path into the (empty) Simulator through the
// game's level reader (LoadLevelFile): its pictures, ambient preset and
// objects; the heroes of the level's "EmotionManager" go to the Simulator's
// emotion manager and the current one plays; older levels without that table
// play the first object of the blueprint "hero". Without `level` the
// collectibles are not counted. Broken objects are skipped with a warning; false when the
// file or its tables are missing (the Simulator then holds what was read).
[[nodiscard]] bool LoadLevelForReplay(const Filepath::Path& path, Simulator& simulator,
                                      ReplayLevel* level = nullptr);

// Reads "ReplayData" from the file (a data file holding that table at its top
// level, or a level file holding it in its "Level" table, read as the level
// reader reads it: after its preview head, or out of its zip package) into the
// recorder's playback. False with a warning when it is missing or broken.
[[nodiscard]] bool LoadReplayFile(const Filepath::Path& path, InputRecorder& recorder);

struct ReplayResult
{
    uint64_t hash = 0;
    bool won = false;
    uint32_t steps = 0;
    // The level's collectibles collected during the run (0 without a
    // ReplayLevel).
    int collected = 0;
};

// Plays the replay on the loaded level: a run from the start, one step per
// recorded frame, then the state hash, the win flag and the collectibles of the
// last step; the run is stopped afterwards. The level's scripts reach the
// Simulator through a script host handed to it for the run (the one it was
// handed before comes back afterwards).
// `afterStep`, when given, is called after each step with the steps run so far.
ReplayResult PlayReplay(Simulator& simulator, InputRecorder& recorder, ReplayLevel* level = nullptr,
                        const std::function<void(uint32_t steps)>& afterStep = {});

// The command: services with no window, the common pack, the level and the
// replay; prints "state hash <16 hex digits>", "steps <n>", "collected <n>" and
// "won <yes|no>". Returns the process status: ExitStatus::kSuccess played,
// kCommandFailed the level or the replay could not be read.
int RunReplayCommand(const std::string& levelPath, const std::string& replayPath);

// A level and the replay to play on it.
struct ReplayPair
{
    std::string level;
    std::string replay;
};

// The command with several pairs, played one after another in one process over the same
// services (their start-up paid once): each level is played as a fresh process would play it
// (the GUIDs and the deterministic generator as they were before the first; a pair that cannot
// start so, an earlier level's object still holding a GUID, fails). With one pair the
// output is RunReplayCommand's; with more, one line per pair in order, "replay <n>: state hash
// <16 hex digits> steps <n> collected <n> won <yes|no>" or "replay <n>: failed" (n from 1).
// Returns ExitStatus::kSuccess when every pair played, else kCommandFailed.
int RunReplayCommand(const std::vector<ReplayPair>& pairs);
