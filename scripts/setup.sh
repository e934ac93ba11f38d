#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Safe to run again: when everything is present it returns at once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev libsqlite3-dev
  qt6-httpserver-dev qt6-websockets-dev qt6-webengine-dev
  libgl-dev libxkbcommon-dev libmimalloc-dev
  qt6-translations-l10n qtkeychain-qt6-dev libquazip1-qt6-dev
  fonts-wqy-microhei
  xvfb xauth trayer x11-utils xdotool procps libssl-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
