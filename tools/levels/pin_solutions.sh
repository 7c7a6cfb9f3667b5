#!/usr/bin/env bash
# Plays every level's solution through the headless runner and writes what it reaches (treats
# collected and the final state hash) into tests/data/solutions/expected.txt, the table the
# tests hold the solutions to. Run it after a change to a level or its solution, then look at
# the difference before committing it: every level must still be won with its treats.
# Usage: tools/levels/pin_solutions.sh [<vrik2>]   (default: build/game/vrik2)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
exe="${1:-$root/build/game/vrik2}"
solutions="$root/tests/data/solutions"
table="$solutions/expected.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

{
    echo "# The result of each level's solution through the headless runner: level, treats collected,"
    echo "# final state hash. Checked by tests/e2e/level_solutions.sh."
    for solution in "$solutions"/*.vrk; do
        name=$(basename "$solution" .vrk)
        XDG_DATA_HOME="$work" "$exe" -replay "$solution" "$solution" > "$work/$name.log" 2>&1 ||
            { echo "$name: the runner failed" >&2; exit 1; }
        grep -q '^won yes$' "$work/$name.log" || echo "$name: the solution does not win" >&2
        echo "$name $(sed -n 's/^collected //p' "$work/$name.log") $(sed -n 's/^state hash //p' "$work/$name.log")"
    done
} > "$work/expected.txt"
mv "$work/expected.txt" "$table"
