#!/usr/bin/env bash
# Regenerates the pictures and animations of the toolkit tests with the project's own tools.
# Usage: tests/gui/data/make_fixtures.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/../../.."
build="${1:-build}"
conv="$build/tools/imageconv/vrik_imageconv"
anim="$build/tools/vrik_animtool"
out=tests/gui/data/animations
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
# Three 20 x 10 frames, origin at their centre.
"$conv" panel "$out/frame_0.png" 20 10 0 255 0 0 255
"$conv" panel "$out/frame_1.png" 20 10 0 0 255 0 255
"$conv" panel "$out/frame_2.png" 20 10 0 0 0 255 255
"$anim" anim "$out/frames.anim" animations/frame_0.png:10:5 animations/frame_1.png:10:5 \
    animations/frame_2.png:10:5
# Four 32 x 32 frames of a turning bar with hit masks; frame 0 is a horizontal bar.
"$conv" strip "$tmp/bar.png" 32 4
"$anim" zip3 "$out/bar.anim" "$tmp/bar.png" 32 32
# Ten 16 x 16 frames for the motions of the test object.
"$conv" strip "$tmp/ten.png" 16 10
"$anim" zip2 "$out/ten.anim" "$tmp/ten.png" 16 16
# The tooltip frame.
"$conv" panel "$out/gui/tooltip/tooltip_9slice.png" 30 30 6 255 255 255 255
"$anim" anim "$out/gui/tooltip/tooltip_9slice.anim" animations/gui/tooltip/tooltip_9slice.png:15:15
# A sprite.
"$conv" disc "$out/disc.png" 16 200 100 50
