#!/usr/bin/env bash
# Installs the Debian 12 packages the engine, its tests and its tools need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(build-essential cmake pkg-config
  libsdl1.2-dev libgl-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libftgl-dev libfreetype-dev libbullet-dev liblua5.1-0-dev zlib1g-dev
  libgtest-dev libbenchmark-dev libx11-dev xvfb xauth xdotool x11-utils x11-apps
  fonts-dejavu-core valgrind clang libclang-rt-14-dev python3
  libopenal-dev libsndfile1-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "setup: installing ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
