#!/usr/bin/env bash
# Builds the unit tests, the fuzz seed replayers and the game folder (some tests read the shipped
# data) with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan, without benchmarks,
# and runs each test executable once as a whole, in a shuffled order, and every seed corpus.
# Any sanitizer report fails the run. The tree is a unity build with precompiled headers and
# line tables only (enough for the reports' stack traces).
# Usage: scripts/sanitize.sh [jobs, default nproc]
#   VRIK_GAME_FOLDER  a built game folder whose data the tests read instead of packing it again
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
jobs="${1:-$(nproc)}"
bash scripts/install-deps.sh
build() {
    local generator=()
    [ -f build-asan/CMakeCache.txt ] || generator=(-G Ninja)
    cmake -S . -B build-asan "${generator[@]}" -DVRIK_SANITIZE=ON -DVRIK_BUILD_BENCH=OFF \
        -DVRIK_PCH=ON "${unity_build[@]}" -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" > /dev/null
    # The game too: the determinism check runs this tree as its unoptimised g++ point.
    if [ -n "${VRIK_GAME_FOLDER:-}" ]; then
        cmake --build build-asan -j"$jobs" --target vrik_tests vrik2
        share_game_data "$VRIK_GAME_FOLDER" build-asan/game
    else
        cmake --build build-asan -j"$jobs" --target vrik_tests game_data
    fi
}
step sanitize-build build
# Leak reports stay off: singletons that live until exit are not leaks.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
step sanitize-tests xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" -L "shuffled|fuzz"
