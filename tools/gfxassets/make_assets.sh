#!/usr/bin/env bash
# Regenerates the rendering assets under data/ (fonts and sample images) with the project's
# own tools. Usage: tools/gfxassets/make_assets.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
cmake --build "$build" -j3 --target vrik_imageconv vrik_fontgen > /dev/null
conv="$build/tools/imageconv/vrik_imageconv"
fontgen="$build/tools/fontgen/vrik_fontgen"
ttf=/usr/share/fonts/truetype/dejavu
mkdir -p data/data_common/fonts data/data_common/images
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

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
echo "rendering assets written under data/data_common/fonts and data/data_common/images"
