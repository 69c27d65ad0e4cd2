#!/usr/bin/env bash
# The AppStream metadata: the metainfo file validates with every pedantic
# check (offline: its screenshot and home page are on the project's site,
# which no test reaches), and an install under /usr is a tree that
# software centres take: validate-tree finds the component, its launcher
# entry is the file the launchable names, the binaries it provides are
# installed, and the screenshot in the source tree has the size the file
# gives.
#
#   test_metainfo.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=${1:?usage: test_metainfo.sh SOURCE_DIR BUILD_DIR}
build=$(cd "${2:?usage: test_metainfo.sh SOURCE_DIR BUILD_DIR}" && pwd)
command -v appstreamcli >/dev/null || { echo "SKIP: appstreamcli is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

id=org.example.qcard
metainfo=$src/desktop/$id.metainfo.xml
# Every issue counts, the pedantic ones too: a clean file says nothing but success.
appstreamcli validate --pedantic --no-net --no-color "$metainfo" >"$work/validate" 2>&1 ||
    fail "validate: $(cat "$work/validate")"
grep -q '^[EWIP]:' "$work/validate" && fail "validate: $(cat "$work/validate")"

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    fail "install: $(cat "$work/install.log")"
share=$work/root/usr/share
[ -f "$share/metainfo/$id.metainfo.xml" ] || fail "no $id.metainfo.xml in /usr/share/metainfo"
appstreamcli validate-tree --pedantic --no-net --no-color "$work/root" >"$work/tree" 2>&1 ||
    fail "validate-tree: $(cat "$work/tree")"
grep -q '^[EWIP]:' "$work/tree" && fail "validate-tree: $(cat "$work/tree")"

# What the file names must be there.
launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
[ "$launchable" = "$id.desktop" ] || fail "the launchable is '$launchable', not $id.desktop"
[ -f "$share/applications/$launchable" ] || fail "no launcher entry $launchable installed"
for binary in $(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo"); do
    [ -x "$work/root/usr/bin/$binary" ] || fail "the component provides $binary, which is not installed"
done
[ "$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo" | sort | tr '\n' ' ')" = "q_card re_match " ] ||
    fail "the component does not provide both commands"
# PNG: the width and height are the big-endian words at bytes 16 and 20.
size=$(od -An -tu1 -j16 -N8 "$src/desktop/screenshot.png" |
       awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
grep -q "<image type=\"source\" width=\"${size% *}\" height=\"${size#* }\">" "$metainfo" ||
    fail "desktop/screenshot.png is ${size/ /x}, which the metainfo file does not give"
echo "ok: the metainfo file and the installed tree validate; launcher entry, binaries and screenshot agree"
