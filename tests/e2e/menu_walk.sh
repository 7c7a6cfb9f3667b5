#!/usr/bin/env bash
# Walks the front end like a player with xdotool: the main menu, Start, a hub of the puzzle
# map, back to the hub list and the menu, the options dialog (switching the music off writes
# settings.ini; the usage-data switch goes on and off again), and Exit. A screenshot of each screen is saved and checked on sampled pixels.
# Usage: menu_walk.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
. "$(dirname "$0")/lib.sh"
e2e_begin
start_game ""

# The main menu: a sky-blue back with the sand-coloured Start button.
wait_for "main menu sky" 60 700 20 20 'b > r + 40 && b > g + 20'
wait_for "Start button" 470 310 20 10 'r > 200 && g > 160 && b < 160'
shot main_menu

# Start: the hub list on the green map, with the first hub's button.
click_for_pixels "puzzle map" 512 320 980 200 20 20 'g > r + 15 && g > b + 15'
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

# Options: the music switch goes off and settings.ini says so.
click_for_pixels "options dialog" 512 530 330 280 20 10 'r > 220 && g > 210'
shot options
settings=$(find "$work/xdg" -name settings.ini | head -n 1)
[ -n "$settings" ] || fail "no settings.ini"
grep -q "music = true" "$settings" || fail "music was not on at the start: $(cat "$settings")"
# The dialog's panel covers the Options button under it whole (no sliver below its edge).
wait_for "options button covered" 480 540 60 8 'r > 220 && g > 210'
# The music switch beside its button: green "On", then grey "Off".
wait_for "music switch on" 594 309 4 10 'g > r + 50 && g > b + 50'
click 472 314
wait_for "music switch off" 594 309 4 10 'r > 150 && g > 150 && r - b < 40 && g - r < 20'
grep -q "music = false" "$settings" || fail "settings.ini did not change: $(cat "$settings")"
shot options_music_off
# Usage data starts off; its switch turns it on (an install id is saved) and off (forgotten).
wait_for "usage data switch off" 594 419 4 10 'r > 150 && g > 150 && r - b < 40 && g - r < 20'
grep -q "metrics = false" "$settings" || fail "usage data was not off at the start"
click 472 424
wait_for "usage data switch on" 594 419 4 10 'g > r + 50 && g > b + 50'
grep -q "metrics = true" "$settings" || fail "the usage data switch did not save: $(cat "$settings")"
grep -qE "metrics_id = (\[\[|\")[0-9a-f]{32}" "$settings" || fail "no install id with usage data on"
shot options_usage_on
click 472 424
wait_for "usage data switch off again" 594 419 4 10 'r > 150 && g > 150 && r - b < 40 && g - r < 20'
grep -q "metrics = false" "$settings" || fail "usage data did not go off"
grep -q "metrics_id" "$settings" && fail "the install id stayed after usage data went off"
click 602 504
wait_for "options closed" 330 280 20 10 'b > r + 40'

# Exit through the menu, once the options dialog has slid away (it holds the clicks until then).
# The game may end before it has logged the click, so the click is not waited on; it is sent
# again while the game still runs ten seconds later.
wait_still 320 300 380 250
move 512 600
for _ in 1 2 3; do
    xdotool click 1
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break 2
        sleep 0.1
    done
done
wait_exit "Exit did not end the game"
check_shots main_menu hub_list level_map options options_music_off options_usage_on
echo "PASS"
