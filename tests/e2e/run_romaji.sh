#!/usr/bin/env bash
# Romaji search in the real window: "ローマ字検索" checked from the popup
# menu, «toukyou» typed in ASCII and Enter: the entry holding «東京タワー»
# is shown, is on the clipboard and is the top entry of the list saved at
# exit. Unchecked again, the same text is a plain search that finds nothing.
# Checked once more, with libmigemo's process stopped while it expands, a
# second start hands over at once and the search completes when the
# process goes on; made to crash then (SIGSEGV), the window says so in a
# box, stays, and saves the list at Esc.
#
#   run_romaji.sh PATH/TO/q_card PATH/TO/re_match
#
# Exits 77 (skipped) when a tool is missing, and when romaji search cannot
# be had (re_match --romaji says why: libmigemo1 or cmigemo-common).
set -euo pipefail
program=${1:?usage: run_romaji.sh PATH/TO/q_card PATH/TO/re_match}
re_match=${2:?usage: run_romaji.sh PATH/TO/q_card PATH/TO/re_match}
source "$(dirname "$0")/lib.sh"
e2e_require Xvfb xdotool xclip iconv
if ! why=$("$re_match" --romaji ka x 2>&1 >/dev/null); then
    echo "SKIP: romaji search cannot be had here: $why"
    exit 77
fi
e2e_begin
app_pid=
e2e_cleanup() { [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; }

clipboard() { xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
cp932() { iconv -f UTF-8 -t CP932; }

mkdir -p "$work/app"
cp "$program" "$work/app/q_card"
printf 'apple\r\n大阪城\r\n東京タワー 333m\r\nとうきょう駅\r\n' | cp932 >"$work/app/q_data.txt"
e2e_start_xvfb 1280x800x24
(cd "$work/app" && exec ./q_card) 2>>"$work/q_card.log" &
app_pid=$!
e2e_await_window "$work/q_card.log"

e2e_choose_menu_item "$wid" 4
printf 'before' | xclip -selection clipboard -i 2>/dev/null
xdotool type --delay 20 toukyou
xdotool key Return
wait_for clipboard_is '東京タワー 333m' || fail "romaji search put '$(clipboard)' on the clipboard: $(cat "$work/q_card.log")"
echo "ok: ローマ字検索 finds 東京タワー for 'toukyou'"
xdotool key Return
wait_for clipboard_is 'とうきょう駅' || fail "Enter again put '$(clipboard)' on the clipboard"
echo "ok: Enter again steps on to the next entry"

e2e_choose_menu_item "$wid" 4
printf 'plain' | xclip -selection clipboard -i 2>/dev/null
xdotool key BackSpace
xdotool type --delay 20 toukyou
xdotool key Return
sleep 0.3
clipboard_is plain || fail "with the item unchecked 'toukyou' found '$(clipboard)'"
echo "ok: unchecked, the text is a plain search again"

e2e_choose_menu_item "$wid" 4
child=$(ps -o pid=,args= --ppid "$app_pid" | awk '$2 == "q_card-migemo" { print $1 }')
[ -n "$child" ] || fail "no libmigemo process beside the window"
kill -STOP "$child"
printf 'before' | xclip -selection clipboard -i 2>/dev/null
xdotool key ctrl+a
xdotool type --delay 20 oosaka
xdotool key Return
status=0
(cd "$work/app" && exec timeout 20 ./q_card) 2>>"$work/q_card.log" || status=$?
[ "$status" -eq 0 ] || fail "a second start while libmigemo works ended with status $status"
kill -CONT "$child"
wait_for clipboard_is '大阪城' || fail "the search put '$(clipboard)' on the clipboard: $(cat "$work/q_card.log")"
echo "ok: a second start hands over while libmigemo works, and the search completes"
timeout 10 xdotool windowfocus --sync "$wid" || fail "the window took no focus"
kill -SEGV "$child"
xdotool key ctrl+a
xdotool type --delay 20 gaido
xdotool key Return
wait_for e2e_message_box_shown || fail "no message after libmigemo crashed: $(cat "$work/q_card.log")"
e2e_dismiss_message_box
kill -0 "$app_pid" || fail "the window went with libmigemo"
echo "ok: a crash of libmigemo is a message; the window stays"
timeout 10 xdotool windowfocus --sync "$wid" || fail "the window took no focus"
e2e_close_with_esc

expected=$(printf '大阪城\r\nとうきょう駅\r\n東京タワー 333m\r\napple\r\n' | cp932 | od -An -tx1)
[ "$(od -An -tx1 "$work/app/q_data.txt")" = "$expected" ] ||
    fail "q_data.txt holds: $(iconv -f CP932 -t UTF-8 "$work/app/q_data.txt")"
echo "ok: the entries found went to the top of the saved list"
echo "PASS"
