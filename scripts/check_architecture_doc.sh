#!/bin/bash
# Checks that docs/architecture.md names every process-wide object and every upward hook that
# src/ declares, and nothing src/ no longer declares, and that its layer diagram and folder table
# link what src/CMakeLists.txt links. The doc marks a diagram and three tables:
#   <!-- checked: layers --> then a code block of "<row> <folder>..." lines, every folder above
#   the folders it links;
#   <!-- checked: folders --> ... <!-- end checked -->
#   <!-- checked: singletons --> ... <!-- end checked -->
#   <!-- checked: hooks --> ... <!-- end checked -->
# The folder table has a row per folder of src/: its name, then the folders its library links
# (`vrik_library(<folder> ... DEPS vrik_<folder>...)`), each backticked; each room of a folder
# (src/<folder>/<room>/) is named somewhere in the doc, backticked as `<folder>/<room>`. In the
# other two, every backticked name in the first column of a row is a name the code declares.
# What the code declares, read from the headers of src/ (declarations at namespace level start in
# column 0, as .clang-format lays them out):
#   accessor   `X::GetInstance` of a class declared `class X : ... Singleton<X>` (util/Singleton.h),
#              a static member function without parameters returning a pointer or reference to
#              its own class (`FXParticlePool::Instance`), or a namespace-level `Get...()`
#              without parameters returning a pointer or a non-const reference
#              (`GetStoreClient`, `GetObjectHooks`): each must be in the singleton list or the
#              hook list.
#   by hand    a class's own static `GetInstance` or `s_instance`: a singleton declared by hand
#              instead of through Singleton<X>, which fails.
#   installer  a namespace-level or static `Set...`/`Install...` function that takes a raw
#              pointer, a std::function or a callable type (`...Hook`, `...Locator`, `...Resolver`,
#              `...Observer`, `...Factory`, `...Source`): a lower library lets a higher one in, so
#              each must be in the hook list.
# Names are qualified by their class or namespace (`GameScript::SetHost`).
# With --list it prints what it read from the code and stops.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
list=0
if [[ ${1:-} == --list ]]; then
    list=1
    shift
fi
root=${1:-$root}
doc="$root/docs/architecture.md"

# "<kind> <name> <file>:<line>", one a line.
declared() {
    find "$root/src" -name '*.h' | sort | tr '\n' '\0' | xargs -0 awk -v root="$root/" '
        function qualify(name) { return (ns != "" ? ns "::" : "") name }
        FNR == 1 { file = substr(FILENAME, length(root) + 1); ns = ""; cls = "" }
        /^namespace [A-Za-z_]+/ { ns = $2; sub(/\{.*/, "", ns); next }
        /^} \/\/ namespace/ { ns = ""; next }
        /^(class|struct) [A-Za-z_]+/ && !/;[[:space:]]*$/ {
            cls = $2; sub(/[^A-Za-z0-9_].*/, "", cls)
            # A singleton declared through the template, its base list on the class line.
            if (index($0, "Singleton<" cls ">"))
                print "accessor", cls "::GetInstance", file ":" FNR
            next
        }
        # A singleton written by hand: its own pointer or its own GetInstance.
        cls != "" && match($0, "^[[:space:]]+static[[:space:]]+" cls "[[:space:]]*[*&][[:space:]]*(s_instance|GetInstance[[:space:]]*\\()") {
            print "byhand", cls "::GetInstance", file ":" FNR
            next
        }
        /^};/ { cls = ""; next }
        # A static accessor of the class itself.
        cls != "" && match($0, /^[[:space:]]+static[[:space:]]+[A-Za-z_]+[[:space:]]*[*&][[:space:]]*[A-Za-z_]+[[:space:]]*\([[:space:]]*\)/) {
            text = substr($0, RSTART, RLENGTH)
            sub(/^[[:space:]]+static[[:space:]]+/, "", text)
            type = text; sub(/[^A-Za-z_].*/, "", type)
            name = text; sub(/^[A-Za-z_]+[[:space:]]*[*&][[:space:]]*/, "", name)
            sub(/[^A-Za-z_].*/, "", name)
            if (type == cls)
                print "accessor", cls "::" name, file ":" FNR
        }
        # A namespace-level getter of a process-wide pointer or table.
        # (A text, `const char*`, is a constant, not an object.)
        match($0, /^(const[[:space:]]+)?[A-Za-z_][A-Za-z_:]*[[:space:]]*[*&][[:space:]]*Get[A-Za-z_]*[[:space:]]*\([[:space:]]*\)[[:space:]]*;/) &&
        $0 !~ /^(const[[:space:]]+)?char[[:space:]]*\*/ {
            name = $0; sub(/^(const[[:space:]]+)?[A-Za-z_:]+[[:space:]]*[*&][[:space:]]*/, "", name)
            sub(/[^A-Za-z_].*/, "", name)
            print "accessor", qualify(name), file ":" FNR
        }
        # An installer: namespace level, or static in a class.
        /^(void|bool) (Set|Install)[A-Za-z_]*\(/ || /^[[:space:]]+static (void|bool) (Set|Install)[A-Za-z_]*\(/ {
            params = $0; sub(/^[^(]*\(/, "", params)
            if (params ~ /^[[:space:]]*\)/ || params ~ /unique_ptr/)
                next
            callable = params ~ /std::function/ ||
                       params ~ /[A-Za-z_]+(Hook|Locator|Resolver|Observer|Factory|Source)[[:space:]&]/
            pointer = params ~ /^[[:space:]]*(const[[:space:]]+)?[A-Z][A-Za-z_:]*[[:space:]]*\*[[:space:]]*[A-Za-z_]*[[:space:]]*\)/
            if (!callable && !pointer)
                next
            name = $0; sub(/^[[:space:]]*(static[[:space:]]+)?(void|bool)[[:space:]]+/, "", name)
            sub(/\(.*/, "", name)
            print "installer", (/^[[:space:]]/ ? cls "::" name : qualify(name)), file ":" FNR
        }
    '
}

# The backticked names in one column (default the first) of the rows of one marked table, on
# one line per row with `column` set to 0, else one name a line.
documented() {
    awk -v section="$1" -v column="${2:-1}" '
        function names(cell,   out) {
            out = ""
            while (match(cell, /`[^`]+`/)) {
                out = out (out == "" ? "" : " ") substr(cell, RSTART + 1, RLENGTH - 2)
                cell = substr(cell, RSTART + RLENGTH)
            }
            return out
        }
        $0 ~ "<!-- checked: " section " -->" { inside = 1; next }
        inside && /<!-- end checked -->/ { inside = 0 }
        inside && /^\|/ {
            split($0, cells, "|")
            if (column == 0)
                print names(cells[2]) ":" names(cells[3])
            else {
                n = split(names(cells[column + 1]), list, " ")
                for (i = 1; i <= n; ++i)
                    print list[i]
            }
        }
    ' "$doc" | if [[ ${2:-1} == 0 ]]; then cat; else sort -u; fi
}

# "<folder>:<linked folder>..." for each vrik_library of src/CMakeLists.txt, links sorted; only
# links to other vrik_library folders count (vrik_stb and the like are third-party parts).
linked() {
    local libraries
    libraries=$(tr '\n' ' ' <"$root/src/CMakeLists.txt" | grep -o 'vrik_library([a-z_]*' |
        sed 's/^vrik_library(//')
    tr '\n' ' ' <"$root/src/CMakeLists.txt" | grep -o 'vrik_library([^)]*)' |
        sed -E 's/^vrik_library\(([a-z_]+)/\1 /; s/\)$//' | while read -r name rest; do
            echo "$name:$(grep -o 'vrik_[a-z_]*' <<<"$rest" | sed 's/^vrik_//' |
                grep -xF "$libraries" | sort | tr '\n' ' ' | sed 's/ $//')"
        done | sort
}

code=$(declared)
if ((list)); then
    echo "$code"
    exit 0
fi
[[ -f "$doc" ]] || {
    echo "no ${doc#"$root"/}"
    exit 1
}
singletons=$(documented singletons)
hooks=$(documented hooks)
for section in folders singletons hooks; do
    grep -q "<!-- checked: $section -->" "$doc" || {
        echo "docs/architecture.md has no table marked <!-- checked: $section -->"
        exit 1
    }
done

in_list() { grep -qxF -- "$1" <<<"$2"; }
failures=0

# The folder table against the build's links and the folders of src/.
libraries=$(linked)

# The layer diagram: "<row> <folder> [<folder>...]" lines after the mark; each folder stands on
# one row, above every folder it links.
layers=$(awk '/<!-- checked: layers -->/ { inside = 1; next }
    inside && /^```/ { if (++fences == 2) exit; next }
    inside && fences == 1 && /^ *[0-9]+ / { for (i = 2; i <= NF; ++i) print $i, $1 }' "$doc")
if [[ -z "$layers" ]]; then
    echo "docs/architecture.md has no layer diagram after <!-- checked: layers -->"
    exit 1
fi
while IFS=: read -r folder links; do
    row=$(awk -v f="$folder" '$1 == f { print $2 }' <<<"$layers")
    if [[ -z "$row" ]]; then
        echo "missing: src/$folder is on no row of the layer diagram of docs/architecture.md"
        failures=$((failures + 1))
        continue
    fi
    if [[ $(awk -v f="$folder" '$1 == f' <<<"$layers" | wc -l) -gt 1 ]]; then
        echo "wrong: src/$folder stands on more than one row of the layer diagram"
        failures=$((failures + 1))
    fi
    for link in $links; do
        below=$(awk -v f="$link" '$1 == f { print $2; exit }' <<<"$layers")
        if [[ -n "$below" ]] && ((below >= row)); then
            echo "wrong: the layer diagram puts src/$folder (row $row) no higher than src/$link (row $below), which it links"
            failures=$((failures + 1))
        fi
    done
done <<<"$libraries"
rows=$(documented folders 0 | while IFS=: read -r folder links; do
    echo "$folder:$(tr ' ' '\n' <<<"$links" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')"
done | grep -v '^:' | sort)
while IFS=: read -r folder links; do
    row=$(grep "^$folder:" <<<"$rows" || true)
    if [[ -z "$row" ]]; then
        echo "missing: src/$folder has no row in the folder table of docs/architecture.md"
        failures=$((failures + 1))
    elif [[ "${row#*:}" != "$links" ]]; then
        echo "wrong: the folder table of docs/architecture.md says src/$folder links '${row#*:}'; src/CMakeLists.txt links '$links'"
        failures=$((failures + 1))
    fi
done <<<"$libraries"
while IFS=: read -r folder _; do
    [[ -n "$folder" ]] || continue
    if ! grep -q "^$folder:" <<<"$libraries"; then
        echo "stale: the folder table of docs/architecture.md has a row for $folder, which src/CMakeLists.txt does not build"
        failures=$((failures + 1))
    fi
done <<<"$rows"
for dir in "$root"/src/*/; do
    dir=$(basename "$dir")
    grep -q "^$dir:" <<<"$libraries" || {
        echo "missing: src/$dir is not a vrik_library of src/CMakeLists.txt"
        failures=$((failures + 1))
    }
done
# Every room (a subfolder of a folder, part of its library) is named in the doc.
for dir in "$root"/src/*/*/; do
    [[ -d "$dir" ]] || continue
    room=${dir#"$root"/src/}
    room=${room%/}
    grep -qF "\`$room\`" "$doc" || {
        echo "missing: the room src/$room is not named in docs/architecture.md"
        failures=$((failures + 1))
    }
done
while read -r kind name where; do
    [[ -n "$kind" ]] || continue
    if [[ $kind == byhand ]]; then
        echo "by hand: \`$name\` ($where) is a singleton written by hand; derive the class from Singleton<itself> (util/Singleton.h)"
        failures=$((failures + 1))
    elif [[ $kind == installer ]] && ! in_list "$name" "$hooks"; then
        echo "missing: \`$name\` ($where) lets a higher library in; add it to the hook list of docs/architecture.md"
        failures=$((failures + 1))
    elif [[ $kind == accessor ]] && ! in_list "$name" "$singletons" && ! in_list "$name" "$hooks"; then
        echo "missing: \`$name\` ($where) reaches a process-wide object; add it to the singleton or hook list of docs/architecture.md"
        failures=$((failures + 1))
    fi
done <<<"$code"

names=$(awk '{ print $2 }' <<<"$code" | sort -u)
for section in singletons hooks; do
    listed=$singletons
    [[ $section == hooks ]] && listed=$hooks
    while read -r name; do
        [[ -n "$name" ]] || continue
        if ! in_list "$name" "$names"; then
            echo "stale: the $section list of docs/architecture.md names \`$name\`, which no header of src/ declares"
            failures=$((failures + 1))
        fi
    done <<<"$listed"
done

if ((failures)); then
    echo "${failures} difference(s) between docs/architecture.md and src/"
    exit 1
fi
echo "docs/architecture.md: $(wc -l <<<"$rows") folders, $(wc -l <<<"$singletons") singleton and $(wc -l <<<"$hooks") hook names, as in src/"
