#!/usr/bin/env bash
# The manual pages: each renders without a warning from man, and names
# exactly the options that its program's --help names.
#
#   test_man_pages.sh BUILD_DIR Q_CARD RE_MATCH
set -euo pipefail
build=${1:?usage: test_man_pages.sh BUILD_DIR Q_CARD RE_MATCH}
q_card=${2:?usage: test_man_pages.sh BUILD_DIR Q_CARD RE_MATCH}
re_match=${3:?usage: test_man_pages.sh BUILD_DIR Q_CARD RE_MATCH}
command -v man >/dev/null || { echo "SKIP: man is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

options() { grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u; }
status=0
for program in "$q_card" "$re_match"; do
    name=$(basename "$program")
    page=$build/doc/$name.1
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$work/page" 2>"$work/warnings"
    if [ -s "$work/warnings" ]; then
        echo "FAIL: man $name: $(cat "$work/warnings")"
        status=1
    fi
    "$program" --help | options >"$work/help"
    [ -s "$work/help" ] || { echo "FAIL: $name --help names no option"; status=1; }
    options <"$work/page" >"$work/man"
    if ! diff -u "$work/help" "$work/man" >"$work/diff"; then
        echo "FAIL: $name --help (-) and its manual page (+) name other options:"
        cat "$work/diff"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "ok: the manual pages render and name the options of --help"
exit "$status"
