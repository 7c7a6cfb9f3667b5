#!/usr/bin/env bash
# Private by default: a tour of the game (main menu, puzzle map, a level) with the default
# settings makes no host lookup, no internet connection and no usage-data record, and leaves no
# install id. Every lookup and connection is caught by a preloaded library that writes it down
# and refuses it (nothing leaves the machine). Two controls show the watch sees what it should:
# with usage data switched on in the settings the same tour looks up the metrics host and posts
# records; --nometrics over that switch is silent again. An endpoint the game refuses
# ("file:///etc/passwd": https only) turns nothing on. In a --nometrics run a click on Usage data
# shows and changes the saved choice (settings.ini), a line under the switch says this run sends
# nothing, and the next start sends only when the player left the switch On. No start reads the
# login name for anything it keeps or logs.
# Usage: metrics_off.sh <vrik2> <net watch library> <work folder>
set -u
exe="$1"
watch="$2"
work="$3"
. "$(dirname "$0")/lib.sh"
e2e_begin
settings="$XDG_DATA_HOME/Brev/Vrik2/settings.ini"

# A login name to look for: nothing that names the player is read unless a feature needs it
# (publishing to the workshop without an author name), so no log line or saved file holds it.
login=vrikprobelogin
# watched_tour <name> <args...>: a verbose tour whose lookups and connections go to <name>.net.
watched_tour() {
    : > "$work/$1.net"
    tour_env=(LD_PRELOAD="$watch" VRIK_NET_LOG="$work/$1.net" USER="$login")
    tour "$1" -verbose "${@:2}"
}
records() { grep -c '^Metrics: posting ' "$work/$1.err"; }
silent() {
    [ -s "$work/$1.net" ] && fail "$1: the game went to the network: $(cat "$work/$1.net")"
    [ "$(records "$1")" = 0 ] || fail "$1: the game made $(records "$1") usage records"
}

watched_tour default
silent default
named=$(grep -rl "$login" "$XDG_DATA_HOME" "$work/default.err" "$work/default.out")
[ -z "$named" ] || fail "the login name was read and kept in: $named"
grep -qE '^\s*metrics = false,?$' "$settings" || fail "the settings do not say metrics = false"
grep -q 'metrics_id' "$settings" && fail "an install id was made with usage data off"

# Control: switched on, the same tour looks up the built-in host (refused here) and posts.
sed -i -E 's/^(\s*metrics = )false/\1true/' "$settings"
watched_tour on
grep -q '^lookup metrics\.' "$work/on.net" || fail "the watch saw no lookup with usage data on"
[ "$(records on)" -ge 3 ] || fail "usage data on made only $(records on) records"
grep -qE '^\s*metrics_id = (\[\[|")[0-9a-f]{32}' "$settings" || fail "no install id with usage data on"
grep -h '^Metrics: posting ' "$work/on.err" | grep -qv '"user":"[0-9a-f]\{32\}"' &&
    fail "a record without the install id as its user"
grep -h '^Metrics: posting ' "$work/on.err" | grep -qw "$login" && fail "a record carries the login name"

# --nometrics wins over the switch.
watched_tour nometrics --nometrics
silent nometrics

# A refused endpoint beside the switch off: nothing is looked up, no id is made.
sed -i -E 's|^(\s*)metrics = true,?$|\1metrics = false,\n\1metrics_endpoint = "file:///etc/passwd",|' \
    "$settings"
grep -q 'metrics_endpoint = "file:///etc/passwd"' "$settings" || fail "no endpoint in the settings"
watched_tour refused
silent refused
grep -q 'Metrics: ignoring endpoint file:///etc/passwd (https only)' "$work/refused.err" ||
    fail "the refused endpoint was not named in the log"
grep -q 'metrics_id' "$settings" && fail "an install id was made for a refused endpoint"

# Usage data clicked in a --nometrics run, through the Options dialog of the main menu.
export LD_PRELOAD="$watch"
options_run() { # <tag>: starts a watched --nometrics run and opens Options
    export VRIK_NET_LOG="$work/$1.net"
    : > "$VRIK_NET_LOG"
    start_game "$1" --nometrics -verbose
    wait_for "main menu" 60 700 20 20 'b > r + 40 && b > g + 20'
    click_for_pixels "options dialog" 512 530 330 280 20 10 'r > 220 && g > 210'
    wait_still 300 200 424 360
    # The line under the switch: dark text on the cream panel.
    wait_for "the --nometrics line" 340 452 344 16 'd > 20'
}
close_options() { # <tag>: closes Options and the game; the run sent nothing
    click 602 504
    wait_for "options closed" 330 280 20 10 'b > r + 40'
    stop_game
    [ -s "$work/$1.net" ] && fail "$1: the game went to the network: $(cat "$work/$1.net")"
    grep -q '^Metrics: posting ' "$log" && fail "$1: the game made usage records"
}
switch_off() { wait_for "usage data switch $1" 594 419 4 10 'r > 150 && g > 150 && r - b < 40 && g - r < 20'; }
switch_on() { wait_for "usage data switch $1" 594 419 4 10 'g > r + 50 && g > b + 50'; }

options_run clicked_on
switch_off "shows the saved Off"
shot options_nometrics
click 472 424
switch_on "shows the saved On"
grep -qE '^\s*metrics = true,?$' "$settings" || fail "settings.ini does not hold the On: $(cat "$settings")"
grep -q 'metrics_id' "$settings" && fail "a --nometrics run made an install id"
shot options_nometrics_on
close_options clicked_on
unset LD_PRELOAD VRIK_NET_LOG

# The player saw On: the next start sends.
watched_tour after_on
grep -q '^lookup metrics\.' "$work/after_on.net" || fail "the next start did not send what the player chose"

# Off again in a --nometrics run: the switch shows the saved On and turns it Off; the next start
# sends nothing.
export LD_PRELOAD="$watch"
options_run clicked_off
switch_on "shows the saved On"
click 472 424
switch_off "shows the saved Off"
grep -qE '^\s*metrics = false,?$' "$settings" || fail "settings.ini does not hold the Off"
close_options clicked_off
unset LD_PRELOAD VRIK_NET_LOG
watched_tour after_off
silent after_off
check_shots options_nometrics options_nometrics_on
echo "PASS"
