// Running a level from a recorded replay with no window: the "-replay" command and the level
// reader it uses until the Creator's level files are read here.
#pragma once

#include "util/Filepath.h"

#include <cstdint>
#include <string>

class InputRecorder;
class Simulator;

// Reads the level file at the path into the (empty) Simulator: its "Level" table's
// "Properties" (pictures and ambient preset) and "Objects" ({blueprint, Object = {posx, posy,
// flipped}}); the first object of the blueprint "hero" becomes the hero. The file is read as
// data. Broken objects are skipped with a warning; false when the file or its tables are
// missing (the Simulator then holds what was read).
// The one entry point for loading a level outside the Creator: replaceable by the Creator's
// level reader.
bool LoadLevelForReplay(const Filepath::Path& path, Simulator& simulator);

// Reads "ReplayData" from the file (a data file holding that table at its top level, or
// inside a "Level" table) into the recorder's playback. False with a warning when it is
// missing or broken.
bool LoadReplayFile(const Filepath::Path& path, InputRecorder& recorder);

struct ReplayResult
{
    uint64_t hash = 0;
    bool won = false;
    uint32_t steps = 0;
};

// Plays the replay on the loaded level: a run from the start, one step per recorded frame,
// then the state hash and the win flag of the last step; the run is stopped afterwards.
ReplayResult PlayReplay(Simulator& simulator, InputRecorder& recorder);

// The command: services with no window, the common pack, the level and the replay; prints
// "state hash <16 hex digits>", "steps <n>" and "won <yes|no>". Returns the process status:
// 0 played, 2 the level or the replay could not be read.
int RunReplayCommand(const std::string& levelPath, const std::string& replayPath);
