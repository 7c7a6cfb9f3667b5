#!/usr/bin/env bash
# One game per save root, tried as a player who starts the game twice. While copy A runs, a
# second start on the same save folder is refused: the terminal says another copy is running
# (naming the folder), a message box says it too, the start ends with status 5 and writes
# nothing there, and A plays on. Newer progress that reaches the save folder behind A's back (a
# copy won the first level elsewhere, and its profile is put in A's save folder) is never
# replaced by A's older one: A opens and leaves a level, says it keeps the newer progress and
# saves nothing, and the next start has the win. A copy killed outright (kill -9) leaves no lock
# that stops the next start. Screenshots of the message box and of A's notice are saved in the
# work folder.
# Usage: one_copy.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
. "$(dirname "$0")/lib.sh"
e2e_begin
saves="$XDG_DATA_HOME"
root="$saves/Brev/Vrik2"
profile_of() { find "$1" -name profile.prf | head -n 1; }
# The profile is a checked container of compiled Lua, so its strings are read: after the first
# level's win, Next made the second the last one played.
records_win() { strings "$1" | grep -q -x 'forest_02.vrk'; }

# ---- A copy elsewhere wins the first level (as play_through.sh plays it) ----
export XDG_DATA_HOME="$work/elsewhere"
mkdir -p "$XDG_DATA_HOME"
start_game W
open_first_level
wait_log "the new item" 'New item: terrain_floor' 1
wait_for "the new item's picture" 512 240 10 6 'r > 220 && g > 200 && b > 150'
wait_still 300 150 424 450
click 512 560
wait_for "the hint panel" 285 190 8 8 'r > 220 && g > 210 && b > 170'
click 285 190
wait_for "the hint gone" 285 190 8 8 '!(r > 220 && g > 210 && b > 170)'
drag 125 728 520 620
click 450 40
click 930 40
wait_log "the win" 'Level complete|completed|Unlock credits earned' 1
wait_for "win dialog" 330 330 8 8 'r > 220 && g > 210'
wait_still 300 250 424 300
# The win's credits pay for the balloons: their dialog comes over the win dialog once the chest
# has opened; its OK, once it rests, closes it.
wait_log "the balloons paid for" 'Unlockable obtained: Balloons' 1
wait_for "unlock dialog" 460 532 20 8 'r > 200 && b < 170'
wait_still 260 300 504 300
click_for_pixels "unlock dialog closed" 512 547 500 540 24 10 'b > 170'
wait_for "Next button" 668 490 10 6 'r > 200 && b < 170'
click_for_log "second level" 672 504 'World: entered the creator' 2
stop_game
newer=$(profile_of "$work/elsewhere")
[ -n "$newer" ] && records_win "$newer" || fail "the winning copy saved no win"

# ---- Copy A on the save folder ----
export XDG_DATA_HOME="$saves"
start_game A
apid=$pid
aw=$W
alog=$log
wait_for "A's main menu" 60 700 20 20 'b > r + 40 && b > g + 20'
[ -f "$root/vrik2.lock" ] || fail "A holds no lock file"
[ "$(head -n 1 "$root/vrik2.lock")" = "$apid" ] || fail "the lock file does not name A"

# ---- A second start on the same save folder is refused ----
refused_second_start second_start key

# ---- Newer progress reaches the save folder behind A's back ----
mine=$(profile_of "$root")
[ -n "$mine" ] || fail "A saved no profile"
records_win "$mine" && fail "A's own profile already has the win"
cp "$newer" "$mine"
# A opens the first level (the Builder saves the level as the last one played) and leaves it
# through its menu for the puzzle map.
pid=$apid W=$aw log=$alog
click_for_pixels "A's hub list" 512 320 358 186 12 8 'r > 200 && g > 160 && b < 160'
click 422 178
wait_log "A's level map" 'World: entered the puzzle map' 1
wait_still 100 250 824 300
click 182 360
wait_log "A's first level" 'World: entered the creator' 1
wait_log "A keeps the newer profile" 'was changed by another copy of the game' 1
# A's notice comes first, over the level; then the level's new item (A's progress does not
# have the first level won).
wait_for "A's notice" 330 230 20 10 'r > 220 && g > 210 && b > 180'
wait_still 300 150 424 300
shot newer_progress_kept
click_for_log "A's notice closed" 512 372 'New item: terrain_floor' 1
wait_for "A's new item's picture" 512 240 10 6 'r > 220 && g > 200 && b > 150'
wait_still 300 150 424 450
click 512 560
wait_log "A's new item closed" 'New item dialog closed' 1
click 93 37
wait_for "A's game menu" 512 404 10 6 'r > 200 && g > 160 && b < 160'
click 512 404
wait_log "A back on the map" 'World: entered the puzzle map' 2
cmp -s "$newer" "$mine" || fail "A replaced the newer profile"
stop_game

# ---- The next start has the win; a copy killed outright leaves no lock behind ----
start_game C
wait_for "C's main menu" 60 700 20 20 'b > r + 40 && b > g + 20'
records_win "$(profile_of "$root")" || fail "the win is gone"
grep -q "could not be locked" "$log" && fail "C could not lock the save folder"
kill -9 "$pid"
wait "$pid" 2>/dev/null
start_game D
wait_for "D's main menu after a kill" 60 700 20 20 'b > r + 40 && b > g + 20'
stop_game

check_shots second_start newer_progress_kept
echo "PASS"
