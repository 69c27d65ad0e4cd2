#!/usr/bin/env bash
# One window per data file, end to end: a second q_card started on the same
# folder while one runs exits at once and leaves the first one alone; after
# the first one is killed, the next start takes over its lock.
#
#   run_single_instance.sh PATH/TO/q_card
set -euo pipefail
program=${1:?usage: run_single_instance.sh PATH/TO/q_card}
source "$(dirname "$0")/lib.sh"
e2e_require Xvfb xdotool
e2e_begin
first=
e2e_cleanup() { [ -n "$first" ] && kill -9 "$first" 2>/dev/null; }
windows() { xdotool search --onlyvisible --name '^q_card$' 2>/dev/null | wc -l; }

mkdir -p "$work/app"
cp "$program" "$work/app/q_card"
printf 'apple\r\n' >"$work/app/q_data.txt"
e2e_start_xvfb 1024x768x24

"$work/app/q_card" 2>>"$work/log" &
first=$!
timeout 20 xdotool search --sync --onlyvisible --name '^q_card$' >/dev/null || fail "no first window"

# A second start on the same folder: it hands over to the first and exits.
status=0
timeout 20 "$work/app/q_card" 2>>"$work/log" || status=$?
[ "$status" -eq 0 ] || fail "the second start ended with status $status"
[ "$(windows)" -eq 1 ] || fail "$(windows) windows are open"
kill -0 "$first" || fail "the first window ended"
echo "ok: a second start hands over and exits"

# The first one dies without cleaning up; the next start takes its lock.
kill -9 "$first"
wait "$first" 2>/dev/null || true
first=
wait_for test "$(windows)" -eq 0 || fail "the killed window is still shown"
"$work/app/q_card" 2>>"$work/log" &
first=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^q_card$' | head -n1) ||
    fail "no window after the first one died: $(cat "$work/log")"
timeout 10 xdotool windowfocus --sync "$wid" || fail "the window took no focus"
echo "ok: the next start after a crash takes the lock over"

# A termination signal closes the window as Esc does: the change is saved.
xdotool type --delay 20 kiwi
xdotool key Prior
kill -TERM "$first"
timeout 20 tail --pid="$first" -f /dev/null || fail "SIGTERM did not end the program"
wait "$first" || fail "the program ended with status $? on SIGTERM"
first=
[ "$(cat "$work/app/q_data.txt")" = $'kiwi\r\napple\r' ] || fail "the change was lost: $(od -c "$work/app/q_data.txt")"
[ -s "$work/app/q_card.ini" ] || fail "the settings were not written on SIGTERM"
echo "ok: SIGTERM saves the list and the settings"
