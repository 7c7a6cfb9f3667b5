#!/usr/bin/env bash
# Starts the game on hostile files that a user, another program or a shared folder could put
# where the game reads at start-up. Every start must go on (or end) by itself, promptly, run
# nothing from the files, keep the saves where they belong and log what it refused.
set -u
game_dir="$(realpath "$1")"
work="$(realpath -m "$2")"
. "$(dirname "$0")/lib.sh"
if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: run under xvfb-run" >&2
    exit 1
fi
rm -rf "$work"
mkdir -p "$work"
failures=0
failures_before=0
dir=""

fail() {
    echo "FAIL [$name]: $*" >&2
    failures=$((failures + 1))
}

# A fresh game folder and save root for one case. The game folder of the case before goes
# once that case has passed (its logs stay); a failed case keeps everything.
prepare() {
    [ -n "${dir:-}" ] && [ "$failures" -eq "$failures_before" ] && rm -rf "$dir/game"
    failures_before=$failures
    name="$1"
    dir="$work/$name"
    mkdir -p "$dir/xdg/Brev/Vrik2"
    cp -r "$game_dir" "$dir/game"
    save="$dir/xdg/Brev/Vrik2"
    log="$dir/stderr.log"
    gamelog="$save/log/game.log"
}

# Starts the game of the case. `window` is "yes" when its window appeared (it is then closed
# like a user would) and `status` is its exit status; a start that neither shows its window
# nor ends within a minute is killed and counts as blocked. Extra commands run while the
# window is open come as arguments.
run_game() {
    local started
    started=$(date +%s%N)
    XDG_DATA_HOME="$dir/xdg" "$dir/game/vrik2" > "$dir/stdout.log" 2> "$log" &
    pid=$!
    window=""
    entered_ms=""
    local id=""
    for _ in $(seq 1 300); do
        id=$(xdotool search --pid "$pid" --name "^$game_title\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    if [ -n "$id" ]; then
        window="yes"
        # The first screen is up before the commands of the case run.
        for _ in $(seq 1 300); do
            grep -q 'World: entered' "$log" && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        grep -q 'World: entered' "$log" && entered_ms=$((($(date +%s%N) - started) / 1000000))
        "$@"
        for _ in $(seq 1 20); do
            "$close_window" "$id" 2>/dev/null
            for _ in $(seq 1 30); do
                kill -0 "$pid" 2>/dev/null || break 2
                sleep 0.1
            done
        done
    fi
    if kill -0 "$pid" 2>/dev/null; then
        fail "the game blocked (no window, no end); last lines:"
        tail -n 5 "$log" >&2
        kill -9 "$pid"
        wait "$pid" 2>/dev/null
        status=137
        return
    fi
    wait "$pid"
    status=$?
}

expect_normal_run() {
    [ "$window" = "yes" ] || fail "no window appeared"
    [ "$status" -eq 0 ] || fail "exit status $status"
}

expect_logged() {
    grep -qF -- "$1" "$gamelog" 2>/dev/null || fail "$gamelog lacks: $1"
}

settings() {
    printf 'GlobalSettings = { %s }\n%s\n' "$1" "${2:-}" > "$save/settings.ini"
}

# ---- Pipes named like the files read at start-up: refused at once, never waited on ----
prepare pipe-settings
mkfifo "$save/settings.ini"
run_game
expect_normal_run

prepare pipe-alias
rm "$dir/game/alias.lua"
mkfifo "$dir/game/alias.lua"
run_game

prepare pipe-archive
rm "$dir/game/data_common.zelp"
mkfifo "$dir/game/data_common.zelp"
run_game

# ---- Settings that loop in C or ask for an impossible window ----
prepare settings-c-loops
settings 'sound = false' 'table.insert({}, -2147483647, 1) local t = {} for i = 1, 1e5 do t[i] = i end while true do table.maxn(t) end'
run_game
expect_normal_run
expect_logged "settings.ini"

for width in 16385 1e300; do
    prepare "settings-width-$width"
    settings "screen_width = $width, screen_height = 768"
    run_game
    expect_normal_run
    expect_logged "does not fit the display"
done

# ---- Settings may not move the workshop out of the save folder, nor send metrics elsewhere ----
prepare settings-outside
settings "workshop_folder = \"$dir/outside\", metrics_endpoint = \"http://127.0.0.1:x@other.example/\""
run_game
expect_normal_run
expect_logged "workshop_folder $dir/outside is ignored"
expect_logged "Metrics: ignoring endpoint"
[ -e "$dir/outside" ] && fail "the setting made a folder outside the save folder"

# Usage data goes only over https: a plain-http endpoint, even on this machine, turns nothing
# on and makes no install id.
prepare settings-plain-http
settings 'metrics_endpoint = "http://127.0.0.1:9/x"'
run_game
expect_normal_run
expect_logged "Metrics: ignoring endpoint http://127.0.0.1:9/x (https only)"
grep -q 'metrics_id' "$save/settings.ini" && fail "an install id was written"

prepare settings-relative
settings 'workshop_folder = "../../../escape"'
run_game
expect_normal_run
expect_logged "workshop_folder ../../../escape is ignored"
[ -e "$dir/escape" ] && fail "a relative setting made a folder outside the save folder"

# ---- The drawing order runs as data ----
prepare drawing-order-loop
printf 'DrawingOrder = { { name = "box" } }\nwhile true do end\n' > "$dir/game/data/drawingorder.lua"
run_game
expect_normal_run
expect_logged "instruction limit exceeded"

# ---- A cursor picture far beyond a cursor's size is refused before decoding ----
prepare huge-cursor
python3 - "$dir/game/cursor.png" <<'PY'
# A valid PNG of 16384 x 16384 transparent pixels, about a megabyte.
import struct, sys, zlib
width = height = 16384
def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)
z = zlib.compressobj(9)
row = bytes(width * 4 + 1)
parts = [z.compress(row) for _ in range(height)]
parts.append(z.flush())
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", b"".join(parts)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
run_game
expect_normal_run
expect_logged "Incompatible window cursor image file."

# ---- alias.lua cannot move the save folders, and its faults reach the log file ----
prepare alias-override
cat > "$dir/game/alias.lua" <<LUA
Alias = {
    { AliasPath = "$dir/nameless/" },
    { AliasName = "ROOT", AliasPath = "./" },
    { AliasName = "DATA", AliasPath = "./data/" },
    { AliasName = "LEVELS", AliasPath = "./data/levels/" },
    { AliasName = "APPDATA", AliasPath = "$dir/elsewhere/" },
    { AliasName = "CLOUD", AliasPath = "$dir/elsewhere/" },
    { AliasName = "LOG", AliasPath = "$dir/elsewhere/" },
}
LUA
run_game
expect_normal_run
[ -f "$save/settings.ini" ] || fail "settings.ini is not under the save root"
[ -e "$dir/elsewhere" ] && fail "something was written to the folder alias.lua named"
expect_logged "the built-in alias APPDATA cannot be changed"
expect_logged "element without AliasName"

prepare alias-broken
echo 'this is not lua' >> "$dir/game/alias.lua"
run_game
expect_logged "alias.lua"

# ---- WIPECLOUD deletes the cloud saves once, says which, and clears itself ----
prepare wipe-cloud
mkdir -p "$save/store/cloud/custom levels"
echo 'Level = {}' > "$save/store/cloud/custom levels/mine.vrk"
settings 'WIPECLOUD = true, sound = false'
run_game
expect_normal_run
expect_logged "WIPECLOUD is set in the settings: deleting every cloud file"
expect_logged "Deleting cloud file custom levels/mine.vrk"
[ -e "$save/store/cloud/custom levels/mine.vrk" ] && fail "the cloud file was not deleted"
grep -q 'WIPECLOUD = false' "$save/settings.ini" || fail "the wipe did not clear its flag"
grep -q 'sound = false' "$save/settings.ini" || fail "the wipe lost the other settings"
echo 'Level = {}' > "$save/store/cloud/custom levels/mine.vrk"
run_game
expect_normal_run
[ -e "$save/store/cloud/custom levels/mine.vrk" ] || fail "a second start wiped again"

# ---- Files that describe more than they hold: a few lines that share one table ----
# Each start reaches the main menu under 400 MB, refuses the file with its reason (the profile
# is set aside and the player told) and adds less than 1 MB of log.
profile_file() {
    mkdir -p "$save/store/cloud/profiles"
    printf '%s' "$1" > "$save/store/cloud/profiles/profile.prf"
}
index_file() {
    mkdir -p "$save/store/cloud/custom levels"
    printf '%s' "$1" > "$save/store/cloud/custom levels/levels.vlq"
}
peak_memory() { peak_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status"); }
# The time to the main menu is printed, not checked (a busy machine may take longer); the
# walk the reader does is bounded by what it counts, which the unit tests check.
expect_prompt_and_small() {
    [ -n "$entered_ms" ] || fail "the main menu never came"
    [ -n "${peak_kb:-}" ] && [ "$peak_kb" -lt 409600 ] || fail "peak memory ${peak_kb:-?} kB"
    local size
    size=$(stat -c %s "$gamelog")
    [ "$size" -lt 1048576 ] || fail "game.log grew to $size bytes"
    echo "$name: main menu after $entered_ms ms, peak $((peak_kb / 1024)) MB, log $size bytes"
}
expect_profile_set_aside() {
    local kept="$save/store/cloud/profiles/profile.prf.bak"
    [ -f "$kept" ] && [ "$(cat "$kept")" = "$1" ] || fail "the refused profile was not kept aside"
    expect_logged "could not be read; it was kept as"
}

shared_hubs='local E = {level_index = 0, complete = true} local L = {hub = "Forest"} for i = 1, 500000 do L[i] = E end L.Levels = L local H = {} for i = 1, 500000 do H[i] = L end Profile = {Hubs = H}'
one_bad_level='local E = {level_index = 99} local L = {} for i = 1, 500000 do L[i] = E end Profile = {Hubs = {{hub = "Forest", Levels = L}}}'
owned_one_name='local E = {unlockable = string.rep("x", 900)} local O = {} for i = 1, 1000000 do O[i] = E end Profile = {Unlocks = {Owned = O}}'
some_owned_one_name='local E = {unlockable = string.rep("x", 900)} local O = {} for i = 1, 60000 do O[i] = E end Profile = {Unlocks = {Owned = O}}'
hubs_one_name='local E = {hub = string.rep("h", 1000)} local H = {} for i = 1, 1000000 do H[i] = E end Profile = {Hubs = H}'
shared_treats='local C = {collected = true, blueprint = "treat"} local T = {} for i = 1, 400000 do T[i] = C end local E = {filename = "a", Collectibles = T} local L = {} for i = 1, 400000 do L[i] = E end Levels = L'

for shape in shared_hubs owned_one_name hubs_one_name one_bad_level some_owned_one_name; do
    prepare "profile-$shape"
    profile_file "${!shape}"
    run_game peak_memory
    expect_normal_run
    expect_prompt_and_small
    expect_logged "profile.prf: it describes more than it holds"
    expect_profile_set_aside "${!shape}"
done

# A good profile beside a refused index keeps every level won: the profile saved at start is
# the one saved without the index.
good_profile='Profile = { last_played_hub = "Forest", Hubs = { { hub = "Forest", Levels = { { level_index = 0, complete = true, Collectibles = { { collected = true, blueprint = "treat" } } }, { level_index = 1, complete = true } } } } }'
prepare good-profile
profile_file "$good_profile"
run_game
expect_normal_run
cp "$save/store/cloud/profiles/profile.prf" "$work/good-profile.prf"
prepare index-shared-treats
profile_file "$good_profile"
index_file "$shared_treats"
run_game peak_memory
expect_normal_run
expect_prompt_and_small
expect_logged "levels.vlq: it describes more than it holds"
cmp -s "$save/store/cloud/profiles/profile.prf" "$work/good-profile.prf" ||
    fail "the profile saved beside the refused index differs from the good one"

# ---- The store's statistics file is read inside the store folder and bounded ----
# A link to /proc/self/pagemap, a 3.5 GB file and a pipe: each start reaches the main menu
# under 400 MB, logs the refusal, keeps the file aside (the next save writes a fresh one) and
# never reads outside the store folder.
for shape in pagemap huge pipe outside; do
    prepare "stats-$shape"
    mkdir -p "$save/store"
    case "$shape" in
    pagemap) ln -s /proc/self/pagemap "$save/store/stats.lua" ;;
    huge)
        printf 'Stats = {}' > "$save/store/stats.lua"
        truncate -s 3500M "$save/store/stats.lua"
        ;;
    pipe) mkfifo "$save/store/stats.lua" ;;
    outside)
        printf 'Stats = { { kind = "achievement", name = "FROM_OUTSIDE", achieved = true } }' \
            > "$dir/elsewhere.lua"
        ln -s "$dir/elsewhere.lua" "$save/store/stats.lua"
        ;;
    esac
    run_game peak_memory
    expect_normal_run
    expect_prompt_and_small
    expect_logged "statistics file stats.lua refused"
    expect_logged "stats.lua kept as stats.lua.refused"
    [ -e "$save/store/stats.lua.refused" ] || [ -L "$save/store/stats.lua.refused" ] ||
        fail "the refused statistics file was not kept aside"
    grep -q FROM_OUTSIDE "$save/store/stats.lua" 2>/dev/null &&
        fail "a statistics file outside the store folder was read"
done

# ---- Quits during start-up and loads end the game promptly and save nothing half-made ----
# A profile that takes the data reader's whole time to refuse.
slow_profile='local s = string.rep("x", 2^20) for i = 1, 1e6 do local t = s .. s end Profile = {}'
start_then() {
    XDG_DATA_HOME="$dir/xdg" "$dir/game/vrik2" > "$dir/stdout.log" 2> "$log" &
    pid=$!
    for _ in $(seq 1 300); do
        grep -q "$1" "$log" && break
        sleep 0.02
    done
}
# Waits for the game to end (a minute at most, so a game that never ends fails rather than
# hangs the test); `status` is its exit status.
expect_end() {
    for _ in $(seq 1 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        fail "the game did not end after $1"
        kill -9 "$pid"
    fi
    wait "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status after $1"
}

prepare sigterm-while-reading-profile
profile_file "$slow_profile"
start_then "Initializing Module: World"
kill -TERM "$pid"
expect_end "SIGTERM"
expect_logged "Quit signal (SIGTERM) during start-up"
[ "$(cat "$save/store/cloud/profiles/profile.prf")" = "$slow_profile" ] ||
    fail "the profile changed"
[ -e "$save/store/cloud/profiles/profile.prf.bak" ] && fail "the profile was set aside"

prepare close-while-reading-profile
profile_file "$slow_profile"
start_then "Initializing Module: World"
"$close_window" "$(xdotool search --pid "$pid" --name "^$game_title\$" 2>/dev/null | head -n 1)"
expect_end "the window's close"
expect_logged "The window was closed during start-up"
[ "$(cat "$save/store/cloud/profiles/profile.prf")" = "$slow_profile" ] ||
    fail "the profile changed"

# In the frame loop: during the first screen change (its packs loading) and on the main menu,
# the game shuts down as when its window closes, and its profile is the one it read.
prepare good-profile-again
profile_file "$good_profile"
run_game
cp "$save/store/cloud/profiles/profile.prf" "$work/good-profile-saved.prf"
for moment in "World: loading screen up" "World: entered"; do
    prepare "sigterm-at-${moment//[^a-zA-Z]/-}"
    mkdir -p "$save/store/cloud/profiles"
    cp "$work/good-profile-saved.prf" "$save/store/cloud/profiles/profile.prf"
    start_then "$moment"
    kill -TERM "$pid"
    expect_end "SIGTERM"
    expect_logged "Finalizing Module: World"
    cmp -s "$save/store/cloud/profiles/profile.prf" "$work/good-profile-saved.prf" ||
        fail "the profile changed"
done

# ---- A fatal signal leaves its line in the log file ----
kill_game() {
    kill -"$1" "$pid"
}
prepare fatal-signal
run_game kill_game SEGV
[ "$status" -eq $((128 + 11)) ] || fail "exit status $status after SIGSEGV"
expect_logged "died of SIGSEGV"

if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures check(s)" >&2
    exit 1
fi
rm -rf "$dir/game"
echo "PASS"
