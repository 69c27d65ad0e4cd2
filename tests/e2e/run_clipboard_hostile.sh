#!/usr/bin/env bash
# End to end: the clipboard monitor of the built q_card in a real X server
# (Xvfb) against hostile clipboards: an owner that never answers a request,
# one that never answers and takes the clipboard again every 250 ms, one
# that answers late, ones that list their formats at once and send
# their text in pieces (quickly, too slowly, and without end), one that
# answers with 64 MB of text in one property, a picture with no text, and
# 50 MB of text; and the monitor's own display connection broken. With
# each one on the clipboard the window must keep answering keys: a search
# typed right after the clipboard changed must show its entry in the
# caption within a few seconds.
#
#   run_clipboard_hostile.sh PATH/TO/q_card PATH/TO/clip_silent_owner
#
# Exits 77 (skipped) when Xvfb, xdotool, xclip, iconv, xwininfo or xkill is
# missing.
# KEEP_E2E=1 keeps the temporary directory (with the program's log).
set -euo pipefail

program=${1:?usage: run_clipboard_hostile.sh PATH/TO/q_card PATH/TO/clip_silent_owner}
silent_owner=${2:?usage: run_clipboard_hostile.sh PATH/TO/q_card PATH/TO/clip_silent_owner}
source "$(dirname "$0")/lib.sh"
e2e_require Xvfb xdotool xclip iconv xwininfo xkill

# How long a key may wait for the window while a hostile clipboard is there.
# The window answers in milliseconds; the bound only tells a window that
# answers from one that waits for the clipboard's owner.
answer_bound_ms=2500

e2e_begin
app_pid= owner_pid=
e2e_cleanup() {
    [ -n "$owner_pid" ] && kill "$owner_pid" 2>/dev/null
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
}
now_ms() { date +%s%3N; }
cp932() { iconv -f UTF-8 -t CP932; }
title() { xdotool getwindowname "$wid" 2>/dev/null || true; }
title_is() { [ "$(title)" = "$1" ]; }
title_starts() { case "$(title)" in "$1"*) return 0 ;; *) return 1 ;; esac; }
tiny_windows() { xwininfo -root -children | awk '/ 1x1\+/ { print $1 }' | sort; }
# Starts clip_silent_owner with ARGS and waits until it holds the clipboard.
start_owner() {  # WHAT ARGS...
    local what=$1
    shift
    "$silent_owner" "$@" >"$work/owner.out" &
    owner_pid=$!
    poll 100 grep -q owner "$work/owner.out" || fail "$what did not take the clipboard"
}
stop_owner() {
    kill "$owner_pid" 2>/dev/null || true
    wait "$owner_pid" 2>/dev/null || true
    owner_pid=
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$app_pid/status"; }
cut_caption="q_card '$(head -c 1000 /dev/zero | tr '\0' 'x')…'"

mkdir -p "$work/app"
cp "$program" "$work/app/q_card"
printf 'apple pie\r\nbanana split\r\ncherry tart\r\ndate cake\r\negg roll\r\n' | cp932 >"$work/app/q_data.txt"

e2e_start_xvfb 1280x800x24

(cd "$work/app" && exec ./q_card) 2>>"$work/q_card.log" &
app_pid=$!
e2e_await_window "$work/q_card.log"

# The monitor on, through the popup menu of the result panel (its third item).
# Its first read makes the hidden window of its own display connection.
windows_before=$(tiny_windows)
new_window() {
    probe_window=$(comm -13 <(echo "$windows_before") <(tiny_windows))
    [ "$(echo "$probe_window" | wc -w)" -eq 1 ]
}
e2e_choose_menu_item "$wid" 3
poll 100 new_window || fail "the monitor made no window of its own: '$probe_window'"
printf 'start' | xclip -selection clipboard -i 2>/dev/null
poll 200 title_is "q_card 'start'" || fail "the monitor is not on: '$(title)'"

# Types TEXT and Enter right away and waits for the caption to show ENTRY,
# which the search puts on the clipboard; fails after the bound.
search_answers() {  # TEXT ENTRY CASE
    local start elapsed
    start=$(now_ms)
    xdotool type --delay 10 "$1"
    xdotool key Return
    poll 400 title_is "q_card '$2'" || fail "$3: the search was not answered: '$(title | head -c 80)'"
    elapsed=$(($(now_ms) - start))
    echo "$3: the search was answered after $elapsed ms"
    [ "$elapsed" -le "$answer_bound_ms" ] || fail "$3: the window took $elapsed ms to answer a key"
}

# ---- an owner that never answers -------------------------------------------
start_owner "the silent owner"
sleep 0.3  # a tick or two: the monitor meets the owner before the keys come
search_answers apple 'apple pie' 'silent owner'
stop_owner

# ---- an owner that takes the clipboard again every 250 ms, never answering ----
# Each take announces a change. The monitor asks the owner once and not
# again until another owner takes over, so the window's keys wait for no
# read; the caption says nothing meanwhile. (A search while it runs may lose
# its copy to the owner's next take, as it would to any program that takes
# the clipboard after the key.)
start_owner "the re-taking owner" --retake 250
poll 100 title_is "q_card ''" || fail "a re-taking owner: the caption shows '$(title | head -c 80)'"
start=$(now_ms)
xdotool key --delay 150 $(printf "shift %.0s" $(seq 16))  # 2.4 s of keys that change nothing
sleep 0.5
requests=$(grep -c '^request$' "$work/owner.out" || true)
echo "a re-taking owner: $requests requests in $(($(now_ms) - start)) ms of keys and takes"
[ "$requests" -le 2 ] || fail "a re-taking owner was asked $requests times"
# Another owner after it is read at once.
printf 'taken over' | xclip -selection clipboard -i 2>/dev/null
poll 100 title_is "q_card 'taken over'" || fail "after a re-taking owner: the caption shows '$(title | head -c 80)'"
echo "ok: another owner after a silent one is read"
stop_owner
search_answers banana 'banana split' 'after a re-taking owner'

# ---- an owner that answers only after a while ----------------------------------
# It answers the request it was sent late, and the monitor then reads it
# again: its text arrives.
start_owner "the slow owner" 3 'late text'
poll 400 title_is "q_card 'late text'" || fail "a slow owner: the caption shows '$(title | head -c 80)'"
echo "ok: a slow owner's text arrives once it answers"
search_answers date 'date cake' 'slow owner'
stop_owner

# ---- owners that send their text in pieces ----------------------------------
# One that sends four bytes each time the last were taken: its text comes
# whole, within the read's time limit.
start_owner "the owner of quick pieces" --pieces 0 'text in quick pieces'
poll 100 title_is "q_card 'text in quick pieces'" || fail "quick pieces: the caption shows '$(title | head -c 80)'"
echo "ok: a text in quick pieces arrives whole"
stop_owner
# One that lists its formats at once, then sends four bytes every 4.9 s.
# The read gives up after its time limit, so the window's wait is short:
# the caption says nothing, not the text shown before, within the bound.
start_owner "the owner of slow pieces" --pieces 4.9 'text in slow pieces'
start=$(now_ms)
poll 100 title_is "q_card ''" || fail "slow pieces: the caption shows '$(title | head -c 80)'"
elapsed=$(($(now_ms) - start))
echo "slow pieces: the caption is empty after $elapsed ms"
[ "$elapsed" -le "$answer_bound_ms" ] || fail "slow pieces: the read held the window for $elapsed ms"
search_answers egg 'egg roll' 'slow pieces'
stop_owner

# ---- texts far longer than the caption shows ----------------------------------
# One without end, sent in quick pieces, and 64 MB in one property: the
# caption shows the text cut, and the program takes no more of either into
# its memory than that.
peak_before=$(peak_kb)
start_owner "the endless owner" --endless
poll 100 title_is "$cut_caption" || fail "an endless text: the caption shows '$(title | head -c 80)'"
echo "ok: an endless text shown cut in the caption"
search_answers apple 'apple pie' 'endless text'
wait "$owner_pid" 2>/dev/null || true  # it ends when the search takes the clipboard
start_owner "the owner of 64 MB" --huge 64
# The cut text, or nothing on a machine so loaded that the server took the
# 64 MB in longer than the read's time limit.
poll 100 eval 'title_is "$cut_caption" || title_is "q_card '"''"'"' ||
    fail "64 MB in one property: the caption shows '$(title | head -c 80)'"
sleep 0.5  # a late answer is taken from the event loop
search_answers banana 'banana split' '64 MB in one property'
wait "$owner_pid" 2>/dev/null || true
owner_pid=
grown_kb=$(($(peak_kb) - peak_before))
echo "texts far longer than the caption: the peak memory grew by $grown_kb kB"
[ "$grown_kb" -le 16384 ] || fail "texts far longer than the caption took $grown_kb kB of memory"

# ---- a picture with no text -------------------------------------------------
printf '\x89PNG\r\n\x1a\n picture bytes' >"$work/picture.png"
xclip -selection clipboard -t image/png -i "$work/picture.png" 2>/dev/null
poll 100 title_is "q_card ''" || fail "a picture: the caption shows '$(title | head -c 80)'"
echo "ok: a picture reads as the empty text"
search_answers banana 'banana split' 'picture'

# ---- 50 MB of text ------------------------------------------------------------
# Read once and shown cut: 1000 characters and an ellipsis.
start=$(now_ms)
head -c 50000000 /dev/zero | tr '\0' 'x' | xclip -selection clipboard -i 2>/dev/null
poll 400 title_is "$cut_caption" ||
    fail "50 MB of text: the caption shows '$(title | head -c 80)'"
echo "ok: 50 MB of text shown cut in the caption, $(($(now_ms) - start)) ms after the copy began"
search_answers cherry 'cherry tart' '50 MB of text'

# ---- the monitor's own display connection broken ----------------------------
# The dead connection does not keep the event loop busy, and the next read
# makes a new one: a text arrives, and an owner that never answers holds
# the window no longer than before.
xkill -id "$probe_window" >/dev/null
sleep 0.3
ticks_before=$(cpu_ticks)
sleep 1
ticks=$(($(cpu_ticks) - ticks_before))
echo "the monitor's connection broken: $ticks of $(getconf CLK_TCK) processor ticks in a second"
[ "$ticks" -le $(($(getconf CLK_TCK) / 4)) ] || fail "the monitor's connection broken: the program is busy"
printf 'read all the same' | xclip -selection clipboard -i 2>/dev/null
poll 100 title_is "q_card 'read all the same'" || fail "the monitor's connection broken: '$(title | head -c 80)'"
start_owner "the silent owner"
sleep 0.3
search_answers date 'date cake' "the monitor's connection broken, a silent owner"
wait "$owner_pid" 2>/dev/null || true
owner_pid=

e2e_close_with_esc
echo "PASS"
