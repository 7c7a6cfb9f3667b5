#!/bin/bash
# Checks that the source folders stand in layers: a file in src/<folder> (or one of its rooms,
# src/<folder>/<room>) includes headers only from its own folder and from the folders its library
# links in src/CMakeLists.txt, directly or through them, and no library links itself round a
# circle. An include that reaches up a layer fails here before it can tie two folders together.
# Some rooms and files stand lower than the rest of their folder, and some rooms apart from a
# sibling room (the lists below).
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
# Rooms that see nothing of their folder's top level (below).
lower_rooms="creator/edit creator/ui"
# Rooms that see nothing of a sibling room, each with the rooms it may not include (below).
apart_rooms=(
    "creator/edit: creator/ui"
)
# Files that stand lower than their folder, each with the folders it may not include (below).
lower_files=(
    "shell/ReplayRunner.h shell/ReplayRunner.cpp shell/PreviewRunner.h shell/PreviewRunner.cpp:
     creator world screens"
)

declare -A deps
while read -r name rest; do
    deps[$name]=$(grep -o 'vrik_[a-z_]*' <<<"$rest" | sed 's/^vrik_//' | tr '\n' ' ' || true)
done < <(tr '\n' ' ' <"$root/src/CMakeLists.txt" | grep -o 'vrik_library([^)]*)' |
    sed -E 's/^vrik_library\(([a-z_]+)/\1 /; s/\)$//')

declare -A closure
reach() { # folder, seen...: every folder reached through the links of $1
    local folder=$1 dep
    for dep in ${deps[$folder]:-}; do
        [[ " ${seen} " == *" ${dep} "* ]] && continue
        seen+=" ${dep}"
        reach "$dep"
    done
}

failures=0
for folder in "${!deps[@]}"; do
    seen=""
    reach "$folder"
    closure[$folder]=$seen
    if [[ " ${seen} " == *" ${folder} "* ]]; then
        echo "src/${folder} links itself through:${seen}"
        failures=$((failures + 1))
    fi
done

for folder in "${!deps[@]}"; do
    [[ -d "$root/src/$folder" ]] || continue
    while IFS=: read -r file line include; do
        used=${include%%/*}
        [[ "$used" == "$folder" || -z "${deps[$used]+set}" ]] && continue
        if [[ " ${closure[$folder]} " != *" ${used} "* ]]; then
            echo "${file#"$root"/}:${line}: src/${folder} may not include ${include}"
            failures=$((failures + 1))
        fi
    done < <(grep -rHno --include='*.h' --include='*.cpp' '^#include "[a-z_]*/[^"]*"' \
        "$root/src/$folder" 2>/dev/null | sed -E 's/#include "([^"]*)"/\1/')
done

# forbid <room> <include pattern> <what it reaches>: each include of a file in src/<room> that
# matches the pattern fails, named with what it reaches.
forbid() {
    local room=$1 pattern=$2 reached=$3 file line include
    [[ -d "$root/src/$room" ]] || return 0
    while IFS=: read -r file line include; do
        echo "${file#"$root"/}:${line}: src/${room} may not include ${include} (${reached})"
        failures=$((failures + 1))
    done < <(grep -rHno --include='*.h' --include='*.cpp' "^#include \"${pattern}\"" \
        "$root/src/$room" 2>/dev/null | sed -E 's/#include "([^"]*)"/\1/')
}

# Rooms (subfolders of a folder) that stand below their folder's top level: a file in one
# includes from its own folder only headers of its rooms, never the classes on the top level
# that use it (the edit layer reaches the Creator only through its EditSession interface, each
# interface part only through its own Host).
for room in $lower_rooms; do
    forbid "$room" "${room%%/*}/[^/\"]*" "the top level of src/${room%%/*}"
done

# Rooms that stand apart from a sibling room: the edit layer knows nothing of the Creator's
# interface (an action reaches the toolbar only as the session's ItemStock).
for rule in "${apart_rooms[@]}"; do
    for other in ${rule#*:}; do
        forbid "${rule%%:*}" "${other}/[^\"]*" "the room src/${other}"
    done
done

# Files that stand below the rest of their folder: the headless runners play and draw a level
# with no window, World or Creator, so nothing of the game's screens may come with them.
for rule in "${lower_files[@]}"; do
    files=${rule%%:*}
    used_folders=${rule#*:}
    for file in $files; do
        [[ -f "$root/src/$file" ]] || continue
        for used in $used_folders; do
            while IFS=: read -r line include; do
                echo "src/${file}:${line}: may not include ${include} (the file stands below src/${used})"
                failures=$((failures + 1))
            done < <(grep -no "^#include \"${used}/[^\"]*\"" "$root/src/$file" |
                sed -E 's/#include "([^"]*)"/\1/')
        done
    done
done

if ((failures)); then
    echo "${failures} include(s) or link(s) out of layer"
    exit 1
fi
echo "src/: ${#deps[@]} folders, every include within its layers"
