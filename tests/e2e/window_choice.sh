#!/usr/bin/env bash
# Full screen or a window from the command line, through short tours of the game (-worldtour):
# --fullscreen lasts one run and leaves the saved choice alone; --windowed opens a window and
# saves that choice, so it undoes a saved full screen; a plain start then follows the settings.
# Usage: window_choice.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
. "$(dirname "$0")/lib.sh"
e2e_begin
settings="$XDG_DATA_HOME/Brev/Vrik2/settings.ini"

saved_windowed() { sed -nE 's/^\s*windowed = (true|false),?$/\1/p' "$settings"; }
# The window mode of a run, as the graphics engine logged it.
mode_of() { sed -nE 's/^Window: (full screen|windowed).*/\1/p' "$work/$1.err" | head -n 1; }

tour first
[ "$(saved_windowed)" = true ] || fail "a first start saved windowed = $(saved_windowed)"
[ "$(mode_of first)" = windowed ] || fail "a first start opened $(mode_of first)"

tour full --fullscreen
[ "$(mode_of full)" = "full screen" ] || fail "--fullscreen opened $(mode_of full)"
[ "$(saved_windowed)" = true ] || fail "--fullscreen changed the saved choice"

tour plain
[ "$(mode_of plain)" = windowed ] || fail "the start after --fullscreen opened $(mode_of plain)"

# A saved full screen (as Alt+Enter leaves it) is undone by --windowed, for good.
sed -i -E 's/^(\s*windowed = )true/\1false/' "$settings"
[ "$(saved_windowed)" = false ] || fail "could not save a full screen for the test"
tour saved-full
[ "$(mode_of saved-full)" = "full screen" ] || fail "a saved full screen opened $(mode_of saved-full)"
tour undo --windowed
[ "$(mode_of undo)" = windowed ] || fail "--windowed opened $(mode_of undo)"
[ "$(saved_windowed)" = true ] || fail "--windowed did not save the window"
tour after
[ "$(mode_of after)" = windowed ] || fail "the start after --windowed opened $(mode_of after)"
echo "PASS"
