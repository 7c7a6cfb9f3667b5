#!/usr/bin/env bash
# A save folder that cannot be written (here: under a regular file, which stops root too): the
# game goes on, and says where its log went instead. With a private runtime folder
# ($XDG_RUNTIME_DIR) the log is there as vrik2/game.log; without one, it goes to stderr only. No
# line calls it fatal. Each start is a short tour of the game (-worldtour).
# Usage: log_fallback.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
. "$(dirname "$0")/lib.sh"
e2e_begin
touch "$work/blocker"
export XDG_DATA_HOME="$work/blocker/xdg"

mkdir -m 0700 "$work/runtime"
tour_env=(XDG_RUNTIME_DIR="$work/runtime")
tour runtime
fallback="$work/runtime/vrik2/game.log"
grep -q "^Warning: Cannot write the log file $work/blocker/xdg/Brev/Vrik2/log/game.log: " "$log" ||
    fail "no warning names the log file that cannot be written"
grep -q "^Warning: The log of this run goes to $fallback instead" "$log" ||
    fail "no warning says where the log went"
[ -f "$fallback" ] || fail "no log in the runtime folder"
grep -q '^World tour: complete$' "$fallback" || fail "the fallback log does not hold the whole run"
grep -q "Cannot write the log file" "$fallback" || fail "the fallback log lacks why it is there"

tour_env=(-u XDG_RUNTIME_DIR)
tour no-runtime
grep -q "^Warning: The log of this run goes to stderr only" "$log" ||
    fail "no warning says the log goes to stderr only"

for run in runtime no-runtime; do
    if grep -q "Fatal" "$work/$run.err"; then
        fail "$run: $(grep Fatal "$work/$run.err" | head -n 1)"
    fi
done
echo "PASS"
