#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing q_card
# need. Does nothing when they are all there already.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev libxcb1-dev libxcb-xkb-dev fonts-ipafont-gothic
  xvfb xdotool xclip xauth x11-utils desktop-file-utils openbox
  qt6-translations-l10n gtk-update-icon-cache
  ibus ibus-mozc dbus-daemon weston qt6-wayland
  libpcre2-dev libre2-dev libonig-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
