#!/usr/bin/env bash
# Runs a command on an X server of its own, a new Xvfb, so tests that drive a window can run
# side by side without seeing each other's windows, pointer or keyboard focus.
# Usage: own_display.sh <command...>
#   VRIK_XVFB_ARGS  more arguments for the server (a font path: -fp built-ins)
set -u
# start_server: starts Xvfb and sets `server` and `number`; fails when the server does not come
# up or does not take connections.
start_server() {
    local number_file
    number_file=$(mktemp)
    # -noreset: by default the server resets when its last client leaves, and a connection made
    # during that reset is refused, so the probe below leaving would race the test's first one.
    # shellcheck disable=SC2086 # the extra arguments are words
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset ${VRIK_XVFB_ARGS:-} \
        3> "$number_file" 2> /dev/null &
    server=$!
    for _ in $(seq 1 200); do
        [ -s "$number_file" ] && break
        kill -0 "$server" 2> /dev/null || break
        sleep 0.05
    done
    number=$(head -n 1 "$number_file")
    rm -f "$number_file"
    if [ -n "$number" ]; then
        for _ in $(seq 1 100); do
            DISPLAY=":$number" xdotool getdisplaygeometry > /dev/null 2>&1 && return 0
            kill -0 "$server" 2> /dev/null || break
            sleep 0.05
        done
    fi
    kill "$server" 2> /dev/null
    wait "$server" 2> /dev/null
    return 1
}
started=0
for _ in 1 2 3; do
    if start_server; then
        started=1
        break
    fi
done
if [ "$started" = 0 ]; then
    echo "own_display: no X server started" >&2
    exit 1
fi
export DISPLAY=":$number"
# The game draws through X only: without the server it fails at once instead of falling back
# to a window no test can see.
export SDL_VIDEODRIVER=x11
"$@"
status=$?
kill "$server" 2> /dev/null
wait "$server" 2> /dev/null
exit "$status"
