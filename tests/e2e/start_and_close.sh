#!/usr/bin/env bash
# Starts the game on its bundled data, waits for its window, closes it like a user would and
# checks the exit status, the module lines of the log and that only the last dated logs stay.
set -u
exe="$1"
work="$2"
. "$(dirname "$0")/lib.sh"

rm -rf "$work"
mkdir -p "$work/xdg"
export XDG_DATA_HOME="$work/xdg"
# The test machine has no sound card: OpenAL Soft's null driver keeps ALSA's own complaints
# about that off stderr, so the log checked below holds only the game's lines.
export ALSOFT_DRIVERS=null
log="$work/stderr.log"

if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: run under xvfb-run" >&2
    exit 1
fi

# Dated logs of twelve earlier runs: the start keeps the last ones (9 and its own), nothing else.
logs="$XDG_DATA_HOME/Brev/Vrik2/log"
mkdir -p "$logs"
for run in $(seq 10 21); do
    echo "run $run" > "$logs/game_2001_01_01_00_00_$run.log"
done
echo "kept" > "$logs/notes.txt"

"$exe" > "$work/stdout.log" 2> "$log" &
pid=$!

# Other programs' windows may come and go while we search, which can make one search fail:
# search again until the game's window shows up.
window=""
for _ in $(seq 1 300); do
    window=$(xdotool search --name "^$game_title\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "FAIL: no game window appeared" >&2
    cat "$log" >&2
    kill "$pid" 2>/dev/null
    exit 1
fi
# Let the first screen come up, then close the window as a user would. A loaded machine may
# not have the window ready for the first request, so ask again every few seconds.
for _ in $(seq 1 300); do
    grep -q 'World: entered' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
for attempt in $(seq 1 20); do
    "$close_window" "$window" 2>/dev/null
    for _ in $(seq 1 30); do
        kill -0 "$pid" 2>/dev/null || break 2
        sleep 0.1
    done
done
if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the game did not end after its window was closed" >&2
    tail -n 20 "$log" >&2
    kill -9 "$pid"
    exit 1
fi
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL: exit status $status" >&2
    cat "$log" >&2
    exit 1
fi

expected="$work/expected.txt"
cat > "$expected" <<'LINES'
Initializing Module: StringPool
Initializing Module: Lua Object Manager
Initializing Module: Lua Lib Manager
Initializing Module: Filepath Aliases
Initializing Module: RepoBrowser
Initializing Module: Filedump
Initializing Module: Messaging System
Initializing Module: Web Client
Initializing Module: Metrics System
Initializing Module: StringPoolLoad
Initializing Module: Lua Game Lib
Initializing Module: GlobalSettings
=== Vrik2 (BUILD TYPE)- Revision N ===
Initializing Module: Graphics Engine
Initializing Module: Input Manager
Initializing Module: Object Manager
Initializing Module: Object Extension Manager
Initializing Module: Register Extensions
Initializing Module: Physics
Initializing Module: Sound Interpreter
Initializing Module: FX Engine
Initializing Module: World
Initializing Module: Simulator
Initializing Module: Game Service
Finalizing Module: Game Service
Finalizing Module: Simulator
Finalizing Module: World
Finalizing Module: FX Engine
Finalizing Module: Sound Interpreter
Finalizing Module: Physics
Finalizing Module: Object Extension Manager
Finalizing Module: Object Manager
Finalizing Module: Input Manager
Finalizing Module: Graphics Engine
Finalizing Module: GlobalSettings
Finalizing Module: Lua Game Lib
Finalizing Module: Metrics System
Finalizing Module: Web Client
Finalizing Module: Messaging System
Finalizing Module: Filedump
Finalizing Module: RepoBrowser
Finalizing Module: Filepath Aliases
Finalizing Module: Lua Lib Manager
Finalizing Module: Lua Object Manager
Finalizing Module: StringPool
LINES

# The banner names the build type and the revision; they are checked against --version below.
grep -oE '(Initializing Module|Finalizing Module): .*|=== Vrik2 .*' "$log" |
    sed -E 's/^=== Vrik2 \([a-z]+\)- Revision [0-9]+ ===$/=== Vrik2 (BUILD TYPE)- Revision N ===/' \
        > "$work/actual.txt"
if ! diff -u "$expected" "$work/actual.txt"; then
    echo "FAIL: module lines differ" >&2
    exit 1
fi

# The banner is true: the build type and the revision number that --version names (0 when the
# revision is unknown).
version=$("$exe" --version)
type=$(echo "$version" | sed -nE 's/.*, ([a-z]+) build\)$/\1/p')
revision=$(echo "$version" | sed -nE 's/.*\(revision ([0-9]+),.*/\1/p')
banner="=== Vrik2 ($type)- Revision ${revision:-0} ==="

# The log file under the save root holds the lines logged once the aliases existed.
gamelog="$XDG_DATA_HOME/Brev/Vrik2/log/game.log"
if ! grep -qxF "$banner" "$gamelog" 2>/dev/null; then
    echo "FAIL: $gamelog lacks the banner $banner ($version)" >&2
    exit 1
fi
if ! grep -q '^Initializing Module: Game Service$' "$gamelog"; then
    echo "FAIL: $gamelog lacks the game modules" >&2
    exit 1
fi
# Lines logged before the log file existed are kept and written to it when it opens.
if ! grep -q '^Initializing Module: Filepath Aliases$' "$gamelog"; then
    echo "FAIL: $gamelog lacks the lines logged before it opened" >&2
    exit 1
fi
# A healthy start logs no error, on the console or in the file.
if grep -i 'error' "$log" "$gamelog"; then
    echo "FAIL: a healthy start logged the error lines above" >&2
    exit 1
fi
dated=$(ls "$logs" | grep -cE '^game_[0-9_]{19}\.log$')
[ "$dated" = 10 ] || { echo "FAIL: $dated dated logs, expected the last 10: $(ls "$logs")" >&2; exit 1; }
for gone in 10 11 12; do
    [ -e "$logs/game_2001_01_01_00_00_$gone.log" ] && { echo "FAIL: an old log was kept" >&2; exit 1; }
done
[ -e "$logs/game_2001_01_01_00_00_21.log" ] && [ -e "$logs/notes.txt" ] ||
    { echo "FAIL: the newest old log or another file went" >&2; exit 1; }
echo "PASS"
