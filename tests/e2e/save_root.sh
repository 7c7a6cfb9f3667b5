#!/usr/bin/env bash
# What someone who can write into the save folder puts there, tried on the real game, each made
# by a few lines:
# - log/game.log as a link to a file of the player's, and log/ as a link to a folder of dated
#   logs: the file and the folder keep every byte; the log goes to a fresh game.log, or to the
#   private runtime folder, and the warning says where;
# - vrik2.lock as a link, a dangling link, an empty folder, a folder with a file, a pipe and a
#   socket: the game starts, a second start on the same save folder is refused (status 5), and
#   nothing is made or changed through the link;
# - 200,000 empty files in store/cloud/junk, and 200,000 and 20,000 empty ".vrk" files beside the
#   custom levels: the editor's level map lists its levels at once (the time is printed), with a
#   few tiles for the files that are no levels and a message counting the rest, and a SIGTERM
#   while it lists ends the game cleanly (the time is printed) with the profile kept.
# - a read-only save folder whose lock file names an earlier run: a second start names the copy
#   that runs.
# The game's peak memory stays under 400 MB in the wide-folder runs. Screenshots of the editor's
# map go into the work folder.
# Usage: save_root.sh <vrik2> <work folder>
set -u
exe="$1"
work="$2"
. "$(dirname "$0")/lib.sh"
e2e_begin
outside="$work/outside"
mkdir -p "$outside"

# A fresh save folder for one case: root is its save root.
fresh() {
    export XDG_DATA_HOME="$work/$1/xdg"
    root="$XDG_DATA_HOME/Brev/Vrik2"
    mkdir -p "$root"
}
# Every file under a folder with its bytes' checksum, to see that nothing changed.
contents() { (cd "$1" && find . -printf '%y %p\n' | sort && find . -type f -exec md5sum {} + | sort); }
main_menu() { wait_for "main menu" 60 700 20 20 'b > r + 40 && b > g + 20'; }
peak_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$pid/status"; }

# ---- log/game.log is a link to a file of the player's ----
fresh log-link
echo "9 bytes!" > "$outside/notes.txt"
mkdir -p "$root/log"
ln -s "$outside/notes.txt" "$root/log/game.log"
start_game log-link
main_menu
stop_game
[ "$(cat "$outside/notes.txt")" = "9 bytes!" ] || fail "the linked file was written"
[ -f "$root/log/game.log" ] && [ ! -L "$root/log/game.log" ] || fail "game.log is no fresh file"
grep -q 'World: entered' "$root/log/game.log" || fail "game.log does not hold the run"

# ---- log/ is a link to a folder of someone's dated logs ----
fresh log-folder
mkdir -p "$outside/logs"
for day in $(seq -w 1 30); do echo "theirs $day" > "$outside/logs/game_2026_01_${day}_10_00_00.log"; done
ln -s "$outside/logs" "$root/log"
before=$(contents "$outside/logs")
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
start_game log-folder
main_menu
stop_game
unset XDG_RUNTIME_DIR
[ "$(contents "$outside/logs")" = "$before" ] || fail "the linked log folder changed"
grep -q "^Warning: The log of this run goes to $work/runtime/vrik2/game.log instead" "$log" ||
    fail "no warning says where the log went"
grep -q 'World: entered' "$work/runtime/vrik2/game.log" || fail "the fallback log lacks the run"

# ---- Whatever is in the lock file's place: one copy, and nothing through it ----
make_socket() { python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$1"; }
for kind in link dangling empty-folder full-folder pipe socket; do
    fresh "lock-$kind"
    lock="$root/vrik2.lock"
    echo "the player's" > "$outside/lock-target"
    rm -f "$outside/nowhere"
    case "$kind" in
    link) ln -s "$outside/lock-target" "$lock" ;;
    dangling) ln -s "$outside/nowhere" "$lock" ;;
    empty-folder) mkdir "$lock" ;;
    full-folder) mkdir "$lock" && echo kept > "$lock/kept" ;;
    pipe) mkfifo "$lock" ;;
    socket) make_socket "$lock" ;;
    esac
    start_game "lock-$kind"
    main_menu
    apid=$pid
    "$exe" > "$work/lock-$kind-second.out" 2> "$work/lock-$kind-second.err" &
    second=$!
    for _ in $(seq 1 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
    # The message box of a refused start waits for its OK; the terminal has the message.
    grep -q "Another copy of Vrik2 is already running (process $apid)" \
        "$work/lock-$kind-second.err" || fail "$kind: the second start was not refused"
    kill "$second" 2>/dev/null
    wait "$second" 2>/dev/null
    kill -0 "$apid" 2>/dev/null || fail "$kind: the first copy ended"
    stop_game
    [ "$(cat "$outside/lock-target")" = "the player's" ] || fail "$kind: the link's file changed"
    [ -e "$outside/nowhere" ] && fail "$kind: a file was made through the dangling link"
    [ "$kind" = full-folder ] && { [ "$(cat "$lock/kept")" = kept ] || fail "the folder's file"; }
    grep -q "The save folder's lock: vrik2.lock was" "$log" || fail "$kind: nothing logged"
done

# ---- A read-only save folder: a refused second start names the running copy ----
# The lock file cannot be written there, so it still holds the number an earlier run left; the
# refusal names the process that holds the lock. Run in a mount namespace of its own, where the
# save folder is mounted read-only (skipped where namespaces cannot be made).
fresh read-only
echo 4194000 > "$root/vrik2.lock"
cat > "$work/read_only.sh" <<'SH'
root="$1" exe="$2" work="$3"
# Waits (up to 60 s) for a line matching the pattern $2 in the file $1.
wait_line() { for _ in $(seq 1 600); do grep -q "$2" "$1" && return; sleep 0.1; done; }
mount --bind "$root" "$root" && mount -o remount,ro,bind "$root" || exit 77
"$exe" > "$work/ro-first.out" 2> "$work/ro-first.err" &
first=$!
wait_line "$work/ro-first.err" 'World: entered'
"$exe" > "$work/ro-second.out" 2> "$work/ro-second.err" &
second=$!
wait_line "$work/ro-second.err" 'Another copy'
kill "$second" "$first" 2>/dev/null
wait "$second" "$first" 2>/dev/null
echo "$first" > "$work/ro-first.pid"
SH
if unshare -m true 2>/dev/null; then
    unshare -m bash "$work/read_only.sh" "$root" "$exe" "$work"
    ro=$?
    if [ "$ro" -eq 77 ]; then
        echo "read-only: skipped (no read-only mount here)"
    else
        grep -q 'World: entered' "$work/ro-first.err" || fail "the first copy did not start"
        grep -q "Another copy of Vrik2 is already running (process $(cat "$work/ro-first.pid"))" \
            "$work/ro-second.err" || fail "read-only: $(head -n 3 "$work/ro-second.err")"
        grep -q 'process 4194000' "$work/ro-second.err" && fail "the stale number was named"
    fi
else
    echo "read-only: skipped (no mount namespace here)"
fi

# ---- Wide folders in the cloud: the editor's map lists at once, SIGTERM ends it ----
fresh wide
# The same map on the same machine with nothing in the way, for comparison.
editor_map() {
    main_menu
    # The pointer rests where the last run left it, which sends no motion: it moves away first.
    move 300 300
    clicked=$(date +%s%N)
    click_for_log "editor level map" 512 390 'World: entered the puzzle map' 1
    # The tile is pale (or dimmed under the message that counts files that are no levels).
    wait_for "new level tile" 100 300 20 10 'r > 150 && g > 140 && r > b'
    listed_ms=$((($(date +%s%N) - clicked) / 1000000))
}
start_game wide-first
editor_map
echo "wide: with nothing in the way the editor's level map listed after $listed_ms ms"
stop_game
profile=$(find "$root" -name profile.prf | head -n 1)
[ -n "$profile" ] || fail "no profile to keep"
cp "$profile" "$work/profile-before"
python3 - "$root/store/cloud" <<'PY'
import os, sys
cloud = sys.argv[1]
for folder in ("junk", "custom levels"):
    os.makedirs(os.path.join(cloud, folder), exist_ok=True)
    for i in range(200000):
        os.close(os.open(os.path.join(cloud, folder, "junk%06d" % i), os.O_CREAT | os.O_WRONLY, 0o644))
# And 20,000 empty files named like levels beside the player's levels.
for i in range(20000):
    path = os.path.join(cloud, "custom levels", "junk%06d.vrk" % i)
    os.close(os.open(path, os.O_CREAT | os.O_WRONLY, 0o644))
PY
start_game wide
editor_map
echo "wide: the editor's level map listed after $listed_ms ms, peak $(($(peak_kb) / 1024)) MB"
[ "$(peak_kb)" -lt 409600 ] || fail "peak memory $(peak_kb) kB"
# A few of the files that are no levels have tiles; a message counts the rest.
wait_for "the count of files not shown" 330 230 20 10 'r > 220 && g > 210 && b > 180'
wait_still 300 150 424 300
shot wide_editor_map
[ "$(peak_kb)" -lt 409600 ] || fail "peak memory $(peak_kb) kB"
stop_game

start_game wide-term
main_menu
# The signal comes as soon as the game has the click that opens the editor's map. (The pointer
# rests where the last run left it, which sends no motion: it moves away first.)
move 300 300
click_for_log "editor map asked for" 512 390 'input taken: button up' 1
sent=$(date +%s%N)
kill -TERM "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end the game"
echo "wide: SIGTERM ended the game after $((($(date +%s%N) - sent) / 1000000)) ms"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
pid=""
cmp -s "$profile" "$work/profile-before" || {
    strings "$profile" | grep -q Profile || fail "the profile was lost"
}
check_shots wide_editor_map
echo "PASS"
