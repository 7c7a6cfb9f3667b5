#!/usr/bin/env bash
# Starts the game with OpenAL Soft's wave driver writing to a file, lets it run a few seconds
# on its first screen, closes it, and checks that the file holds sound (the menu music).
# With a third argument "off" the settings switch music off first, and the file must be silent.
set -u
exe="$1"
work="$2"
music="${3:-on}"
. "$(dirname "$0")/lib.sh"
wav_peak="${VRIK_WAV_PEAK:-wav_peak}"

rm -rf "$work"
mkdir -p "$work/xdg"
export XDG_DATA_HOME="$work/xdg"
if [ "$music" = off ]; then
    mkdir -p "$XDG_DATA_HOME/Brev/Vrik2"
    printf 'GlobalSettings = { music = false }\n' > "$XDG_DATA_HOME/Brev/Vrik2/settings.ini"
fi
printf '[general]\ndrivers = wave\n[wave]\nfile = %s\n' "$work/out.wav" > "$work/alsoft.conf"
export ALSOFT_CONF="$work/alsoft.conf"
export ALSOFT_DRIVERS=wave
log="$work/stderr.log"

if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: run under xvfb-run" >&2
    exit 1
fi

# A new X server starts the pointer in the middle of the screen, where the menu's buttons will
# be: it goes to the far corner before the game starts, so no hover sound can play (with music
# off the menu must be silent), and again once the window is there.
xdotool mousemove 2000 2000
"$exe" > "$work/stdout.log" 2> "$log" &
pid=$!
window=""
for _ in $(seq 1 300); do
    window=$(xdotool search --name "^$game_title\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] || window=$(xdotool search --pid "$pid" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if [ -z "$window" ]; then
    echo "FAIL: no game window appeared" >&2
    cat "$log" >&2
    kill "$pid" 2>/dev/null
    exit 1
fi
xdotool mousemove --window "$window" 2000 2000
# The driver writes in real time: once the main menu is up, wait until the file has grown by
# about a second of sound.
for _ in $(seq 1 300); do
    grep -q 'World: entered the main menu' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
size() { stat -c %s "$work/out.wav" 2>/dev/null || echo 0; }
start=$(size)
for _ in $(seq 1 300); do
    [ "$(size)" -ge $((start + 200000)) ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
for attempt in $(seq 1 20); do
    "$close_window" "$window" 2>/dev/null
    for _ in $(seq 1 30); do
        kill -0 "$pid" 2>/dev/null || break 2
        sleep 0.1
    done
done
if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: the game did not end after its window was closed" >&2
    kill -9 "$pid"
    exit 1
fi
wait "$pid"
status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL: exit status $status" >&2
    cat "$log" >&2
    exit 1
fi
if ! grep -q 'Sound: playing through' "$log"; then
    echo "FAIL: the game did not open the wave device" >&2
    cat "$log" >&2
    exit 1
fi
read -r peak sounding <<< "$("$wav_peak" "$work/out.wav")" ||
    { echo "FAIL: $work/out.wav is not a WAV file" >&2; exit 1; }
# Silence is 0; the menu music peaks far above a hundredth of full scale and sounds all through
# the second recorded. With music off only the menu's own sounds may play: a button's hover
# sound is 0.08 s (the pointer may cross a button while the window comes up).
if [ "$music" = off ]; then
    if ! awk -v s="$sounding" 'BEGIN { exit !(s < 0.25) }'; then
        echo "FAIL: music plays although the settings switch it off (peak $peak, $sounding s)" >&2
        exit 1
    fi
elif ! awk -v p="$peak" -v s="$sounding" 'BEGIN { exit !(p > 0.01 && s > 0.5) }'; then
    echo "FAIL: the sound file is silent (peak $peak, $sounding s)" >&2
    exit 1
fi
echo "PASS (peak $peak, $sounding s)"
