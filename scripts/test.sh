#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (under a virtual X server):
# each test on its own, each test executable once more as a whole in a shuffled order, and
# every fuzz target's seed corpus. Then checks that g++ and clang builds simulate the reference
# scene to the same bits, and runs the tests and seed corpora under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -j"$(nproc)"
# The reference scene must reproduce its pinned hash with g++ and clang, Debug and Release.
VRIK_JOBS="$(nproc)" bash scripts/determinism.sh
bash scripts/sanitize.sh
