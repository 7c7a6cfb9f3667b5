#!/usr/bin/env bash
# Regenerates the art of the front-end screens and the Creator's dialogs with the project's own
# tools: the main menu's sky, wheel slices, light and cake; the puzzle map's back, each
# hub's map, level tiles, badge and tags; the win dialog's chest (closed and open frames).
# Usage: tools/gfxassets/make_screen_assets.sh [build folder, default build]
. "$(dirname "$0")/tools_head.sh"

title=data/data_title/animations/menu
mkdir -p "$title"
# The full-screen backs are opaque, so they are drawn without blending. The title screen is an
# evening: stars and a rising moon over blue hills; a cake hops in the corner (40 frames).
"$conv" scenery title "$title/sky.png" 1024 768
"$conv" panel "$title/slice.png" 60 400 20 120 170 70 255 90 130 50
# The light behind the title: soft beams that fade out, not bars with edges. The wheel's
# opposite slices lie on one line, so each slice is two beams over each other, drawn once.
"$conv" particle beams "$title/light.png" 600 70 255 250 200
# Its frames are 160 x 256 with the cake's place at their centre: the cake's top rides the rope's
# end up to 111 above it and 41 to the right (src/screens/CakeRope.h).
"$conv" cake "$title/cake_"
frames=()
for i in $(seq 0 39); do frames+=("animations/menu/cake_$i.png:80:128"); done
"$anim" anim "$title/cake.anim" "${frames[@]}"
# The cake's rope: a cord 56 long in the upper half of its picture, so the picture's middle, where
# the menu puts it (the rope's table row) and about which it leans, is where the cord meets the
# cake.
"$conv" rope "$title/rope.png" 6 56
"$anim" anim "$title/rope.anim" "animations/menu/rope.png:3:56"

fe=data/data_fe/animations/gui
mkdir -p "$fe"
"$conv" panel "$fe/map.png" 1024 768 0 35 60 30 255 35 60 30
# Each hub's level map is its own place ("LevelMapBacks" in puzzlemap_screen.lua names them).
for hub in forest desert cave peaks bonus editor workshop; do
    "$conv" scenery "$hub" "$fe/map_$hub.png" 1024 768
done
"$conv" panel "$fe/tile.png" 200 170 16 250 240 215 255 120 80 40
"$conv" panel "$fe/tile_locked.png" 200 170 16 150 150 150 255 90 90 90
# A finished level's badge: a green tick, so it can't pass for a treat or a coin.
"$conv" icon done "$fe/badge.png" 24
# The tag a new level wears (the word "New" sits on it) and the mark of the player's own
# workshop level.
"$conv" panel "$fe/new_tag.png" 56 24 8 215 40 40 255 120 15 15
"$conv" panel "$fe/own_tag.png" 150 36 12 120 170 220 255 40 70 120

game=data/data_game/animations/gui
mkdir -p "$game"
"$conv" panel "$game/chest_0.png" 64 48 8 150 90 40 255 90 50 20
"$conv" panel "$game/chest_1.png" 64 64 8 240 200 80 255 150 90 30
"$anim" anim "$game/chest.anim" animations/gui/chest_0.png:32:24 animations/gui/chest_1.png:32:32
echo "screen art written"
