#!/usr/bin/env bash
# Regenerates the interface art under data/data_common/animations/gui with the project's own
# tools: panels, on and off switches, three-frame buttons (normal, hovered, clicked), the tooltip frame, scroll bar
# pieces and a spinner. Usage: tools/gfxassets/make_gui_assets.sh [build folder, default build]
. "$(dirname "$0")/tools_head.sh"
out=data/data_common/animations/gui
mkdir -p "$out/tooltip"

# Panels: a dialog, a list and an edit field (fill, then a darker border).
"$conv" panel "$out/panel.png" 400 260 18 250 240 215 255 120 80 40
"$conv" panel "$out/list.png" 220 300 10 255 250 235 255 150 110 60
"$conv" panel "$out/field.png" 320 36 6 255 255 255 255 120 80 40
# The button: normal, hovered and clicked frames, drawn centred on the widget.
"$conv" panel "$out/button_0.png" 160 48 14 240 200 120 255 120 80 40
"$conv" panel "$out/button_1.png" 160 48 14 255 226 150 255 150 90 30
"$conv" panel "$out/button_2.png" 160 48 14 205 165 95 255 100 60 20
"$anim" anim "$out/button.anim" animations/gui/button_0.png:80:24 \
    animations/gui/button_1.png:80:24 animations/gui/button_2.png:80:24
# The small square button of the level tiles (delete, publish): the same three frames.
"$conv" panel "$out/button_small_0.png" 36 28 9 240 200 120 255 120 80 40
"$conv" panel "$out/button_small_1.png" 36 28 9 255 226 150 255 150 90 30
"$conv" panel "$out/button_small_2.png" 36 28 9 205 165 95 255 100 60 20
"$anim" anim "$out/button_small.anim" animations/gui/button_small_0.png:18:14 \
    animations/gui/button_small_1.png:18:14 animations/gui/button_small_2.png:18:14
# The tooltip frame, cut in thirds by the tooltip.
"$conv" panel "$out/tooltip/tooltip_9slice.png" 48 48 10 255 250 220 240 90 70 40
"$anim" anim "$out/tooltip/tooltip_9slice.anim" animations/gui/tooltip/tooltip_9slice.png:24:24
# The on and off switches of the options dialog (a word sits on each): green when on, grey
# when off.
"$conv" panel "$out/switch_on.png" 64 32 12 110 190 80 255 50 100 30
"$conv" panel "$out/switch_off.png" 64 32 12 175 170 160 255 95 90 85
# Scroll bar: track, thumb and the pips of a paged list.
"$conv" panel "$out/track.png" 12 300 6 200 180 150 255 120 80 40
"$conv" disc "$out/thumb.png" 24 230 120 40
"$conv" disc "$out/pip.png" 12 120 80 40
# A spinner of eight frames with hit masks.
"$conv" strip "$tmp/spinner.png" 48 8
"$anim" zip3 "$out/spinner.anim" "$tmp/spinner.png" 48 48
echo "interface art written under $out"
