#!/usr/bin/env bash
# Builds q_card and installs it for the current user, without root:
#   ~/.local/share/q_card/q_card, the command ~/.local/bin/q_card, a launcher
#   entry and the icon. PREFIX (default ~/.local) may be given as $1.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=${1:-$HOME/.local}
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target q_card
cmake --install build --prefix "$prefix"
command -v update-desktop-database >/dev/null && update-desktop-database "$prefix/share/applications" 2>/dev/null || true
command -v gtk-update-icon-cache >/dev/null && gtk-update-icon-cache -q -t "$prefix/share/icons/hicolor" 2>/dev/null || true
echo "q_card is installed: run 'q_card' (with $prefix/bin on your PATH) or pick it from the application menu."
