#!/usr/bin/env bash
# The manual pages, English (doc/NAME.1) and Japanese (doc/ja/NAME.1): each
# renders without a warning from man (as lintian renders it), names exactly
# the options that its program's --help names (the English help under
# LANG=C, the Japanese one under LANG=ja_JP.UTF-8), and lists every exit
# status of its program.
#
#   test_man_pages.sh BUILD_DIR Q_CARD RE_MATCH
set -euo pipefail
build=${1:?usage: test_man_pages.sh BUILD_DIR Q_CARD RE_MATCH}
q_card=${2:?usage: test_man_pages.sh BUILD_DIR Q_CARD RE_MATCH}
re_match=${3:?usage: test_man_pages.sh BUILD_DIR Q_CARD RE_MATCH}
command -v man >/dev/null || { echo "SKIP: man is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The exit statuses each program has.
declare -A statuses=([q_card]="0 1 64 65 66 69 70 73 75" [re_match]="0 1 2 64 65 66 69 70 74")
declare -A status_heading=([en]="EXIT STATUS" [ja]="終了ステータス")
declare -A help_locale=([en]=C [ja]=ja_JP.UTF-8)

options() { grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u; }
# The numbers that begin the items of the exit status section.
listed_statuses() {
    awk -v heading="$1" '/^[^ ]/ { in_section = ($0 == heading); next }
                         in_section && /^       [0-9]+ / { print $1 }' | tr '\n' ' ' | sed 's/ $//'
}
# The Japanese locale, made in a folder of this run's where the machine has
# no ja_JP.UTF-8 but the locales' sources.
locpath=()
if ! locale -a | grep -qix 'ja_JP.utf-\?8' && mkdir "$work/locale" &&
    localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" 2>/dev/null; then
    locpath=(LOCPATH="$work/locale")
fi
help_text() {
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE "${locpath[@]}" LANG="$2" QT_QPA_PLATFORM=offscreen "$1" --help
}

status=0
failure() { echo "FAIL: $*"; status=1; }
for program in "$q_card" "$re_match"; do
    name=$(basename "$program")
    help_text "$program" C >"$work/help.en"
    help_text "$program" ja_JP.UTF-8 >"$work/help.ja"
    for lang in en ja; do
        page=$build/doc/$name.1
        [ "$lang" = en ] || page=$build/doc/$lang/$name.1
        LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" \
            >/dev/null 2>"$work/warnings"
        [ ! -s "$work/warnings" ] || failure "man $name ($lang): $(cat "$work/warnings")"
        LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null >"$work/page"
        grep -q . "$work/page" || failure "man $name ($lang) renders nothing"

        help=$work/help.$lang
        if [ "$lang" = ja ] && cmp -s "$work/help.en" "$work/help.ja"; then
            echo "note: $name --help is the same under LANG=ja_JP.UTF-8: the Japanese page is held to it"
        fi
        options <"$help" >"$work/help"
        [ -s "$work/help" ] || failure "$name --help under LANG=${help_locale[$lang]} names no option"
        options <"$work/page" >"$work/man"
        if ! diff -u "$work/help" "$work/man" >"$work/diff"; then
            failure "$name --help under LANG=${help_locale[$lang]} (-) and its $lang manual page (+) name other options:"
            cat "$work/diff"
        fi

        listed=$(listed_statuses "${status_heading[$lang]}" <"$work/page")
        [ "$listed" = "${statuses[$name]}" ] ||
            failure "the $lang page of $name lists the exit statuses '$listed', not '${statuses[$name]}'"
    done
done
[ "$status" -eq 0 ] && echo "ok: both languages' manual pages render, name the options of --help and every exit status"
exit "$status"
