#!/usr/bin/env bash
# Plays the first level as a new player with xdotool: the main menu, Start, the first hub, its
# first level, whose new item is revealed and whose hint panel shows and is clicked away; the
# toolbar item and a treat of the level show their tooltips under the resting cursor; the item
# is dragged to the place its solution uses, Play, the tray at the top fills as Vrik eats the
# treats, the win dialog, Next, and the second level opens. The game is closed and started
# again: the profile on disk still records the first level won. A third start opens the level
# editor: the balloon the win paid for is usable in its toolbar, the flyer (not yet unlocked)
# shows only its outline and a click on it says so. Screenshots of each step are saved in the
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
click_for_pixels "first hub button" 512 320 358 186 12 8 'r > 200 && g > 160 && b < 160'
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
wait_still 300 150 424 450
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
# The cursor resting on the toolbar's item brings up its tooltip above it (the cream frame over
# the green level), then on a treat of the level the treat's own tooltip above the treat.
move 125 728
wait_for "toolbar item's tooltip" 30 640 40 6 'r > 220 && g > 220 && b > 180'
shot tooltip_item
move 300 572
wait_for "treat's tooltip" 175 468 40 6 'r > 220 && g > 220 && b > 180'
[ "$(sample 30 640 40 6 | awk '{ print ($1 < 200) }')" = 1 ] || fail "the item's tooltip stayed"
shot tooltip_treat
# The solution of the first level bridges the gap with the toolbar's floor at (520, 620).
drag 125 728 520 620
shot item_placed
# The fast speed, then Play.
click 450 40
click 930 40
# The tray of the run: an outline per treat of the level; the first one eaten fills its icon.
wait_for "a treat in the tray" 462 94 12 12 'r > 180 && g < 140 && b > 110'
shot tray
wait_log "the win" 'Level complete|completed|Unlock credits earned' 1
wait_for "win dialog" 330 330 8 8 'r > 220 && g > 210'
wait_still 300 250 424 300
shot win_dialog
# The first win pays for an unlockable: its dialog comes over the win dialog, low enough that
# the win's title shows above it (its OK button covers the cream panel); OK reveals the item
# and closes it, then Next.
wait_for "unlock dialog" 460 532 20 8 'r > 200 && b < 170'
wait_still 300 250 424 300
shot unlock_dialog
click 512 547
# Closed: the cream win panel shows again where the unlock dialog's OK button was.
wait_for "unlock dialog closed" 512 534 12 4 'b > 190'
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
click_for_pixels "hub list again" 512 320 358 186 12 8 'r > 200 && g > 160 && b < 160'
shot hub_list_again
profile_records_win || fail "the profile lost the first level after a restart"
stop_game

# ---- Third run: the editor's toolbar follows the unlocks ----
start_game 3
wait_for "main menu for the editor" 60 700 20 20 'b > r + 40 && b > g + 20'
click_for_log "editor level map" 512 390 'World: entered the puzzle map' 1
wait_for "new level tile" 100 300 20 10 'r > 220 && g > 210 && b > 190'
click 182 360
wait_for "name dialog" 330 280 20 10 'r > 220 && g > 210'
wait_still 300 250 424 250
type_text Locks
click 422 448
wait_for "the new level's tile" 320 320 20 10 'r > 220 && g > 210 && b > 190'
# The name dialog slides away over the map (its cream is the tile's) and the list may still be
# sliding the new tile into view: the map comes to rest before the click.
wait_still 60 200 900 300
click 402 350
wait_log "the editor" 'World: entered the creator' 1
wait_for "help box" 470 535 20 8 'r > 200 && g > 160 && b < 160'
# The box slides in and takes clicks once it rests.
wait_still 420 500 184 60
click_for_pixels "help box closed" 512 542 600 400 20 20 'g > r + 20 && g > b + 20'
# The balloon (fifth item) was bought with the win's credits: shown whole, a sky-blue disc.
wait_for "bought balloon" 558 721 14 14 'b > 180 && b > r + 50 && b > g + 20'
shot editor_unlocked
# Six turns of the wheel bring the flyer to the same place: not yet unlocked, it shows only
# its outline (the cream of the toolbar inside a thin ring), and a click says it is locked.
move 500 728
wheel 6
wait_still 60 700 900 60
wait_for "locked flyer's outline" 560 723 10 10 'r > 220 && g > 220 && b > 190'
[ "$(sample 545 708 40 40 | awk '{ print ($4 > 0 || $1 < 250) }')" = 1 ] ||
    fail "no outline where the flyer should be"
click 565 728
wait_for "locked item message" 330 190 20 10 'r > 220 && g > 210 && b > 180'
shot locked_item
stop_game

check_shots main_menu hub_list level_map new_item hint builder tooltip_item tooltip_treat \
    item_placed tray win_dialog unlock_dialog second_level hub_list_again editor_unlocked locked_item
echo "PASS"
