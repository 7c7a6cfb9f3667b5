#!/usr/bin/env bash
# Walks the front end like a player with xdotool: the main menu, Start, a hub of the puzzle
# map, back to the hub list and the menu, the options dialog (switching the music off writes
# settings.ini), and Exit. A screenshot of each screen is saved and checked on sampled pixels.
# Usage: menu_walk.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
probe="window_probe"
[ -n "${VRIK_WINDOW_PROBE:-}" ] && probe="$VRIK_WINDOW_PROBE"

rm -rf "$work"
mkdir -p "$work/xdg"
export XDG_DATA_HOME="$work/xdg"
export ALSOFT_DRIVERS=null
log="$work/stderr.log"
if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: run under xvfb-run" >&2
    exit 1
fi

"$exe" > "$work/stdout.log" 2> "$log" &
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
    tail -n 30 "$log" >&2
    kill "$pid" 2>/dev/null
    exit 1
}
[ -n "$W" ] || fail "no game window appeared"

# Waits (up to 30 s) until a rectangle's mean colour (r g b) and dark-pixel count (d) meet
# the awk condition: wait_for "what" X Y W H 'condition'.
wait_for() {
    local what="$1" x="$2" y="$3" w="$4" h="$5" cond="$6" values=""
    for _ in $(seq 1 150); do
        values=$("$probe" "$W" "$x" "$y" "$w" "$h" 2>/dev/null)
        if [ -n "$values" ] && echo "$values" | awk "{ r = \$1; g = \$2; b = \$3; d = \$4; exit !($cond) }"; then
            echo "ok: $what ($values)"
            return 0
        fi
        sleep 0.2
    done
    fail "$what: got '$values'"
}
shot() { "$probe" "$W" dump "$work/$1.ppm" || fail "no screenshot $1"; }
move() { xdotool mousemove --window "$W" "$1" "$2"; sleep 0.15; }
click() { move "$1" "$2"; xdotool click 1; sleep 0.3; }

# The main menu: a sky-blue back with the sand-coloured Start button.
wait_for "main menu sky" 60 700 20 20 'b > r + 40 && b > g + 20'
wait_for "Start button" 470 310 20 10 'r > 200 && g > 160 && b < 160'
shot main_menu

# Start: the hub list on the green map, with the first hub's button.
click 512 320
wait_for "puzzle map" 980 200 20 20 'g > r + 15 && g > b + 15'
wait_for "first hub button" 358 186 12 8 'r > 200 && g > 160 && b < 160'
shot hub_list

# The first hub's levels: the hub list's buttons are gone, Back is there.
click 422 178
wait_for "level map" 358 186 12 8 'g > r + 15 && g > b + 15'
wait_for "level map back button" 60 710 20 10 'r > 200 && g > 160 && b < 160'
shot level_map

# Back to the hub list, then to the main menu.
click 100 720
wait_for "hub list again" 358 186 12 8 'r > 200 && g > 160 && b < 160'
click 100 720
wait_for "main menu again" 60 700 20 20 'b > r + 40 && b > g + 20'
wait_for "Start button again" 470 310 20 10 'r > 200 && g > 160 && b < 160'

# Options: the music mark goes off and settings.ini says so.
click 512 530
wait_for "options dialog" 330 280 20 10 'r > 220 && g > 210'
shot options
settings=$(find "$work/xdg" -name settings.ini | head -n 1)
[ -n "$settings" ] || fail "no settings.ini"
grep -q "music = true" "$settings" || fail "music was not on at the start: $(cat "$settings")"
wait_for "music mark on" 588 336 6 6 'b < 120 && r > 100'
click 472 339
wait_for "music mark off" 588 336 6 6 'r > 220 && g > 210 && b > 180'
grep -q "music = false" "$settings" || fail "settings.ini did not change: $(cat "$settings")"
shot options_music_off
click 602 484
wait_for "options closed" 330 280 20 10 'b > r + 40'

# Exit through the menu.
click 512 600
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    fail "Exit did not end the game"
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status" >&2; tail -n 30 "$log" >&2; exit 1; }
for s in main_menu hub_list level_map options options_music_off; do
    [ -s "$work/$s.ppm" ] || { echo "FAIL: screenshot $s missing" >&2; exit 1; }
done
echo "PASS"
