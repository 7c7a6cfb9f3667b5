#!/usr/bin/env bash
# Regenerates the pictures of the new-item dialog and the level hints: for every item a level
# hands out first, "newitem/<blueprint>.anim", the item's own toolbar picture shown large on a
# round badge; and the arrow a hint points with, "gui/tutorial_arrow.anim" (origin at its tip).
# Usage: tools/gfxassets/make_newitem_assets.sh [build folder, default build]
. "$(dirname "$0")/tools_head.sh"
out=data/data_game/animations/newitem
mkdir -p "$out"
size=128

# An item whose toolbar picture is smaller than the badge shows it is drawn again at the size
# it is shown (about 90 units across), with the same tools and colours, so the badge shows it
# sharp instead of grown from a few pixels. Draws $tmp/<item>.png; false for other items.
large() {
    local item="$1" p="$tmp/$1.png"
    case "$item" in
    attach_point) "$conv" disc "$p" 80 200 160 60 && "$conv" decorate part "$p" "$p" ;;
    attach_line) "$conv" block "$p" 96 48 200 160 60 && "$conv" decorate part "$p" "$p" ;;
    treat_happy) "$conv" disc "$p" 88 250 210 80 8 && "$conv" decorate happy "$p" "$p" ;;
    treat_scary) "$conv" disc "$p" 88 160 120 230 8 && "$conv" decorate scared "$p" "$p" ;;
    treat_spicy) "$conv" disc "$p" 88 230 60 40 8 && "$conv" decorate angry "$p" "$p" ;;
    cart) "$conv" block "$p" 160 80 150 90 50 && "$conv" decorate cart "$p" "$p" ;;
    whale)
        "$conv" panel "$p" 160 80 32 70 110 170 255 40 60 110
        "$conv" decorate whale "$p" "$p"
        ;;
    bomb) "$conv" disc "$p" 88 50 50 60 ;;
    ball) "$conv" disc "$p" 88 230 80 40 && "$conv" decorate ball "$p" "$p" ;;
    reflector) "$conv" icon reflector "$p" 88 ;;
    antigravity) "$conv" particle ring "$p" 88 88 80 220 140 ;;
    vortex) "$conv" particle swirl "$p" 88 88 170 90 230 ;;
    fan) "$conv" block "$p" 120 36 90 160 200 && "$conv" decorate fan "$p" "$p" ;;
    balloon) "$conv" balloon "$p" 44 70 150 235 ;;
    *) return 1 ;;
    esac
}

# blueprint, its toolbar picture below data_common
while read -r item picture; do
    [ -n "$item" ] || continue
    source="$common/$picture"
    if large "$item"; then source="$tmp/$item.png"; fi
    "$conv" badge "$source" "$out/$item.png" "$size" 252 236 196
    "$anim" anim "$out/$item.anim" -t "animations/newitem/$item.png:$((size / 2)):$((size / 2))"
done <<'ITEMS'
terrain_floor images/terrain/floor.png
terrain_ramp20 images/terrain/ramp20.png
terrain_ramp44 images/terrain/ramp44.png
terrain_ramp46 images/terrain/ramp46.png
terrain_wall images/terrain/wall.png
emotion_platform animations/platforms/happy.png
attach_point images/attach/attach_point.png
attach_line images/attach/attach_line.png
treat_happy images/treats/treat_happy_icon.png
treat_scary images/treats/treat_scary_icon.png
treat_spicy images/treats/treat_spicy_icon.png
cart images/cart.png
fan images/fan.png
trapdoor images/trapdoor.png
whale images/whale.png
bomb images/bomb.png
vortex images/vortex_icon.png
ball images/ball_small.png
reflector images/reflector.png
antigravity images/antigravity.png
balloon images/balloon_icon.png
ITEMS

# The hint's arrow: orange, pointing down, its tip (90% down) the origin, with a dark rim so
# it reads on sky and earth alike.
arrow=data/data_game/animations/gui/tutorial_arrow.png
"$conv" particle arrow "$arrow" 48 64 255 140 20
"$conv" halo "$arrow" "$arrow" 60 30 10 3
"$anim" anim "${arrow%.png}.anim" -t "animations/gui/tutorial_arrow.png:24:58"
