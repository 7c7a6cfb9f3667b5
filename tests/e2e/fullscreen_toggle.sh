#!/usr/bin/env bash
# Alt+Enter to full screen and back, twice, at the main menu, on Mesa's software rasteriser, where
# the game presents changed rectangles by copying parts of the back buffer to the window: the
# game keeps running, logs no X error, and after each switch draws the whole picture for the
# window as the X server has it. The size each switch logs is the window's, and the title, the
# moon at the right, the Exit button and the bottom right corner look as before the first switch
# (a picture drawn for another size would move or cut them off). This display has no window
# manager, so "full screen" leaves the window as it was while SDL takes it for the display's
# size. A screenshot after each switch is saved.
# Usage: fullscreen_toggle.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
. "$(dirname "$0")/lib.sh"
e2e_begin
export LIBGL_ALWAYS_SOFTWARE=1
start_game ""
wait_log "main menu" '^World: entered the main menu$' 1
grep -q "changed parts of frames are presented on their own" "$log" ||
    fail "the rasteriser presents whole frames: this test needs the path that copies rectangles"
wait_for "Start button" 470 310 20 10 'r > 200 && g > 160 && b < 160'

# name x y w h of the places that must come back as they were.
regions=("title 470 110 85 35" "moon 800 120 70 70" "exit 445 585 130 30" "corner 900 700 120 60")
declare -A before
for region in "${regions[@]}"; do
    read -r name x y w h <<< "$region"
    wait_still "$x" "$y" "$w" "$h"
    before[$name]=$(sample "$x" "$y" "$w" "$h")
done
shot start
window_size() { xdotool getwindowgeometry "$W" | sed -nE 's/^ *Geometry: ([0-9]+x[0-9]+)$/\1/p'; }
start_size=$(window_size)
echo "window: $start_size"

modes=("full screen" windowed "full screen" windowed)
for n in 1 2 3 4; do
    key alt+Return
    # The start logged its own "Window:" line.
    wait_log "switch $n" '^Window: (full screen|windowed), ' $((n + 1))
    line=$(grep -E '^Window: ' "$log" | tail -n 1)
    [[ "$line" == "Window: ${modes[n - 1]}, "* ]] || fail "switch $n: expected ${modes[n - 1]}: $line"
    drawn=$(echo "$line" | sed -nE 's/^Window: [a-z ]+, ([0-9]+x[0-9]+).*/\1/p')
    [ "$drawn" = "$(window_size)" ] ||
        fail "switch $n: the frame is drawn for $drawn in a window of $(window_size)"
    for region in "${regions[@]}"; do
        read -r name x y w h <<< "$region"
        read -r r0 g0 b0 d0 <<< "${before[$name]}"
        wait_for "$name after switch $n" "$x" "$y" "$w" "$h" \
            "r >= $r0 - 12 && r <= $r0 + 12 && g >= $g0 - 12 && g <= $g0 + 12 && b >= $b0 - 12 && b <= $b0 + 12"
    done
    kill -0 "$pid" 2> /dev/null || fail "the game ended after switch $n"
    shot "switch$n"
done
[ "$(window_size)" = "$start_size" ] || fail "the window went from $start_size to $(window_size)"
if grep -q "X error" "$log"; then
    fail "X errors: $(grep "X error" "$log" | head -n 3)"
fi
check_shots start switch1 switch2 switch3 switch4
stop_game
echo "PASS"
