#!/usr/bin/env bash
# Builds the Debian package build/q-card_VERSION_ARCH.deb, a system-wide
# install under /usr; install it with `sudo apt install ./build/q-card_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQCARD_BENCH=OFF
cmake --build build
(cd build && cpack -G DEB)
