#!/usr/bin/env bash
# Starts the game on the toolkit's demo screen ("-screen demo") and drives it like a player
# with xdotool: a button switches a lamp on, a box is dragged, a dialog is opened, text is typed
# into its edit box, a message box is opened and Escape closes it. Each step is checked on
# pixels read back from the window. Usage: demo_screen.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
probe="window_probe"
[ -n "${VRIK_WINDOW_PROBE:-}" ] && probe="$VRIK_WINDOW_PROBE"
close_window="close_window"
[ -n "${VRIK_CLOSE_WINDOW:-}" ] && close_window="$VRIK_CLOSE_WINDOW"

rm -rf "$work"
mkdir -p "$work/xdg"
export XDG_DATA_HOME="$work/xdg"
log="$work/stderr.log"
if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: run under xvfb-run" >&2
    exit 1
fi

"$exe" -screen demo > "$work/stdout.log" 2> "$log" &
pid=$!
W=""
for _ in $(seq 1 300); do
    W=$(xdotool search --name '^Vrik2$' 2>/dev/null | head -n 1)
    [ -n "$W" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
fail() {
    echo "FAIL: $*" >&2
    "$probe" "$W" dump "$work/last_frame.ppm" 2>/dev/null
    echo "last frame: $work/last_frame.ppm" >&2
    tail -n 20 "$log" >&2
    kill "$pid" 2>/dev/null
    exit 1
}
[ -n "$W" ] || fail "no game window appeared"

# Waits (up to 10 s) until a rectangle of the window meets a condition on its mean colour
# (r g b) and its count of dark pixels (d): wait_for "what" X Y W H 'awk condition'.
wait_for() {
    local what="$1" x="$2" y="$3" w="$4" h="$5" cond="$6" values=""
    for _ in $(seq 1 50); do
        values=$("$probe" "$W" "$x" "$y" "$w" "$h" 2>/dev/null)
        if [ -n "$values" ] && echo "$values" | awk "{ r = \$1; g = \$2; b = \$3; d = \$4; exit !($cond) }"; then
            echo "ok: $what ($values)"
            return 0
        fi
        sleep 0.2
    done
    fail "$what: got '$values'"
}
move() { xdotool mousemove --window "$W" "$1" "$2"; sleep 0.1; }
click() { move "$1" "$2"; xdotool click 1; sleep 0.2; }

# The screen fades in from black.
wait_for "screen faded in" 10 700 20 20 'b > 150 && r < 120'
wait_for "lamp off" 263 273 4 4 'b > 150 && r < 120'

# A button: the lamp goes on.
click 150 290
wait_for "lamp on after the button press" 263 273 4 4 'r > 180 && g < 80 && b < 80'

# A drag: the box follows the cursor (from the point where the drag began).
move 150 450
xdotool mousedown 1
move 160 450
move 200 450
move 250 450
xdotool mouseup 1
wait_for "box dragged away" 140 440 20 20 'b > 150 && r < 120'
wait_for "box dragged here" 230 440 20 20 'r > 150 && b < 100'

# A dialog with an edit box: click the field and type.
click 150 220
wait_for "dialog open" 330 560 40 10 'r > 150 && g > 140'
click 380 418
xdotool type --window "$W" --delay 50 "hello"
wait_for "typed text in the field" 356 404 150 24 'd > 60'

# The message box opens over the dialog, and Escape closes it.
click 422 525
wait_for "message box open" 325 150 30 20 'r > 200 && g > 200 && b > 180'
xdotool key --window "$W" Escape
wait_for "message box closed by Escape" 325 150 30 20 'r < 120 && b > 100'
wait_for "the dialog stays open" 330 560 40 10 'r > 150 && g > 140'
xdotool key --window "$W" Escape
wait_for "dialog closed by Escape" 330 560 40 10 'b > 150 && r < 120'
"$probe" "$W" dump "$work/last_frame.ppm"

# Close the window like a user and check the log.
for _ in $(seq 1 20); do
    "$close_window" "$W" 2>/dev/null
    for _ in $(seq 1 30); do
        kill -0 "$pid" 2>/dev/null || break 2
        sleep 0.1
    done
done
if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    echo "FAIL: the game did not end after its window was closed" >&2
    exit 1
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status" >&2; cat "$log" >&2; exit 1; }
grep -q "Showing screen 'demo'" "$log" || { echo "FAIL: the demo screen was not shown" >&2; exit 1; }
if grep -E "GUI:|ValidateWidget|has empty|could not be made|must have a|should accompany" "$log"; then
    echo "FAIL: the demo screen logged a layout problem" >&2
    exit 1
fi
echo "PASS"
