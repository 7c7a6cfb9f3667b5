#!/usr/bin/env bash
# A second start refused on an X server without the core fonts (run it on "Xvfb -fp built-ins",
# like a fresh system or some XWayland set-ups): SDL's message box draws its text with those
# fonts and cannot be shown there, so the game's own window tells the player that another copy
# is running, with the text in the game's font, and its OK button answers it. The terminal says
# the same and the start ends with status 5, writing nothing. The window's picture is saved in
# the work folder (second_start_no_core_fonts.ppm).
# Usage: second_copy_notice.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
. "$(dirname "$0")/lib.sh"
e2e_begin
root="$XDG_DATA_HOME/Brev/Vrik2"

# The server lacks every font SDL's box asks for (its pattern for UTF-8 text, then Latin-1).
for pattern in '-*-*-medium-r-normal--*-120-*-*-*-*-*-*' '-*-*-medium-r-normal--0-120-*-*-p-0-iso8859-1'; do
    [ -z "$(xlsfonts -fn "$pattern" 2>/dev/null)" ] ||
        fail "the X server has the core fonts ($pattern): run it with -fp built-ins"
done

start_game A
apid=$pid
wait_for "A's main menu" 60 700 20 20 'b > r + 40 && b > g + 20'
refused_second_start second_start_no_core_fonts ok
stop_game
check_shots second_start_no_core_fonts
echo "PASS"
