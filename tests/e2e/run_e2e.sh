#!/usr/bin/env bash
# End to end: the built q_card in a real X server (Xvfb), driven by xdotool,
# its clipboard read with xclip, and its two files checked after it closed.
#
#   run_e2e.sh PATH/TO/q_card
#
# The program is copied into a temporary directory and started through a
# symlink from another directory, with a third one as the current
# directory: its files must appear beside the real program only. Exits 77
# (skipped) when Xvfb, xdotool, xclip or iconv is missing. KEEP_E2E=1 keeps
# the temporary directory (with the program's log) for a look afterwards.
set -euo pipefail

program=${1:?usage: run_e2e.sh PATH/TO/q_card}
source "$(dirname "$0")/lib.sh"
e2e_require Xvfb xdotool xclip iconv
e2e_begin
app_pid=
e2e_cleanup() { [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; }

clipboard() { xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
expect_clipboard() {
    wait_for clipboard_is "$1" || fail "after $2 the clipboard holds '$(clipboard)', not '$1'"
    echo "ok: $2 -> '$1'"
}
cp932() { iconv -f UTF-8 -t CP932; }

mkdir -p "$work/real" "$work/link" "$work/cwd"
cp "$program" "$work/real/q_card"
ln -s "$work/real/q_card" "$work/link/q_card"
printf 'りんご,apple\r\nbanana split\r\n東京,とうきょう\r\n' | cp932 >"$work/real/q_data.txt"

e2e_start_xvfb 1280x800x24

start_program() {
    (cd "$work/cwd" && exec "$work/link/q_card") 2>>"$work/q_card.log" &
    app_pid=$!
    e2e_await_window "$work/q_card.log"
}

# ---- first session: no settings file yet ----------------------------------
start_program
xdotool type --delay 20 apple
xdotool key Return
expect_clipboard 'りんご,apple' 'Enter on "apple"'
xdotool key ctrl
expect_clipboard 'りんご' 'Ctrl'
xdotool key ctrl
expect_clipboard 'apple' 'Ctrl again'
xdotool type --delay 20 ban
xdotool key Return
expect_clipboard 'banana split' 'Enter on "ban"'
printf 'other' | xclip -selection clipboard -i 2>/dev/null
expect_clipboard 'other' 'xclip -i'
xdotool key Next
xdotool key ctrl+c
expect_clipboard 'banana split' 'PageDown, then Ctrl+C on the selected text'
xdotool key End
xdotool type '!'
xdotool key Prior
xdotool key ctrl
expect_clipboard 'banana' 'PageUp, then Ctrl on the registered entry'
e2e_close_with_esc

expected_data=$(printf 'banana split!\r\nりんご,apple\r\n東京,とうきょう\r\n' | cp932 | od -An -tx1)
[ "$(od -An -tx1 "$work/real/q_data.txt")" = "$expected_data" ] ||
    fail "q_data.txt holds: $(iconv -f CP932 -t UTF-8 "$work/real/q_data.txt" | od -c | head)"
echo "ok: q_data.txt saved in CP932 with CR LF"
settings=$(tr -d '\r' <"$work/real/q_card.ini")
[ "$settings" = "$(printf '[setting]\ntop=0\nheight=47\nleft=0\nwidth=555')" ] ||
    fail "q_card.ini holds: $settings"
echo "ok: q_card.ini written at the top left corner"
[ -z "$(ls -A "$work/cwd")" ] || fail "files in the current directory: $(ls -A "$work/cwd")"
[ "$(ls -A "$work/link")" = q_card ] || fail "files beside the symlink: $(ls -A "$work/link")"
echo "ok: the files lie beside the real program only"

# ---- second session: the settings are restored, nothing changes -----------
printf '[setting]\r\ntop=30\r\nheight=40\r\nleft=50\r\nwidth=600\r\n' >"$work/real/q_card.ini"
touch -d '2000-01-01 00:00' "$work/real/q_data.txt"
before=$(stat -c %Y "$work/real/q_data.txt")
start_program
geometry=$(xdotool getwindowgeometry "$wid" | tr -s ' ' | tr '\n' ' ')
case "$geometry" in
    *"Position: 50,30 "*"Geometry: 600x40 "*) echo "ok: geometry restored ($geometry)" ;;
    *) fail "geometry not restored: $geometry" ;;
esac
e2e_close_with_esc
[ "$(stat -c %Y "$work/real/q_data.txt")" = "$before" ] || fail "an unchanged session wrote q_data.txt"
[ "$(od -An -tx1 "$work/real/q_data.txt")" = "$expected_data" ] || fail "an unchanged session changed q_data.txt"
grep -q '^top=30' "$work/real/q_card.ini" || fail "q_card.ini not rewritten: $(cat "$work/real/q_card.ini")"
echo "ok: an unchanged session leaves q_data.txt untouched and rewrites q_card.ini"

# ---- third session: the popup menu of the result panel ---------------------
# Its menu lists K1, K2, K3.
choose_menu_item() { e2e_choose_menu_item "$wid" "$1"; }
title_is() { [ "$(xdotool getwindowname "$wid")" = "$1" ]; }
start_program
choose_menu_item 2
xdotool type --delay 20 'b.n'
xdotool key Return
expect_clipboard 'banana split!' 'fuzzy search for "b.n"'
# The Menu key opens the same menu from the edit box: its third item.
xdotool key Menu Down Down Down Return
printf 'hello' | xclip -selection clipboard -i 2>/dev/null
wait_for title_is "q_card 'hello'" || fail "the monitor shows '$(xdotool getwindowname "$wid")'"
echo "ok: the clipboard monitor, chosen with the Menu key, shows the clipboard in the caption"
e2e_close_with_esc
echo "PASS"
