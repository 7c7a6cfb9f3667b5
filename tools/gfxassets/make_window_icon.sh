#!/usr/bin/env bash
# Regenerates the window icon (data/loose/icon.png) and the desktop icons at the hicolor theme's
# sizes (dist/icons/<size>.png, installed by dist/CMakeLists.txt): the hero's standing picture
# on a green disc. Usage: tools/gfxassets/make_window_icon.sh [build folder, default build]
. "$(dirname "$0")/tools_head.sh"
"$conv" appicon data/data_common/animations/hero/standing0.png \
    data/loose/icon.png 64 120 200 110
for size in 16 32 48 64 128 256; do
    "$conv" appicon data/data_common/animations/hero/standing0.png \
        "dist/icons/$size.png" "$size" 120 200 110
done
