#!/usr/bin/env bash
# Installs what building and running the game needs, builds the game into build/ and starts it
# from its ready game folder build/game/. Arguments are passed to the game (vrik2 --help).
# A new build/ is configured without tests, benchmarks, fuzz targets and asset tools; a tree
# configured before (by scripts/test.sh) keeps its configuration, and only the game is built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVRIK_BUILD_TESTS=OFF -DVRIK_BUILD_BENCH=OFF -DVRIK_BUILD_TOOLS=OFF
fi
cmake --build build -j"$(nproc)" --target game_data
exec build/game/vrik2 "$@"
