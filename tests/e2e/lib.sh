# Helpers shared by the end-to-end scripts that drive the game's window with xdotool. Source it
# after setting `exe` (the game) and `work` (the test's output folder):
#     . "$(dirname "$0")/lib.sh"
# The window probe and the closer are found on the PATH unless VRIK_WINDOW_PROBE and
# VRIK_CLOSE_WINDOW name them.
probe="${VRIK_WINDOW_PROBE:-window_probe}"
# The game window's title (kGameWindowTitle, src/graphicsengine/GraphicsEngine.h): a search for
# the window by its name looks for it.
game_title='Vrik Snorbles'

close_window="${VRIK_CLOSE_WINDOW:-close_window}"
pid=""
W=""
log=""

# A fresh output folder that is also the game's home (settings, profile, custom levels).
e2e_begin() {
    rm -rf "$work"
    mkdir -p "$work/xdg"
    export XDG_DATA_HOME="$work/xdg"
    export ALSOFT_DRIVERS=null
    # The game logs each input record it reads, so input steps wait for it, not for the
    # slowest machine.
    export VRIK_INPUT_LOG=1
    if [ -z "${DISPLAY:-}" ]; then
        echo "no DISPLAY: run under xvfb-run" >&2
        exit 1
    fi
}

fail() {
    echo "FAIL: $*" >&2
    [ -n "$W" ] && "$probe" "$W" dump "$work/last_frame.ppm" 2>/dev/null
    echo "last frame: $work/last_frame.ppm" >&2
    [ -n "$log" ] && tail -n 30 "$log" >&2
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}

# Starts the game (its logs are named with the run tag $1, which may be empty) with the
# arguments that follow, and finds its window by its process.
start_game() {
    local run="$1"
    shift
    log="$work/stderr$run.log"
    "$exe" "$@" > "$work/stdout$run.log" 2> "$log" &
    pid=$!
    W=""
    mouse_at=""
    for _ in $(seq 1 300); do
        W=$(xdotool search --pid "$pid" 2>/dev/null | head -n 1)
        [ -n "$W" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    [ -n "$W" ] || fail "no game window appeared"
}

# Waits (up to 30 s) until a rectangle's mean colour (r g b) and dark-pixel count (d) meet
# the awk condition: wait_for "what" X Y W H 'condition'.
wait_for() {
    local what="$1" x="$2" y="$3" w="$4" h="$5" cond="$6" values=""
    for _ in $(seq 1 150); do
        values=$("$probe" "$W" "$x" "$y" "$w" "$h" 2>/dev/null)
        if [ -n "$values" ] && echo "$values" | awk "{ r = \$1; g = \$2; b = \$3; d = \$4; exit !($cond) }"; then
            echo "ok: $what ($values)"
            return 0
        fi
        sleep 0.2
    done
    fail "$what: got '$values'"
}

# The mean colour and dark-pixel count of a rectangle now: sample X Y W H.
sample() { "$probe" "$W" "$1" "$2" "$3" "$4" 2>/dev/null; }

# Waits (up to 60 s) until the log holds a line matching the pattern $2 at least $3 times.
wait_log() {
    for _ in $(seq 1 300); do
        [ "$(grep -c -E "$2" "$log")" -ge "$3" ] && { echo "ok: $1"; return 0; }
        sleep 0.2
    done
    fail "$1: no line '$2' (x$3) in the log"
}

# Waits (up to 30 s) until the command given succeeds: wait_until "what" command....
wait_until() {
    local what="$1"
    shift
    for _ in $(seq 1 300); do
        "$@" > /dev/null 2>&1 && { echo "ok: $what"; return 0; }
        sleep 0.1
    done
    fail "$what"
}

# A screenshot of the window into the output folder: shot name.
shot() { "$probe" "$W" dump "$work/$1.ppm" || fail "no screenshot $1"; }

# How many input records the game has read or dropped so far (it logs each one).
input_count() { grep -c -E '^input (taken|dropped): ' "$log"; }

# Waits (up to 30 s) until the game has read $2 more input records than the count $1, that is
# until it has seen what was just sent.
wait_input() {
    local target=$(($1 + $2))
    for _ in $(seq 1 600); do
        [ "$(input_count)" -ge "$target" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "the game ended while input was on its way"
        sleep 0.05
    done
    fail "the game did not read its input ($(input_count) of $target records)"
}

# The pointer's last place in the window; a move to the same place sends no motion.
mouse_at=""
move() {
    [ "$mouse_at" = "$1 $2" ] && return 0
    local before
    before=$(input_count)
    xdotool mousemove --window "$W" "$1" "$2"
    mouse_at="$1 $2"
    wait_input "$before" 1
}
click() {
    move "$1" "$2"
    local before
    before=$(input_count)
    xdotool click 1
    wait_input "$before" 2
}
# A screen that has just come up is still fading in and swallows clicks until the fade ends,
# however long a loaded machine takes to draw it. These click again, up to three times, until the
# click's effect shows: in the log (N lines matching the pattern), or on the screen (a rectangle
# meeting the condition, as wait_for):
#   click_for_log "what" X Y 'pattern' N
#   click_for_pixels "what" X Y RX RY RW RH 'condition'
click_for_log() {
    local what="$1" x="$2" y="$3" pattern="$4" count="$5"
    for _ in 1 2 3; do
        click "$x" "$y"
        for _ in $(seq 1 50); do
            [ "$(log_count "$pattern")" -ge "$count" ] && { echo "ok: $what"; return 0; }
            sleep 0.2
        done
    done
    fail "$what: no line '$pattern' (x$count) in the log after three clicks"
}
click_for_pixels() {
    local what="$1" x="$2" y="$3" cond="$8" values=""
    for _ in 1 2 3; do
        click "$x" "$y"
        for _ in $(seq 1 50); do
            values=$(sample "$4" "$5" "$6" "$7")
            if [ -n "$values" ] &&
                echo "$values" | awk "{ r = \$1; g = \$2; b = \$3; d = \$4; exit !($cond) }"; then
                echo "ok: $what ($values)"
                return 0
            fi
            sleep 0.2
        done
    done
    fail "$what: got '$values' after three clicks"
}
key() {
    local before
    before=$(input_count)
    xdotool key --window "$W" "$@"
    wait_input "$before" $#
}
# Types the text $1 (a key press for each character).
type_text() {
    local before
    before=$(input_count)
    xdotool type --window "$W" --delay 50 "$1"
    wait_input "$before" ${#1}
}
# Turns the wheel $1 steps down (5, the default) or up (4) with the pointer where it is.
wheel() {
    local before i
    for i in $(seq 1 "$1"); do
        before=$(input_count)
        xdotool click "${2:-5}"
        wait_input "$before" 1
    done
}

# The left button pressed or released where the pointer is.
press() {
    local before
    before=$(input_count)
    xdotool mousedown 1
    wait_input "$before" 1
}
release() {
    local before
    before=$(input_count)
    xdotool mouseup 1
    wait_input "$before" 1
}

# Presses at ($1,$2), moves in steps to ($3,$4) and releases there; each step waits until the
# game has read it, so it sees every step in a frame of its own.
drag() {
    move "$1" "$2"
    press
    local i
    for i in 1 2 3 4 5 6 7 8 9 10; do
        move $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10))
    done
    release
}

# Waits (up to 30 s) until a rectangle looks the same in two samples a tenth of a second
# apart (a slide, scroll or fade has come to rest): wait_still X Y W H.
wait_still() {
    local last="" now
    for _ in $(seq 1 300); do
        now=$(sample "$@")
        [ -n "$now" ] && [ "$now" = "$last" ] && return 0
        last="$now"
        sleep 0.1
    done
    fail "the area $* did not come to rest"
}

# Waits (up to 10 s) for the game to end by itself and checks its exit status.
wait_exit() {
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -9 "$pid"
        fail "${1:-the game did not end}"
    fi
    wait "$pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    pid=""
}

# Closes the window like a user (asking again every 3 s, for a game still busy) and checks
# that the game ends cleanly.
stop_game() {
    local attempt
    for attempt in $(seq 1 20); do
        "$close_window" "$W" 2>/dev/null
        for _ in $(seq 1 30); do
            kill -0 "$pid" 2>/dev/null || break 2
            sleep 0.1
        done
    done
    wait_exit "closing the window did not end the game"
}

# Opens the first level of the first hub as a player does, from the main menu on: the hub's
# button, its level map, the level's tile; returns once the level is entered.
open_first_level() {
    wait_for "main menu" 60 700 20 20 'b > r + 40 && b > g + 20'
    click_for_pixels "first hub button" 512 320 358 186 12 8 'r > 200 && g > 160 && b < 160'
    click 422 178
    wait_log "first hub's level map" 'World: entered the puzzle map' 1
    wait_still 100 250 824 300
    click 182 360
    wait_log "first level" 'World: entered the creator' 1
}

# Every named screenshot exists and is not empty: check_shots name...
check_shots() {
    local s
    for s in "$@"; do
        [ -s "$work/$s.ppm" ] || { echo "FAIL: screenshot $s missing" >&2; exit 1; }
    done
}

# How many lines of the game's log match the pattern now: log_count 'pattern'.
log_count() { grep -c -E "$1" "$log"; }

# A whole tour of the game (-worldtour: main menu, puzzle map, a level, main menu, then it quits)
# with the arguments given and the environment in the array `tour_env` (may be empty); its output
# goes to $work/<name>.out and $work/<name>.err. Fails unless the tour completes and the game
# ends by itself with status 0: tour <name> <args...>
tour_env=()
tour() {
    local name="$1" status
    shift
    log="$work/$name.err"
    env "${tour_env[@]}" timeout 300 "$exe" -worldtour "$@" > "$work/$name.out" 2> "$log"
    status=$?
    [ "$status" = 0 ] || fail "$name: status $status"
    grep -q '^World: entered the creator$' "$log" || fail "$name: the tour reached no level"
    grep -q '^World tour: complete$' "$log" || fail "$name: the tour did not complete"
}

# How many rows of a PPM picture hold text: rows with pixels far (in any channel) from the
# picture's most common colour, its background. Prints "<rows with ink> <width> <height>".
ink_rows() {
    python3 - "$1" <<'PY'
import collections, sys
data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
width, height = int(parts[1]), int(parts[2])
pixels = parts[4][: width * height * 3]
background = collections.Counter(pixels[i : i + 3] for i in range(0, len(pixels), 3)).most_common(1)[0][0]
rows = 0
for y in range(height):
    row = pixels[y * width * 3 : (y + 1) * width * 3]
    ink = sum(1 for i in range(0, len(row), 3)
              if max(abs(row[i + c] - background[c]) for c in range(3)) > 96)
    rows += ink > 0
print(rows, width, height)
PY
}

# The files of the save folder $root with their sizes and times, to see that nothing was written;
# of the logs only the names, as the running copy logs what it does (the pointer passing by).
save_folder_files() {
    find "$root" -type f ! -path "$root/log/*" -printf '%P %s %T@\n' | sort
    find "$root/log" -type f -printf '%P\n' 2>/dev/null | sort
}

# A second start beside the copy running on the save folder $root (its process $apid) is refused
# as a player sees it: a window titled "Vrik2 is already running" shows the message with its
# text drawn (its picture saved as $work/<name>.ppm), the terminal says the same naming the
# folder, the answer closes the window, and the start ends with status 5 having started no
# module and written nothing into the save folder; the running copy plays on.
#   refused_second_start <name> key    answers with Return
#   refused_second_start <name> ok     clicks the game's own window's OK button (its lower right)
refused_second_start() {
    local name="$1" answer="$2" before after box="" bpid bstatus
    before=$(save_folder_files)
    "$exe" > "$work/stdout_$name.log" 2> "$work/stderr_$name.log" &
    bpid=$!
    # The window's title is where xwininfo reads it; xdotool's search misses SDL's box. The
    # message is taken once the same window has stood for half a second.
    local seen=""
    for _ in $(seq 1 150); do
        box=$(xwininfo -root -tree 2>/dev/null |
            sed -n 's/^ *\(0x[0-9a-f]*\) "Vrik2 is already running".*/\1/p' | head -n 1)
        [ -n "$box" ] && [ "$box" = "$seen" ] && break
        seen="$box"
        kill -0 "$bpid" 2>/dev/null || break
        sleep 0.5
    done
    [ -n "$box" ] && [ "$box" = "$seen" ] ||
        fail "$name: the second start showed no message: $(cat "$work/stderr_$name.log")"
    "$probe" "$box" dump "$work/$name.ppm" || fail "$name: no screenshot of the message"
    # Several lines of text: the message is three lines or more wherever it is drawn.
    read -r rows width height <<< "$(ink_rows "$work/$name.ppm")"
    [ "$width" -ge 300 ] && [ "$height" -ge 100 ] && [ "$rows" -ge 30 ] ||
        fail "$name: the message window shows no text ($rows rows of ink in $width x $height)"
    grep -q "Another copy of Vrik2 is already running (process $apid) with the save folder" \
        "$work/stderr_$name.log" || fail "$name: the terminal was not told: $(cat "$work/stderr_$name.log")"
    grep -qF "$root/" "$work/stderr_$name.log" || fail "$name: the message does not name the save folder"
    case "$answer" in
        key) xdotool key --window "$box" Return ;;
        ok) xdotool mousemove --window "$box" $((width - 60)) $((height - 40)) click 1 ;;
    esac
    for _ in $(seq 1 100); do
        kill -0 "$bpid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$bpid" 2>/dev/null && { kill -9 "$bpid"; fail "$name: the refused start did not end"; }
    wait "$bpid"
    bstatus=$?
    [ "$bstatus" -eq 5 ] || fail "$name: the refused start ended with status $bstatus, not 5"
    after=$(save_folder_files)
    [ "$after" = "$before" ] ||
        fail "$name: the refused start wrote into the save folder: $(diff <(echo "$before") <(echo "$after"))"
    grep -q "Initializing Module" "$work/stderr_$name.log" && fail "$name: the refused start started its modules"
    kill -0 "$apid" 2>/dev/null || fail "$name: the running copy ended"
    echo "ok: $name: the second start was refused with a message on screen"
}
