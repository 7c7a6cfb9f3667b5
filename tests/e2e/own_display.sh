#!/usr/bin/env bash
# Runs a command on an X server of its own, a new Xvfb, so tests that drive a window can run
# side by side without seeing each other's windows, pointer or keyboard focus.
# Usage: own_display.sh <command...>
set -u
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$number_file" 2> /dev/null &
server=$!
for _ in $(seq 1 200); do
    [ -s "$number_file" ] && break
    kill -0 "$server" 2> /dev/null || break
    sleep 0.05
done
number=$(head -n 1 "$number_file")
rm -f "$number_file"
if [ -z "$number" ]; then
    echo "own_display: no X server started" >&2
    kill "$server" 2> /dev/null
    exit 1
fi
export DISPLAY=":$number"
"$@"
status=$?
kill "$server" 2> /dev/null
wait "$server" 2> /dev/null
exit "$status"
