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
mkdir -p data/fonts data/images
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Fonts: standard and high-resolution sizes of DejaVu Sans and DejaVu Sans Bold.
"$fontgen" "$ttf/DejaVuSans.ttf" 18 128 data/fonts/sans_18
"$fontgen" "$ttf/DejaVuSans.ttf" 36 256 data/fonts/sans_36
"$fontgen" "$ttf/DejaVuSans-Bold.ttf" 30 256 data/fonts/bold_30
"$fontgen" "$ttf/DejaVuSans-Bold.ttf" 60 512 data/fonts/bold_60

# Images: the default texture, a shaded ball as PNG and as a trimmed texture container,
# and a four-frame strip as an atlas image.
"$conv" checker data/images/default.png 64 64
"$conv" disc data/images/ball.png 64 230 80 40
"$conv" qoxt data/images/ball.png data/images/ball.qoxt --kind 3 --mips --cell 16
"$conv" disc "$tmp/bubble.png" 32 120 190 255
"$conv" qoxa "$tmp/bubble.png" data/images/bubble.qoxa --kind 0 --mips
"$conv" strip "$tmp/spinner.png" 32 4
"$conv" atlas "$tmp/spinner.png" data/images/spinner.atlas
cat > data/fonts/fonts.lua <<'LUA'
-- Bitmap fonts of the standard resolution: name, description file under DATA, scale.
fonts = {
    { name = "default", filepath = "fonts/sans_18.fnt" },
    { name = "title", filepath = "fonts/bold_30.fnt" },
    { name = "small", filepath = "fonts/sans_18.fnt", scale = 0.8 },
    { name = "body", alias = "default" },
}
LUA
cat > data/fonts/fonts_hires.lua <<'LUA'
-- Bitmap fonts of the high resolution: the same names at twice the pixel size.
fonts = {
    { name = "default", filepath = "fonts/sans_36.fnt", scale = 0.5 },
    { name = "title", filepath = "fonts/bold_60.fnt", scale = 0.5 },
    { name = "small", filepath = "fonts/sans_36.fnt", scale = 0.4 },
    { name = "body", alias = "default" },
}
LUA
echo "rendering assets written under data/fonts and data/images"
