#!/usr/bin/env bash
# Plays every level's solution through the headless runner and checks the win, the collectibles
# collected and the final state hash against the table beside the solutions; then plays each
# level as shipped (nothing placed) for as many steps and checks it is not won, so no level
# solves itself, and that each solution places every item of the level's toolbar. A solution
# holds its run ("ReplayData") beside the level's tables.
# Usage: level_solutions.sh <vrik2> <level folder> <solution folder> <work folder>
# The table (<solution folder>/expected.txt) has one line per level: name, collectibles, hash.
set -u
exe="$1"
levels="$2"
solutions="$3"
work="$4"
table="$solutions/expected.txt"

jobs="${VRIK_JOBS:-$(nproc)}"

rm -rf "$work"
mkdir -p "$work"
unset DISPLAY

# Runs a level with a replay, with a data folder of its own; prints "<won> <collected> <hash>",
# or "failed" when it did not play.
play() {
    local level="$1" replay="$2" log="$3"
    mkdir -p "$log.xdg"
    if ! XDG_DATA_HOME="$log.xdg" "$exe" -replay "$level" "$replay" > "$log" 2>&1; then
        echo failed
        return
    fi
    local won collected hash
    won=$(sed -n 's/^won \(yes\|no\)$/\1/p' "$log")
    collected=$(sed -n 's/^collected \([0-9]*\)$/\1/p' "$log")
    hash=$(sed -n 's/^state hash \([0-9a-f]*\)$/\1/p' "$log")
    echo "${won:-?} ${collected:-?} ${hash:-?}"
}

status=0
count=0
if [ ! -f "$table" ]; then
    echo "no table of expected results: $table"
    status=1
fi
# The runs are independent processes, so they play side by side; the checks below then read
# their results in order.
running=0
for solution in "$solutions"/*.vrk; do
    name=$(basename "$solution" .vrk)
    level="$levels/$name.vrk"
    [ -f "$level" ] || continue
    {
        play "$solution" "$solution" "$work/$name.solved.log" > "$work/$name.solved"
        play "$level" "$solution" "$work/$name.shipped.log" > "$work/$name.shipped"
    } &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

for solution in "$solutions"/*.vrk; do
    name=$(basename "$solution" .vrk)
    level="$levels/$name.vrk"
    count=$((count + 1))
    if [ ! -f "$level" ]; then
        echo "$name: the solution has no level"
        status=1
        continue
    fi
    read -r solved collected hash < "$work/$name.solved"
    read -r shipped _ _ < "$work/$name.shipped"
    echo "$name: solved won $solved with $collected collected, hash $hash; as shipped won $shipped"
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
    # Play asks for every toolbar item to be placed: the solution holds the level's objects and
    # one more for each item of the level's toolbar.
    items=$(grep -a -c '^ *\[[0-9]*\] = { blueprint = ' <(sed -n '/ToolbarItems = {/,/^    },/p' "$level"))
    placed=$(( $(grep -a -c 'blueprint = .*Object = {' "$solution") - $(grep -a -c 'blueprint = .*Object = {' "$level") ))
    if [ "$placed" != "$items" ]; then
        echo "$name: the solution places $placed items, the toolbar holds $items"
        status=1
    fi
    expected=$(awk -v n="$name" '$1 == n { print $2, $3 }' "$table" 2>/dev/null)
    if [ "$expected" != "$collected $hash" ]; then
        echo "$name: expected '${expected:-no line in the table}', got '$collected $hash'"
        status=1
    fi
done
if [ "$count" = 0 ]; then
    echo "no solutions in $solutions"
    status=1
fi
exit $status
