#!/usr/bin/env bash
# Checks that g++ and clang builds, unoptimised and optimised, reproduce the golden hash of the
# reference scene and the golden trace of the hero's 300-step walk pinned in the tests, the
# pinned state hash of the first level's golden replay, and (in the optimised g++ tree and both
# clang trees) every shipped level's solution: won, treats and final state hash as pinned in
# tests/data/solutions/expected.txt, played by the headless runner.
# Trees it builds build only what the checks run, with no debug information, since no debugger
# looks at them.
# Usage: scripts/determinism.sh
#   VRIK_JOBS              parallel compile jobs (default: nproc)
#   VRIK_GCC_RELEASE_TREE  a built optimised g++ tree (the main RelWithDebInfo tree) to check
#                          instead of building build-det-gcc-release
#   VRIK_GCC_DEBUG_TREE    a built unoptimised g++ tree (the sanitizer tree: its checks do not
#                          change what the code computes) instead of building build-det-gcc-debug
#   VRIK_GAME_FOLDER       a built game folder whose data (archives, levels, sounds) the trees
#                          share instead of each packing its own; only their vrik2 is their own
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
jobs="${VRIK_JOBS:-$(nproc)}"
status=0

# build_tree <dir> <cc> <cxx> <type> [cmake option...]
build_tree() {
    local dir="$1" cc="$2" cxx="$3" type="$4" generator=() targets
    shift 4
    [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
    mkdir -p "$dir"
    CC="$cc" CXX="$cxx" cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE="$type" \
        -DVRIK_BUILD_BENCH=OFF "$@" \
        -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0 > "$dir/build.log"
    targets=(physics_tests extensions_tests game_data)
    [ -n "${VRIK_GAME_FOLDER:-}" ] && targets=(physics_tests extensions_tests vrik2)
    if ! cmake --build "$dir" -j"$jobs" --target "${targets[@]}" >> "$dir/build.log" 2>&1; then
        tail -n 40 "$dir/build.log"
        return 1
    fi
    if [ -n "${VRIK_GAME_FOLDER:-}" ]; then
        share_game_data "$VRIK_GAME_FOLDER" "$dir/game"
    fi
}

check() {
    local dir="$1" name="$2" all_levels="$3" out
    if out=$("$dir/tests/physics_tests" --gtest_filter='PhysicsScene.*' 2>&1); then
        echo "$name: $(grep -o 'scene hash 0x[0-9a-f]*' <<< "$out") ok"
    else
        echo "$name: FAILED"
        grep -E 'scene hash|Failure|Which is|No such file' <<< "$out" || true
        status=1
    fi
    if out=$("$dir/tests/extensions_tests" --gtest_filter='WalkGolden.*' 2>&1); then
        echo "$name: $(grep -o 'walk trace hash 0x[0-9a-f]*' <<< "$out") ok"
    else
        echo "$name: walk trace FAILED"
        grep -E 'walk trace hash|Failure|Which is|No such file' <<< "$out" || true
        status=1
    fi
    local pinned replay
    pinned=$(tr -d '[:space:]' < tests/simulator/data/first_steps_replay.hash)
    replay=$(env -u DISPLAY XDG_DATA_HOME="$PWD/$dir/replay-xdg" "$dir/game/vrik2" -replay \
        "$dir/game/data/levels/first_steps.vrk" tests/simulator/data/first_steps_replay.lua 2>&1 |
        sed -n 's/^state hash \([0-9a-f]*\)$/\1/p')
    if [ "$replay" = "$pinned" ]; then
        echo "$name: replay hash $replay ok"
    else
        echo "$name: replay hash '$replay' FAILED (pinned $pinned)"
        status=1
    fi
    [ "$all_levels" = all ] || return 0
    if out=$(bash tests/e2e/level_solutions.sh "$dir/game/vrik2" "$dir/game/data/levels/game" \
        tests/data/solutions "$dir/level-solutions" 2>&1); then
        echo "$name: $(grep -c ': solved won yes' <<< "$out") level solutions ok"
    else
        echo "$name: level solutions FAILED"
        grep -v ': solved won yes.*as shipped won no$' <<< "$out" || true
        status=1
    fi
}

# check_tree <dir> <cc> <cxx> <type> <all|first> <a built tree to check instead, or "">
#            [cmake option...]
check_tree() {
    local dir="$1" cc="$2" cxx="$3" type="$4" levels="$5" given="$6"
    shift 6
    if [ -n "$given" ]; then
        check "$given" "$cxx $type ($given)" "$levels"
    else
        step "determinism-$dir" build_tree "$dir" "$cc" "$cxx" "$type" "$@"
        check "$dir" "$cxx $type" "$levels"
    fi
}

# Trees built here are unity builds with precompiled headers, but for the unoptimised clang
# tree: it compiles every source on its own with only the includes the source names, so a
# source that forgets an include fails there (the other trees would hide it).
check_tree build-det-gcc-release gcc g++ Release all "${VRIK_GCC_RELEASE_TREE:-}" \
    -DVRIK_PCH=ON "${unity_build[@]}"
check_tree build-det-gcc-debug gcc g++ Debug first "${VRIK_GCC_DEBUG_TREE:-}" \
    -DVRIK_PCH=ON "${unity_build[@]}"
check_tree build-clang clang clang++ Release all "" -DVRIK_PCH=ON "${unity_build[@]}"
check_tree build-clang-debug clang clang++ Debug all "" -DVRIK_PCH=OFF -DCMAKE_UNITY_BUILD=OFF
exit $status
