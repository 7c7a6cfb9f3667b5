#!/usr/bin/env bash
# The X server goes away under a running game: the game ends at once with status 1 after a line
# in its log that says why, instead of Xlib's message on the terminal alone.
# Usage: display_lost.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/xdg"
export XDG_DATA_HOME="$work/xdg" ALSOFT_DRIVERS=null SDL_VIDEODRIVER=x11
fail() {
    echo "FAIL: $*" >&2
    tail -n 20 "$work/stderr.log" >&2
    [ -n "${game:-}" ] && kill -9 "$game" 2> /dev/null
    [ -n "${server:-}" ] && kill "$server" 2> /dev/null
    exit 1
}

number_file="$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$number_file" 2> /dev/null &
server=$!
for _ in $(seq 1 200); do
    [ -s "$number_file" ] && break
    sleep 0.05
done
[ -s "$number_file" ] || fail "no X server started"
export DISPLAY=":$(head -n 1 "$number_file")"

"$exe" > "$work/stdout.log" 2> "$work/stderr.log" &
game=$!
for _ in $(seq 1 300); do
    grep -q '^World: entered the main menu$' "$work/stderr.log" && break
    kill -0 "$game" 2> /dev/null || fail "the game ended before its main menu"
    sleep 0.2
done
grep -q '^World: entered the main menu$' "$work/stderr.log" || fail "no main menu"

kill "$server"
wait "$server" 2> /dev/null
server=""
for _ in $(seq 1 100); do
    kill -0 "$game" 2> /dev/null || break
    sleep 0.1
done
kill -0 "$game" 2> /dev/null && fail "the game still runs without its X server"
wait "$game"
status=$?
game=""
[ "$status" = 1 ] || fail "exit status $status, expected 1"
line="the connection to the X server was lost"
grep -q "$line" "$work/stderr.log" || fail "stderr does not say '$line'"
grep -q "$line" "$work/xdg/Brev/Vrik2/log/game.log" || fail "game.log does not say '$line'"
echo "PASS"
