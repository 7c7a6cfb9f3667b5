#!/bin/bash
# Proves that scripts/check_architecture_doc.sh catches drift between docs/architecture.md and
# src/: each case copies the real doc and sources into a scratch tree, makes one change, and
# expects the check to fail with a line naming what changed (or, for the unchanged tree, pass).
set -euo pipefail
root=${1:?source folder}
scratch=${2:?scratch folder}
check="$root/scripts/check_architecture_doc.sh"

# shellcheck source=drift_verdict.sh
source "$(dirname "$0")/drift_verdict.sh"
# expect <case> <a text the check's output must hold> <shell command run in the scratch tree>;
# the case "unchanged" must pass, every other must fail.
expect() {
    local name=$1 expected=$2 change=$3 tree="$scratch/case"
    rm -rf "$tree"
    mkdir -p "$tree/docs"
    # The sources as links to the real files (the cases only add files); a copy where links
    # cannot be made.
    cp -al "$root/src" "$tree/src" 2>/dev/null || cp -r "$root/src" "$tree/src"
    cp "$root/docs/architecture.md" "$tree/docs/"
    (cd "$tree" && eval "$change")
    judge "$check" "$tree" "$name" "$expected" unchanged
}

expect "unchanged" "docs/architecture.md:" ":"
expect "singleton row dropped" 'missing: `Metrics::GetInstance`' \
    "sed -i '/^| \`Metrics::GetInstance\` |/d' docs/architecture.md"
expect "hook name gone from the code" \
    'stale: the hooks list of docs/architecture.md names `SetGoneHook`' \
    "sed -i 's/^| \`SetCrashReportHook\` |/| \`SetCrashReportHook\`, \`SetGoneHook\` |/' docs/architecture.md"
expect "hook row dropped" 'missing: `SetSoundHeroLocator`' \
    "sed -i '/^| \`SetSoundHeroLocator\` |/d' docs/architecture.md"
expect "folder links wrong" "says src/web links 'platform'" \
    "sed -i 's/^| \`web\` | \`platform\` \`util\` |/| \`web\` | \`platform\` |/' docs/architecture.md"
expect "layer below a folder it links" "puts src/web (row 0) no higher than src/platform" \
    "sed -i 's/^ 4  graphicsengine web\$/ 4  graphicsengine/; s/^ 0  math\$/ 0  math web/' docs/architecture.md"
expect "folder on no layer" "missing: src/physics is on no row of the layer diagram" \
    "sed -i 's/^ 2  script         physics\$/ 2  script/' docs/architecture.md"
expect "folder row dropped" "missing: src/animation has no row" \
    "sed -i '/^| \`animation\` |/d' docs/architecture.md"
expect "new singleton in the code" 'missing: `Thing::GetInstance` (src/util/Thing.h:2)' \
    "printf '#include \"util/Singleton.h\"\nclass Thing : public Singleton<Thing>\n{\n};\n' >src/util/Thing.h"
expect "singleton written by hand" 'by hand: `Thing::GetInstance` (src/util/Thing.h:4)' \
    "printf 'class Thing\n{\npublic:\n    static Thing* GetInstance();\n};\n' >src/util/Thing.h"
expect "new hook in the code" 'missing: `Util::SetThingHook` (src/util/ThingHook.h:4)' \
    "printf 'namespace Util\n{\nusing ThingHook = void (*)();\nvoid SetThingHook(ThingHook hook);\n} // namespace Util\n' >src/util/ThingHook.h"
expect "new folder without a library" "missing: src/newfolder is not a vrik_library" \
    "mkdir src/newfolder"
expect "new room not named" "missing: the room src/util/newroom is not named" \
    "mkdir src/util/newroom"

finish "$scratch/case"
