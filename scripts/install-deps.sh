#!/usr/bin/env bash
# Installs the Debian packages the game, its tools, tests and benchmarks need.
# Skips what is already present; works as root or through sudo.
# Usage: scripts/install-deps.sh [bench]
#   bench: also what bench/frame_cost.sh compares against and profiles with (LÖVE, perf).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  liblua5.1-0-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri
  libstb-dev fonts-dejavu-core
  libminizip-dev zlib1g-dev
  libtinyxml-dev
  libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev
  libboost-dev libboost-filesystem-dev libboost-system-dev
  libopenal-dev libopenal1
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libbox2d-dev
  libx11-dev xvfb xauth xdotool x11-apps
)
BENCH_PACKAGES=(love linux-perf)

for extra in "$@"; do
  case "$extra" in
    bench) PACKAGES+=("${BENCH_PACKAGES[@]}") ;;
    *) echo "install-deps: unknown package list '$extra' (known: bench)" >&2; exit 2 ;;
  esac
done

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
