#!/usr/bin/env bash
# Regenerates the pictures of the gameplay-extension data under data/ (the hero's motions, the
# roller, flyer, balloon and shifter, and the terrain pieces) with the project's own tools.
# Usage: tools/gfxassets/make_extension_assets.sh [build folder, default build]
. "$(dirname "$0")/tools_head.sh"
images=data/data_common/images
mkdir -p "$images/terrain" data/data_common/animations/hero

# The hero: 48-pixel frames, one frame list per motion.
"$anim" hero data/data_common/animations/hero 48 animations/hero

# A one-frame list of a picture with its origin at the picture's centre (integer halves), so
# that bodies turn about their middle and platforms are placed by it.
centred() {
    local picture="$1" width="$2" height="$3"
    "$anim" anim "${picture%.png}.anim" -t "${picture#data/data_common/}:$((width / 2)):$((height / 2))"
}

# Bodies.
# The roller wears spokes and the flyer an eye, a beak and a wing, painted inside their discs.
"$conv" disc "$images/roller.png" 32 120 200 90 && centred "$images/roller.png" 32 32
"$conv" decorate roller "$images/roller.png" "$images/roller.png"
"$conv" disc "$images/flyer.png" 24 230 90 60 && centred "$images/flyer.png" 24 24
"$conv" decorate flyer "$images/flyer.png" "$images/flyer.png"
# The balloon is sky blue, so it never reads as a (pink) treat; on its string, drawn behind it
# in the level (its backdrop, no part of its shape) and with it in the toolbar.
"$conv" disc "$images/balloon.png" 32 70 150 235 && centred "$images/balloon.png" 32 32
"$conv" balloon "$images/balloon_string.png" 32 70 150 235
"$anim" anim "$images/balloon_string.anim" "images/balloon_string.png:16:16"
"$conv" balloon "$images/balloon_icon.png" 32 70 150 235
"$anim" anim "$images/balloon_icon.anim" "images/balloon_icon.png:16:32"
"$conv" block "$images/shifter.png" 32 32 170 120 70 && centred "$images/shifter.png" 32 32
"$conv" block "$images/shifter_flat.png" 64 8 170 120 70 && centred "$images/shifter_flat.png" 64 8
"$conv" block "$images/shifter_tall.png" 16 48 170 120 70 && centred "$images/shifter_tall.png" 16 48

# Terrain pieces: hard-edged, so each picture is exactly its collision shape. Ramps are clean
# wedges rising to the right over their width (heights 73, 116 and 125): their thin end meets
# the ground it rests on with no lip.
"$conv" block "$images/terrain/floor.png" 400 40 150 110 60
centred "$images/terrain/floor.png" 400 40
"$conv" ramp "$images/terrain/ramp20.png" 200 20 0 150 110 60
centred "$images/terrain/ramp20.png" 200 73
"$conv" ramp "$images/terrain/ramp44.png" 120 44 0 150 110 60
centred "$images/terrain/ramp44.png" 120 116
"$conv" ramp "$images/terrain/ramp46.png" 120 46 0 150 110 60
centred "$images/terrain/ramp46.png" 120 125
"$conv" block "$images/terrain/wall.png" 40 200 120 120 130
centred "$images/terrain/wall.png" 40 200
"$conv" block "$images/terrain/cliff.png" 200 160 150 110 60
centred "$images/terrain/cliff.png" 200 160
# The ground to lay a level on: as wide as the screen, deep enough (160) that it stands over
# the toolbar's drop line while its top is where the level's floors lie.
"$conv" block "$images/terrain/ground.png" 1024 160 150 110 60
centred "$images/terrain/ground.png" 1024 160
echo "extension pictures written under $images and data/data_common/animations/hero"
