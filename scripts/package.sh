#!/usr/bin/env bash
# Builds the Debian source package and the binary package from a copy of
# the source tree with dpkg-buildpackage and debian/ (the distribution's
# build flags; the unit tests run): in OUT (default build/debian) the
# source package q-card_VERSION.dsc with its tarball, q-card_VERSION_ARCH.deb
# (and its debug symbols) and the .changes that lists them. Install the
# package with `sudo apt install ./build/debian/q-card_*.deb`.
#
#   scripts/package.sh [OUT]     QCARD_JOBS: build jobs (default: every processor)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build/debian}
"$src/scripts/deps.sh" package
version=$(cd "$src" && dpkg-parsechangelog -S Version)
rm -rf "$out"
mkdir -p "$out/q-card-$version"
out=$(cd "$out" && pwd)
# The tree as it is, without the build folders and the version control's files.
(cd "$src" && tar -c --exclude-vcs --exclude='./build*' --exclude=./.cache .) | tar -x -C "$out/q-card-$version"
(cd "$out/q-card-$version" && dpkg-buildpackage -us -uc -j"${QCARD_JOBS:-$(nproc)}")
rm -rf "${out:?}/q-card-$version"
ls -1 "$out"/q-card*
