#!/bin/bash
# Checks that the source folders stand in layers: a file in src/<folder> includes headers only
# from its own folder and from the folders its library links in src/CMakeLists.txt, directly or
# through them, and no library links itself round a circle. An include that reaches up a layer
# fails here before it can tie two folders together.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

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
    done < <(grep -Hno '^#include "[a-z_]*/[^"]*"' "$root/src/$folder"/*.{h,cpp} 2>/dev/null |
        sed -E 's/#include "([^"]*)"/\1/')
done

if ((failures)); then
    echo "${failures} include(s) or link(s) out of layer"
    exit 1
fi
echo "src/: ${#deps[@]} folders, every include within its layers"
