#!/usr/bin/env bash
# Plays the golden replay of the first level through the headless runner twice, each in a fresh
# process with no display, and checks both against the pinned state hash.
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

# Levels the runner refuses end with status 2 at once and cost little memory: a 1.5 KB toolbar
# of 20,000 items, 25,000 objects, and four heroes.
refuse() {
    local name="$1" text="$2"
    cp "$level" "$work/$name.vrk"
    printf '\n%s\n' "$text" >> "$work/$name.vrk"
    local start end
    start=$(date +%s.%N)
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f '%M' -o "$work/$name.rss" "$exe" -replay "$work/$name.vrk" "$replay" \
            > "$work/$name.log" 2>&1
    else
        "$exe" -replay "$work/$name.vrk" "$replay" > "$work/$name.log" 2>&1
    fi
    code=$?
    end=$(date +%s.%N)
    local rss="?"
    [ -f "$work/$name.rss" ] && rss=$(tail -n 1 "$work/$name.rss")
    echo "$name: status $code, $(awk "BEGIN { printf \"%.2f\", $end - $start }") s, peak $rss KB"
    if [ "$code" != "2" ]; then
        echo "$name: expected status 2"
        status=1
    fi
    if ! grep -q "Level refused" "$work/$name.log"; then
        echo "$name: no \"Level refused\" in the log"
        status=1
    fi
    if [ "$rss" != "?" ] && [ "$rss" -gt 204800 ]; then
        echo "$name: peak memory $rss KB, over 200 MB"
        status=1
    fi
}
refuse toolbar_bomb \
    'local T={} for i=0,19999 do T[i]={blueprint="box"} end Level.ToolbarItems=T'
refuse object_bomb 'for i=1,25000 do Level.Objects[i]={blueprint="treat"} end'
refuse four_heroes 'local H={blueprint="vrik_happy"} Level.EmotionManager={Objects={a=H,b=H,c=H,d=H},emotionenum=0}'

# A missing replay file is a clear failure, not a crash.
"$exe" -replay "$level" "$work/missing.lua" > "$work/missing.log" 2>&1
code=$?
if [ "$code" != "2" ]; then
    echo "missing replay: expected status 2, got $code"
    status=1
fi
exit $status
