#!/usr/bin/env bash
# A start with no display fails at once with a clear error and a non-zero status, instead of
# running unseen: with no DISPLAY nor WAYLAND_DISPLAY (SDL then falls back to a driver that shows
# nothing), and with the X driver asked for a display that does not exist.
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
[ "$status" = 0 ] && echo "PASS"
exit "$status"
