#!/usr/bin/env bash
# Draws the preview head of every level file in a folder with the game itself ("vrik2
# -previews"), so the level map shows the game's own levels on their tiles. The game needs a
# display for its window: without one it runs under a virtual X server (xvfb-run); with neither,
# it says so and the levels stay without previews (the build goes on; the tiles show no
# picture). A level that cannot be drawn fails the step.
# Usage: tools/levels/render_previews.sh <vrik2> <level folder>
set -u
exe="$1"
folder="$2"

run() {
    if [ -n "${DISPLAY:-}" ]; then
        "$exe" -previews "$folder"
    elif command -v xvfb-run > /dev/null; then
        xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" -previews "$folder"
    else
        echo "no display and no xvfb-run: the levels in $folder keep no preview"
        return 3
    fi
}

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
run > "$log" 2>&1
status=$?
# The game's exit statuses (src/util/ExitStatus.h): 3 no display, 4 a service did not start.
case "$status" in
    0) grep -h "level previews drawn" "$log" ;;
    3) grep -h "preview" "$log" | tail -1 ;;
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
