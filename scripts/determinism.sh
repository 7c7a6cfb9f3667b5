#!/usr/bin/env bash
# Builds the physics and extension tests and the game with g++ and clang, in Debug and Release,
# and checks that every build reproduces the golden hash of the reference scene, the golden
# trace of the hero's 300-step walk pinned in the tests, and the pinned state hash of the first
# level's golden replay played by the headless runner.
# Usage: scripts/determinism.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${VRIK_JOBS:-3}"
status=0
run() {
    local dir="$1" cc="$2" cxx="$3" type="$4"
    CC="$cc" CXX="$cxx" cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DVRIK_BUILD_BENCH=OFF > /dev/null
    cmake --build "$dir" -j"$jobs" --target physics_tests extensions_tests game_data > /dev/null
    if out=$("$dir/tests/physics_tests" --gtest_filter='PhysicsScene.*' 2>&1); then
        echo "$cxx $type: $(grep -o 'scene hash 0x[0-9a-f]*' <<< "$out") ok"
    else
        echo "$cxx $type: FAILED"
        grep -E 'scene hash|Failure|Which is' <<< "$out" || true
        status=1
    fi
    if out=$("$dir/tests/extensions_tests" --gtest_filter='WalkGolden.*' 2>&1); then
        echo "$cxx $type: $(grep -o 'walk trace hash 0x[0-9a-f]*' <<< "$out") ok"
    else
        echo "$cxx $type: walk trace FAILED"
        grep -E 'walk trace hash|Failure|Which is' <<< "$out" || true
        status=1
    fi
    local pinned replay
    pinned=$(tr -d '[:space:]' < tests/simulator/data/first_steps_replay.hash)
    replay=$(env -u DISPLAY XDG_DATA_HOME="$PWD/$dir/replay-xdg" "$dir/game/vrik2" -replay \
        "$dir/game/data/levels/first_steps.vrk" tests/simulator/data/first_steps_replay.lua 2>&1 |
        sed -n 's/^state hash \([0-9a-f]*\)$/\1/p')
    if [ "$replay" = "$pinned" ]; then
        echo "$cxx $type: replay hash $replay ok"
    else
        echo "$cxx $type: replay hash '$replay' FAILED (pinned $pinned)"
        status=1
    fi
}
run build-det-gcc-debug gcc g++ Debug
run build-det-gcc-release gcc g++ Release
run build-clang clang clang++ Release
run build-clang-debug clang clang++ Debug
exit $status
