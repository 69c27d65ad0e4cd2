#!/usr/bin/env bash
# End to end: a held Ctrl, what enters the edit box from a real clipboard,
# and a save that fails at exit on a really full disk.
#
#   run_input_and_save.sh PATH/TO/q_card
#
# Holding Ctrl must step on through the fields at the X server's key repeat
# (which repeats no modifier itself) and stop when Ctrl goes up. Pastes
# (Shift+Insert) of texts with line breaks must become one line: the
# entry registered from them is one line of the data file; a paste of
# characters that CP932 stores as others enters as the stored ones. Then, as root, on
# a small tmpfs filled to the last byte: Esc with a changed list must bring
# up the question (stay open, close without saving, retry after freeing
# space) and keep the old file whole whatever the answer; a termination
# signal must ask nothing, report on stderr and exit with status 1. That
# part is skipped, with a reason, when not run as root. Exits 77 (skipped)
# when Xvfb, xdotool, xclip or iconv is missing. KEEP_E2E=1 keeps the
# temporary directory (with the program's log).
set -euo pipefail

program=${1:?usage: run_input_and_save.sh PATH/TO/q_card}
source "$(dirname "$0")/lib.sh"
e2e_require Xvfb xdotool xclip iconv
e2e_begin
app_pid= mounted=
e2e_cleanup() {
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null  # it keeps the disk busy until it has gone
    fi
    if [ -n "$mounted" ]; then umount "$mounted" 2>/dev/null || umount -l "$mounted"; fi
}

clipboard() { xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
set_clipboard() { printf "$1" | xclip -selection clipboard -i 2>/dev/null; wait_for clipboard_is "$(printf "$1")"; }
cp932() { iconv -f UTF-8 -t CP932; }
hex() { od -An -tx1 "$1" | tr -d ' \n'; }

e2e_start_xvfb 1280x800x24

start_in() {  # DIR
    (cd "$1" && exec ./q_card) 2>>"$work/q_card.log" &
    app_pid=$!
    e2e_await_window "$work/q_card.log"
}

mkdir -p "$work/app"
cp "$program" "$work/app/q_card"
printf 'word here\r\n%s\r\n' "$(echo f{1..40})" >"$work/app/q_data.txt"
start_in "$work/app"

# ---- a held Ctrl repeats -------------------------------------------------------------
xdotool type --delay 20 f40
xdotool key Return
wait_for clipboard_is "$(echo f{1..40})" || fail "Enter on 'f40' gave '$(clipboard)'"
xdotool keydown ctrl
sleep 1.5  # the X server's repeat delay is 660 ms, its rate 25 a second
xdotool keyup ctrl
held=$(clipboard)
case "$held" in f1 | f2 | f3) fail "holding Ctrl for 1.5 s stepped to '$held' only" ;; esac
sleep 0.3
[ "$(clipboard)" = "$held" ] || fail "the fields stepped on after Ctrl went up: '$held', then '$(clipboard)'"
echo "ok: holding Ctrl steps on through the fields ('$held' after 1.5 s) and stops when it goes up"

# ---- pastes become one line ---------------------------------------------------------
set_clipboard 'word\n'
xdotool key shift+Insert
xdotool key Return
wait_for clipboard_is 'word here' || fail "a paste of 'word\\\\n' found '$(clipboard)', not 'word here'"
echo "ok: a pasted trailing line break is dropped: the search finds 'word here'"
set_clipboard 'multi\r\nline'
xdotool key shift+Insert Prior  # the found text is still selected: the paste replaces it
e2e_close_with_esc
[ "$(hex "$work/app/q_data.txt")" = "$(printf 'multi line\r\nword here\r\n%s\r\n' "$(echo f{1..40})" | od -An -tx1 | tr -d ' \n')" ] ||
    fail "q_data.txt holds: $(od -c "$work/app/q_data.txt" | head)"
echo "ok: a pasted 'multi\\r\\nline' is registered as the one line 'multi line'"

# ---- characters that CP932 stores as others -----------------------------------------
# A paste of «〜» and «¥» shows ～ and ￥ at once, and the list and the
# clipboard after a search hold what the box showed.
mkdir -p "$work/changed"
cp "$program" "$work/changed/q_card"
: >"$work/changed/q_data.txt"
start_in "$work/changed"
set_clipboard '10時〜12時 ¥500'
xdotool key shift+Insert Prior
xdotool type --delay 20 500
xdotool key Return
wait_for clipboard_is '10時～12時 ￥500' || fail "the search after a paste of '10時〜12時 ¥500' gave '$(clipboard)'"
e2e_close_with_esc
[ "$(hex "$work/changed/q_data.txt")" = "$(printf '10時～12時 ￥500\r\n' | cp932 | od -An -tx1 | tr -d ' \n')" ] ||
    fail "q_data.txt holds: $(od -c "$work/changed/q_data.txt" | head)"
echo "ok: a pasted '10時〜12時 ¥500' is registered and found as '10時～12時 ￥500'"

# ---- a save that fails on a full disk -----------------------------------------------
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP (the rest): mounting a small tmpfs as a full disk needs root"
    echo "PASS"
    exit 0
fi
disk="$work/disk"
mkdir -p "$disk"
mount -t tmpfs -o mode=0700,size=$(( $(stat -c %s "$program") / 1024 + 2048 ))k tmpfs "$disk" ||
    { echo "SKIP (the rest): no tmpfs could be mounted"; echo "PASS"; exit 0; }
mounted=$disk
cp "$program" "$disk/q_card"
printf 'apple\r\n' >"$disk/q_data.txt"
old=$(hex "$disk/q_data.txt")
fill_disk() { cat /dev/zero >"$disk/filler" 2>/dev/null || true; }
windows() { xdotool search --onlyvisible --name '^q_card$' 2>/dev/null | wc -l; }
question_shows() { [ "$(windows)" -gt 1 ]; }
question_gone() { [ "$(windows)" -eq 1 ]; }
# The question is the second q_card window; the keyboard goes to it.
await_question() {
    wait_for question_shows || fail "no question came after the failed save: $(tail -n 3 "$work/q_card.log")"
    local box
    box=$(xdotool search --onlyvisible --name '^q_card$' | grep -vx "$wid" | head -n1)
    timeout 10 xdotool windowfocus --sync "$box" || fail "the question took no focus"
}
file_is_old() { [ "$(hex "$disk/q_data.txt")" = "$old" ] || fail "$1: q_data.txt holds $(od -c "$disk/q_data.txt" | head -n 3)"; }
change_and_fill() {
    start_in "$disk"
    xdotool type --delay 20 new
    xdotool key Prior
    fill_disk
}
ended_with() {  # STATUS
    local status=0
    timeout 20 tail --pid="$app_pid" -f /dev/null || fail "the program did not end"
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq "$1" ] || fail "the program ended with status $status, not $1"
}

change_and_fill
xdotool key Escape
await_question
if [ -n "${KEEP_E2E:-}" ]; then import -window root "$work/question.png" 2>/dev/null || true; fi
xdotool key Escape
wait_for question_gone || fail "Esc did not close the question"
kill -0 "$app_pid" || fail "the program ended although the user chose to stay"
file_is_old "stay open"
echo "ok: Esc in the question keeps the window open, the old file whole"
timeout 10 xdotool windowfocus --sync "$wid" || fail "the window took no focus after the question"
xdotool key Escape
await_question
xdotool key alt+d
ended_with 0
file_is_old "close without saving"
echo "ok: close without saving leaves the old file whole"

rm -f "$disk/filler"
change_and_fill
xdotool key Escape
await_question
rm -f "$disk/filler"
xdotool key Return
ended_with 0
[ "$(hex "$disk/q_data.txt")" = "$(printf 'new\r\napple\r\n' | od -An -tx1 | tr -d ' \n')" ] ||
    fail "retry did not save: $(od -c "$disk/q_data.txt" | head -n 3)"
echo "ok: retry after freeing space saves the list"

printf 'apple\r\n' >"$disk/q_data.txt"
: >"$work/q_card.log"
change_and_fill
kill -TERM "$app_pid"
pid=$app_pid
ended_with 1
question_shows && fail "a question showed after the termination signal"
file_is_old "a termination signal"
grep -q 'ディスクに空きがないため' "$work/q_card.log" || fail "nothing on stderr: $(cat "$work/q_card.log")"
echo "ok: a termination signal asks nothing, reports on stderr ($(grep -c . "$work/q_card.log") lines) and exits with 1 (pid $pid)"
echo "PASS"
