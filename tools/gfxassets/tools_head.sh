# The head every asset script sources first (". "$(dirname "$0")/tools_head.sh""): strict mode,
# the repository root as the working folder, the build folder from the script's first argument
# (default build), the project's image tools built there unless SKIP_BUILD is set, their paths
# in $conv, $anim and $fontgen, the common pack's folder in $common and a scratch folder in $tmp,
# removed when the script ends.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
[ "${SKIP_BUILD:-}" ] ||
    cmake --build "$build" -j3 --target vrik_imageconv vrik_animtool vrik_fontgen > /dev/null
conv="$build/tools/imageconv/vrik_imageconv"
anim="$build/tools/vrik_animtool"
fontgen="$build/tools/fontgen/vrik_fontgen"
common=data/data_common
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
