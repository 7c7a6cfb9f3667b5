// The game-flow requests the screens make (the World's, unless tests install their own), so
// each screen can be driven and checked without a running World.
#pragma once

#include "util/FileSystem.h"
#include "util/Filepath.h"

#include <string>

class IScreenFlow
{
public:
    virtual ~IScreenFlow() = default;
    virtual void RequestMainMenu() = 0;
    // Null shows the hub list.
    virtual void RequestPuzzleMap(const char* hub) = 0;
    // The level: alias = level name, path = file name.
    virtual void RequestLevel(const Filepath::Path& level, int directory) = 0;
    virtual void RequestLevelEditor(const Filepath::Path& level) = 0;
    virtual std::string GetCurrentHub() const = 0;
    virtual void SetCurrentHub(const char* hub) = 0;
    virtual FileListEntry GetLastPlayedLevel() const = 0;
};

// Borrowed; null goes back to the World.
void SetScreenFlow(IScreenFlow* flow);
// Never null: without a World the World's flow does nothing and answers empty.
IScreenFlow& GetScreenFlow();
