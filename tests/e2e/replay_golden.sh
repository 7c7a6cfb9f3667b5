#!/usr/bin/env bash
# Plays the golden replay of the first level through the headless runner twice, each in a fresh
# process with no display, and checks both against the pinned state hash; then in one process
# given several pairs, each of which must end as in a fresh process.
# Usage: replay_golden.sh <vrik2> <level> <replay> <pinned hash file> <work folder>
set -u
exe="$1"
level="$2"
replay="$3"
pinned=$(tr -d '[:space:]' < "$4")
work="$5"

rm -rf "$work"
mkdir -p "$work/xdg"
export XDG_DATA_HOME="$work/xdg"
unset DISPLAY

status=0
for run in 1 2; do
    if ! "$exe" -replay "$level" "$replay" > "$work/out$run.log" 2> "$work/err$run.log"; then
        echo "run $run: the runner failed"
        cat "$work/out$run.log" "$work/err$run.log"
        exit 1
    fi
    hash=$(sed -n 's/^state hash \([0-9a-f]*\)$/\1/p' "$work/out$run.log")
    steps=$(sed -n 's/^steps \([0-9]*\)$/\1/p' "$work/out$run.log")
    won=$(sed -n 's/^won \(yes\|no\)$/\1/p' "$work/out$run.log")
    echo "run $run: state hash $hash, steps $steps, won $won"
    if [ "$hash" != "$pinned" ]; then
        echo "run $run: expected the pinned hash $pinned"
        status=1
    fi
    if [ "$steps" != "200" ] || [ -z "$won" ]; then
        echo "run $run: expected 200 steps and a won line"
        status=1
    fi
done

# One process given several pairs plays each as a fresh process would: the golden replay, then
# the same level with a replay that is missing (read and refused), then the golden replay twice
# more, each ending on the pinned hash, one line per pair; status 2 for the refused one.
"$exe" -replay "$level" "$replay" "$level" "$work/missing.lua" "$level" "$replay" \
    "$level" "$replay" > "$work/multi.log" 2>&1
code=$?
if [ "$code" != "2" ] || ! grep -q "^replay 2: failed$" "$work/multi.log"; then
    echo "several pairs: expected status 2 and the second pair failed, got status $code"
    status=1
fi
for n in 1 3 4; do
    hash=$(sed -n "s/^replay $n: state hash \([0-9a-f]*\) steps 200 collected [0-9]* won \(yes\|no\)$/\1/p" "$work/multi.log")
    echo "several pairs, run $n: state hash $hash"
    if [ "$hash" != "$pinned" ]; then
        echo "several pairs, run $n: expected the pinned hash $pinned"
        cat "$work/multi.log"
        status=1
    fi
done

# Runs the runner on a level and a replay as the case $1 and checks that it ends with status 2,
# the text $4 in its output and at most $5 KB of peak memory:
# expect_refused <case> <level> <replay> <text> <KB>.
expect_refused() {
    local name="$1" level_file="$2" replay_file="$3" text="$4" most="$5"
    local start end code rss="?"
    start=$(date +%s.%N)
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f '%M' -o "$work/$name.rss" "$exe" -replay "$level_file" "$replay_file" \
            > "$work/$name.log" 2>&1
    else
        "$exe" -replay "$level_file" "$replay_file" > "$work/$name.log" 2>&1
    fi
    code=$?
    end=$(date +%s.%N)
    [ -f "$work/$name.rss" ] && rss=$(tail -n 1 "$work/$name.rss")
    echo "$name: status $code, $(awk "BEGIN { printf \"%.2f\", $end - $start }") s, peak $rss KB"
    if [ "$code" != "2" ]; then
        echo "$name: expected status 2"
        status=1
    fi
    if ! grep -q "$text" "$work/$name.log"; then
        echo "$name: no \"$text\" in the log"
        status=1
    fi
    if [ "$rss" != "?" ] && [ "$rss" -gt "$most" ]; then
        echo "$name: peak memory $rss KB, over $most KB"
        status=1
    fi
}

# Levels the runner refuses end with status 2 at once and cost little memory: a 1.5 KB toolbar
# of 20,000 items, 25,000 objects, and four heroes.
refuse() {
    cp "$level" "$work/$1.vrk"
    printf '\n%s\n' "$2" >> "$work/$1.vrk"
    expect_refused "$1" "$work/$1.vrk" "$replay" "Level refused" 204800
}
refuse toolbar_bomb \
    'local T={} for i=0,19999 do T[i]={blueprint="box"} end Level.ToolbarItems=T'
refuse object_bomb 'for i=1,25000 do Level.Objects[i]={blueprint="treat"} end'
refuse four_heroes 'local H={blueprint="vrik_happy"} Level.EmotionManager={Objects={a=H,b=H,c=H,d=H},emotionenum=0}'

# A level or a replay that describes more than it holds (a few lines sharing one table half a
# million times) is refused by the data reader with its reason.
cp "$level" "$work/shared_level.vrk"
printf '\n%s\n' 'local E = {} for i = 1, 500000 do E[i] = i end Level.Junk = {} for i = 1, 500000 do Level.Junk[i] = E end' \
    >> "$work/shared_level.vrk"
expect_refused shared_level "$work/shared_level.vrk" "$replay" "it describes more than it holds" 409600
printf '%s\n' 'local E = {} for i = 1, 256 do E[i] = {type = 1, button = 0} end local F = {InputEvents = E} local R = {} for i = 1, 500000 do R[i] = F end ReplayData = {frame_count = 1000, Frames = R}' \
    > "$work/shared_replay.lua"
expect_refused shared_replay "$level" "$work/shared_replay.lua" "it describes more than it holds" 409600

# A missing replay file is a clear failure, not a crash.
"$exe" -replay "$level" "$work/missing.lua" > "$work/missing.log" 2>&1
code=$?
if [ "$code" != "2" ]; then
    echo "missing replay: expected status 2, got $code"
    status=1
fi
exit $status
