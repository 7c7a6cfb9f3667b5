#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (under a virtual X server):
# each test on its own, each test executable once more as a whole in a shuffled order, and
# every fuzz target's seed corpus. Then checks that g++ and clang builds, unoptimised and
# optimised, reproduce the pinned hashes of the reference scene, the hero's walk and every
# shipped level's solution, and runs the tests and seed corpora under ASan and UBSan.
# Each step prints a line with its time.
# Usage: scripts/test.sh [--quick]
#   --quick  the everyday check: builds the game and the unit tests of the main tree (no
#            benchmarks, no tests played by hand) and runs each test executable once, shuffled,
#            every seed corpus and the layer check, without the end-to-end, determinism and
#            sanitizer steps. CI runs the full command.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh

quick=0
case "${1:-}" in
    --quick) quick=1 ;;
    "") ;;
    *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
jobs="$(nproc)"

# A tree configured earlier keeps its generator; a new one uses Ninja.
generator=()
[ -f build/CMakeCache.txt ] || generator=(-G Ninja)

step install bash scripts/install-deps.sh
# RelWithDebInfo's -O2 (the optimised g++ determinism point) without its debug information, as
# unity builds (scripts/lib.sh). Everything is built, also in a tree that scripts/play.sh made
# for the game alone.
step configure cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVRIK_DEBUG_INFO=OFF -DVRIK_BUILD_TESTS=ON -DVRIK_BUILD_BENCH=ON -DVRIK_BUILD_TOOLS=ON \
    "${unity_build[@]}"
if [ "$quick" = 1 ]; then
    # The shuffled run of a test executable runs the same tests as running each on its own, in
    # a process instead of one per test.
    step build cmake --build build -j"$jobs" --target vrik_tests vrik2 game_data
    step unit-tests xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        ctest --test-dir build --output-on-failure -j"$jobs" -L "shuffled|fuzz|layers"
    exit 0
fi
step build cmake --build build -j"$jobs"
step tests xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir build --output-on-failure -j"$jobs"
step sanitize env VRIK_GAME_FOLDER=build/game bash scripts/sanitize.sh "$jobs"
# The main tree (g++ -O2) and the sanitizer tree (g++ -O0) are two of the determinism points;
# the script builds the two clang trees, which share the main tree's game data.
step determinism env VRIK_JOBS="$jobs" VRIK_GCC_RELEASE_TREE=build VRIK_GCC_DEBUG_TREE=build-asan \
    VRIK_GAME_FOLDER=build/game ASAN_OPTIONS=detect_leaks=0 bash scripts/determinism.sh
