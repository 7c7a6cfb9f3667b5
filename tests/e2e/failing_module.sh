#!/usr/bin/env bash
# A game folder without its string table: the module that loads it fails, the program ends with
# status 4 (a service failed to start) and the last log line names that module.
set -u
game_dir="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/xdg"
cp -r "$game_dir" "$work/game"
rm -f "$work/game/data/localize.dat"
export XDG_DATA_HOME="$work/xdg"

timeout 60 "$work/game/vrik2" > "$work/stdout.log" 2> "$work/stderr.log"
status=$?
if [ "$status" -ne 4 ]; then
    echo "FAIL: expected status 4, got $status" >&2
    exit 1
fi
last=$(tail -n 1 "$work/stderr.log")
if [[ "$last" != *"StringPoolLoad"* ]]; then
    echo "FAIL: last log line does not name the module: $last" >&2
    exit 1
fi
if grep -q "Initializing Module: GlobalSettings" "$work/stderr.log"; then
    echo "FAIL: modules after the failing one ran" >&2
    exit 1
fi
# The copied game folder is only needed to look into a failure.
rm -rf "$work/game"
echo "PASS (status $status)"
