#!/usr/bin/env bash
# Regenerates the window icon (data/loose/icon.png): the hero's standing picture on a green
# disc. Usage: tools/gfxassets/make_window_icon.sh [build folder, default build]
. "$(dirname "$0")/tools_head.sh"
"$conv" appicon data/data_common/animations/hero/standing0.png \
    data/loose/icon.png 64 120 200 110
