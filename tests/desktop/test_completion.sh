#!/usr/bin/env bash
# bash completion of q_card and re_match: each case sets the words of a
# command line as bash splits them ("--list=f" is "--list" "=" "f") and
# expects the words offered.
#
#   test_completion.sh SOURCE_DIR
set -uo pipefail
src=${1:?usage: test_completion.sh SOURCE_DIR}
compopt() { :; }  # outside a completion run bash refuses it
source "$src/completion/q_card"
source "$src/completion/re_match"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" && touch "list one.txt" list2.txt other.txt

failed=0
expect() {  # FUNCTION "WANT" WORD... (the last word is the one completed)
    local function=$1 want=$2
    shift 2
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    "$function"
    local got=  # in order: bash sorts them for the eye anyway
    [ ${#COMPREPLY[@]} -eq 0 ] || got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' '|')
    if [ "$got" != "$want" ]; then
        echo "FAIL: $* -> '$got', not '$want'"
        failed=1
    fi
}

expect _q_card "--import|" q_card --im
expect _q_card "--cp932|--crlf|" q_card --import f --c
expect _q_card "list one.txt|list2.txt|" q_card --import li
expect _q_card "list one.txt|list2.txt|" q_card --import = li
expect _q_card "list one.txt|list2.txt|other.txt|" q_card --export ""
expect _q_card "other.txt|" q_card --cp932 --export o
expect _q_card "--cp932|--crlf|--export|--help|--import|--replace|--version|" q_card ""

expect _re_match "--fuzzy|" re_match --fu
expect _re_match "--romaji|" re_match --fuzzy --ro
expect _re_match "list one.txt|list2.txt|" re_match --fuzzy --list li
expect _re_match "list one.txt|list2.txt|" re_match --list = li
expect _re_match "--plain|" re_match --list = f --pl  # the value was skipped
expect _re_match "" re_match pattern --f  # after PATTERN: texts
expect _re_match "" re_match --list f pattern ""
expect _re_match "" re_match -- --f

[ "$failed" -eq 0 ] && echo "ok: completion of q_card and re_match"
exit "$failed"
