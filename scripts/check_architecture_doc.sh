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
    tr '\n' ' ' <"$root/src/CMakeLists.txt" | grep -o 'vrik_library([^)]*)' | awk '
        { sub(/^vrik_library\(/, ""); sub(/\)$/, ""); text[NR] = $0; library[$1] = 1 }
        END {
            for (i = 1; i <= NR; ++i) {
                n = split(text[i], words, /[[:space:]]+/)
                m = 0
                for (j = 2; j <= n; ++j) {
                    link = words[j]
                    if (sub(/^vrik_/, "", link) && (link in library))
                        links[++m] = link
                }
                print words[1] ":" sorted(links, m)
            }
        }
        '"$awk_sorted" | sort
}

# An awk function: the first n entries of a list, sorted and joined by spaces.
awk_sorted='
    function sorted(list, n,   i, j, t, out) {
        for (i = 2; i <= n; ++i)
            for (j = i; j > 1 && list[j - 1] > list[j]; --j) {
                t = list[j]; list[j] = list[j - 1]; list[j - 1] = t
            }
        out = ""
        for (i = 1; i <= n; ++i)
            out = out (i > 1 ? " " : "") list[i]
        return out
    }'

code=$(declared)
if ((list)); then
    echo "$code"
    exit 0
fi
[[ -f "$doc" ]] || {
    echo "no ${doc#"$root"/}"
    exit 1
}
for section in folders singletons hooks; do
    grep -q "<!-- checked: $section -->" "$doc" || {
        echo "docs/architecture.md has no table marked <!-- checked: $section -->"
        exit 1
    }
done

# The layer diagram: "<row> <folder> [<folder>...]" lines after the mark; each folder stands on
# one row, above every folder it links.
layers=$(awk '/<!-- checked: layers -->/ { inside = 1; next }
    inside && /^```/ { if (++fences == 2) exit; next }
    inside && fences == 1 && /^ *[0-9]+ / { for (i = 2; i <= NF; ++i) print $i, $1 }' "$doc")
if [[ -z "$layers" ]]; then
    echo "docs/architecture.md has no layer diagram after <!-- checked: layers -->"
    exit 1
fi

# Everything compared in one pass, each input a kind of line: L a folder and its row in the
# diagram, B a folder and what the build links, R a row of the folder table, D a folder of src/,
# M a room (<folder>/<room>), S and H a name of the singleton and hook lists, C what the code
# declares; the doc's text comes last, for the rooms it must name.
report=$(
    {
        sed 's/^/L /' <<<"$layers"
        linked | sed 's/^/B /'
        documented folders 0 | sed 's/^/R /'
        find "$root/src" -mindepth 1 -maxdepth 1 -type d -printf 'D %f\n'
        find "$root/src" -mindepth 2 -maxdepth 2 -type d -printf 'M %P\n'
        documented singletons | sed 's/^/S /'
        documented hooks | sed 's/^/H /'
        sed 's/^/C /' <<<"$code"
        sed 's/^/T /' "$doc"
    } | awk '
        { kind = $1; sub(/^[A-Z] /, "") }
        kind == "L" { if ($1 in row) twice[$1] = 1; else row[$1] = $2; next }
        kind == "B" { split($0, part, ":"); libraries[++nlib] = part[1]; links[part[1]] = part[2]; next }
        kind == "R" {
            split($0, part, ":")
            if (part[1] == "") next
            n = split(part[2], list, " ")
            table[part[1]] = sorted(list, n)
            tabled[++ntable] = part[1]
            next
        }
        kind == "D" { dirs[++ndir] = $0; next }
        kind == "M" { rooms[++nroom] = $0; next }
        kind == "S" { if ($0 != "") { singleton[$0] = 1; listed["singletons", ++nsingle] = $0 }; next }
        kind == "H" { if ($0 != "") { hook[$0] = 1; listed["hooks", ++nhook] = $0 }; next }
        kind == "C" { if (NF) { code[++ncode] = $0; declared[$2] = 1 }; next }
        kind == "T" { doc = doc $0 "\n"; next }
        END {
            for (i = 1; i <= nlib; ++i) {
                folder = libraries[i]
                if (!(folder in row)) {
                    print "missing: src/" folder " is on no row of the layer diagram of docs/architecture.md"
                    continue
                }
                if (folder in twice)
                    print "wrong: src/" folder " stands on more than one row of the layer diagram"
                n = split(links[folder], list, " ")
                for (j = 1; j <= n; ++j)
                    if ((list[j] in row) && row[list[j]] + 0 >= row[folder] + 0)
                        print "wrong: the layer diagram puts src/" folder " (row " row[folder] ") no higher than src/" list[j] " (row " row[list[j]] "), which it links"
            }
            for (i = 1; i <= nlib; ++i) {
                folder = libraries[i]
                if (!(folder in table))
                    print "missing: src/" folder " has no row in the folder table of docs/architecture.md"
                else if (table[folder] != links[folder])
                    print "wrong: the folder table of docs/architecture.md says src/" folder " links '\''" table[folder] "'\''; src/CMakeLists.txt links '\''" links[folder] "'\''"
            }
            for (i = 1; i <= ntable; ++i)
                if (!(tabled[i] in links))
                    print "stale: the folder table of docs/architecture.md has a row for " tabled[i] ", which src/CMakeLists.txt does not build"
            for (i = 1; i <= ndir; ++i)
                if (!(dirs[i] in links))
                    print "missing: src/" dirs[i] " is not a vrik_library of src/CMakeLists.txt"
            for (i = 1; i <= nroom; ++i)
                if (!index(doc, "`" rooms[i] "`"))
                    print "missing: the room src/" rooms[i] " is not named in docs/architecture.md"
            for (i = 1; i <= ncode; ++i) {
                split(code[i], c, " ")
                if (c[1] == "byhand")
                    print "by hand: `" c[2] "` (" c[3] ") is a singleton written by hand; derive the class from Singleton<itself> (util/Singleton.h)"
                else if (c[1] == "installer" && !(c[2] in hook))
                    print "missing: `" c[2] "` (" c[3] ") lets a higher library in; add it to the hook list of docs/architecture.md"
                else if (c[1] == "accessor" && !(c[2] in singleton) && !(c[2] in hook))
                    print "missing: `" c[2] "` (" c[3] ") reaches a process-wide object; add it to the singleton or hook list of docs/architecture.md"
            }
            for (i = 1; i <= nsingle; ++i)
                if (!(listed["singletons", i] in declared))
                    print "stale: the singletons list of docs/architecture.md names `" listed["singletons", i] "`, which no header of src/ declares"
            for (i = 1; i <= nhook; ++i)
                if (!(listed["hooks", i] in declared))
                    print "stale: the hooks list of docs/architecture.md names `" listed["hooks", i] "`, which no header of src/ declares"
            print "counts " ntable " " nsingle " " nhook
        }
        '"$awk_sorted"
)
counts=$(tail -n 1 <<<"$report")
report=$(sed '$d' <<<"$report")
if [[ -n "$report" ]]; then
    echo "$report"
    echo "$(wc -l <<<"$report") difference(s) between docs/architecture.md and src/"
    exit 1
fi
read -r _ folders singletons hooks <<<"$counts"
echo "docs/architecture.md: $folders folders, $singletons singleton and $hooks hook names, as in src/"
