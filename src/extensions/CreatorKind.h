// Which Creator is in charge: one name shared by the Creator, the services it installs for the
// level-editor extension and the Simulator, and the game scripts' host.
#pragma once

enum class CreatorKind
{
    kNone = -1, // no Creator: the main menu, the puzzle map, a headless run
    kLevelEditor = 0,
    kBuilder = 1,
};
