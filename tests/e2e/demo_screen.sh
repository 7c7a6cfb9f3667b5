#!/usr/bin/env bash
# Starts the game on the toolkit's demo screen ("-screen demo") and drives it like a player
# with xdotool: a button switches a lamp on, a box is dragged, a dialog is opened, text is typed
# into its edit box, a message box is opened and Escape closes it. Each step is checked on
# pixels read back from the window. Usage: demo_screen.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
. "$(dirname "$0")/lib.sh"
e2e_begin
start_game "" -screen demo

# The screen fades in from black.
wait_for "screen faded in" 10 700 20 20 'b > 150 && r < 120'
wait_for "lamp off" 263 273 4 4 'b > 150 && r < 120'

# A button: the lamp goes on.
click 150 290
wait_for "lamp on after the button press" 263 273 4 4 'r > 180 && g < 80 && b < 80'

# A drag: the box follows the cursor (from the point where the drag began).
move 150 450
press
move 160 450
move 200 450
move 250 450
release
wait_for "box dragged away" 140 440 20 20 'b > 150 && r < 120'
wait_for "box dragged here" 230 440 20 20 'r > 150 && b < 100'

# A dialog with an edit box: click the field and type.
click 150 220
wait_for "dialog open" 330 560 40 10 'r > 150 && g > 140'
# A dialog takes no clicks while it slides in: the field is clicked once it rests.
wait_still 330 400 200 170
click 380 418
type_text hello
wait_for "typed text in the field" 356 404 150 24 'd > 60'

# The message box opens over the dialog, and Escape closes it.
click 422 525
wait_for "message box open" 325 150 30 20 'r > 200 && g > 200 && b > 180'
key Escape
wait_for "message box closed by Escape" 325 150 30 20 'r < 120 && b > 100'
wait_for "the dialog stays open" 330 560 40 10 'r > 150 && g > 140'
key Escape
wait_for "dialog closed by Escape" 330 560 40 10 'b > 150 && r < 120'
"$probe" "$W" dump "$work/last_frame.ppm"

# Close the window like a user and check the log.
stop_game
grep -q "Showing screen 'demo'" "$log" || { echo "FAIL: the demo screen was not shown" >&2; exit 1; }
if grep -E "GUI:|ValidateWidget|has empty|could not be made|must have a|should accompany" "$log"; then
    echo "FAIL: the demo screen logged a layout problem" >&2
    exit 1
fi
echo "PASS"
