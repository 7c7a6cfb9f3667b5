#!/usr/bin/env bash
# Regenerates the pictures the Builder and its dialogs name beside the level's own objects:
# the blank picture, the preloaded effect and speed-button animations, the loading screen and
# its dances, the win dialog's collectible slots, and every toolbar item's "toolbar" and
# "outline" looks. Usage: tools/gfxassets/make_builder_assets.sh [build folder, default build]
. "$(dirname "$0")/tools_head.sh"
animations=$common/animations
mkdir -p "$animations/world" "$animations/effects" "$animations/gui/in_game" \
    "$animations/gui/loading" "$animations/loading_dances" "$common/images/outlines"

# A one-frame list of a picture with its origin at the picture's centre (integer halves).
centred() {
    local picture="$1" width="$2" height="$3"
    "$anim" anim "${picture%.png}.anim" -t "${picture#$common/}:$((width / 2)):$((height / 2))"
}
# The width and height of a PNG picture.
size_of() {
    python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$1"
}

# The blank picture: one clear frame, shown where a dialog has nothing to show.
"$conv" silhouette "$common/images/treat.png" "$animations/world/blank.png" 0 0 0 0
centred "$animations/world/blank.png" 20 20

# The effect animations the Builder keeps resident: the effects' own pictures, listed again
# under animations/effects (an animation names its pictures below DATA, so none is copied).
for effect in small_dust rotate_item moveable_item lock_small clickable_pointer click spark_fx \
    shine_ray x; do
    cp "$common/effects/$effect.anim" "$animations/effects/$effect.anim"
done

# The speed buttons' pictures: one, two or three chevrons on a cream key; gold when active.
for speed in "slow 1" "medium 2" "fast 3"; do
    set -- $speed
    for state in "" "_active"; do
        fill="250 236 200 255"
        [ "$state" ] && fill="250 200 90 255"
        "$conv" panel "$animations/gui/in_game/button_speed_$1$state.png" 64 32 8 $fill 110 80 50
        centred "$animations/gui/in_game/button_speed_$1$state.png" 64 32
    done
done

# The loading screen: the loading colour over the whole screen with a darker frame.
"$conv" panel "$animations/gui/loading/loading1.png" 1024 768 24 251 166 24 255 200 120 20
centred "$animations/gui/loading/loading1.png" 1024 768

# The loading dances: one pose each of the game's own creatures, the frame's origin the body.
# A loading screen ends at the end of a dance loop and the loading animation steps every 4/15 s,
# so a one-frame loop lets a level open about a quarter second after it was asked for; the
# dance turns the creature round at every loop's end.
dance() { # name frame... (frames below animations/, origin 24:20)
    local name="$1"
    shift
    local records=()
    for frame in "$@"; do records+=("animations/$frame.png:24:20"); done
    "$anim" anim "$animations/loading_dances/${name}_dance.anim" "${records[@]}"
}
dance vrik hero/walking1
dance whale vrik_scared/walking1
dance pig vrik_angry/walking1
dance plumpo vrik_happy/eat4
dance fan hero/switch1
dance brain vrik_happy/walking2
dance black_hole vrik_scared/knock1
dance furball hero/rise1
dance troll vrik_angry/knock1

# The win dialog's slots of each collectible (and of the bonus hub's goal): "empty" is the
# shape's outline, "filled" the collectible itself, "white" its flash as it lands.
win_slots() { # blueprint size r g b [particle shape | badge:picture]
    local name="$1" size="$2" folder="$animations/$1" shape="${6:-}"
    mkdir -p "$folder"
    if [ "${shape#badge:}" != "$shape" ]; then
        "$conv" badge "${shape#badge:}" "$folder/${name}_win_filled.png" "$size" "$3" "$4" "$5"
    elif [ "$shape" ]; then
        "$conv" particle "$shape" "$folder/${name}_win_filled.png" "$size" "$size" "$3" "$4" "$5"
    else
        "$conv" disc "$folder/${name}_win_filled.png" "$size" "$3" "$4" "$5"
    fi
    "$conv" outline "$folder/${name}_win_filled.png" "$folder/${name}_win_empty.png" 120 90 60 2
    "$conv" silhouette "$folder/${name}_win_filled.png" "$folder/${name}_win_white.png" 255 255 255
    for kind in filled empty white; do
        centred "$folder/${name}_win_$kind.png" "$size" "$size"
    done
}
win_slots treat 40 250 110 170
win_slots treat_collectible 40 255 200 0
# The goal: the level's own star on a night-blue disc (the star alone is too thin to read at
# the slot's size).
win_slots goal 44 60 50 110 badge:$common/images/goal.png

# The same pictures serve the collectibles tray of a run ("toolbar" once collected, "outline"
# until then) and the level map's tiles ("filled" for a treat won, "empty" for one still to win).
mkdir -p "$animations/collectiblegui"
for name in treat treat_collectible; do
    records() { echo "animations/$name/${name}_win_$1.png:20:20"; }
    "$anim" anim "$animations/$name/${name}_toolbar.anim" -t "$(records filled)"
    "$anim" anim "$animations/$name/${name}_outline.anim" -t "$(records empty)"
    "$anim" anim "$animations/collectiblegui/${name}_filled.anim" -t "$(records filled)"
    "$anim" anim "$animations/collectiblegui/${name}_empty.anim" -t "$(records empty)"
done

# The ball: a small rubber ball with a pale band.
"$conv" disc "$common/images/ball_small.png" 24 230 80 40
"$conv" decorate ball "$common/images/ball_small.png" "$common/images/ball_small.png"
centred "$common/images/ball_small.png" 24 24

# The pictures of the items that wear their looks only where they are offered ("Looks" in
# their blueprints): the box is a braced wooden crate, the jumper the crate with an arrow up
# (it hops when clicked), the walker stands as it does when it catches its breath, and the
# level terrain (drawn by the level itself) is a small slope of earth.
"$conv" icon crate "$common/images/box.png" 32
centred "$common/images/box.png" 32 32
"$conv" icon hopper "$common/images/jumper.png" 32
centred "$common/images/jumper.png" 32 32
"$anim" anim "$common/images/walker.anim" -t "animations/walker/idle0.png:24:24"
"$conv" ramp "$common/images/terrain/terrain.png" 40 30 12 150 110 60
centred "$common/images/terrain/terrain.png" 40 36

# Every toolbar item's "outline": the edge of its picture in the toolbar's ink, shown when the
# item is in the level or not yet unlocked.
outline() { # picture below DATA, origin x y
    local picture="$1" name
    name="$(basename "${picture%.png}")"
    "$conv" outline "$common/$picture" "$common/images/outlines/$name.png" 110 80 50 2
    "$anim" anim "$common/images/outlines/$name.anim" -t "images/outlines/$name.png:$2:$3"
}
for picture in images/attach/attach_arc.png images/attach/attach_line.png \
    images/attach/attach_point.png images/attach/holder_arc.png images/attach/holder_line.png \
    images/attach/holder_point.png images/ball_small.png images/balloon.png \
    images/bomb.png images/cart.png images/fan.png animations/platforms/happy.png images/flyer.png images/goal.png \
    images/vortex.png images/antigravity.png images/reflector.png images/nest.png \
    images/shifter.png images/platforms/plain.png images/roller.png images/terrain/cliff.png \
    images/terrain/floor.png images/terrain/ground.png images/terrain/ramp20.png images/terrain/ramp44.png \
    images/terrain/ramp46.png images/terrain/wall.png images/trapdoor.png images/treat.png \
    images/treats/treat_collectible.png images/treats/treat_happy.png \
    images/treats/treat_scary.png images/treats/treat_spicy.png images/box.png \
    images/jumper.png images/terrain/terrain.png images/whale.png images/yakky.png; do
    read -r width height < <(size_of "$common/$picture")
    outline "$picture" $((width / 2)) $((height / 2))
done
# The emotion treats show their toolbar pictures, so their outlines follow those.
for treat in treat_happy treat_scary treat_spicy; do
    "$conv" outline "$common/images/treats/${treat}_icon.png" \
        "$common/images/outlines/$treat.png" 110 80 50 2
    "$anim" anim "$common/images/outlines/$treat.anim" -t "images/outlines/$treat.png:14:14"
done
# The vortex's outline is centred like its toolbar picture.
"$anim" anim "$common/images/outlines/vortex.anim" -t "images/outlines/vortex.png:24:24"
# The walker's outline is named after the item, not after its standing frame.
"$conv" outline "$animations/walker/idle0.png" "$common/images/outlines/walker.png" 110 80 50 2
"$anim" anim "$common/images/outlines/walker.anim" -t "images/outlines/walker.png:24:24"
echo "Builder pictures written under $animations and $common/images/outlines"
