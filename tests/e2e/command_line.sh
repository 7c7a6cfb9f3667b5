#!/usr/bin/env bash
# The command line as a Linux user meets it, with no display: --help (and -help, -h) prints the
# usage, --version the project version and the git revision, both exit 0 without starting the
# game; every option of the usage is in the man page and the README; an unknown option and a word
# that belongs to no option are named in warnings and the rest still runs; --replay works
# wherever it stands and with one file; an option without its value stops with status 2; the
# code, the man page and the README list the same exit statuses.
# Usage: command_line.sh <vrik2> <source folder> <solution file> <work folder>
set -u
exe="$1"
source="$2"
solution="$3"
work="$4"

rm -rf "$work"
mkdir -p "$work/xdg"
export XDG_DATA_HOME="$work/xdg"
unset DISPLAY WAYLAND_DISPLAY
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

# run <name> <args...>: the game's stdout, stderr and status into $work/<name>.{out,err,status}.
run() {
    local name="$1"
    shift
    timeout 120 "$exe" "$@" > "$work/$name.out" 2> "$work/$name.err"
    echo $? > "$work/$name.status"
}
status_of() { cat "$work/$1.status"; }

for spelling in --help -help -h; do
    run "help$spelling" "$spelling"
    [ "$(status_of "help$spelling")" = 0 ] || fail "$spelling: status $(status_of "help$spelling")"
    head -n 1 "$work/help$spelling.out" | grep -q '^Usage: vrik2 ' || fail "$spelling: no usage line"
    [ -s "$work/help$spelling.err" ] && fail "$spelling wrote to stderr: $(cat "$work/help$spelling.err")"
done
# The game did not start: no save folder was made.
[ -e "$XDG_DATA_HOME/Brev" ] && fail "--help started the game (it made the save folder)"

# Every option the usage lists is documented in the man page and the README.
options=$(grep -oE '^ +(-h, )?--[a-z]+' "$work/help--help.out" | grep -oE -- '--[a-z]+')
[ "$(echo "$options" | wc -l)" -ge 10 ] || fail "the usage lists too few options: $options"
for option in $options; do
    grep -qF -- "\\-\\-${option#--}" "$source/dist/vrik2.6.in" || fail "the man page lacks $option"
    grep -qF -- "$option" "$source/README.md" || fail "the README lacks $option"
done

# The exit statuses are the same in the code, the man page and the README.
statuses=$(grep -oE 'constexpr int k[A-Za-z]+ = [0-9]+;' "$source/src/util/ExitStatus.h" |
    grep -oE '[0-9]+' | sort -n | tr '\n' ' ')
man_statuses=$(sed -n '/^\.SH EXIT STATUS/,/^\.SH [^E]/p' "$source/dist/vrik2.6.in" |
    sed -nE 's/^\.B ([0-9]+)$/\1/p' | sort -n | tr '\n' ' ')
readme_statuses=$(sed -n '/^| status | meaning |/,/^$/p' "$source/README.md" |
    sed -nE 's/^\| ([0-9]+) \|.*/\1/p' | sort -n | tr '\n' ' ')
echo "exit statuses: $statuses"
[ "$(echo "$statuses" | wc -w)" -ge 5 ] || fail "too few exit statuses in ExitStatus.h: $statuses"
[ "$man_statuses" = "$statuses" ] || fail "the man page lists the exit statuses $man_statuses"
[ "$readme_statuses" = "$statuses" ] || fail "the README lists the exit statuses $readme_statuses"

run version --version
[ "$(status_of version)" = 0 ] || fail "--version: status $(status_of version)"
version=$(sed -nE 's/^project\(vrik2 VERSION ([0-9.]+).*/\1/p' "$source/CMakeLists.txt")
line=$(cat "$work/version.out")
echo "--version: $line"
echo "$line" | grep -qE "^Vrik2 ${version//./\\.} \(" || fail "--version does not name the version $version"
run version1 -version
cmp -s "$work/version.out" "$work/version1.out" || fail "-version and --version differ"
# The revision and the commit are the git checkout's, when the source is one.
if git -C "$source" rev-parse --git-dir > /dev/null 2>&1; then
    commit=$(echo "$line" | sed -nE 's/.*commit ([0-9a-f]+).*/\1/p')
    revision=$(echo "$line" | sed -nE 's/.*revision ([0-9]+),.*/\1/p')
    [ -n "$commit" ] && git -C "$source" cat-file -e "$commit^{commit}" 2>/dev/null ||
        fail "--version names no commit of this repository: $line"
    [ -n "$commit" ] && [ "$revision" = "$(git -C "$source" rev-list --count "$commit")" ] ||
        fail "--version's revision is not the commit count of $commit: $line"
fi

# An unknown option is named and ignored, and so is the word after it, which it does not take;
# the replay after them still runs, with one file.
run unknown --bogus foo -verbose --replay "$solution"
[ "$(status_of unknown)" = 0 ] || fail "unknown option: status $(status_of unknown)"
grep -q "unknown option '--bogus'" "$work/unknown.err" || fail "no warning names --bogus"
grep -q "unexpected argument 'foo'" "$work/unknown.err" || fail "no warning names the word foo"
grep -q '^won yes$' "$work/unknown.out" || fail "--replay after other options did not win"
# The same run as the two-file form gives the same result.
run two -replay "$solution" "$solution"
grep -v '^Warning' "$work/two.out" | cmp -s - <(grep -v '^Warning' "$work/unknown.out") ||
    fail "--replay with one file and with two differ"

# An option without its value stops the game with status 2 and says which.
run missing --replay
[ "$(status_of missing)" = 2 ] || fail "--replay without a file: status $(status_of missing)"
grep -q "option '--replay' needs" "$work/missing.err" || fail "no message names --replay"

[ "$status" = 0 ] && echo "PASS"
exit "$status"
