#!/usr/bin/env bash
# Starts the game's module tables as the game does ("-checkservices") and checks which hooks and
# services answer neutrally: exactly those listed below, which are still to be served. A service
# that becomes neutral fails the test, and so does one listed here that is now real (take it off
# the list).
set -u
exe="$1"
work="$2"
# Not served yet: none.
expected_neutral=(
)

rm -rf "$work"
mkdir -p "$work/xdg"
export XDG_DATA_HOME="$work/xdg"
export ALSOFT_DRIVERS=null
if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: run under xvfb-run" >&2
    exit 1
fi

timeout 60 "$exe" -checkservices > "$work/stdout.log" 2> "$work/stderr.log"
status=$?
# 2: some service answers neutrally (the list below says which are expected).
if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
    echo "FAIL: the check did not run (status $status)" >&2
    tail -n 20 "$work/stderr.log" >&2
    exit 1
fi
if ! grep -q "neutral services$" "$work/stdout.log"; then
    echo "FAIL: no closing count" >&2
    cat "$work/stdout.log" >&2
    exit 1
fi
found=$(grep '^neutral: ' "$work/stdout.log" | sed 's/^neutral: //' | sort)
wanted=$(printf '%s\n' "${expected_neutral[@]}" | sed '/^$/d' | sort)
if [ "$found" != "$wanted" ]; then
    echo "FAIL: neutral services differ from the expected list" >&2
    diff <(echo "$wanted") <(echo "$found") >&2
    exit 1
fi
echo "PASS ($(grep -c '^neutral: ' "$work/stdout.log") known neutral)"
