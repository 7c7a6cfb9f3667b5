#!/bin/bash
# Proves that scripts/check_layers.sh catches an include or a link out of layer: each case links
# the real sources into a scratch tree, makes one change, and expects the check to fail with a
# line naming it (or, for the unchanged tree, pass).
set -euo pipefail
root=${1:?source folder}
scratch=${2:?scratch folder}
check="$root/scripts/check_layers.sh"

# shellcheck source=drift_verdict.sh
source "$(dirname "$0")/drift_verdict.sh"
# expect <case> <a text the check's output must hold> <shell command run in the scratch tree>;
# the case "unchanged" must pass, every other must fail. The sources are links to the real
# files: a change edits with `sed -i` (which writes a new file) or adds a file, never writes
# into one.
expect() {
    local name=$1 expected=$2 change=$3 tree="$scratch/case"
    rm -rf "$tree"
    mkdir -p "$tree"
    cp -al "$root/src" "$tree/src" 2>/dev/null || cp -r "$root/src" "$tree/src"
    (cd "$tree" && eval "$change")
    judge "$check" "$tree" "$name" "$expected" unchanged
}

expect "unchanged" "every include within its layers" ":"
expect "folder reaches up" "src/simulator may not include creator/Creator.h" \
    "sed -i '0,/^#include \"/s//#include \"creator\/Creator.h\"\n&/' src/simulator/Simulator.cpp"
expect "replay runner reaches the creator" \
    "src/shell/ReplayRunner.cpp:3: may not include creator/ui/CollectiblesGroup.h (the file stands below src/creator)" \
    "sed -i '3i #include \"creator/ui/CollectiblesGroup.h\"' src/shell/ReplayRunner.cpp"
expect "preview runner reaches the World" \
    "src/shell/PreviewRunner.h:3: may not include world/World.h (the file stands below src/world)" \
    "sed -i '3i #include \"world/World.h\"' src/shell/PreviewRunner.h"
expect "edit room reaches its folder's top" \
    "src/creator/edit may not include creator/Creator.h (the top level of src/creator)" \
    "printf '#include \"creator/Creator.h\"\n' >src/creator/edit/Reach.cpp"
expect "interface room reaches its folder's top" \
    "src/creator/ui/GameMenuDialog.cpp:2: src/creator/ui may not include creator/Creator.h (the top level of src/creator)" \
    "sed -i '2i #include \"creator/Creator.h\"' src/creator/ui/GameMenuDialog.cpp"
expect "edit room reaches the interface room" \
    "src/creator/edit/CreatorLinks.cpp:2: src/creator/edit may not include creator/ui/Toolbar.h (the room src/creator/ui)" \
    "sed -i '2i #include \"creator/ui/Toolbar.h\"' src/creator/edit/CreatorLinks.cpp"
expect "circle of links" "src/math links itself through" \
    "sed -i 's/^vrik_library(math)\$/vrik_library(math DEPS vrik_util)/' src/CMakeLists.txt"

finish "$scratch/case"
