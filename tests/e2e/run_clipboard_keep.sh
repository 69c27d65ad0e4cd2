#!/usr/bin/env bash
# End to end: the clipboard outlives the window, in a real X server (Xvfb)
# without a clipboard manager. Enter copies an entry and Esc ends q_card;
# another client (xclip) then pastes the entry, served by q_card's
# clipboard holder, which holds none of q_card's files or descriptors (a
# reader of q_card's output sees its end with q_card's) and ends when
# another program copies. The same after a termination signal, and for a
# text of Latin-1 also as STRING. No holder starts for a clipboard that
# another program took before the end, nor where a clipboard manager runs
# (a small one of ours): the manager keeps the text then. Given -display,
# q_card's holder never takes the clipboard of the X server DISPLAY names.
#
#   run_clipboard_keep.sh PATH/TO/q_card PATH/TO/clip_manager
#
# Exits 77 (skipped) when Xvfb, xdotool, xclip or iconv is missing.
# KEEP_E2E=1 keeps the temporary directory.
set -euo pipefail

program=${1:?usage: run_clipboard_keep.sh PATH/TO/q_card PATH/TO/clip_manager}
manager=${2:?usage: run_clipboard_keep.sh PATH/TO/q_card PATH/TO/clip_manager}
source "$(dirname "$0")/lib.sh"
e2e_require Xvfb xdotool xclip iconv

e2e_begin
app_pid= manager_pid= other_xvfb_pid=
e2e_cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$manager_pid" ] && kill "$manager_pid" 2>/dev/null
    [ -n "$other_xvfb_pid" ] && kill "$other_xvfb_pid" 2>/dev/null
    local pid
    for pid in $(holders); do kill "$pid" 2>/dev/null; done
    return 0
}
# The holders of this X server: q_card's executable started as
# "q_card-clipboard", with this test's DISPLAY.
holders() {
    local dir
    for dir in /proc/[0-9]*; do
        [ "$(tr '\0' '\n' 2>/dev/null <"$dir/cmdline" | head -n1)" = q_card-clipboard ] || continue
        grep -qzx "DISPLAY=$DISPLAY" "$dir/environ" 2>/dev/null || continue
        [ "$(awk '{ print $3 }' 2>/dev/null <"$dir/stat")" = Z ] && continue  # ended
        echo "${dir#/proc/}"
    done
}
no_holder() { [ -z "$(holders)" ]; }
one_holder() {
    holder=$(holders)
    [ -n "$holder" ] && [ "$(echo "$holder" | wc -l)" -eq 1 ]
}
pasted() { xclip -o -selection clipboard "$@" 2>/dev/null || true; }
pasted_is() { [ "$(pasted)" = "$1" ]; }

mkdir -p "$work/app"
cp "$program" "$work/app/q_card"
printf 'apple パイ\r\nbanana split\r\ncherry ±5° × 2\r\n' | iconv -f UTF-8 -t CP932 >"$work/app/q_data.txt"

e2e_start_xvfb 1280x800x24

# Starts q_card (with ARGS, in the environment ENV=... that $q_card_env
# adds) with its output read through a FIFO by a reader of the test's own,
# in $reader_pid, which ends when the last writer closes it.
q_card_env=()
start_q_card() {  # ARGS...
    rm -f "$work/out.fifo"
    mkfifo "$work/out.fifo"
    cat "$work/out.fifo" >>"$work/q_card.log" &
    reader_pid=$!
    (cd "$work/app" && exec env ${q_card_env[@]+"${q_card_env[@]}"} ./q_card "$@") >"$work/out.fifo" 2>&1 &
    app_pid=$!
    e2e_await_window "$work/q_card.log"
}
search() {  # TEXT ENTRY
    xdotool type --delay 10 "$1"
    xdotool key Return
    wait_for pasted_is "$2" || fail "the search for $1 did not copy '$2': '$(pasted)'"
}
reader_ended() {
    timeout 10 tail --pid="$reader_pid" -f /dev/null ||
        fail "q_card's output stayed open after it ended: $(ls -l /proc/"$reader_pid"/fd 2>&1)"
}

# ---- Enter, Esc, and another client pastes -------------------------------------
start_q_card
search apple 'apple パイ'
e2e_close_with_esc
reader_ended
wait_for one_holder || fail "no single holder after Esc: '$(holders)'"
pasted_is 'apple パイ' || fail "after Esc the clipboard gives '$(pasted)'"
echo "ok: after Esc another client pastes the entry"
# Its descriptors: /dev/null and its display connection; its folder: /.
fds=$(find "/proc/$holder/fd" -mindepth 1 -printf '%l\n' | grep -v '^/dev/null$' || true)
[ "$(echo "$fds" | grep -vc '^socket:')" -eq 0 ] || fail "the holder keeps descriptors: $fds"
[ "$(echo "$fds" | grep -c '^socket:')" -eq 1 ] || fail "the holder keeps sockets: $fds"
[ "$(readlink "/proc/$holder/cwd")" = / ] || fail "the holder works in $(readlink "/proc/$holder/cwd")"
[ "$(awk '{ print $4 }' "/proc/$holder/stat")" -ne "$$" ] || fail "the holder is the test's child"
pasted -t TARGETS | grep -qx STRING && fail "a text not of Latin-1 offered as STRING"
echo "ok: the holder keeps nothing of q_card's"

# ---- a later copy by another client ends the holder ----------------------------
printf 'copied elsewhere' | xclip -selection clipboard -i 2>/dev/null
wait_for no_holder || fail "the holder stayed after another copy: $(holders)"
pasted_is 'copied elsewhere' || fail "after another copy the clipboard gives '$(pasted)'"
echo "ok: another copy ends the holder"

# ---- a termination signal, and a copy by the next q_card -----------------------
start_q_card
search cherry 'cherry ±5° × 2'
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "q_card ended with status $status after the signal"
reader_ended
wait_for one_holder || fail "no single holder after the signal: '$(holders)'"
pasted_is 'cherry ±5° × 2' || fail "after the signal the clipboard gives '$(pasted)'"
[ "$(pasted -t STRING | iconv -f LATIN1 -t UTF-8)" = 'cherry ±5° × 2' ] ||
    fail "as STRING the clipboard gives '$(pasted -t STRING | iconv -f LATIN1 -t UTF-8)'"
echo "ok: after a termination signal the entry is pasted, in Latin-1 too"
first_holder=$holder
start_q_card
search banana 'banana split'
wait_for eval '[ -z "$(holders)" ]' || fail "the last holder stayed after q_card copied"
e2e_close_with_esc
wait_for one_holder || fail "no single holder after the second Esc: '$(holders)'"
[ "$holder" != "$first_holder" ] || fail "the first holder serves still"
pasted_is 'banana split' || fail "after the second Esc the clipboard gives '$(pasted)'"
echo "ok: the next q_card's copy ends the last holder, and its own is kept"

# ---- a clipboard that another program took before the end: no holder ------------
start_q_card
search apple 'apple パイ'
wait_for no_holder || fail "the holder stayed after q_card took the clipboard"
printf 'taken before the end' | xclip -selection clipboard -i 2>/dev/null
wait_for pasted_is 'taken before the end' || fail "xclip did not take the clipboard"
e2e_close_with_esc
sleep 0.5  # a holder would own the clipboard before q_card ends
no_holder || fail "a holder started for a clipboard q_card did not own"
pasted_is 'taken before the end' || fail "the clipboard gives '$(pasted)'"
echo "ok: no holder for a clipboard that q_card no longer owned"

# ---- a clipboard manager keeps the text -----------------------------------------
"$manager" >"$work/manager.out" &
manager_pid=$!
wait_for grep -qx manager "$work/manager.out" || fail "the manager did not start"
start_q_card
search banana 'banana split'
e2e_close_with_esc
grep -qx 'saved banana split' "$work/manager.out" || fail "the manager saved: $(cat "$work/manager.out")"
no_holder || fail "a holder started beside the clipboard manager"
pasted_is 'banana split' || fail "from the manager the clipboard gives '$(pasted)'"
echo "ok: a clipboard manager takes the text, and no holder starts"
kill "$manager_pid"
wait "$manager_pid" 2>/dev/null || true
manager_pid=

# ---- -display: DISPLAY's clipboard is never taken ----------------------------
# The holder reaches only the server DISPLAY names; seeing that it is not
# q_card's, it takes nothing there.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/other.display" 2>/dev/null &
other_xvfb_pid=$!
wait_for test -s "$work/other.display" || fail "the second Xvfb did not start"
other=":$(head -n1 "$work/other.display")"
other_pasted() { DISPLAY=$other xclip -o -selection clipboard 2>/dev/null || true; }
wait_for env DISPLAY="$other" xdotool getdisplaygeometry >/dev/null 2>&1 || fail "the second Xvfb takes no clients"
printf 'on the other display' | DISPLAY=$other xclip -selection clipboard -i 2>/dev/null
q_card_env=(DISPLAY="$other")
start_q_card -display "$DISPLAY"
q_card_env=()
search cherry 'cherry ±5° × 2'
e2e_close_with_esc
sleep 0.5  # a holder would own the clipboard before q_card ends
[ "$(other_pasted)" = 'on the other display' ] || fail "the holder took DISPLAY's clipboard: '$(other_pasted)'"
echo "ok: given -display, the clipboard of DISPLAY's server is left alone"

echo "PASS"
