#!/usr/bin/env bash
# Builds q_card and installs it for the current user, without root:
#   ~/.local/lib/q_card/q_card, the commands ~/.local/bin/q_card and
#   ~/.local/bin/re_match, a launcher entry, the icon, the manual pages and
#   bash completion. The program keeps your files in ~/.local/share/q_card/
#   ($XDG_DATA_HOME/q_card); a list that an earlier version left beside the
#   build folder's program (build/app/) or beside an earlier per-user install
#   is moved there at its first start. PREFIX (default ~/.local) may be
#   given as $1. Installing the build tools may ask for root through sudo
#   (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${1:-$HOME/.local}
scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQCARD_BENCH=OFF
cmake --build build
QCARD_EARLIER_FOLDER=$(pwd -P)/build/app cmake --install build --prefix "$prefix" --strip
command -v update-desktop-database >/dev/null && update-desktop-database "$prefix/share/applications" 2>/dev/null || true
command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" 2>/dev/null || true
echo "q_card is installed: run 'q_card' (with $prefix/bin on your PATH) or pick it from the application menu."
