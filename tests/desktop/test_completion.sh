#!/usr/bin/env bash
# Completion of q_card and re_match. bash: each case sets the words of a
# command line as bash splits them ("--list=f" is "--list" "=" "f") and
# expects the words offered; then bash-completion's own loader finds both
# scripts in an install, by XDG_DATA_DIRS. zsh: compinit in zsh -f finds
# _q_card and _re_match in the install, and a completion typed into an
# interactive zsh offers what the bash cases expect.
#
#   test_completion.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
src=${1:?usage: test_completion.sh SOURCE_DIR BUILD_DIR}
build=$(cd "${2:?usage: test_completion.sh SOURCE_DIR BUILD_DIR}" && pwd)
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
expect _q_card "--convert|--cp932|--crlf|" q_card --import f --c
expect _q_card "list one.txt|list2.txt|" q_card --import li
expect _q_card "list one.txt|list2.txt|" q_card --import = li
expect _q_card "list one.txt|list2.txt|other.txt|" q_card --export ""
expect _q_card "other.txt|" q_card --cp932 --export o
expect _q_card "--convert|--cp932|--crlf|--export|--help|--import|--rejects|--replace|--skip-bad|--version|" q_card ""
expect _q_card "list one.txt|list2.txt|" q_card --import f --skip-bad --rejects li

expect _re_match "--fuzzy|" re_match --fu
expect _re_match "--romaji|" re_match --fuzzy --ro
expect _re_match "list one.txt|list2.txt|" re_match --fuzzy --list li
expect _re_match "list one.txt|list2.txt|" re_match --list = li
expect _re_match "--plain|" re_match --list = f --pl  # the value was skipped
expect _re_match "" re_match pattern --f  # after PATTERN: texts
expect _re_match "" re_match --list f pattern ""
expect _re_match "" re_match -- --f

[ "$failed" -eq 0 ] && echo "ok: bash completion of q_card and re_match"

# ---- the install, as the shells load it ------------------------------------------------
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { echo "FAIL: install: $(cat "$work/install.log")"; exit 1; }
loader=/usr/share/bash-completion/bash_completion
if [ -f "$loader" ]; then
    # A completion already installed on the machine comes after XDG_DATA_DIRS.
    for command in q_card re_match; do
        got=$(cd "$work" && env -i PATH="$PATH" HOME="$work" XDG_DATA_HOME="$work/none" \
              XDG_DATA_DIRS="$root/usr/share" bash --norc -c \
              "source $loader; _completion_loader $command; complete -p $command;
               COMP_WORDS=($command --ver); COMP_CWORD=1; _$command; echo \"\${COMPREPLY[*]}\"" 2>&1)
        want=$(printf 'complete -F _%s %s\n--version' "$command" "$command")
        [ "$got" = "$want" ] || { echo "FAIL: bash-completion's loader for $command: '$got', not '$want'"; bash_failed=1; }
    done
    [ -n "${bash_failed:-}" ] && failed=1 || echo "ok: bash-completion loads both from the install"
else
    echo "note: bash-completion is not installed; its loader is not tried"
fi

if command -v zsh >/dev/null; then
    zsh_dir=$(dirname "$(find "$root" -name _q_card | head -n1)")
    [ -f "$zsh_dir/_re_match" ] || { echo "FAIL: no zsh completion in the install"; exit 1; }
    got=$(env -i PATH="$PATH" HOME="$work" zsh -f -c \
          "fpath=($zsh_dir \$fpath); autoload -Uz compinit; compinit -u -D; print -r -- \$_comps[q_card] \$_comps[re_match]")
    [ "$got" = "_q_card _re_match" ] || { echo "FAIL: compinit maps q_card and re_match to '$got'"; failed=1; }
    # Each line is typed into an interactive zsh and completed with Tab; a
    # key (Ctrl+T) then writes the edited line to a file, and Ctrl+U empties
    # it. Each case has one answer.
    cases=(
        "q_card --sk|q_card --skip-bad "
        "q_card --import oth|q_card --import other.txt "
        "q_card --import f --rejects oth|q_card --import f --rejects other.txt "
        "q_card --export oth|q_card --export other.txt "
        "q_card --export --cr|q_card --export --crlf "
        "q_card --import f --cr|q_card --import f --cr"
        "q_card oth|q_card oth"
        "re_match --fu|re_match --fuzzy "
        "re_match --list oth|re_match --list other.txt "
        "re_match --list=oth|re_match --list=other.txt "
        "re_match pattern --fu|re_match pattern --fu"
    )
    # Typed ahead before the prompt, keys are dropped: the lines wait for READY.
    env -i PATH="$PATH" HOME="$work" TERM=xterm timeout 60 zsh -f -c '
        zmodload zsh/zpty
        zpty shell zsh -f -i
        zpty -w shell "cd ${(q)3}; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
        zpty -w shell "dump() { print -r -- \"\$BUFFER\" >>| ${(q)2} }; zle -N dump; bindkey \"^T\" dump; print RE\"\"ADY"
        zpty -r shell out "*READY*"
        for line in "${@:4}"; do zpty -w -n shell "$line"$'"'"'\t\x14\x15'"'"'; done
        for i in {1..200}; do [[ -f $2 && ${#${(f)"$(<$2)"}} -ge $(($# - 3)) ]] && break; sleep 0.05; done
        zpty -d shell' -- "$zsh_dir" "$work/zsh_lines" "$work" "${cases[@]%%|*}"
    i=0
    for case in "${cases[@]}"; do
        i=$((i + 1))
        got=$(sed -n "${i}p" "$work/zsh_lines" 2>/dev/null)
        [ "$got" = "${case#*|}" ] || { echo "FAIL: zsh completes '${case%%|*}' to '$got', not '${case#*|}'"; zsh_failed=1; }
    done
    [ -n "${zsh_failed:-}" ] && failed=1 || echo "ok: zsh loads both from the install and completes them"
else
    echo "note: zsh is not installed; its completion is not tried"
fi
exit "$failed"
