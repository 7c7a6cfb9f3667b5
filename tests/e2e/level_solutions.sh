#!/usr/bin/env bash
# Plays every level's solution through the headless runner and checks the win; then plays each
# level as shipped (nothing placed) for as many steps and checks it is not won, so no level
# solves itself. A solution holds its run ("ReplayData") beside the level's tables.
# Usage: level_solutions.sh <vrik2> <level folder> <solution folder> <work folder>
set -u
exe="$1"
levels="$2"
solutions="$3"
work="$4"

rm -rf "$work"
mkdir -p "$work/xdg"
export XDG_DATA_HOME="$work/xdg"
unset DISPLAY

# Prints the runner's "won" answer for a level and a replay, or "failed" when it did not play.
play() {
    local level="$1" replay="$2" log="$3"
    if ! "$exe" -replay "$level" "$replay" > "$log" 2>&1; then
        echo failed
        return
    fi
    sed -n 's/^won \(yes\|no\)$/\1/p' "$log"
}

status=0
count=0
for solution in "$solutions"/*.vrk; do
    name=$(basename "$solution" .vrk)
    level="$levels/$name.vrk"
    count=$((count + 1))
    if [ ! -f "$level" ]; then
        echo "$name: the solution has no level"
        status=1
        continue
    fi
    solved=$(play "$solution" "$solution" "$work/$name.solved.log")
    shipped=$(play "$level" "$solution" "$work/$name.shipped.log")
    echo "$name: solved won $solved, as shipped won $shipped"
    if [ "$solved" != "yes" ]; then
        echo "$name: the solution does not win"
        tail -5 "$work/$name.solved.log"
        status=1
    fi
    if [ "$shipped" != "no" ]; then
        echo "$name: the level as shipped must play and not win"
        tail -5 "$work/$name.shipped.log"
        status=1
    fi
done
if [ "$count" = 0 ]; then
    echo "no solutions in $solutions"
    status=1
fi
exit $status
