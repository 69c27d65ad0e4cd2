#!/usr/bin/env bash
# Hostile data files end to end: a FIFO as the data file is reported at
# start (no wait in open(), no start without a window) and stays a FIFO; an
# edit of the data file made from the shell while the window runs is kept,
# the window's list goes beside it, and the message names both files; a
# termination signal while that message shows ends the program at once,
# the message on the standard error output.
#
#   run_files_hostile.sh PATH/TO/q_card
set -euo pipefail
program=${1:?usage: run_files_hostile.sh PATH/TO/q_card}
source "$(dirname "$0")/lib.sh"
e2e_require Xvfb xdotool
e2e_begin
app_pid=
e2e_cleanup() { [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; }

mkdir -p "$work/app"
cp "$program" "$work/app/q_card"
data=$work/app/q_data.txt
e2e_start_xvfb 1024x768x24

start_program() {
    "$work/app/q_card" 2>>"$work/log" &
    app_pid=$!
}
wait_for_exit() {
    local status=0
    timeout 20 tail --pid="$app_pid" -f /dev/null || fail "the program did not end"
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# ---- a FIFO as the data file ------------------------------------------------
mkfifo "$data"
start_program
wait_for e2e_message_box_shown || fail "no message about the FIFO: $(cat "$work/log")"
e2e_dismiss_message_box
e2e_await_window "$work/log"
xdotool type --delay 20 kiwi
xdotool key Prior
e2e_close_with_esc
[ -p "$data" ] || fail "the FIFO was replaced: $(ls -l "$data")"
echo "ok: a FIFO as the data file is reported and left a FIFO"

# ---- an edit from the shell while the window runs ---------------------------
rm "$data"
printf 'apple\r\nbanana\r\n' >"$data"
start_program
e2e_await_window "$work/log"
printf 'apple\r\nbanana\r\ncherry\r\n' >"$work/new" && mv "$work/new" "$data"  # as an editor saves
xdotool type --delay 20 banana
xdotool key Return
xdotool key Escape
wait_for e2e_message_box_shown || fail "no message about the outside edit: $(cat "$work/log")"
e2e_dismiss_message_box
wait_for_exit
[ "$(cat "$data")" = $'apple\r\nbanana\r\ncherry\r' ] || fail "the outside edit was lost: $(od -c "$data")"
sides=("$work"/app/q_data.conflict-*.txt)
[ ${#sides[@]} -eq 1 ] && [ -f "${sides[0]}" ] || fail "no side file: $(ls -a "$work/app")"
[ "$(cat "${sides[0]}")" = $'banana\r\napple\r' ] || fail "the side file holds $(od -c "${sides[0]}")"
echo "ok: an outside edit is kept and the list goes to ${sides[0]##*/}"

# ---- a termination signal while that message shows --------------------------
printf 'apple\r\nbanana\r\n' >"$data"
rm "${sides[0]}"
: >"$work/log"
start_program
e2e_await_window "$work/log"
printf 'apple\r\nbanana\r\ncherry\r\n' >"$data"
xdotool type --delay 20 banana
xdotool key Return
xdotool key Escape
wait_for e2e_message_box_shown || fail "no message about the outside edit: $(cat "$work/log")"
kill -TERM "$app_pid"
wait_for_exit
sides=("$work"/app/q_data.conflict-*.txt)
[ ${#sides[@]} -eq 1 ] && [ -f "${sides[0]}" ] || fail "not one side file: $(ls -a "$work/app")"
[ "$(cat "${sides[0]}")" = $'banana\r\napple\r' ] || fail "the side file holds $(od -c "${sides[0]}")"
grep -qF "${sides[0]}" "$work/log" || fail "the side file is not named on stderr: $(cat "$work/log")"
echo "ok: a termination signal while the message shows ends the program and names ${sides[0]##*/} on stderr"
