#!/usr/bin/env bash
# Regenerates the level editor's pictures with the project's own tools: the background pictures
# the level properties dialog lists, the ambient presets' cloud, the platform pictures of each
# hub that the platform dialog offers, and the radial menu's buttons.
# Usage: tools/gfxassets/make_editor_assets.sh [build folder, default build]
. "$(dirname "$0")/tools_head.sh"
backgrounds=$common/background/background
ambient=$common/background/ambient
platforms=$common/animations/platforms
radial=$common/animations/gui/in_game
mkdir -p "$backgrounds" "$ambient/preset" "$platforms" "$radial"

# Backgrounds: the first word of the name is the theme the list groups them by.
"$conv" block "$backgrounds/forest1.png" 1024 768 140 190 140
"$conv" block "$backgrounds/forest2.png" 1024 768 120 170 120
"$conv" block "$backgrounds/forest_clouds.png" 1024 768 175 215 205
"$conv" block "$backgrounds/desert1.png" 1024 768 230 200 135
"$conv" block "$backgrounds/misc_night.png" 1024 768 40 45 80

# The ambient presets' drifting cloud.
"$conv" particle glow "$ambient/cloud.png" 128 64 255 255 255

# Platform pictures, four per hub; the last of each is the hub's default for new platforms.
plat() { "$conv" block "$platforms/$1" 160 24 "$2" "$3" "$4"; }
plat forest_platform_01.png 110 80 50
plat forest_platform_02.png 90 130 60
plat forest_platform_03.png 130 100 60
plat forest_platform_08.png 100 70 40
plat kaboom_platform1.png 200 160 100
plat kaboom_platform2.png 180 140 80
plat kaboom_platform3.png 220 180 120
plat kaboom_platform8.png 190 150 90
plat caves_platform_01.png 90 90 100
plat caves_platform_02.png 70 70 90
plat caves_platform_03.png 110 100 110
plat caves_platform_09.png 80 80 95
plat peaks_platform_01.png 200 210 230
plat peaks_platform_02.png 170 190 220
plat peaks_platform_03.png 150 160 180
plat peaks_platform_08.png 185 200 225
# The platform item's icon: the hubs' default ledges as frames (forest, desert, cave, peak), the
# toolbar showing the frame of the level's theme; its outline has the same four frames.
mkdir -p "$common/images/outlines"
themed=()
outlines=()
for ledge in forest_platform_08 kaboom_platform8 caves_platform_09 peaks_platform_08; do
    "$conv" outline "$platforms/$ledge.png" "$common/images/outlines/$ledge.png" 110 80 50 2
    themed+=("animations/platforms/$ledge.png:80:12")
    outlines+=("images/outlines/$ledge.png:80:12")
done
"$anim" anim "$common/images/platforms/themed.anim" "${themed[@]}"
"$anim" anim "$common/images/outlines/themed.anim" "${outlines[@]}"

# Radial buttons: a round icon each; lock and hint have an on and an off look.
icons="rotate copy flip lock unlock hint hint_off emotion properties forward backward"
for icon in $icons; do
    "$conv" icon "$icon" "$radial/radial_$icon.png" 48
    "$anim" anim "$radial/radial_$icon.anim" "animations/gui/in_game/radial_$icon.png:24:24"
done
echo "editor pictures written under $common"
