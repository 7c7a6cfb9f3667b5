#!/usr/bin/env bash
# Checks that the build gave every shipped level its preview head, drawn by the game: each
# level file in the game folder starts with "VRIK", a 189 x 142 picture whose pixels are not all
# one colour, and then holds exactly its source's text.
# Usage: level_previews.sh <game level folder> <source level folder>
set -u
game="$1"
source="$2"
status=0
count=0
for file in "$source"/*.vrk; do
    name=$(basename "$file")
    built="$game/$name"
    count=$((count + 1))
    if [ ! -f "$built" ]; then
        echo "$name: missing from the game folder"
        status=1
        continue
    fi
    head=$(od -An -tu4 -N24 "$built" | tr -s ' ' | sed 's/^ //')
    magic=$(head -c 4 "$built")
    read -r _ _ width height _ _ <<< "$head"
    if [ "$magic" != "VRIK" ] || [ "$width" != 189 ] || [ "$height" != 142 ]; then
        echo "$name: no 189 x 142 preview head (magic '$magic', $width x $height)"
        status=1
        continue
    fi
    pixels=$((189 * 142 * 4))
    if ! cmp -s <(tail -c +$((24 + pixels + 1)) "$built") "$file"; then
        echo "$name: the text after the preview differs from the source"
        status=1
    fi
    colours=$(tail -c +25 "$built" | head -c "$pixels" | od -An -tx4 -w4 -v | sort -u | head -3 | wc -l)
    if [ "$colours" -lt 2 ]; then
        echo "$name: the preview is one flat colour"
        status=1
    fi
done
echo "$count levels checked"
exit $status
