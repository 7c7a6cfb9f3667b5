#!/usr/bin/env bash
# Drives the level editor like an author with xdotool: from the main menu into the editor's
# level map, a new level under a name, the editor with its help box, the creator's buttons and
# the catalogue in the toolbar (scrolled with the wheel), a platform and a treat dragged from
# the toolbar into the level, the platform's radial menu (a copy dragged off it, the platform
# turned upright by a drag from its rotate button), a second treat undone, a run by Play and
# Stop, a test run in the Builder and back, leaving through the menu (which saves the level),
# the level's tile on the map, which opens the level to play in the Builder, and from there the
# editor again, which leaves the saved level as it was: saved by the Save button, everything
# selected and moved by Control+A and by the Select all button, copies pasted by Control+C and
# Control+V and by the Copy and Paste buttons, saved by Control+S. Screenshots of each step go into the
# output folder.
# Usage: level_editor.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
. "$(dirname "$0")/lib.sh"
e2e_begin

level_file() { find "$work/xdg" -path '*custom levels*' -iname 'mytest.vrk' | head -n 1; }
has_level_file() { [ -n "$(level_file)" ]; }
# The objects of the saved level, one line per blueprint and place, without the picture.
level_objects() { strings "$(level_file)" | grep -E 'blueprint|posx|posy'; }

# -framestats logs when a run starts and ends.
start_game "" -framestats
wait_for "main menu" 60 700 20 20 'b > r + 40 && b > g + 20'
shot main_menu

# The editor's level map: the "New level" tile.
click_for_log "editor level map" 512 390 'World: entered the puzzle map' 1
wait_for "new level tile" 100 300 20 10 'r > 220 && g > 210 && b > 190'
shot level_map

# A new level under a name: an empty file and its tile. The map may still be fading in, which
# swallows clicks.
click_for_pixels "name dialog" 182 360 330 280 20 10 'r > 220 && g > 210'
# The dialog slides in; its field takes keys once it rests.
wait_still 300 250 424 250
type_text MyTest
shot name_dialog
click 422 448
wait_for "the level's tile" 320 320 20 10 'r > 220 && g > 210 && b > 190'
wait_until "the level file" has_level_file
shot level_tile

# The editor on the new level: the help box first, then the creator's buttons and toolbar. The
# name dialog slides away and holds the clicks until then: the map comes to rest first.
wait_still 60 200 900 300
click_for_log "the editor's loading" 402 350 'World: loading screen up' $(($(log_count 'World: loading screen up') + 1))
wait_log "the editor" 'World: entered the creator' 1
wait_for "help box" 470 535 20 8 'r > 200 && g > 160 && b < 160'
shot help_box
# The box slides in and takes clicks once it rests.
wait_still 420 500 184 60
click_for_pixels "help box closed" 512 542 600 400 20 20 'g > r + 20 && g > b + 20'
wait_for "Play button" 900 30 14 8 'r > 200 && g > 160 && b < 160'
wait_for "toolbar" 400 752 20 8 'r > 220 && g > 220'
shot editor
# The catalogue scrolls under the wheel.
before=$(sample 60 700 160 60)
move 500 728
wheel 14
wait_still 60 700 160 60
after=$(sample 60 700 160 60)
[ "$before" != "$after" ] || fail "the toolbar did not scroll ($before)"
shot toolbar_scrolled

# Objects come from the toolbar: the platform (the third item on show after 14 steps) and,
# six steps further, the treat are dragged into the level.
drag 345 728 500 420
wait_still 440 400 120 40
shot platform_added
move 500 728
wheel 6
wait_still 60 700 900 60
drag 895 728 300 300
wait_still 280 280 40 40
shot treat_added
# The platform's radial menu: a click selects it and the ring widget lays its seven buttons on a
# circle of 80 round it, clockwise from the right (rotate, copy, lock, hint, picture, forward,
# backward: rotate at its right end, copy below right).
click 500 420
wait_for "the rotate icon" 572 412 16 16 'b > r + 10'
wait_for "the copy icon" 542 474 16 16 'g > r + 10'
wait_still 400 315 210 215
shot radial_menu
# A drag from the copy button takes a copy along and places it where it is let go.
drag 550 482 760 560
wait_for "the copied platform" 700 555 100 8 'r > g && g > b && r < 200'
shot copied
# A drag from the rotate button of the platform, selected again, a quarter turn round it,
# turns it upright.
click 500 420
wait_for "the rotate icon again" 572 412 16 16 'b > r + 10'
wait_still 400 315 210 215
drag 580 420 500 500
wait_for "the platform upright" 495 375 8 40 'r > g && g > b && r < 200'
wait_for "no platform left of the upright one" 420 412 40 16 'g > r + 20'
shot rotated
# Its lock button (below the upright platform's middle, a little left) locks it: the padlock
# turns gold, and the platform stays in the level when it is played instead of going into the
# toolbar.
click_for_pixels "the gold padlock" 482 498 474 494 16 12 'r > b + 60'
shot locked
# A second treat, taken back by the Undo button.
drag 895 728 380 300
wait_still 360 280 40 40
click 930 100
wait_still 360 280 40 40
shot undone
# Play runs the level (the treat falls; stopped before the hero is lost) and Stop puts
# everything back where it was built. A run starts with a fade, which swallows clicks: Stop is
# clicked again until the run has ended. On a machine so busy that the hero is lost before a
# click lands, the lost-hero dialog's button ends the run instead, as the test run below does.
ended=$(($(log_count 'Frame statistics: run ended') + 1))
lost=$(($(log_count 'Creator: the hero is lost') + 1))
click_for_log "the run" 930 40 'Frame statistics: run started' 1
wait_still 20 15 150 50
shot playing
stop_the_run() {
    for _ in 1 2 3; do
        click 930 40
        for _ in $(seq 1 100); do
            if [ "$(log_count 'Creator: the hero is lost')" -ge "$lost" ]; then
                echo "the hero was lost before the stop: the dialog's button ends the run"
                wait_for "the lost-hero dialog" 400 280 220 20 'r > 220 && g > 210'
                wait_still 300 250 424 250
                click_for_pixels "Play button after the lost hero" 512 432 900 30 14 8 \
                    'r > 200 && g > 160 && b < 160'
                return 0
            fi
            [ "$(log_count 'Frame statistics: run ended')" -ge "$ended" ] && return 0
            sleep 0.1
        done
    done
    fail "the run did not end after three clicks on Stop"
}
stop_the_run
wait_for "Play button after the stop" 900 30 14 8 'r > 200 && g > 160 && b < 160'
shot stopped

# The Test button saves the level and starts a test run in the Builder (no editor buttons,
# the test button to go back); Play runs it and Stop ends the run.
# Stop fades the level in again.
loads=$(log_count 'World: loading screen down')
click_for_log "the test run's loading" 750 40 'World: loading screen up' $(($(log_count 'World: loading screen up') + 1))
wait_log "the test run" 'World: loading screen down' $((loads + 1))
wait_for "the test run's Play button" 900 30 14 8 'r > 200 && g > 160 && b < 160'
wait_for "no Undo button in the test run" 900 92 14 8 'g > r + 20'
wait_for "the locked platform in the test run" 495 470 8 40 'r > g && g > b && r < 200'
shot test_run
# The hero falls past everything: the run ends with the lost-hero dialog, whose button builds
# again. The test run fades in first.
wait_still 20 15 150 50
click 930 40
wait_for "the lost-hero dialog" 400 280 220 20 'r > 220 && g > 210'
# It slides in; its button takes clicks once it rests.
wait_still 300 250 424 250
shot test_playing
click_for_pixels "Play button after the test run" 512 432 900 30 14 8 'r > 200 && g > 160 && b < 160'
# The test button of the run goes back to the editor with the level as it was built (the run
# fades in again once the dialog is gone).
click_for_log "the editor's loading again" 750 40 'World: loading screen up' $(($(log_count 'World: loading screen up') + 1))
wait_log "back in the editor" 'World: loading screen down' $((loads + 2))
wait_for "the editor's Undo button" 900 92 14 8 'r > 200 && g > 160 && b < 160'
wait_for "the upright platform after the test" 495 470 8 40 'r > g && g > b && r < 200'
shot back_in_editor

# Leaving through the menu saves the level and shows the map again. The editor fades in first.
click_for_pixels "game menu" 94 40 448 392 8 6 'r > 200 && g > 160 && b < 160'
# It slides in; its buttons take clicks once it rests.
wait_still 340 230 340 310
shot game_menu
click 512 404
wait_log "back on the level map" 'World: entered the puzzle map' 2
wait_for "the level's tile with its picture" 340 330 20 10 'g > 150 && g > r + 30'
shot level_map_again
level_objects > "$work/objects1.txt"
grep -q 'vrik_happy' "$work/objects1.txt" || fail "the saved level has no hero"
[ "$(grep -c '\[platform\]' "$work/objects1.txt")" -eq 2 ] ||
    fail "the saved level's platforms (one copied): $(cat "$work/objects1.txt")"
[ "$(grep -c '\[treat\]' "$work/objects1.txt")" -eq 1 ] || fail "the saved level's treats (one undone): $(cat "$work/objects1.txt")"
grep -A2 '\[treat\]' "$work/objects1.txt" | grep -q 'posy = 300\.0' ||
    fail "the treat is not back where it was built: $(cat "$work/objects1.txt")"
[ "$(grep -c blueprint "$work/objects1.txt")" -eq 6 ] || fail "the saved level's objects: $(cat "$work/objects1.txt")"
grep -q 'locked = true' <(strings "$(level_file)" | grep -B20 'PlatformExtension') ||
    fail "no saved platform is locked"
# The turned platform's facing points along y: its facing particle is off its row.
strings "$(level_file)" | awk '/blueprint = \[\[platform\]\]/ { p = 1 } p && /posy =/ { y = $3 + 0 }
    p && /facing_particle_y =/ { if ($3 + 0 != y) turned = 1 } p && /facing_particle_x =/ { p = 0 }
    END { exit !turned }' || fail "no saved platform is turned: $(strings "$(level_file)" | grep -E 'blueprint|pos|facing')"
grep -A2 '\[platform\]' "$work/objects1.txt" | grep -q 'posx = 760\.0' ||
    fail "the copy is not where it was let go: $(cat "$work/objects1.txt")"

# The level's tile opens it to play in the Builder: the built level without the editor's
# buttons; Play runs it and Stop ends the run. The map fades in first.
click_for_log "the Builder's loading" 402 350 'World: loading screen up' $(($(log_count 'World: loading screen up') + 1))
wait_log "the level in the Builder" 'World: entered the creator' 2
wait_for "the Builder's Play button" 900 30 14 8 'r > 200 && g > 160 && b < 160'
wait_for "no editor buttons in the Builder" 900 92 14 8 'g > r + 20'
wait_for "the upright platform in the Builder" 495 470 8 40 'r > g && g > b && r < 200'
shot builder
wait_still 20 15 150 50
click 930 40
wait_for "the lost-hero dialog in the Builder" 400 280 220 20 'r > 220 && g > 210'
# It slides in; its button takes clicks once it rests.
wait_still 300 250 424 250
shot builder_playing
click_for_pixels "Play button after the run" 512 432 900 30 14 8 'r > 200 && g > 160 && b < 160'
# The Builder's test button opens the editor on it: the level reopens as it was saved.
loads=$(log_count 'World: loading screen down')
click_for_log "the editor's loading once more" 750 40 'World: loading screen up' $(($(log_count 'World: loading screen up') + 1))
wait_log "the editor again" 'World: loading screen down' $((loads + 1))
wait_for "the editor's Undo button again" 900 92 14 8 'r > 200 && g > 160 && b < 160'
wait_for "toolbar again" 400 752 20 8 'r > 220 && g > 220'
wait_for "the upright platform again" 495 470 8 40 'r > g && g > b && r < 200'
wait_for "the copy again" 700 555 100 8 'r > g && g > b && r < 200'
shot editor_again
# The Save button writes the level as it stands, unchanged by the visit, and says so beside it.
# The editor fades in first.
saves=$(log_count 'LevelEditor: saved')
click_for_log "saved by the button" 434 100 'LevelEditor: saved' $((saves + 1))
shot saved
level_objects > "$work/objects2.txt"
diff "$work/objects1.txt" "$work/objects2.txt" > "$work/objects.diff" ||
    fail "the level changed on a second visit: $(cat "$work/objects.diff")"
# Control+A selects everything: the arrow keys then move it all; Control+S saves.
move 900 300
key ctrl+a
for _ in 1 2 3 4 5; do key Right; done
key ctrl+s
wait_log "saved by Control+S" 'LevelEditor: saved' $((saves + 2))
level_objects > "$work/objects3.txt"
grep -A2 '\[treat\]' "$work/objects3.txt" | grep -q 'posx = 305\.0' ||
    fail "Control+A did not select the treat: $(cat "$work/objects3.txt")"
grep -A2 '\[platform\]' "$work/objects3.txt" | grep -q 'posx = 765\.0' ||
    fail "Control+A did not select the copied platform: $(cat "$work/objects3.txt")"
# The Select all button does the same: everything moves back.
click 900 300
click 566 100
for _ in 1 2 3 4 5; do key Left; done
click 434 100
wait_log "saved again" 'LevelEditor: saved' $((saves + 3))
level_objects > "$work/objects4.txt"
diff "$work/objects2.txt" "$work/objects4.txt" > "$work/objects4.diff" ||
    fail "the Select all button did not move everything back: $(cat "$work/objects4.diff")"
# Copy and paste by key: the treat, copied with Control+C, hangs under the cursor; Control+V
# places one where it hangs, and a click places the copy itself.
click 900 300
click 300 300
key ctrl+c
move 380 260
key ctrl+v
move 460 260
click 460 260
shot pasted_by_key
# Copy and paste by button: the copied platform selected, the Copy button hangs a copy under
# the cursor, a click places it; the Paste button hangs another, placed by a click.
click 900 300
click 760 560
click 672 100
move 280 470
click 280 470
click 778 100
move 280 540
click 280 540
shot pasted_by_button
click 434 100
wait_log "saved with the copies" 'LevelEditor: saved' $((saves + 4))
level_objects > "$work/objects5.txt"
[ "$(grep -c '\[treat\]' "$work/objects5.txt")" -eq 3 ] ||
    fail "copy and paste by key: $(cat "$work/objects5.txt")"
[ "$(grep -c '\[platform\]' "$work/objects5.txt")" -eq 4 ] ||
    fail "copy and paste by button: $(cat "$work/objects5.txt")"
click 94 40
wait_for "game menu again" 448 392 8 6 'r > 200 && g > 160 && b < 160'
wait_still 340 230 340 310
click 512 404
wait_log "the level map once more" 'World: entered the puzzle map' 3

stop_game
check_shots main_menu level_map name_dialog level_tile help_box editor toolbar_scrolled \
    platform_added treat_added radial_menu copied rotated locked undone playing stopped test_run \
    test_playing back_in_editor game_menu level_map_again builder builder_playing editor_again \
    saved pasted_by_key pasted_by_button
echo "PASS"
