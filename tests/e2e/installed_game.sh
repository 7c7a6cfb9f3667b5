#!/usr/bin/env bash
# The game as a packager installs it: `cmake --install` of the build tree into a new prefix puts
# the binary, the data, the desktop entry, the hicolor icons, the AppStream metadata, the man page
# and the notices in their places; the files pass their validators; the installed game, started
# from the prefix (not the build tree) with a new save folder, finds its data there and reaches
# the main menu; the run writes nothing under the prefix.
# Usage: installed_game.sh <build folder> <work folder>
set -u
build="$1"
work="$2"
exe="$work/prefix/bin/vrik2"
. "$(dirname "$0")/lib.sh"
e2e_begin
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
app=com.brevgames.Vrik2
for file in bin/vrik2 share/vrik2/alias.lua share/vrik2/data_common.zelp share/vrik2/data/localize.dat \
    share/applications/$app.desktop share/metainfo/$app.metainfo.xml share/man/man6/vrik2.6 \
    share/icons/hicolor/48x48/apps/$app.png share/icons/hicolor/256x256/apps/$app.png \
    share/doc/vrik2/NOTICE share/doc/vrik2/CHANGELOG.md share/doc/vrik2/README.md; do
    [ -s "$prefix/$file" ] || fail "not installed: $file"
done
[ -e "$prefix/share/vrik2/vrik2" ] && fail "the binary was installed into the data folder too"
[ -x "$prefix/bin/vrik2" ] || fail "the installed binary is not executable"
# Every file the manifest names lies under the prefix.
grep -v "^$prefix/" "$build/install_manifest.txt" && fail "files installed outside the prefix"

desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "the desktop entry is not valid"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$app.metainfo.xml" \
    > "$work/appstream.log" 2>&1 || { cat "$work/appstream.log" >&2; fail "the metainfo is not valid"; }
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 groff -man -Tutf8 -ww -z "$prefix/share/man/man6/vrik2.6" 2>&1)
[ -z "$man_warnings" ] || fail "the man page has warnings: $man_warnings"
# The icon sizes are what their folders say.
for size in 16 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png"
    got=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
    [ "$got" = "${size}x${size}" ] || fail "icon ${size}x${size} is $got"
done

# The installed game, started like a desktop would: from elsewhere, with a new save folder.
touch "$work/stamp"
sleep 1
cd "$work"
"$exe" --version > "$work/version.out" || fail "the installed --version failed"
start_game ""
wait_log "the installed game's main menu" '^World: entered the main menu$' 1
stop_game
grep -i "error" "$log" && fail "the installed game logged the error lines above"
gamelog="$XDG_DATA_HOME/Brev/Vrik2/log/game.log"
grep -q '^World: entered the main menu$' "$gamelog" || fail "the save folder's game.log lacks the main menu"
changed=$(find "$prefix" -newer "$work/stamp")
[ -z "$changed" ] || fail "the run wrote under the prefix: $changed"
echo "PASS"
