#!/usr/bin/env bash
# Plays the wall level's solution through the headless runner with its bomb moved to where a
# player might put it, and checks which placements open the wall: on the ground against either
# face, hanging beside it, set into it low or at the solution's height all win with every treat;
# a bomb far from the wall, or set into it too high to reach the ground, does not.
# Usage: bomb_placements.sh <vrik2> <solution folder> <work folder>
set -u
exe="$1"
solutions="$2"
work="$3"
solution="$solutions/cave_09.vrk"

rm -rf "$work"
mkdir -p "$work/xdg"
export XDG_DATA_HOME="$work/xdg"
unset DISPLAY

if ! grep -q 'posx = 466, posy = 588' "$solution"; then
    echo "the solution no longer holds its bomb at 466, 588"
    exit 1
fi

status=0
# x y expected-won expected-collected
while read -r x y won collected; do
    level="$work/bomb_${x}_${y}.vrk"
    sed "s/posx = 466, posy = 588/posx = $x, posy = $y/" "$solution" > "$level"
    log="$work/bomb_${x}_${y}.log"
    "$exe" -replay "$level" "$level" > "$log" 2>&1
    got_won=$(sed -n 's/^won \(yes\|no\)$/\1/p' "$log")
    got_collected=$(sed -n 's/^collected \([0-9]*\)$/\1/p' "$log")
    echo "bomb at $x, $y: won ${got_won:-?} with ${got_collected:-?} collected"
    if [ "$got_won $got_collected" != "$won $collected" ]; then
        echo "bomb at $x, $y: expected won $won with $collected collected"
        tail -5 "$log"
        status=1
    fi
done <<'PLACES'
500 555 yes 3
466 588 yes 3
534 588 yes 3
460 540 yes 3
470 520 yes 3
500 590 yes 3
500 470 no 2
300 588 no 2
PLACES
exit $status
