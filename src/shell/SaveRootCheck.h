// The start's check that no other copy of the game runs on the same save root.
#pragma once

class SaveRootLock;

// Takes the save root's lock for this run. When another copy holds it, says so on stderr and,
// once SDL's video runs, in a message box (SDL's, or the game's own notice window where SDL's
// cannot be drawn), and ends the process with ExitStatus::kSaveRootBusy
// before anything of the save root is written. A save root where no lock can be made (read
// only) is logged and the game runs on: it cannot save there anyway.
void TakeSaveRootOrExit(SaveRootLock& lock);
