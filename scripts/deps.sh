#!/usr/bin/env bash
# Installs the Debian packages that q_card needs for what is asked:
#
#   scripts/deps.sh build     to build and run q_card (scripts/run.sh, scripts/install.sh)
#   scripts/deps.sh package   those and the Debian packaging tools (scripts/package.sh)
#   scripts/deps.sh test      all of these and every test, fuzz, benchmark and
#                             package-check tool (scripts/test.sh)
#
# Uses apt-get, through sudo when not run as root. Does nothing when the
# packages are all there already.
set -euo pipefail

# What the program needs to run: Qt 6 (its libraries come with
# qt6-base-dev), the window's Japanese font and the toolkit's Japanese texts;
# for romaji search, libmigemo and its code page 932 dictionary, which
# cmigemo-common builds at install from skkdic's SKK dictionary (q_card runs
# without them: the menu item is then disabled).
run=(fonts-ipafont-gothic qt6-translations-l10n libmigemo1 skkdic cmigemo-common)
# libmigemo-dev: the header romaji search is built with (it is loaded with
# dlopen, never linked); libxxhash-dev: the header of the digest by which a
# save tells a data file written again with the same bytes from an edited
# one (built in, nothing to install at run time).
build=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libxcb1-dev libxcb-xkb-dev libmigemo-dev libxxhash-dev)
# dpkg-buildpackage and debhelper build the Debian package, whose build runs
# the unit tests (GoogleTest); dpkg-shlibdeps computes its dependencies.
package=(dpkg-dev build-essential debhelper libgtest-dev libgmock-dev)
test=(
  clang libclang-rt-14-dev            # the fuzz targets
  clang-format                        # the format check
  libbenchmark-dev libpcre2-dev libre2-dev libonig-dev  # benchmarks and their peer engines
  xvfb xdotool xclip xauth x11-utils desktop-file-utils openbox gtk-update-icon-cache  # end-to-end tests
  ibus ibus-mozc dbus-daemon weston qt6-wayland  # ... with an input method, on Wayland
  lintian man-db appstream locales    # checks of the package, the manual pages (ja too) and the metadata
  bash-completion zsh                 # the completion scripts loaded by their shells
)

case ${1:-} in
  build) packages=("${run[@]}" "${build[@]}") ;;
  package) packages=("${run[@]}" "${build[@]}" "${package[@]}") ;;
  test) packages=("${run[@]}" "${build[@]}" "${package[@]}" "${test[@]}") ;;
  *) echo "usage: $0 build | package | test" >&2; exit 64 ;;
esac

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
