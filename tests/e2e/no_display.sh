#!/usr/bin/env bash
# A start with no display fails at once with a clear error and a non-zero status, instead of
# running unseen: with no DISPLAY nor WAYLAND_DISPLAY (SDL then falls back to a driver that shows
# nothing) status 3; with DISPLAY or WAYLAND_DISPLAY naming a display that is not there, or the X
# driver asked for one, status 1. --previews draws with no display (off screen) and fails with 1
# only where SDL cannot start.
# Usage: no_display.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"

rm -rf "$work"
mkdir -p "$work/xdg"
export XDG_DATA_HOME="$work/xdg"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
status=0

# case <name> <expected status> <expected text> <env...>
check() {
    local name="$1" expected="$2" text="$3"
    shift 3
    env "$@" timeout 60 "$exe" > "$work/$name.out" 2> "$work/$name.err"
    local got=$?
    if [ "$got" -ne "$expected" ]; then
        echo "FAIL: $name: status $got, expected $expected" >&2
        cat "$work/$name.err" >&2
        status=1
    elif ! grep -q "$text" "$work/$name.err"; then
        echo "FAIL: $name: stderr does not say '$text'" >&2
        cat "$work/$name.err" >&2
        status=1
    else
        echo "ok: $name: status $got: $(head -n 1 "$work/$name.err")"
    fi
}
check "no display" 3 "no display to open a window on" XDG_DATA_HOME="$XDG_DATA_HOME"
check "X driver without a server" 1 "Unable to initialize SDL" SDL_VIDEODRIVER=x11 DISPLAY=:4097
# A display named in the environment that cannot be opened is SDL failing on the display it was
# told to use, whichever driver SDL then falls back to.
mkdir -p -m 700 "$work/run"
check "DISPLAY naming no server" 1 \
    "Unable to initialize SDL: the display DISPLAY=:4097 could not be opened" DISPLAY=:4097
check "WAYLAND_DISPLAY naming no compositor" 1 \
    "Unable to initialize SDL: the display WAYLAND_DISPLAY=vrik-none could not be opened" \
    WAYLAND_DISPLAY=vrik-none XDG_RUNTIME_DIR="$work/run"
check "both naming nothing" 1 \
    "the display DISPLAY=:4097 and WAYLAND_DISPLAY=vrik-none could not be opened" \
    DISPLAY=:4097 WAYLAND_DISPLAY=vrik-none XDG_RUNTIME_DIR="$work/run"

# --previews needs no display: SDL draws off screen, and the level gets its picture.
mkdir -p "$work/levels"
tail -c +$((24 + 189 * 142 * 4 + 1)) "$(dirname "$exe")/data/levels/game/forest_01.vrk" \
    > "$work/levels/forest_01.vrk"
env XDG_DATA_HOME="$XDG_DATA_HOME" timeout 120 "$exe" --previews "$work/levels" \
    > "$work/previews.out" 2> "$work/previews.err"
got=$?
if [ "$got" -ne 0 ] || ! grep -q "^1 level previews drawn" "$work/previews.out" ||
    [ "$(head -c 4 "$work/levels/forest_01.vrk")" != VRIK ]; then
    echo "FAIL: --previews with no display: status $got" >&2
    cat "$work/previews.out" "$work/previews.err" >&2
    status=1
else
    echo "ok: --previews with no display drew the level's picture"
fi
# A driver that cannot start is SDL failing: status 1, and the level is left as it was.
cp "$work/levels/forest_01.vrk" "$work/before.vrk"
env XDG_DATA_HOME="$XDG_DATA_HOME" SDL_VIDEODRIVER=x11 DISPLAY=:4097 timeout 120 "$exe" \
    --previews "$work/levels" > "$work/previews_x11.out" 2> "$work/previews_x11.err"
got=$?
if [ "$got" -ne 1 ] ||
    ! grep -q "^Unable to initialize SDL: .*the levels keep no preview" "$work/previews_x11.out" ||
    ! cmp -s "$work/before.vrk" "$work/levels/forest_01.vrk"; then
    echo "FAIL: --previews with the X driver and no server: status $got" >&2
    cat "$work/previews_x11.out" >&2
    status=1
else
    echo "ok: --previews with the X driver and no server: status 1, the level untouched"
fi
[ "$status" = 0 ] && echo "PASS"
exit "$status"
