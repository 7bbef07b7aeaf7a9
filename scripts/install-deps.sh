#!/usr/bin/env bash
# Installs every Debian 12 package the editor, its tests and its benchmarks need.
# Runs as root, or through sudo when not root. Safe to run again: apt skips what is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools libqt6svg6-dev
  libgl-dev libxkbcommon-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs
  libharfbuzz-dev libicu-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-ipafont fonts-ipaexfont fonts-noto-cjk
  xvfb xauth
  clang libclang-rt-14-dev
  cups cups-client printer-driver-cups-pdf poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
