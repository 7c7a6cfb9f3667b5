#!/usr/bin/env bash
# Regenerates the pictures the game's levels use (the goal, the treats that are a level's
# collectibles, and a background picture per hub theme) with the project's own tools.
# Usage: tools/gfxassets/make_hub_assets.sh [build folder, default build]
. "$(dirname "$0")/tools_head.sh"
images=data/data_common/images
backgrounds=data/data_common/background/background
mkdir -p "$images" "$backgrounds"

centred() {
    local picture="$1" width="$2" height="$3"
    "$anim" anim "${picture%.png}.anim" -t "${picture#data/data_common/}:$((width / 2)):$((height / 2))"
}

# The goal: a golden star the hero walks into, drawn thicker by a golden rim and set off by a
# dark one so it reads on every hub's background (both rims stay below the solid alpha: the
# star's shape is the plain star's); the treat: a small pink sweet.
"$conv" particle star "$images/goal.png" 48 48 250 200 40
"$conv" halo "$images/goal.png" "$images/goal.png" 255 215 60 2
"$conv" halo "$images/goal.png" "$images/goal.png" 70 25 5 4
# Blended, not cut at half alpha (no -t), so the rims show.
"$anim" anim "$images/goal.anim" "images/goal.png:24:24"
# Drawn behind the goal wherever a level shows it (the blueprint's backdrop look), so the
# goal reads at a glance on every hub; being drawn only, the star alone stays its shape.
"$conv" beacon "$images/goal_glow.png" 112 255 225 90
"$anim" anim "$images/goal_glow.anim" "images/goal_glow.png:56:56"
"$conv" disc "$images/treat.png" 20 250 110 170 && centred "$images/treat.png" 20 20

# Backgrounds, one per hub theme; the name's first word picks the hub's build music.
"$conv" block "$backgrounds/forest_glade.png" 1024 768 150 200 150
"$conv" block "$backgrounds/desert_dunes.png" 1024 768 235 205 140
"$conv" block "$backgrounds/cave_hollow.png" 1024 768 80 80 110
"$conv" block "$backgrounds/peaks_summit.png" 1024 768 170 200 235
echo "level pictures written under $images and $backgrounds"
