#!/usr/bin/env bash
# q_card on Wayland end to end: the real program on Qt's Wayland platform
# under weston, twice.
#
#  1. weston's headless backend: the window appears with its stored size;
#     the stored position, which a Wayland client cannot set, is neither
#     applied nor lost, and no message box appears; a termination signal
#     ends the program with status 0. This backend has no seat, so nothing
#     can be typed there.
#  2. weston's X11 backend inside Xvfb, where xdotool's keys reach weston's
#     seat: the options from the keyboard menu, a typed text and Enter, the
#     clipboard monitor showing what the search copied, always-on-top
#     changing nothing but its mark (no message box, the repeat still steps
#     on), and a termination signal that saves the changed list.
#
# weston-debug reads weston's scene graph, which lists every top-level window
# with its title, its client's pid and its place.
#
#   run_wayland.sh PATH/TO/q_card
#
# Exits 77 (skipped) when weston, Qt's Wayland platform (qt6-wayland), Xvfb
# or xdotool is missing.
set -euo pipefail
program=${1:?usage: run_wayland.sh PATH/TO/q_card}
source "$(dirname "$0")/lib.sh"
e2e_require weston weston-debug Xvfb xdotool
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null ||
    { echo "SKIP: Qt's Wayland platform is not installed (qt6-wayland)"; exit 77; }
e2e_begin
app_pid=
weston_pid=
e2e_cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
    return 0
}

mkdir -p "$work/app" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
cp "$program" "$work/app/q_card"
printf 'apple\r\ngrape\r\ngrapefruit\r\n' >"$work/app/q_data.txt"
printf '[setting]\r\ntop=300\r\nheight=47\r\nleft=200\r\nwidth=600\r\n' >"$work/app/q_card.ini"

# One line per top-level window of the program: "WIDTHxHEIGHT TITLE".
read -r -d '' windows_awk <<'AWK' || true
/top-level window/ && index($0, pid) {
    from = index($0, "window '") + 8
    title = substr($0, from, index($0, "' of ") - from)
    mine = 1
    next
}
mine && /position:/ {
    gsub(/[(),]/, " ")
    print ($5 - $2) "x" ($6 - $3) " " title
    mine = 0
}
AWK
windows() { weston-debug scene-graph 2>/dev/null | awk -v pid="PID $app_pid," "$windows_awk"; }
# The popup menu is a surface of the xdg_popup role, beside the top-level
# window.
popup_open() { weston-debug scene-graph 2>/dev/null | grep -q "role xdg_popup, PID $app_pid,"; }
# Chooses item N of the popup menu from the keyboard, waiting for the menu
# to open (a busy machine may take a while; a Shift+F10 before the window has
# the seat's focus is lost, so it is pressed again) and to close.
choose_from_menu() {  # N
    local try i
    for try in 1 2 3 4 5; do
        xdotool key shift+F10
        if poll 40 popup_open; then break; fi
    done
    popup_open || fail "no popup menu appeared"
    for i in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
    wait_for eval '! popup_open' || fail "the popup menu stayed open"
}
windows_are() { [ "$(windows)" = "$1" ]; }
expect_windows() {  # "WIDTHxHEIGHT TITLE" WHAT
    wait_for windows_are "$1" || fail "after $2 the program shows: '$(windows)', not '$1'"
    echo "ok: $2 -> '$1'"
}

start_weston() {  # BACKEND: the software renderer, as there is no GPU
    weston --backend="$1" --use-pixman --socket="q_card-$$" --idle-time=0 --debug >"$work/weston.log" 2>&1 &
    weston_pid=$!
    wait_for test -S "$XDG_RUNTIME_DIR/q_card-$$" || fail "weston did not start: $(cat "$work/weston.log")"
}
stop_weston() {
    kill "$weston_pid"
    wait "$weston_pid" 2>/dev/null || true
    weston_pid=
}
start_program() {
    WAYLAND_DISPLAY=q_card-$$ QT_QPA_PLATFORM=wayland "$work/app/q_card" 2>>"$work/q_card.log" &
    app_pid=$!
}
# A termination signal closes the window as Esc does; the program ends with 0.
terminate_program() {
    local status=0
    kill -TERM "$app_pid"
    timeout 20 tail --pid="$app_pid" -f /dev/null || fail "SIGTERM did not end the program"
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/q_card.log")"
}
export WAYLAND_DISPLAY=q_card-$$  # for weston-debug

# ---- 1. headless ----------------------------------------------------------------
start_weston headless-backend.so
start_program
expect_windows '600x47 q_card' 'a start under the headless backend'
terminate_program
settings=$(tr -d '\r' <"$work/app/q_card.ini")
[ "$settings" = "$(printf '[setting]\ntop=300\nheight=47\nleft=200\nwidth=600')" ] ||
    fail "q_card.ini after a Wayland session: $settings"
[ "$(cat "$work/app/q_data.txt")" = "$(printf 'apple\r\ngrape\r\ngrapefruit\r')" ] ||
    fail "an unchanged session changed q_data.txt"
echo "ok: SIGTERM ends it; the stored position stays for the next X11 session"
stop_weston

# ---- 2. weston's X11 backend in Xvfb: typing ------------------------------------
e2e_start_xvfb 1280x800x24
start_weston x11-backend.so
weston_window=$(timeout 20 xdotool search --sync --onlyvisible --class '^Weston Compositor$' | head -n1) ||
    fail "weston's window did not appear"
timeout 10 xdotool windowfocus --sync "$weston_window" || fail "weston's window took no focus"
start_program
expect_windows '600x47 q_card' 'a start under the X11 backend'
# The menu from the keyboard: the clipboard monitor (third item).
choose_from_menu 3
xdotool type --delay 30 gra
xdotool key Return
expect_windows "600x47 q_card 'grape'" 'the monitor on, "gra" and Enter'
# Always-on-top (first item), then Enter again: the next match.
choose_from_menu 1
xdotool key Return
expect_windows "600x47 q_card 'grapefruit'" 'always-on-top, then Enter'
terminate_program
[ "$(cat "$work/app/q_data.txt")" = "$(printf 'grapefruit\r\ngrape\r\napple\r')" ] ||
    fail "q_data.txt after typing on Wayland: $(od -c "$work/app/q_data.txt")"
echo "ok: SIGTERM saves the changed list"
# The clipboard outlives the window: the next start's monitor shows it.
start_program
expect_windows '600x47 q_card' 'the next start'
choose_from_menu 3
expect_windows "600x47 q_card 'grapefruit'" 'the monitor on after the last window ended'
# The candidates while typing (fifth item): the list opens as a popup of the
# window, Down and Enter take a line.
choose_from_menu 5
xdotool type --delay 30 gra
wait_for popup_open || fail "no list of candidates appeared: $(weston-debug scene-graph 2>/dev/null | grep "PID $app_pid")"
xdotool key Down Down Return
wait_for eval '! popup_open' || fail "the list of candidates stayed open"
expect_windows "600x47 q_card 'grape'" 'the candidates of "gra", Down, Down, Enter'
terminate_program
echo "PASS"
