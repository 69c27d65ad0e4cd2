#!/usr/bin/env bash
# The candidates in the real window: from a key to the painted list, under
# Xvfb, over 100,000 generated entries. For each mode (plain, fuzzy,
# romaji) 20 keys that change the text, each timed by the window itself
# (QCARD_CANDIDATE_TRACE: from the text's change to the paint of its
# lines); prints the median of each mode.
#
#   bench/candidates_window.sh PATH/TO/q_card [ENTRIES]
set -euo pipefail
program=${1:?usage: candidates_window.sh PATH/TO/q_card [ENTRIES]}
entries=${2:-100000}
for tool in Xvfb xdotool python3 iconv; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/app/q_card"
# Entries of words, digits and kana; the queries below match many of them.
python3 - "$entries" >"$work/utf8.txt" <<'PY'
import random, sys
random.seed(932)
pieces = ["あい", "かき", "ガイド", "東京", "タワー", "tel", "abc", "kaisha", "2024", " ", "-", "ｶﾞｲﾄﾞ"]
for _ in range(int(sys.argv[1])):
    print("".join(random.choice(pieces) for _ in range(random.randint(2, 8))))
PY
iconv -f UTF-8 -t CP932 "$work/utf8.txt" | sed 's/$/\r/' >"$work/app/q_data.txt"
export DISPLAY=:$((90 + RANDOM % 100)) XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
Xvfb "$DISPLAY" -screen 0 1024x768x24 >/dev/null 2>&1 &
sleep 1
QCARD_CANDIDATE_TRACE=1 "$work/app/q_card" 2>"$work/trace.log" &
for _ in $(seq 100); do
    wid=$(xdotool search --name '^q_card' 2>/dev/null | head -1) && [ -n "$wid" ] && break
    sleep 0.1
done
[ -n "${wid:-}" ] || { echo "no window" >&2; exit 1; }
xdotool windowfocus --sync "$wid"
item() {  # the popup menu's item N, by keys
    xdotool key shift+F10
    sleep 0.3
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
    sleep 0.3
}
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
measure() {  # MODE START KEY: START typed, then KEY and BackSpace in turn
    local mode=$1 start=$2 key=$3 before
    xdotool key ctrl+a BackSpace
    xdotool type --delay 100 "$start"
    sleep 1
    before=$(wc -l <"$work/trace.log")
    for _ in $(seq 10); do
        xdotool type "$key"
        sleep 0.25
        xdotool key BackSpace
        sleep 0.25
    done
    printf '%-7s %s ms (median of %s keys)\n' "$mode" \
        "$(tail -n +$((before + 1)) "$work/trace.log" | awk '{print $4}' | median)" \
        "$(($(wc -l <"$work/trace.log") - before))"
}
item 5  # 候補一覧
measure plain te l
item 2  # あいまい検索
measure fuzzy がい ど
item 2
item 4  # ローマ字検索
sleep 1  # the dictionary opens and warms up on its own thread
measure romaji k a
xdotool key Escape Escape
