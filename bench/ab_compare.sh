#!/usr/bin/env bash
# Two builds of the physics or of the Simulator timed side by side in one process (bench/ab): each
# side is the library of one source tree, built as position-independent code with its symbols
# hidden, loaded into the same driver, which steps the same scene or level in both in turns and
# prints their ratio (b over a) with its spread and whether the two ended in equal states. On a
# machine whose speed drifts by tens of percent, the ratio holds to a percent or two. Not a test.
# Usage: bench/ab_compare.sh physics|simulator <revision a> [<revision b>] [count...]
#   A revision is anything git names, or "." for the working tree (the default for b). Counts are
#   bodies on both grounds for physics (default 100 300 1000), objects for the Simulator (default
#   100 3000). The scene, the level and the driver come from this tree for both sides (so a
#   Simulator side must be a revision whose running level is made from a level kit).
#   VRIK_AB_DIR   scratch folder for the trees and builds (default /tmp/vrik-ab)
#   VRIK_JOBS     parallel compile jobs (default 2)
#   VRIK_AB_EPISODES  episodes per case (default 5 for physics, 3 for the Simulator)
set -euo pipefail
cd "$(dirname "$0")/.."
here=$(pwd)
kind=${1:?physics or simulator}
shift
[[ $kind == physics || $kind == simulator ]] || { echo "ab_compare: physics or simulator" >&2; exit 2; }
revA=${1:?a revision}
shift
revB=.
if [[ $# -gt 0 && ! $1 =~ ^[0-9]+$ ]]; then
    revB=$1
    shift
fi
counts=("$@")
if [[ ${#counts[@]} -eq 0 ]]; then
    [[ $kind == physics ]] && counts=(100 300 1000) || counts=(100 3000)
fi
dir=${VRIK_AB_DIR:-/tmp/vrik-ab}
jobs=${VRIK_JOBS:-2}
mkdir -p "$dir"

# source <revision>: the folder holding that revision's tree.
source_of() {
    if [[ $1 == . ]]; then
        echo "$here"
        return
    fi
    local sha
    sha=$(git rev-parse --verify "$1^{commit}")
    if [[ ! -d $dir/src-$sha ]]; then
        mkdir -p "$dir/src-$sha.part"
        git archive "$sha" | tar -x -C "$dir/src-$sha.part"
        mv "$dir/src-$sha.part" "$dir/src-$sha"
    fi
    echo "$dir/src-$sha"
}

# side <revision> <name>: builds the side's shared library $dir/<name>.so.
side() {
    local src build target
    src=$(source_of "$1")
    build="$dir/build-$(basename "$src")"
    [[ $1 == . ]] && build="$dir/build-worktree"
    target=vrik_$kind
    cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVRIK_DEBUG_INFO=OFF \
        -DVRIK_BUILD_TESTS=OFF -DVRIK_BUILD_BENCH=OFF -DVRIK_BUILD_TOOLS=OFF \
        -DCMAKE_UNITY_BUILD=ON -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        -DCMAKE_CXX_FLAGS="-fvisibility=hidden -fvisibility-inlines-hidden" > "$build.log"
    cmake --build "$build" -j"$jobs" --target "$target" >> "$build.log"
    local flags=(-O2 -DNDEBUG -std=c++20 -ffp-contract=off -fno-fast-math -fPIC
        -fvisibility=hidden -fvisibility-inlines-hidden -I"$here/tests" -I"$src/src")
    local system=(-lz -lminizip -lpthread)
    if [[ $kind == simulator ]]; then
        flags+=(-DVRIK_SOURCE_DIR="\"$src\"" -isystem /usr/include/minizip -isystem /usr/include/lua5.1
            -isystem /usr/include/SDL2 -isystem /usr/include/stb -isystem /usr/include/AL)
        system=(-lcurl -lopenal -lGLX -lOpenGL -lX11 -ltinyxml2 -lSDL2 -llua5.1 "${system[@]}")
    fi
    local unit=PhysicsSide
    [[ $kind == simulator ]] && unit=SimulatorSide
    g++ "${flags[@]}" -c "$here/bench/ab/$unit.cpp" -o "$build/$unit.o"
    g++ -shared -Wl,-Bsymbolic -o "$dir/$2.so" "$build/$unit.o" \
        -Wl,--start-group "$build"/src/libvrik_*.a -Wl,--end-group "${system[@]}"
}

side "$revA" a
side "$revB" b
g++ -O2 -std=c++20 "$here/bench/ab/AbMain.cpp" -o "$dir/ab_main" -ldl
echo "a = $revA, b = $revB"
for count in "${counts[@]}"; do
    if [[ $kind == physics ]]; then
        for plain in 0 1; do
            "$dir/ab_main" physics "$dir/a.so" "$dir/b.so" "$count" "$plain" "${VRIK_AB_EPISODES:-5}" || true
        done
    else
        "$dir/ab_main" simulator "$dir/a.so" "$dir/b.so" "$count" "${VRIK_AB_EPISODES:-3}" || true
    fi
done
