#!/usr/bin/env bash
# Two users end to end (as root, with two users made for the test and
# removed afterwards): another user's shared lock on an older, world-
# readable lock file gets a message instead of a silent exit, and the lock
# is the owner's alone from then on; the window's socket is owner-only
# whatever the umask and answers no other user; a folder for the socket that
# another user made first is not used; a lock file that cannot be opened at
# all in a folder that can be written opens no window; a run as root in the
# owner's folder leaves the owner's files the owner's.
#
#   run_other_user.sh PATH/TO/q_card PATH/TO/socket_ask
set -euo pipefail
program=${1:?usage: run_other_user.sh PATH/TO/q_card PATH/TO/socket_ask}
ask=${2:?usage: run_other_user.sh PATH/TO/q_card PATH/TO/socket_ask}
source "$(dirname "$0")/lib.sh"
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root, to create two users"; exit 77; }
e2e_require Xvfb xdotool setpriv useradd userdel flock
e2e_begin
owner=qc_e2e_a$$
other=qc_e2e_b$$
app_pid=
holder=
e2e_cleanup() {
    local pid
    for pid in $app_pid $holder; do
        kill "$pid" 2>/dev/null && timeout 10 tail --pid="$pid" -f /dev/null
    done
    rm -rf "/tmp/q_card-$(id -u "$owner" 2>/dev/null)"
    userdel "$owner" 2>/dev/null
    userdel "$other" 2>/dev/null
    return 0
}
for user in "$owner" "$other"; do
    useradd --system --no-create-home --user-group --shell /usr/sbin/nologin "$user" ||
        fail "useradd $user"
done

# The user's folder, with a lock file as an older q_card left it: readable
# by everyone.
chmod 755 "$work"
app=$work/app
mkdir -p "$app" "$work/home" "$work/run"
cp "$program" "$app/q_card"
printf 'apple\r\n' >"$app/q_data.txt"
: >"$app/.q_card.lock"
chmod 644 "$app/.q_card.lock"
chown -R "$owner:$owner" "$app" "$work/home" "$work/run"
chmod 700 "$work/run"
e2e_start_xvfb 1024x768x24

# Runs a command as a user, with $runtime as the user's runtime folder (none
# when empty); no session bus is started for them. Started in the
# background, $! of exec_as is the command's own process.
runtime=$work/run
as() { (exec_as "$@"); }
exec_as() {
    local user=$1 session=(XDG_RUNTIME_DIR="$runtime")
    shift
    [ -n "$runtime" ] || session=(-u XDG_RUNTIME_DIR)
    exec setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups -- \
        env "${session[@]}" HOME="$work/home" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$@"
}
start_as() {  # USER
    (exec_as "$1" "$app/q_card") 2>>"$work/log" &
    app_pid=$!
}
expect_exit() {  # STATUS
    local status=0
    timeout 20 tail --pid="$app_pid" -f /dev/null || fail "the program did not end"
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq "$1" ] || fail "the program ended with status $status, not $1: $(cat "$work/log")"
}
owned_by_owner() { [ "$(stat -c %U "$1")" = "$owner" ] || fail "$1 belongs to $(stat -c %U "$1")"; }
lock_taken() { ! flock -n -x "$app/.q_card.lock" true; }

# ---- another user holds a shared lock on the old lock file ------------------
(exec_as "$other" flock --no-fork -s "$app/.q_card.lock" sleep 60) &
holder=$!
wait_for lock_taken || fail "the other user took no lock"
start_as "$owner"
wait_for e2e_message_box_shown || fail "no message while another user holds the lock: $(cat "$work/log")"
grep -q '応答しません' "$work/log" || fail "the message does not say that nothing answers: $(cat "$work/log")"
e2e_dismiss_message_box
expect_exit 1
[ "$(stat -c %a "$app/.q_card.lock")" = 600 ] || fail "the lock is mode $(stat -c %a "$app/.q_card.lock")"
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=
as "$other" flock -s -n "$app/.q_card.lock" true 2>/dev/null && fail "the other user can still lock"
echo "ok: another user's lock is reported, and the lock is the owner's alone now"

# ---- a lock file the owner cannot open at all, in a folder they may write ----
mv "$app/.q_card.lock" "$work/lock.kept"
: >"$app/.q_card.lock"
chmod 000 "$app/.q_card.lock"
start_as "$owner"
wait_for e2e_message_box_shown || fail "no message when no lock can be had: $(cat "$work/log")"
grep -q 'ロックファイルを使えません' "$work/log" || fail "the message does not name the lock: $(cat "$work/log")"
e2e_dismiss_message_box
expect_exit 1
mv "$work/lock.kept" "$app/.q_card.lock"
echo "ok: without a lock in a folder it may write, q_card says so and opens no window"

# ---- the socket: owner-only whatever the umask, answering the owner only ----
umask 000
start_as "$owner"
umask 022
e2e_await_window "$work/log"
socket=$(find "$work/run" -maxdepth 1 -type s -name 'q_card-*')
[ -n "$socket" ] || fail "no socket in the runtime folder: $(ls -la "$work/run")"
[ "$(stat -c %a "$socket")" = 700 ] || fail "the socket is mode $(stat -c %a "$socket")"
[ -z "$("$ask" "$socket")" ] || fail "the window answered root"
[ "$(as "$owner" "$ask" "$socket")" = ok ] || fail "the window did not answer its owner"
as "$owner" timeout 20 "$app/q_card" || fail "a second start of the owner did not hand over"
[ "$(xdotool search --onlyvisible --name '^q_card$' | wc -l)" -eq 1 ] || fail "a second window opened"
echo "ok: the socket is the owner's alone"
xdotool type --delay 20 kiwi
xdotool key Prior
e2e_close_with_esc

# ---- a run as root in the owner's folder -------------------------------------
"$app/q_card" 2>>"$work/log" &
app_pid=$!
e2e_await_window "$work/log"
xdotool type --delay 20 root
xdotool key Prior
e2e_close_with_esc
for f in q_data.txt q_card.ini .q_card.lock; do owned_by_owner "$app/$f"; done
[ "$(stat -c %a "$app/q_card.ini")" = 600 ] || fail "q_card.ini is mode $(stat -c %a "$app/q_card.ini")"
start_as "$owner"
e2e_await_window "$work/log"
xdotool type --delay 20 mine
xdotool key Prior
e2e_close_with_esc
[ "$(cat "$app/q_data.txt")" = $'mine\r\nroot\r\nkiwi\r\napple\r' ] || fail "the list is $(od -c "$app/q_data.txt")"
echo "ok: a run as root leaves the owner's files the owner's"

# ---- another user made the socket's fallback folder first --------------------
taken=/tmp/q_card-$(id -u "$owner")
rm -rf "$taken"
as "$other" mkdir -m 777 "$taken"
runtime=
start_as "$owner"
e2e_await_window "$work/log"
[ -z "$(ls -A "$taken")" ] || fail "the window used the other user's folder: $(ls -la "$taken")"
second=0
(exec_as "$owner" "$app/q_card") 2>>"$work/log" &
second_pid=$!
wait_for e2e_message_box_shown || fail "the second start showed no message: $(cat "$work/log")"
e2e_dismiss_message_box
wait "$second_pid" || second=$?
[ "$second" -eq 1 ] || fail "the second start ended with status $second"
timeout 10 xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^q_card$' | head -n1)"
e2e_close_with_esc
echo "ok: a socket folder that another user made is not used, and a second start says so"
