// Rendering the preview head of level files: the "-previews" command, which gives the game's
// own levels the picture the level map shows on their tiles.
#pragma once

#include <string>

// The command: for every ".vrk" file of the folder (a system path), loads the level into the
// Simulator as a run would start it, draws it as the Builder shows it and writes the file again
// with that picture as its preview head before the level's text (the text is kept byte for
// byte; a head already there is replaced). Without a display SDL draws off screen, the same
// pictures; when SDL's video cannot start at all it prints why and returns
// ExitStatus::kDisplayFailed, touching nothing. Returns kSuccess when every
// level got its picture, kCommandFailed when a level could not be read or written (the others
// still get theirs).
int RunPreviewCommand(const std::string& folder);
