#!/usr/bin/env bash
# A level whose own script keeps the game busy: on every frame it hands the pattern matcher a
# pattern that backtracks for most of its budget (a little more of it, and the game would hold
# for seconds in Lua's own matcher). The player opens the level as usual (the main menu, the
# first hub, its first level): the game keeps answering, and a few seconds later the level is
# stopped with the reason shown ("took too long each frame"). With the same script running, a
# quit signal (SIGTERM) and the window's close each end the game within 5 s, cleanly (status 0,
# the modules finalized); the profile the game saved as the level opened is on disk, whole, and
# the next start reads it. Screenshots are kept in the work folder.
# Usage: frozen_script.sh <game folder> <work folder>
set -u
game_dir="$(realpath "$1")"
work="$(realpath -m "$2")"
. "$(dirname "$0")/lib.sh"
e2e_begin
cp -r "$game_dir" "$work/game"
exe="$work/game/vrik2"
script="$work/game/data/levels/game/forest_01.lua"
cp "$script" "$work/forest_01.lua"
cat > "$script" << 'EOF'
local s, p = ("a"):rep(20), ("a?"):rep(20) .. ("a"):rep(20)
function OnUpdateGUI() string.find(s, p) end
function OnUpdateNotPlaying() string.find(s, p) end
EOF
profile() { find "$work/xdg" -name 'profile.prf' | head -n 1; }
# The profile records the level as the last one played (it is a checked container of compiled
# Lua, so its strings are read) and was not set aside as unreadable.
profile_whole() {
    local file
    file=$(profile)
    [ -n "$file" ] && strings "$file" | grep -q -x 'forest_01.vrk' && [ ! -e "$file.bak" ]
}

# Starts the game (run tag $1) and opens the first level of the first hub.
open_level() {
    start_game "$1"
    open_first_level
}

# Waits up to 5 s for the game to end after $1 and checks it ended cleanly.
expect_quick_end() {
    local ended=no
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2> /dev/null || { ended=yes; break; }
        sleep 0.1
    done
    if [ "$ended" = no ]; then
        kill -9 "$pid"
        fail "the game still ran 5 s after $1"
    fi
    wait "$pid"
    local status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "exit status $status after $1"
    grep -q "Finalizing Module: World" "$log" || fail "the game did not shut down after $1"
    grep -q "stopped: its script was stopped by a quit request" "$log" &&
        echo "ok: the script's run was cut short by $1"
    echo "ok: the game ended after $1"
}

# ---- The level is stopped, and says why ----
open_level 1
wait_log "the level stopped" 'stopped: its script took too long each frame' 1
wait_still 300 250 424 300
shot stopped
stop_game
profile_whole || fail "the profile does not hold the level"

# ---- A quit signal while the script runs ----
open_level 2
sleep 1
kill -TERM "$pid"
expect_quick_end "SIGTERM"
profile_whole || fail "the profile is not whole after SIGTERM"

# ---- The window's close while the script runs ----
open_level 3
sleep 1
"$close_window" "$W"
expect_quick_end "the window's close"
profile_whole || fail "the profile is not whole after the window's close"

# ---- The next start reads the profile ----
cp "$work/forest_01.lua" "$script"
start_game 4
wait_for "main menu again" 60 700 20 20 'b > r + 40 && b > g + 20'
profile_whole || fail "the next start set the profile aside"
stop_game
check_shots stopped
rm -rf "$work/game"
echo "PASS"
