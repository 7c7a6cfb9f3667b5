#!/bin/bash
# Proves that scripts/check_shape.sh catches each broken rule: every case builds a small scratch
# tree (a Creator of some size, a test and a bench file), and expects the check to fail with a
# line naming the break (or, for the sound tree, pass).
set -euo pipefail
root=${1:?source folder}
scratch=${2:?scratch folder}
check="$root/scripts/check_shape.sh"

# creator <function count>: a Creator.h declaring that many functions, and a nested type whose
# own functions must not count.
creator() {
    local i
    printf 'class Creator\n{\npublic:\n    struct Part\n    {\n        void Nested();\n    };\n'
    for ((i = 0; i < $1; ++i)); do
        printf '    void Step%d();\n' "$i"
    done
    printf '};\n'
}

# The sweep's sorter, spelled in two parts: the tree's tests and benches name it nowhere, this
# check's own cases included.
sorter="SortSweep""Endpoints"

# shellcheck source=drift_verdict.sh
source "$(dirname "$0")/drift_verdict.sh"
# expect <case> <a text the output must hold> <creator size> <shell command run in the tree>;
# "sound" must pass, every other case must fail.
expect() {
    local name=$1 expected=$2 size=$3 change=$4 tree="$scratch/case"
    rm -rf "$tree"
    mkdir -p "$tree/src/creator" "$tree/tests/physics" "$tree/tests/extensions" "$tree/bench"
    creator "$size" >"$tree/src/creator/Creator.h"
    echo "TEST(Sweep, Order) { $sorter(ends); }" >"$tree/tests/physics/SweepTest.cpp"
    echo 'TEST(Walk, Steps) { scene.Step(); }' >"$tree/tests/extensions/WalkTest.cpp"
    (cd "$tree" && eval "$change")
    judge "$check" "$tree" "$name" "$expected" sound
}

expect "sound" "the Creator declares 60 functions" 60 ":"
expect "creator grown" "the Creator declares 61 functions, more than 60" 61 ":"
expect "sweep copied into a scene" "tests/extensions/WalkScene.h:2: steps a collision pass" 10 \
    "printf '// a scene\nvoid Sweep() { $sorter(ends); }\n' >tests/extensions/WalkScene.h"
expect "way out of the ground in a bench" "bench/StepBench.cpp:1: steps a collision pass" 10 \
    "echo 'void Step() { ResolveBuriedBody(body); }' >bench/StepBench.cpp"
expect "resolver outside the physics unit tests" \
    "tests/physics/Scene.h:1: steps a collision pass" 10 \
    "echo 'bool Pass() { return ResolveModelCollision(a, b); }' >tests/physics/Scene.h"

finish "$scratch/case"
