#!/usr/bin/env bash
# Builds the unit tests, the fuzz seed replayers and the game folder (some tests read the shipped
# data) with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan, without benchmarks,
# and runs each test executable once as a whole, in a shuffled order, and every seed corpus.
# Any sanitizer report fails the run.
# Usage: scripts/sanitize.sh [jobs, default nproc]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${1:-$(nproc)}"
bash scripts/install-deps.sh
cmake -S . -B build-asan -DVRIK_SANITIZE=ON -DVRIK_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug > /dev/null
cmake --build build-asan -j"$jobs" --target vrik_tests game_data
# Leak reports stay off: singletons that live until exit are not leaks.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build-asan --output-on-failure -j"$jobs" -L "shuffled|fuzz"
