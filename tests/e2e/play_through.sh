#!/usr/bin/env bash
# Plays the first level as a new player with xdotool: the main menu, Start, the first hub, its
# first level; the level's toolbar item is dragged to the place its solution uses, Play, the
# win dialog, Next, and the second level opens. The game is closed and started again: the
# profile on disk still records the first level won. Screenshots of each step are saved in the
# work folder and checked on sampled pixels.
# Usage: play_through.sh <vrik2> <work folder>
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
export ALSOFT_DRIVERS=null
if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: run under xvfb-run" >&2
    exit 1
fi

pid=""
W=""
log=""
# Starts the game (run number $1) and finds its window by its process.
start_game() {
    log="$work/stderr$1.log"
    "$exe" > "$work/stdout$1.log" 2> "$log" &
    pid=$!
    W=""
    for _ in $(seq 1 300); do
        W=$(xdotool search --pid "$pid" 2>/dev/null | head -n 1)
        [ -n "$W" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    [ -n "$W" ] || fail "no game window appeared"
}
fail() {
    echo "FAIL: $*" >&2
    [ -n "$W" ] && "$probe" "$W" dump "$work/last_frame.ppm" 2>/dev/null
    echo "last frame: $work/last_frame.ppm" >&2
    [ -n "$log" ] && tail -n 30 "$log" >&2
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}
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
# Waits (up to 60 s) until the log holds a line matching the pattern $2 at least $3 times.
wait_log() {
    for _ in $(seq 1 300); do
        [ "$(grep -c -E "$2" "$log")" -ge "$3" ] && { echo "ok: $1"; return 0; }
        sleep 0.2
    done
    fail "$1: no line '$2' (x$3) in the log"
}
shot() { "$probe" "$W" dump "$work/$1.ppm" || fail "no screenshot $1"; }
move() { xdotool mousemove --window "$W" "$1" "$2"; sleep 0.15; }
click() { move "$1" "$2"; xdotool click 1; sleep 0.3; }
# Presses at ($1,$2), moves in steps to ($3,$4) and releases there.
drag() {
    move "$1" "$2"
    xdotool mousedown 1
    sleep 0.3
    local i
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove --window "$W" $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10))
        sleep 0.08
    done
    sleep 0.3
    xdotool mouseup 1
    sleep 0.4
}
stop_game() {
    "$close_window" "$W" 2>/dev/null
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid"
        fail "closing the window did not end the game"
    fi
    wait "$pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    pid=""
}
profile_records_win() {
    local profile
    profile=$(find "$work/xdg" -name 'profile.prf' | head -n 1)
    [ -n "$profile" ] || return 1
    # The profile is a checked container of compiled Lua, so its strings are read: the win's
    # credits bought the first unlockable, and the last level played is the second one.
    local texts
    texts=$(strings "$profile")
    echo "$texts" | grep -q -x 'Balloons' && echo "$texts" | grep -q -x 'forest_02.vrk'
}

# ---- First run: a new player ----
start_game 1
wait_for "main menu" 60 700 20 20 'b > r + 40 && b > g + 20'
shot main_menu
click 512 320
wait_for "first hub button" 358 186 12 8 'r > 200 && g > 160 && b < 160'
shot hub_list
click 422 178
wait_log "first hub's level map" 'World: entered the puzzle map' 1
sleep 1
shot level_map
click 182 360
wait_log "first level" 'World: entered the creator' 1
# The Builder: the toolbar's bar along the bottom, the Play button.
wait_for "toolbar" 500 750 20 8 'r > 150 && g > 120'
wait_for "Play button" 866 30 14 8 'r > 180 && g > 140 && b < 160'
shot builder
# The solution of the first level bridges the gap with the toolbar's floor at (520, 620).
drag 125 728 520 620
shot item_placed
# The fast speed, then Play.
click 450 40
click 930 40
wait_log "the win" 'Level complete|completed|Unlock credits earned' 1
wait_for "win dialog" 330 330 8 8 'r > 220 && g > 210'
sleep 3
shot win_dialog
# The first win pays for an unlockable: its dialog comes over the win dialog (its OK button
# covers the cream panel); OK reveals the item and closes it, then Next.
wait_for "unlock dialog" 460 466 20 8 'r > 200 && b < 170'
sleep 1
shot unlock_dialog
click 512 481
wait_for "unlock dialog closed" 460 466 20 8 'b > 190'
wait_for "Next button" 668 490 10 6 'r > 200 && b < 170'
click 632 504
wait_log "second level" 'World: entered the creator' 2
wait_for "second level's toolbar" 500 750 20 8 'r > 150 && g > 120'
shot second_level
profile_records_win || fail "the profile does not record the first level won"
stop_game

# ---- Second run: the progress is kept ----
start_game 2
wait_for "main menu again" 60 700 20 20 'b > r + 40 && b > g + 20'
click 512 320
wait_for "hub list again" 358 186 12 8 'r > 200 && g > 160 && b < 160'
shot hub_list_again
profile_records_win || fail "the profile lost the first level after a restart"
stop_game

for s in main_menu hub_list level_map builder item_placed win_dialog unlock_dialog second_level hub_list_again; do
    [ -s "$work/$s.ppm" ] || { echo "FAIL: screenshot $s missing" >&2; exit 1; }
done
echo "PASS"
