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

# Plays the runs of one batch (a file of lines "<name> <level> <replay>", at least two) in one
# runner process with a data folder of its own, and writes each run's "<won> <collected> <hash>"
# (or "failed") to "$work/<name>"; the runner's output goes to "$work/<batch>.log".
play_batch() {
    local batch="$1" args=() names=() name level replay n line
    while read -r name level replay; do
        names+=("$name")
        args+=("$level" "$replay")
    done < "$batch"
    [ ${#names[@]} -gt 0 ] || return 0
    mkdir -p "$batch.xdg"
    XDG_DATA_HOME="$batch.xdg" "$exe" -replay "${args[@]}" > "$batch.log" 2>&1
    for n in "${!names[@]}"; do
        line=$(grep -a "^replay $((n + 1)): " "$batch.log")
        if [ -z "$line" ] || [ "${line#*failed}" != "$line" ]; then
            echo failed > "$work/${names[n]}"
            continue
        fi
        echo "$line" | sed -n 's/.*state hash \([0-9a-f]*\) steps [0-9]* collected \([0-9]*\) won \(yes\|no\)$/\3 \2 \1/p' \
            > "$work/${names[n]}"
        [ -s "$work/${names[n]}" ] || echo "? ? ?" > "$work/${names[n]}"
    done
}

status=0
count=0
if [ ! -f "$table" ]; then
    echo "no table of expected results: $table"
    status=1
fi
# Every level's two runs (the solution, and the level as shipped with the solution's clicks) are
# dealt round the batches; one runner process plays each batch (the runner plays each level as a
# fresh process would), the batches side by side. The checks below then read the results in
# order.
runs=()
for solution in "$solutions"/*.vrk; do
    name=$(basename "$solution" .vrk)
    level="$levels/$name.vrk"
    [ -f "$level" ] || continue
    runs+=("$name.solved $solution $solution" "$name.shipped $level $solution")
done
batches=$((${#runs[@]} / 2 < jobs ? ${#runs[@]} / 2 : jobs))
for ((b = 0; b < batches; b++)); do : > "$work/batch$b"; done
for n in "${!runs[@]}"; do
    echo "${runs[n]}" >> "$work/batch$((n % batches))"
done
for ((b = 0; b < batches; b++)); do
    play_batch "$work/batch$b" &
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
        status=1
    fi
    if [ "$shipped" != "no" ]; then
        echo "$name: the level as shipped must play and not win"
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
