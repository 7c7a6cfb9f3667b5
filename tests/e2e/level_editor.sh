#!/usr/bin/env bash
# Drives the level editor like an author with xdotool: from the main menu into the editor's
# level map, a new level under a name, the editor with its help box, the creator's buttons and
# the catalogue in the toolbar (scrolled with the wheel), a platform and a treat dragged from
# the toolbar into the level (a second treat undone), a run by Play and Stop, leaving through the menu (which saves
# the level), the level's tile on the map, and a second visit that leaves the saved level as it
# was. Screenshots of each step go into the output folder.
# Usage: level_editor.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
. "$(dirname "$0")/lib.sh"
e2e_begin

level_file() { find "$work/xdg" -path '*custom levels*' -name 'mytest.vrk' | head -n 1; }
# The objects of the saved level, one line per blueprint and place, without the picture.
level_objects() { strings "$(level_file)" | grep -E 'blueprint|posx|posy'; }

start_game ""
wait_for "main menu" 60 700 20 20 'b > r + 40 && b > g + 20'
shot main_menu

# The editor's level map: the "New level" tile.
click 512 390
wait_log "editor level map" 'World: entered the puzzle map' 1
wait_for "new level tile" 100 300 20 10 'r > 220 && g > 210 && b > 190'
shot level_map

# A new level under a name: an empty file and its tile.
click 182 360
wait_for "name dialog" 330 280 20 10 'r > 220 && g > 210'
xdotool type --window "$W" --delay 50 "MyTest"
shot name_dialog
click 422 448
wait_for "the level's tile" 320 320 20 10 'r > 220 && g > 210 && b > 190'
[ -n "$(level_file)" ] || fail "no level file was made"
shot level_tile

# The editor on the new level: the help box first, then the creator's buttons and toolbar.
click 402 350
wait_log "the editor" 'World: entered the creator' 1
wait_for "help box" 470 535 20 8 'r > 200 && g > 160 && b < 160'
shot help_box
click 512 542
wait_for "help box closed" 600 400 20 20 'g > r + 20 && g > b + 20'
wait_for "Play button" 900 30 14 8 'r > 200 && g > 160 && b < 160'
wait_for "toolbar" 400 752 20 8 'r > 220 && g > 220'
shot editor
# The catalogue scrolls under the wheel.
before=$(sample 60 700 160 60)
move 500 728
for _ in $(seq 1 14); do
    xdotool click 5
    sleep 0.1
done
sleep 1.5
after=$(sample 60 700 160 60)
[ "$before" != "$after" ] || fail "the toolbar did not scroll ($before)"
shot toolbar_scrolled

# Objects come from the toolbar: the platform (the third item on show after 14 steps) and,
# six steps further, the treat are dragged into the level.
drag 345 728 500 420
sleep 0.5
shot platform_added
move 500 728
for _ in $(seq 1 6); do
    xdotool click 5
    sleep 0.1
done
sleep 1.5
drag 895 728 300 300
sleep 0.5
shot treat_added
# A second treat, taken back by the Undo button.
drag 895 728 380 300
sleep 0.5
click 930 100
sleep 0.5
shot undone
# Play runs the level (the treat falls; stopped before the hero is lost) and Stop puts
# everything back where it was built.
click 930 40
sleep 0.6
shot playing
click 930 40
sleep 1.5
wait_for "Play button after the stop" 900 30 14 8 'r > 200 && g > 160 && b < 160'
shot stopped

# Leaving through the menu saves the level and shows the map again.
click 94 40
wait_for "game menu" 448 392 8 6 'r > 200 && g > 160 && b < 160'
shot game_menu
click 512 404
wait_log "back on the level map" 'World: entered the puzzle map' 2
wait_for "the level's tile with its picture" 330 330 20 10 'g > 150 && g > r + 30'
shot level_map_again
level_objects > "$work/objects1.txt"
grep -q 'vrik_happy' "$work/objects1.txt" || fail "the saved level has no hero"
grep -q '\[platform\]' "$work/objects1.txt" || fail "the saved level has no platform: $(cat "$work/objects1.txt")"
[ "$(grep -c '\[treat\]' "$work/objects1.txt")" -eq 1 ] || fail "the saved level's treats (one undone): $(cat "$work/objects1.txt")"
grep -A2 '\[treat\]' "$work/objects1.txt" | grep -q 'posy = 300\.0' ||
    fail "the treat is not back where it was built: $(cat "$work/objects1.txt")"
[ "$(grep -c blueprint "$work/objects1.txt")" -eq 5 ] || fail "the saved level's objects: $(cat "$work/objects1.txt")"

# A second visit leaves the level as it was.
click 402 350
wait_log "the editor again" 'World: entered the creator' 2
wait_for "toolbar again" 400 752 20 8 'r > 220 && g > 220'
shot editor_again
click 94 40
wait_for "game menu again" 448 392 8 6 'r > 200 && g > 160 && b < 160'
click 512 404
wait_log "the level map once more" 'World: entered the puzzle map' 3
level_objects > "$work/objects2.txt"
diff "$work/objects1.txt" "$work/objects2.txt" > "$work/objects.diff" ||
    fail "the level changed on a second visit: $(cat "$work/objects.diff")"

stop_game
check_shots main_menu level_map name_dialog level_tile help_box editor toolbar_scrolled \
    platform_added treat_added undone playing stopped \
    game_menu level_map_again editor_again
echo "PASS"
