// Caps on counts and lengths in files that come from outside (levels, level indexes,
// profiles). Each sits far above anything the game ships or a player makes by hand, and far
// below what costs a second or a gigabyte; readers check them before they do the work, and
// writers before they write, so a file the game writes always reads back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Limits
{
// Bytes of a player file (level, index, profile, cloud file) the file layer copies or moves
// through memory. Levels and profiles are refused beyond 16 MB; a 2 GB file was copied whole.
constexpr uint64_t kMaxPlayerFileSize = 64u << 20;

// Objects in a level's "Objects" (heroes not counted). Every object carries a script state of
// its own (about 160 KB) and is stepped on every update: 400 cost some 64 MB and a few
// milliseconds a step. The largest shipped level has 19; 25,000 took 49 s and 3.4 GB to open.
constexpr size_t kMaxLevelObjects = 400;
// Items in a level's "ToolbarItems". Each is an object shown in the toolbar; the shipped
// levels offer at most 8, and a 1.5 KB file asking for 20,000 took 57 s and 3.4 GB.
constexpr size_t kMaxToolbarItems = 64;
// Area-force objects (fans, vortices, anti-gravity switches, reflectors) among a level's
// objects and toolbar items together. Each scans every object on every update: 1,000 fans
// took 90 s for 700 steps; 16 cost about 2 ms a step. The shipped levels use at most 3.
constexpr size_t kMaxAreaForceObjects = 16;
// Characters of a level's display name kept on import and in an index; longer names are
// cut. A name is typed in a 2,048-character text box at most; names in the shipped levels
// are under 30. A 2-million-character name made a 40 MB index.
constexpr size_t kMaxLevelNameLength = 256;
// Entries in one custom-level index ("levels.vlq"). With names at their cap an index stays
// under 10 MB, well inside what the data reader accepts.
constexpr size_t kMaxIndexEntries = 2000;
// Collectible records a profile keeps for one level (a level's collectibles are its treats,
// bounded by its objects) and for the whole profile (49 story levels hold 150 treats today).
// A 400-byte profile sharing one 200,000-entry table across levels loaded 1.4 million.
constexpr size_t kMaxProfileRecordsPerLevel = kMaxLevelObjects;
constexpr size_t kMaxProfileRecords = 20000;
} // namespace Limits
