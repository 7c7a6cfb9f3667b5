#!/usr/bin/env bash
# Plays the first level as a new player with xdotool: the main menu, Start, the first hub, its
# first level, whose new item is revealed and whose hint panel shows and is clicked away; the
# level's toolbar item is dragged to the place its solution uses, Play, the
# win dialog, Next, and the second level opens. The game is closed and started again: the
# profile on disk still records the first level won. Screenshots of each step are saved in the
# work folder and checked on sampled pixels.
# Usage: play_through.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
. "$(dirname "$0")/lib.sh"
e2e_begin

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
wait_still 100 250 824 300
shot level_map
click 182 360
wait_log "first level" 'World: entered the creator' 1
# The first level hands out its first item: the new-item dialog reveals it (the item on a cream
# badge above its named panel), and a click once the panel is up closes it.
wait_log "the new item" 'New item: terrain_floor' 1
wait_for "the new item's picture" 512 240 10 6 'r > 220 && g > 200 && b > 150'
sleep 1.5
shot new_item
click 512 560
wait_log "the new item dialog closed" 'New item dialog closed' 1
# Then the level's hint: a cream panel at the top saying what to do, an arrow to the gap. A
# click on the panel sends it away.
wait_for "the hint panel" 285 190 8 8 'r > 220 && g > 210 && b > 170'
wait_for "the hint's arrow" 514 528 12 8 'r > 200 && g > 90 && g < 190 && b < 90'
shot hint
click 285 190
wait_for "the hint gone" 285 190 8 8 '!(r > 220 && g > 210 && b > 170)'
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
wait_still 300 250 424 300
shot win_dialog
# The first win pays for an unlockable: its dialog comes over the win dialog (its OK button
# covers the cream panel); OK reveals the item and closes it, then Next.
wait_for "unlock dialog" 460 466 20 8 'r > 200 && b < 170'
wait_still 300 250 424 300
shot unlock_dialog
click 512 481
# Closed: the cream win panel shows again where the unlock dialog's OK button was.
wait_for "unlock dialog closed" 512 468 12 4 'b > 190'
wait_for "Next button" 668 490 10 6 'r > 200 && b < 170'
click 672 504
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

check_shots main_menu hub_list level_map new_item hint builder item_placed win_dialog unlock_dialog second_level \
    hub_list_again
echo "PASS"
