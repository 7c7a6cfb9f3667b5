#!/usr/bin/env bash
# Regenerates the window icon (data/loose/icon.png): the hero's standing picture on a green
# disc. Usage: tools/gfxassets/make_window_icon.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
cmake --build "$build" --target vrik_imageconv > /dev/null
"$build/tools/imageconv/vrik_imageconv" appicon data/data_common/animations/hero/standing0.png \
    data/loose/icon.png 64 120 200 110
