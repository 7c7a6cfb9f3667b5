#!/usr/bin/env bash
# Starts the game with the option -worldtour, which leaves each state through the World's
# requests after a second: main menu, puzzle map, a game level (behind the loading screen) and
# the main menu again, then quits. Checks the exit status, the order of the log lines and that
# the level really opened: its script ran, nothing was refused and nothing warned (a new player
# has no profile yet; the tour enters the level's hub first). A tour to a level named by
# its file name opens it; one to a path is refused, neither logged as entered nor kept as the
# profile's last played level.
set -u
exe="$1"
work="$2"

rm -rf "$work"
mkdir -p "$work/xdg"
export XDG_DATA_HOME="$work/xdg"
# Sound goes nowhere, as in every test, rather than warning of no audio device.
export ALSOFT_DRIVERS=null
log="$work/stderr.log"

if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: run under xvfb-run" >&2
    exit 1
fi

"$exe" -worldtour > "$work/stdout.log" 2> "$log" &
pid=$!
# The tour takes about five seconds; a loaded machine gets much longer.
for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the game did not end after its tour" >&2
    tail -n 30 "$log" >&2
    kill -9 "$pid"
    exit 1
fi
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL: exit status $status" >&2
    cat "$log" >&2
    exit 1
fi

expected="$work/expected.txt"
cat > "$expected" <<'LINES'
World: loading screen up
World: loading screen down
World: entered the main menu
World tour: to the puzzle map
World: entered the puzzle map
World tour: to the level forest_01.vrk
World: loading screen up
World: loading screen down
World: entered the creator
World tour: to the main menu
World: entered the main menu
World tour: complete
Finalizing Module: World
LINES
grep -oE '^(World: .*|World tour: .*|Finalizing Module: World)$' "$log" > "$work/actual.txt"
if ! diff -u "$expected" "$work/actual.txt"; then
    echo "FAIL: the World's lines differ" >&2
    exit 1
fi
if grep -qi 'refused' "$log"; then
    echo "FAIL: the tour's level was refused" >&2
    grep -i 'refused' "$log" >&2
    exit 1
fi
# A new player's first start warns of nothing: having no profile yet is a note, and the tour goes
# into the level's hub before the level, as a player does.
if grep -q '^Warning' "$log"; then
    echo "FAIL: the first tour logged warnings" >&2
    grep '^Warning' "$log" >&2
    exit 1
fi
grep -q '^No profile profile.prf yet: a new game begins$' "$log" ||
    { echo "FAIL: the first start did not say it begins a new game" >&2; exit 1; }
if ! grep -qE '^Level script: .*forest_01\.lua$' "$log"; then
    echo "FAIL: the tour's level did not open (its script never ran)" >&2
    exit 1
fi
gamelog="$XDG_DATA_HOME/Brev/Vrik2/log/game.log"
if ! grep -q '^World tour: complete$' "$gamelog" 2>/dev/null; then
    echo "FAIL: $gamelog lacks the end of the tour" >&2
    exit 1
fi

# LEVEL is the file name of one of the game's own levels; a path to the same level is refused.
# tour_with <name> <level>: a tour to that level, its log in $work/<name>.log.
tour_with() {
    timeout 300 "$exe" -worldtour "$2" > /dev/null 2> "$work/$1.log"
    local status=$?
    if [ "$status" -ne 0 ] || ! grep -q '^World tour: complete$' "$work/$1.log"; then
        echo "FAIL: the tour to $2 did not complete (status $status)" >&2
        tail -n 20 "$work/$1.log" >&2
        exit 1
    fi
}
tour_with named forest_02.vrk
if ! grep -q '^World: entered the creator$' "$work/named.log" || grep -q refused "$work/named.log"; then
    echo "FAIL: the tour to forest_02.vrk did not open it" >&2
    exit 1
fi
tour_with path "$(dirname "$exe")/data/levels/game/forest_02.vrk"
if ! grep -q '^Warning: Level .*/forest_02.vrk refused' "$work/path.log"; then
    echo "FAIL: a path given to -worldtour was not refused" >&2
    exit 1
fi
# What is refused is neither entered nor kept: the Creator only says why, and the profile still
# names the level played before as the last one, not the path.
if grep -q '^World: entered the creator$' "$work/path.log" ||
    ! grep -q '^World: the level was refused; the creator shows why$' "$work/path.log"; then
    echo "FAIL: the refused level was logged as entered" >&2
    grep '^World' "$work/path.log" >&2
    exit 1
fi
profile="$XDG_DATA_HOME/Brev/Vrik2/store/cloud/profiles/profile.prf"
if ! strings "$profile" | grep -qx 'forest_02.vrk' || strings "$profile" | grep -q '/.*\.vrk'; then
    echo "FAIL: the profile's last played level is not forest_02.vrk alone" >&2
    strings "$profile" | grep '\.vrk' >&2
    exit 1
fi
tour_with again forest_01.vrk
if grep -q 'last played level' "$work/again.log"; then
    echo "FAIL: the next start found a last played level to ignore" >&2
    grep 'last played level' "$work/again.log" >&2
    exit 1
fi
echo "PASS"
