#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [name filter]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
filter="${2:-}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVRIK_FUZZ=ON -DVRIK_BUILD_TESTS=OFF \
    -DVRIK_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build-fuzz -j"$(nproc)" --target all > /dev/null
status=0
for exe in build-fuzz/fuzz/fuzz_*; do
    [ -x "$exe" ] || continue
    name="$(basename "$exe")"
    [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    folder="${name#fuzz_}"; folder="${folder%%_*}"
    seed_dir="fuzz/$folder/seeds/${name#fuzz_${folder}_}"
    [ -d "$seed_dir" ] && seeds=("$seed_dir")
    log="build-fuzz/$name.log"
    if "$exe" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="build-fuzz/$name-" \
        "$corpus" "${seeds[@]}" > "$log" 2>&1; then
        runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
        echo "$name: ${runs:-?} executions in ${seconds}s, no crash"
    else
        echo "$name: FAILED (see $log and build-fuzz/$name-*)"
        status=1
    fi
done
exit $status
