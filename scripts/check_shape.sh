#!/bin/bash
# Checks two rules of the code's shape that no compiler sees:
# - Tests and benchmarks step the game's own level. No file under tests/ or bench/ names the
#   collision pass's pieces (the sweep's endpoint order, the way out of the ground, the pair and
#   terrain resolvers), except the physics unit tests of those very functions.
# - The Creator stays an edit controller: its class declares at most 60 functions;
#   what it grows goes into its parts (LevelFiles, PlayControl, LevelScriptHost, the ui parts).
# Usage: scripts/check_shape.sh [source folder]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
creator_limit=60
collision_names='SortSweepEndpoints|ResolveBuriedBody|ResolveTerrainCollision|ResolveModelCollision'

failures=0
while IFS=: read -r file line _; do
    relative=${file#"$root"/}
    [[ $relative == tests/physics/*Test.cpp ]] && continue
    echo "${relative}:${line}: steps a collision pass of its own; step the level's Simulator"
    failures=$((failures + 1))
done < <(grep -rHnE --include='*.h' --include='*.cpp' "\\b(${collision_names})\\b" \
    "$root/tests" "$root/bench" 2>/dev/null || true)

# The Creator's functions as ctags sees them: declarations and inline definitions whose scope
# is the class itself (nested types and their functions do not count).
header="$root/src/creator/Creator.h"
if [[ -f $header ]]; then
    count=$(ctags -f - --languages=C++ --kinds-C++=fp --fields=+s "$header" |
        grep -cP '\tclass:Creator(\t|$)' || true)
    if ((count > creator_limit)); then
        echo "src/creator/Creator.h: the Creator declares ${count} functions, more than ${creator_limit}"
        failures=$((failures + 1))
    fi
fi

if ((failures)); then
    echo "${failures} shape rule(s) broken"
    exit 1
fi
echo "shape: no collision pass outside the game, the Creator declares ${count:-0} functions"
