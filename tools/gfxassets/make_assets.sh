#!/usr/bin/env bash
# Regenerates the rendering assets under data/ (fonts and sample images) with the project's
# own tools. Usage: tools/gfxassets/make_assets.sh [build folder, default build]
. "$(dirname "$0")/tools_head.sh"
ttf=/usr/share/fonts/truetype/dejavu
mkdir -p data/data_common/fonts data/data_common/images

# Fonts: standard and high-resolution sizes of DejaVu Sans and DejaVu Sans Bold.
"$fontgen" "$ttf/DejaVuSans.ttf" 18 128 data/data_common/fonts/sans_18
"$fontgen" "$ttf/DejaVuSans.ttf" 36 256 data/data_common/fonts/sans_36
"$fontgen" "$ttf/DejaVuSans-Bold.ttf" 30 256 data/data_common/fonts/bold_30
"$fontgen" "$ttf/DejaVuSans-Bold.ttf" 60 512 data/data_common/fonts/bold_60
# "unicode": the font edit boxes measure typed text with (Latin, Greek, Cyrillic, dashes and
# quotation marks, the euro sign); one size serves both resolutions, as it is only measured.
"$fontgen" "$ttf/DejaVuSans.ttf" 18 256 data/data_common/fonts/unicode_18 \
    "32-126,160-591,880-1023,1024-1279,8208-8230,8364"

# Images: the default texture, a shaded ball as PNG and as a trimmed texture container,
# and a four-frame strip as an atlas image.
"$conv" checker data/data_common/images/default.png 64 64
"$conv" disc data/data_common/images/ball.png 64 230 80 40
"$conv" qoxt data/data_common/images/ball.png data/data_common/images/ball.qoxt --kind 3 --mips --cell 16
"$conv" disc "$tmp/bubble.png" 32 120 190 255
"$conv" qoxa "$tmp/bubble.png" data/data_common/images/bubble.qoxa --kind 0 --mips
"$conv" strip "$tmp/spinner.png" 32 4
"$conv" atlas "$tmp/spinner.png" data/data_common/images/spinner.atlas
cat > data/data_common/fonts/fonts.lua <<'LUA'
-- Bitmap fonts of the standard resolution: name, description file under DATA, scale.
fonts = {
    { name = "default", filepath = "fonts/sans_18.fnt" },
    { name = "title", filepath = "fonts/bold_30.fnt" },
    { name = "small", filepath = "fonts/sans_18.fnt", scale = 0.8 },
    { name = "body", alias = "default" },
    { name = "unicode", filepath = "fonts/unicode_18.fnt" },
}
LUA
cat > data/data_common/fonts/fonts_hires.lua <<'LUA'
-- Bitmap fonts of the high resolution: the same names at twice the pixel size.
fonts = {
    { name = "default", filepath = "fonts/sans_36.fnt", scale = 0.5 },
    { name = "title", filepath = "fonts/bold_60.fnt", scale = 0.5 },
    { name = "small", filepath = "fonts/sans_36.fnt", scale = 0.4 },
    { name = "body", alias = "default" },
    { name = "unicode", filepath = "fonts/unicode_18.fnt" },
}
LUA
# Effect pictures: white shapes that the effects tint, each with a one-frame animation whose
# origin is the picture's middle (a ray's origin is its left end, so rays fan out from it).
fx=data/data_common/effects
mkdir -p "$fx"
effect_picture() { # name shape width height originX originY [r g b]
    "$conv" particle "$2" "$fx/$1.png" "$3" "$4" "${@:7}"
    "$anim" anim "$fx/$1.anim" "effects/$1.png:$5:$6"
}
effect_picture glow glow 32 32 16 16
effect_picture small_dust dust 24 24 12 12 220 205 180
effect_picture spark_fx star 32 32 16 16
effect_picture click ring 32 32 16 16
effect_picture moveable_item ring 64 64 32 32
effect_picture x cross 32 32 16 16 230 40 40
effect_picture shine_ray ray 96 10 0 5
effect_picture clickable_pointer arrow 24 32 12 32
effect_picture lock_small lock 24 24 12 12
effect_picture drop drop 16 24 8 12 140 190 255
effect_picture rotate_item swirl 64 64 32 32

echo "rendering assets written under data/data_common/fonts, images and effects"
