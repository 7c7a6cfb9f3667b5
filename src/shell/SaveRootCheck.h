// The start's check that no other copy of the game runs on the same save root.
#pragma once

class SaveRootLock;

// Takes the save root's lock for this run. When another copy holds it, says so on stderr and,
// once SDL's video runs, in a message box (SDL's, or the game's own notice window where SDL's
// cannot be drawn), and ends the process with ExitStatus::kSaveRootBusy before anything of the
// save root is written. A save root that is there but cannot be locked (a lock file that is a
// folder with files in it, on a save folder that cannot be locked itself) is told the same way,
// with why, and ends it with ExitStatus::kSaveRootUnlocked: two copies could then run on it. A
// save root that cannot be made at all holds nothing to guard: the game runs on (it saves
// nothing) with a warning. A lock file that was replaced is logged.
void TakeSaveRootOrExit(SaveRootLock& lock);
