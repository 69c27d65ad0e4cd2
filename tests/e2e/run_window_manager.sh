#!/usr/bin/env bash
# The window under a real window manager, which frames it: the stored outer
# geometry comes back as it was, the user cannot drag it higher than 47 or
# wider than 2048 pixels, and always-on-top reaches the window manager as
# the window's _NET_WM_STATE_ABOVE.
#
#   run_window_manager.sh PATH/TO/q_card
set -euo pipefail
program=${1:?usage: run_window_manager.sh PATH/TO/q_card}
source "$(dirname "$0")/lib.sh"
e2e_require Xvfb xdotool xprop openbox
e2e_begin
app_pid= wm_pid=
e2e_cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
}

mkdir -p "$work/app" "$work/home"
cp "$program" "$work/app/q_card"
printf 'apple\r\n' >"$work/app/q_data.txt"
printf '[setting]\r\ntop=120\r\nheight=47\r\nleft=140\r\nwidth=600\r\n' >"$work/app/q_card.ini"
e2e_start_xvfb 1280x800x24
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# On a loaded machine the window manager may give up on its first try.
for try in 1 2 3; do
    HOME=$work/home openbox --sm-disable >>"$work/wm.log" 2>&1 &
    wm_pid=$!
    if wait_for wm_ready; then break; fi
    kill "$wm_pid" 2>/dev/null || true
    wm_pid=
done
[ -n "$wm_pid" ] || fail "the window manager did not start: $(cat "$work/wm.log")"

start() {
    (cd "$work/app" && exec ./q_card) 2>>"$work/q_card.log" &
    app_pid=$!
    e2e_await_window "$work/q_card.log"
}
setting() { grep -E "^$1=" "$work/app/q_card.ini" | cut -d= -f2 | tr -d '\r'; }

# ---- the outer geometry comes back as it was stored --------------------------------
start
e2e_close_with_esc
for key in top:120 height:47 left:140 width:600; do
    [ "$(setting "${key%%:*}")" = "${key#*:}" ] ||
        fail "${key%%:*} came back as $(setting "${key%%:*}"), not ${key#*:}: $(cat "$work/app/q_card.ini")"
done
echo "ok: a framed window keeps its stored outer geometry"

# ---- the size limit holds against the user's drag -----------------------------------
start
xdotool windowsize "$wid" 3000 300
sleep 0.5
# ---- always on top, as the window manager sees it ------------------------------------
above() { xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
e2e_choose_menu_item "$wid" 1
wait_for above || fail "always-on-top did not reach the window manager: $(xprop -id "$wid" _NET_WM_STATE)"
e2e_choose_menu_item "$wid" 1
wait_for bash -c "! xprop -id $wid _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE" ||
    fail "always-on-top stayed on: $(xprop -id "$wid" _NET_WM_STATE)"
echo "ok: always-on-top switches the window manager's state on and off"
e2e_close_with_esc
[ "$(setting height)" -le 47 ] || fail "the window was dragged to an outer height of $(setting height)"
[ "$(setting width)" -le 2048 ] || fail "the window was dragged to an outer width of $(setting width)"
echo "ok: the outer size stays within 2048 x 47 ($(setting width) x $(setting height))"
