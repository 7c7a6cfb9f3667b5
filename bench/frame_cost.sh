#!/usr/bin/env bash
# Frame cost and level-open time of the game under Xvfb, side by side with a LÖVE hello-world
# in one run (see bench/frame_cost.py). Not a test: it prints a table and asserts nothing.
# Usage: bench/frame_cost.sh [build folder, default build] [frame_cost.py options...]
# Installs LÖVE and perf through scripts/install-deps.sh when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
[ $# -gt 0 ] && shift
game="$build/game/vrik2"
probe="$build/tests/window_probe"
[ -x "$game" ] || { echo "frame_cost: no $game; build the targets vrik2 and game_data" >&2; exit 1; }
[ -x "$probe" ] || { echo "frame_cost: no $probe; build the target window_probe" >&2; exit 1; }
if ! command -v love > /dev/null || ! command -v Xvfb > /dev/null || ! command -v xdotool > /dev/null; then
    bash scripts/install-deps.sh bench
fi
exec python3 bench/frame_cost.py --game "$game" --probe "$probe" "$@"
