#!/usr/bin/env bash
# Two players on one machine exchange a level through the local store's shared workshop folder,
# driven with xdotool. The first player (one save root) makes a level in the editor, leaves it
# (which saves it with its picture) and publishes it from the level map. The second player (a
# second save root, the same VRIK_WORKSHOP_FOLDER) opens the Workshop hub, browses the
# workshop, finds the level with its title and author, subscribes, goes back (the sync
# downloads it), sees its tile on the hub's level map and plays it. Screenshots of each step go
# into the output folder; the browse screen's is also kept as browse.ppm. A third player browses
# the same folder after others filled it with hostile files. Last, a fourth player without a
# store workshop presses Browse with no web browser to hand the page to, and is told.
# Usage: workshop_exchange.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
. "$(dirname "$0")/lib.sh"
e2e_begin

shared="$work/shared_workshop"
mkdir -p "$shared" "$work/alice" "$work/bob"
has_shared_level() { [ -n "$(find "$work/alice" -path '*custom levels*' -iname 'shared.vrk' | head -n 1)" ]; }
export VRIK_WORKSHOP_FOLDER="$shared"
export USER=alice
export XDG_DATA_HOME="$work/alice"

# ---- Alice: a level made in the editor and published ----
start_game alice
wait_for "main menu" 60 700 20 20 'b > r + 40 && b > g + 20'
click_for_log "editor level map" 512 390 'World: entered the puzzle map' 1
wait_for "new level tile" 100 300 20 10 'r > 220 && g > 210 && b > 190'
click 182 360
wait_for "name dialog" 330 280 20 10 'r > 220 && g > 210'
# The dialog slides in; its field takes keys once it rests.
wait_still 300 250 424 250
type_text Shared
click 422 448
# The tile has the dialog's colour: the new level's file shows the dialog is done.
wait_until "the level file" has_shared_level
wait_for "the level's tile" 320 320 20 10 'r > 220 && g > 210 && b > 190'
click 402 350
wait_log "the editor" 'World: entered the creator' 1
wait_for "help box" 470 535 20 8 'r > 200 && g > 160 && b < 160'
# The box slides in and takes clicks once it rests.
wait_still 420 500 184 60
click_for_pixels "help box closed" 512 542 600 400 20 20 'g > r + 20 && g > b + 20'
wait_for "Play button" 900 30 14 8 'r > 200 && g > 160 && b < 160'
# Leaving through the game menu saves the level with its picture.
click 94 40
wait_for "game menu" 448 392 8 6 'r > 200 && g > 160 && b < 160'
# It slides in; its buttons take clicks once it rests.
wait_still 340 230 340 310
click 512 404
wait_log "back on the level map" 'World: entered the puzzle map' 2
wait_for "the level's tile with its picture" 340 330 20 10 'g > 150 && g > r + 30'
shot alice_level_map
# The tile's publish button; the workshop has no submission of it yet, so it asks.
click 482 325
wait_log "the submission search" 'Workshop: no existing submissions found' 1
# The question has OK and Cancel side by side (the search's box had Cancel alone); it slides in
# before it takes clicks.
wait_for "the publish question" 380 365 20 10 'r > 200 && g > 160 && b < 160'
wait_still 300 250 424 200
shot alice_publish_question
click 422 375
wait_log "the publish" 'Workshop: published \[' 1
shot alice_published
stop_game
item=$(find "$shared/items" -name item.lua | head -n 1)
[ -n "$item" ] || fail "nothing was published into the shared folder"
grep -q 'alice' "$item" || fail "the published item does not name its author"

# ---- Bob: the workshop browsed, the level subscribed to, downloaded and played ----
export USER=bob
export XDG_DATA_HOME="$work/bob"
start_game bob
wait_for "main menu" 60 700 20 20 'b > r + 40 && b > g + 20'
click_for_log "the workshop hub" 512 460 'World: entered the puzzle map' 1
wait_log "the first sync" 'Workshop: 0 subscriptions' 1
wait_for "the browse tile" 100 300 20 10 'r > 220 && g > 210 && b > 190'
shot bob_workshop_hub
click 182 360
wait_log "the browse list" 'Workshop: 1 level to browse' 1
wait_for "the published level's tile" 120 320 20 10 'g > 150 && g > r + 30'
shot browse
click 182 388
wait_log "the subscription" 'Workshop: subscribed to \[' 1
shot bob_subscribed
grep -q "$(basename "$(dirname "$item")")" "$work/bob"/Brev/Vrik2/*/subscriptions.lua 2>/dev/null ||
    grep -rq "$(basename "$(dirname "$item")")" "$work/bob" || fail "the subscription was not kept"
# Back: the hub's own level map, synced, with the downloaded level.
click 100 720
wait_log "the download" 'Workshop: installing updates' 1
wait_for "the downloaded level's tile" 380 345 20 10 'g > 150 && g > r + 30'
shot bob_downloaded
click 402 350
wait_log "the downloaded level plays" 'World: entered the creator' 1
wait_for "the Builder's Play button" 900 30 14 8 'r > 200 && g > 160 && b < 160'
shot bob_playing
click 930 40
shot bob_running
stop_game
# Nothing went wrong on the way (a new player's missing profile is no warning; the empty level
# loses Vrik).
unexpected=$(grep 'Warning' "$log" || true)
[ -z "$unexpected" ] || fail "warnings in the second player's log: $unexpected"

# ---- Dave: the shared folder filled by others with hostile files ----
# Items whose files link out of the folder (to /proc/self/pagemap, to /etc/passwd), twenty that
# name one 16 MB file and claim another size, ten that take the data reader's whole time, a
# title of three lines and one that claims Dave as its owner. Browse lists them all, the refused
# ones marked, under 400 MB; one preview is written per file and nothing from outside is copied.
export USER=dave
export XDG_DATA_HOME="$work/dave"
dave_store="$work/dave/Brev/Vrik2/store"
mkdir -p "$dave_store"
printf 'User = { id = "76561197960265999", name = "dave" }\n' > "$dave_store/user.lua"
alice_file=$(grep -o 'file = [^,]*' "$item" | grep -o '[0-9a-f]\{16\}' | head -n 1)
[ -n "$alice_file" ] || fail "the published item names no content"
cp "$shared/content/$alice_file" "$shared/content/00000000000000c1"
truncate -s 16M "$shared/content/00000000000000c1"
ln -s /etc/passwd "$shared/content/00000000000000c2"
hostile_item() { mkdir -p "$shared/items/$1"; printf 'Item = { id = "%s", %s }\n' "$1" "$2" > "$shared/items/$1/item.lua"; }
for i in $(seq 1 20); do
    hostile_item $((800000 + i)) "title = \"Same file $i\", file = \"00000000000000c1\", filesize = \"1\""
done
hostile_item 800021 'title = "First line\nSecond line\nThird line", file = "00000000000000c1"'
hostile_item 800022 'title = "Passwords", file = "00000000000000c2"'
hostile_item 800023 'title = "Mine?", owner = "76561197960265999"'
mkdir -p "$shared/items/800024"
ln -s /proc/self/pagemap "$shared/items/800024/item.lua"
for i in $(seq 25 34); do
    mkdir -p "$shared/items/8000$i"
    echo "local s = 'x' for i = 1, 18 do s = s .. s end while true do local t = s .. s end" \
        > "$shared/items/8000$i/item.lua"
done
start_game dave
wait_for "main menu" 60 700 20 20 'b > r + 40 && b > g + 20'
click_for_log "the workshop hub" 512 460 'World: entered the puzzle map' 1
wait_log "the first sync" 'Workshop: 0 subscriptions' 1
wait_for "the browse tile" 100 300 20 10 'r > 220 && g > 210 && b > 190'
browse_started=$(date +%s%N)
click 182 360
wait_log "the hostile browse list" 'Workshop: 35 levels to browse' 1
echo "dave: the browse list of 35 items was complete $((($(date +%s%N) - browse_started) / 1000000)) ms after the click"
shot dave_browse_hostile
peak_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
echo "dave: peak memory $((peak_kb / 1024)) MB"
[ "$peak_kb" -lt 409600 ] || fail "peak memory ${peak_kb} kB browsing the hostile folder"
# The list scrolls down to the refused items and the title of three lines.
move 512 400
wheel 4 5
wait_still 100 250 824 300
shot dave_browse_hostile_scrolled
stop_game
previews=$(find "$work/dave" -path '*previews*' -type f | wc -l)
[ "$previews" -eq 2 ] || fail "$previews previews written for two files"
grep -rqs 'root:' "$work/dave" && fail "a file from outside the shared folder was copied"
grep -q 'Store: workshop item 8000[0-9]* refused' "$log" || fail "no item was refused"

# ---- Without a store workshop: Browse opens the web page, and says so when no browser can ----
export USER=carol
export XDG_DATA_HOME="$work/carol"
export VRIK_NO_STORE=1
export VRIK_URL_OPENER=false
start_game carol
wait_for "main menu" 60 700 20 20 'b > r + 40 && b > g + 20'
click_for_log "the workshop hub without a store" 512 460 'World: entered the puzzle map' 1
wait_for "the browse tile" 100 300 20 10 'r > 220 && g > 210 && b > 190'
wait_still 100 250 824 300
click 182 360
wait_log "the failed web page" 'The workshop page could not be opened' 1
wait_for "the message" 400 230 220 20 'r > 220 && g > 210'
shot no_browser
stop_game
unset VRIK_NO_STORE VRIK_URL_OPENER
check_shots dave_browse_hostile dave_browse_hostile_scrolled no_browser alice_level_map alice_publish_question alice_published bob_workshop_hub browse \
    bob_subscribed bob_downloaded bob_playing bob_running
echo "PASS"
