#!/usr/bin/env bash
# Opens levels that ask for far more than any level needs (a 1.5 KB toolbar of 20,000 items,
# 25,000 objects, four heroes), and one with a syntax error, in the game, through the world tour.
# Each is refused before anything is made: the log names the reason (the syntax error's line),
# the screen shows it in a message box, the tour
# goes on, and the game's peak memory stays under 200 MB. Then levels whose own scripts (the
# "<level>.lua" beside a level of the game's folder) loop, catch the loop's end and loop again,
# fill the memory, hand the pattern matcher a pattern it would recurse on without end, or build
# a hundred thousand widgets, at load, as the level starts or on every frame, or hand it a
# pattern that backtracks without end: each is stopped by its bounds, the level refused or closed
# with the reason shown, and the tour goes on under 400 MB. Scripts that try to give a value a
# finalizer that loops (Lua would run it with no bound, as the level ends) find no way to: the
# level plays without them and is left as any other. A quit signal while such a script runs ends
# the game at once. Screenshots (xwd) are kept in the work folder for a person to look at.
# Usage: hostile_levels.sh <game folder> <work folder>
set -u
game_dir="$(realpath "$1")"
work="$(realpath -m "$2")"
if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: run under xvfb-run" >&2
    exit 1
fi
rm -rf "$work"
mkdir -p "$work"
cp -r "$game_dir" "$work/game"
levels="$work/game/data/levels/game"
shipped="$levels/forest_01.vrk"
failures=0
fail() {
    echo "FAIL [$name]: $*" >&2
    failures=$((failures + 1))
}

hostile() {
    cp "$shipped" "$levels/$1.vrk"
    printf '\n%s\n' "$2" >> "$levels/$1.vrk"
}
hostile toolbar_bomb 'local T={} for i=0,19999 do T[i]={blueprint="box"} end Level.ToolbarItems=T'
hostile object_bomb 'for i=1,25000 do Level.Objects[i]={blueprint="treat"} end'
hostile four_heroes 'local H={blueprint="vrik_happy"} Level.EmotionManager.Objects.Extra=H'
# A syntax error: the player reads its line and what was expected, not "it could not be read".
hostile syntax_error 'Level.Objects[1 = 2'

# Runs the tour over one level; sets status, peak (KB) and the log.
tour() {
    name="$1"
    log="$work/$name.log"
    XDG_DATA_HOME="$work/xdg-$name" "$work/game/vrik2" -worldtour "$name.vrk" \
        > "$work/$name.out" 2> "$log" &
    local pid=$! shot=""
    peak=0
    for _ in $(seq 1 900); do
        kill -0 "$pid" 2>/dev/null || break
        local hwm
        hwm=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$pid/status" 2>/dev/null)
        [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
        if [ -z "$shot" ] && grep -qE "World: (entered the creator|the level was refused)" "$log" 2>/dev/null; then
            # The tour leaves the level after a second: the game is held while the shot is
            # taken, once the message has had time to slide in.
            sleep 0.4
            kill -STOP "$pid" 2>/dev/null
            xwd -root -silent > "$work/$name.xwd" 2>/dev/null
            kill -CONT "$pid" 2>/dev/null
            shot=yes
        fi
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "the game did not end after its tour"
        kill -9 "$pid"
    fi
    wait "$pid"
    status=$?
    echo "$name: status $status, peak $peak KB"
}

# Tours each "<level>:<what the log says>" case after the first argument, the peak memory
# allowed (KB): the game ends with status 0 after a complete tour and the log says it.
check_tours() {
    local limit="$1" case
    shift
    for case in "$@"; do
        tour "${case%%:*}"
        reason="${case#*:}"
        [ "$status" -eq 0 ] || fail "exit status $status"
        # A reason may name others it can be instead, after a "|".
        grep -qF "$(tr '|' '\n' <<< "$reason")" "$log" || fail "no \"$reason\" in the log"
        grep -q "World tour: complete" "$log" || fail "the tour did not complete"
        [ "$peak" -le "$limit" ] || fail "peak memory $peak KB over $((limit / 1024)) MB" \
            "(a tour over a shipped level: $baseline KB)"
    done
}

tour forest_01
baseline=$peak
[ "$status" -eq 0 ] || fail "exit status $status"

check_tours 204800 "toolbar_bomb:Level refused: too many toolbar items (20000; at most 64)" \
    "object_bomb:Level refused: too many objects (25000; at most 400)" \
    "four_heroes:Level refused: more than three heroes" \
    "syntax_error:syntax_error.vrk refused: line "

# ---- Level scripts ----
script() {
    cp "$shipped" "$levels/$1.vrk"
    printf '%s\n' "$2" > "$levels/$1.lua"
}
script script_loop 'while true do end'
script script_start_loop 'function OnInit() while true do end end'
script script_frame_loop 'function OnUpdateNotPlaying() while true do end end'
script script_caught_loop \
    'function OnInit() while true do pcall(function() while true do end end) end end'
# (One table that grows: it reaches the memory limit in a fraction of a second, long before
# the script's share of the time, however busy the machine.)
script script_memory 'local t = {} for i = 1, 1e9 do t[i] = i end'
script script_pattern 'string.find(("a"):rep(10), ("a?"):rep(300000))'
script script_frame_pattern \
    'function OnUpdateNotPlaying() string.match("aaa", ("a*"):rep(100000)) end'
# The two patterns that backtrack are stopped at the matcher's cap of steps; where the game gets
# less than a tenth of a core (a very busy machine), the script's share of the time runs out
# first, and either ends the level.
script script_backtrack 'string.find(("a"):rep(60), ("a?"):rep(60) .. ("a"):rep(60))'
script script_frame_backtrack \
    'function OnUpdateGUI() string.gsub(("a"):rep(150), ("a*"):rep(150) .. "b", "") end'
script script_proxy_finalizer 'function OnInit()
    local p = newproxy(true) getmetatable(p).__gc = function() while true do end end kept = p end'
script script_value_finalizer 'function OnInit()
    getmetatable(Vector2(1, 2)).__gc = function() while true do end end end'
script script_widgets \
    'for i = 1, 100000 do widgets[i] = { name = "W" .. i, position = { 1, 1 }, width = 1, height = 1 } end'
check_tours 409600 "script_loop:refused: its script ran too long" \
    "script_start_loop:refused: its script ran too long" \
    "script_frame_loop:stopped: its script ran too long" \
    "script_caught_loop:refused: its script ran too long" \
    "script_memory:refused: its script used too much memory" \
    "script_pattern:refused: its script used a pattern too complex to match" \
    "script_frame_pattern:stopped: its script used a pattern too complex to match" \
    "script_widgets:refused: its script builds too many widgets (more than 256)" \
    "script_backtrack:refused: its script used a pattern too complex to match|refused: its script ran too long" \
    "script_frame_backtrack:stopped: its script used a pattern too complex to match|stopped: its script ran too long" \
    "script_proxy_finalizer:attempt to call global 'newproxy' (a nil value)" \
    "script_value_finalizer:attempt to index a nil value"

# A quit signal while a script runs (each frame's call spends seconds copying a megabyte over and
# over, within its instruction budget) ends the game within a moment, with status 0.
name=script_quit
script "$name" 'local s = ("x"):rep(2^20)
function OnUpdateNotPlaying() local t for i = 1, 1e9 do t = s .. i end end'
log="$work/$name.log"
XDG_DATA_HOME="$work/xdg-$name" "$work/game/vrik2" -worldtour "$name.vrk" \
    > "$work/$name.out" 2> "$log" &
pid=$!
for _ in $(seq 1 600); do
    grep -q "^Level script: " "$log" 2>/dev/null && break
    sleep 0.05
done
# The signal goes once the frame's call has run for a moment: a second of the main thread's time past the
# script's load (within its two-second guard), however long a loaded machine takes to get there.
cpu() { awk '{ print $14 + $15 }' "/proc/$pid/task/$pid/stat" 2>/dev/null || echo 0; }
loaded=$(cpu)
hz=$(getconf CLK_TCK)
for _ in $(seq 1 600); do
    [ $(($(cpu) - loaded)) -ge "$hz" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.02
done
kill -TERM "$pid"
ended=no
for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || { ended=yes; break; }
    sleep 0.05
done
if [ "$ended" = no ]; then
    fail "the game still ran a second after the quit signal"
    kill -9 "$pid"
fi
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after the quit signal"
grep -q "stopped: its script was stopped by a quit request" "$log" ||
    fail "the script was not stopped by the quit request"
echo "$name: status $status"

if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures check(s)" >&2
    exit 1
fi
# The copied game folder is only needed to look into a failure.
rm -rf "$work/game"
echo "PASS"
