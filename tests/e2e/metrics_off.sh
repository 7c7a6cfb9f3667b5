#!/usr/bin/env bash
# Private by default: a tour of the game (main menu, puzzle map, a level) with the default
# settings makes no host lookup, no internet connection and no usage-data record, and leaves no
# install id. Every lookup and connection is caught by a preloaded library that writes it down
# and refuses it (nothing leaves the machine). Two controls show the watch sees what it should:
# with usage data switched on in the settings the same tour looks up the metrics host and posts
# records; --nometrics over that switch is silent again. No start reads the login name for
# anything it keeps or logs.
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
echo "PASS"
