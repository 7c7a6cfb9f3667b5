#!/usr/bin/env bash
# Draws the preview head of every level file in a folder with the game itself ("vrik2
# -previews"), so the level map shows the game's own levels on their tiles. The game draws in a
# window on the display when there is one, else off screen (SDL's offscreen driver), the same
# pictures. Where it cannot draw at all (SDL's video or the window's OpenGL does not start), it
# says so and the levels stay without previews (the build goes on; the tiles show no picture).
# A level that cannot be drawn fails the step.
# Usage: tools/levels/render_previews.sh <vrik2> <level folder>
set -u
exe="$1"
folder="$2"

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
"$exe" -previews "$folder" > "$log" 2>&1
status=$?
# The game's exit statuses (src/util/ExitStatus.h): 1 SDL's video did not start, 4 a service
# did not start.
case "$status" in
    0) grep -h "level previews drawn" "$log" ;;
    1) grep -h "preview" "$log" | tail -1 ;;
    4)
        # A service would not start (the window, most likely): the levels stay text.
        tail -3 "$log"
        echo "the game could not open a window to draw the level previews: the levels keep none"
        ;;
    *)
        cat "$log"
        echo "drawing the level previews failed (status $status)"
        exit 1
        ;;
esac
exit 0
