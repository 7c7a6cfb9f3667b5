#!/usr/bin/env bash
# Installs the Debian packages the project needs. Skips what is already present; works as root
# or through sudo.
# Usage: scripts/install-deps.sh [play] [bench]
#   (none)  everything the test command needs: the game's build and run packages, the test,
#           fuzzing, determinism and asset-tool packages (scripts/test.sh)
#   play    only what building and running the game needs (scripts/play.sh)
#   bench   also what bench/frame_cost.sh compares against and profiles with (LÖVE, perf)
set -euo pipefail

# Building the game and running it.
GAME_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  liblua5.1-0-dev
  libsdl2-dev libx11-dev libgl-dev libgl1-mesa-dri
  libstb-dev
  libminizip-dev zlib1g-dev
  libtinyxml2-dev
  libcurl4-openssl-dev
  nlohmann-json3-dev
  libopenal-dev libopenal1
)
# The tests, benchmarks, fuzz targets (clang), the determinism check, the asset tools' font,
# the local HTTPS server (OpenSSL), an independent CRC (Boost), the physics reference (Box2D),
# the virtual display and input (Xvfb, xdotool; xwininfo finds a window by its title) and the X
# server's core fonts (SDL's message box draws its text with them), the checks of the installed
# files and the shape check's declaration count (ctags), and the scripts some tests run (Python).
TEST_PACKAGES=(
  git clang libclang-rt-14-dev
  fonts-dejavu-core
  libssl-dev libboost-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libbox2d-dev
  xvfb xauth xdotool x11-apps x11-utils xfonts-base
  python3
  desktop-file-utils appstream
  universal-ctags
)
BENCH_PACKAGES=(love linux-perf)

PACKAGES=("${GAME_PACKAGES[@]}")
with_tests=1
for extra in "$@"; do
  case "$extra" in
    play) with_tests=0 ;;
    bench) PACKAGES+=("${BENCH_PACKAGES[@]}") ;;
    *) echo "install-deps: unknown package list '$extra' (known: play, bench)" >&2; exit 2 ;;
  esac
done
[ "$with_tests" = 0 ] || PACKAGES+=("${TEST_PACKAGES[@]}")

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
