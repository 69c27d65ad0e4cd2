# The shared pieces of the end-to-end scripts; sourced, never run.
#
#   e2e_require TOOL...   exit 77 (skipped) when a tool is missing
#   e2e_begin             make the scratch folder $work; at exit, run the
#                         script's e2e_cleanup (if it has one), stop Xvfb and
#                         remove $work (kept, and named, when KEEP_E2E is set)
#   e2e_start_xvfb SIZE   start an X server of its own (SIZE as 1280x800x24)
#                         and point DISPLAY and the toolkit at it
#   e2e_await_window LOG  wait for the q_card window of a program just
#                         started (its pid in $app_pid, its errors in LOG),
#                         set $wid to it and give it the focus
#   e2e_close_with_esc    end that program with Esc; it must exit with 0
#   e2e_message_box_shown true while a message box of q_card shows; its
#                         window in $box
#   e2e_dismiss_message_box  press OK on it and wait until it is gone
#   e2e_add_user          a user of this run's own, its home in $work: as
#                         root a new one named with the pid (removed at
#                         exit), else the tester; set $test_user (empty for
#                         the tester) and $test_home
#   e2e_as_user CMD...    run CMD as $test_user in a clean environment (its
#                         home, its runtime folder, the display, and no
#                         session bus that the toolkit would start and leave)
#   e2e_start_as_user LOG CMD...  start the program CMD as $test_user in the
#                         same environment, its pid in $app_pid (runuser's,
#                         which passes a kill on), and await its window
#   fail MESSAGE          end the script as failed
#   poll TRIES CMD...     run CMD every 50 ms until it succeeds, TRIES times
#   wait_for CMD...       poll for up to 10 s; the program answers in ms

e2e_require() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

fail() { echo "FAIL: $*" >&2; exit 1; }

poll() {
    local tries=$1 i
    shift
    for i in $(seq "$tries"); do
        if "$@"; then return 0; fi
        sleep 0.05
    done
    return 1
}
wait_for() { poll 200 "$@"; }

e2e_xvfb_pid=
e2e_users=()
e2e_finish() {
    if declare -F e2e_cleanup >/dev/null; then e2e_cleanup || true; fi
    [ -n "$e2e_xvfb_pid" ] && kill "$e2e_xvfb_pid" 2>/dev/null || true
    local user
    for user in "${e2e_users[@]}"; do
        userdel "$user" || echo "could not remove the user $user" >&2
    done
    if [ -n "${KEEP_E2E:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}

e2e_begin() {
    work=$(mktemp -d)
    trap e2e_finish EXIT
}

e2e_display_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }

e2e_start_xvfb() {
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    e2e_xvfb_pid=$!
    wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
    export QT_QPA_PLATFORM=xcb
    # The server has named its display; wait until it takes clients too.
    wait_for e2e_display_answers || fail "Xvfb takes no clients: $(cat "$work/xvfb.log")"
    # In a sanitizer build: the session bus library keeps one buffer to the end.
    printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
    export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}

# The popup menu of the result panel is a window of its own beside the main
# window.
e2e_menu_open() { [ "$(xdotool search --onlyvisible --class q_card 2>/dev/null | wc -l)" -gt 1 ]; }

# Chooses item N (1-based) of the result panel's popup menu of window WID.
# Panel2 begins 164 pixels from the left. The first press after a popup
# closed may be swallowed by the toolkit: press again until the menu shows.
e2e_choose_menu_item() {  # WID N
    local try i
    for try in 1 2 3 4 5; do
        xdotool mousemove --window "$1" $((290 + try)) 10 click 3
        if poll 40 e2e_menu_open; then break; fi
    done
    e2e_menu_open || fail "no popup menu appeared"
    for i in $(seq "$2"); do xdotool key Down; done
    xdotool key Return
    timeout 10 xdotool windowfocus --sync "$1" || fail "the window took no focus after the menu"
}

e2e_await_window() {  # LOG
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^q_card$' | head -n1) ||
        fail "no window appeared: $(cat "$1")"
    timeout 10 xdotool windowfocus --sync "$wid" || fail "the window took no focus"
}

# A message box is titled "q_card" as the main window is, but is higher than
# the main window can ever be (47 pixels).
e2e_message_box_shown() {
    local w height
    for w in $(xdotool search --onlyvisible --name '^q_card$' 2>/dev/null); do
        height=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | sed -n 's/^HEIGHT=//p')
        if [ "${height:-0}" -gt 47 ]; then box=$w; return 0; fi
    done
    return 1
}
e2e_dismiss_message_box() {
    timeout 10 xdotool windowfocus --sync "$box" || fail "the message box took no focus"
    xdotool key Return
    wait_for eval '! e2e_message_box_shown' || fail "the message box stayed"
}

e2e_close_with_esc() {
    local status=0
    xdotool key Escape
    timeout 20 tail --pid="$app_pid" -f /dev/null || fail "Esc did not end the program"
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

e2e_add_user() {
    if [ "$(id -u)" -ne 0 ]; then
        test_user=
        test_home=$work/home
        mkdir -p "$test_home"
        mkdir -m 700 "$test_home/run"
        return
    fi
    test_user=qc$$u${#e2e_users[@]}
    test_home=$work/home-$test_user
    chmod 755 "$work"  # the user reaches the files of the run
    useradd --home-dir "$test_home" --create-home --shell /bin/sh --user-group "$test_user" ||
        fail "useradd $test_user"
    e2e_users+=("$test_user")
    runuser -u "$test_user" -- mkdir -m 700 "$test_home/run"
}

e2e_user_command() {
    local as=()
    [ -n "$test_user" ] && as=(runuser -u "$test_user" --)
    e2e_cmd=("${as[@]}" env -i HOME="$test_home" XDG_RUNTIME_DIR="$test_home/run"
             DBUS_SESSION_BUS_ADDRESS=disabled: PATH=/usr/bin:/bin LANG=C.UTF-8
             ${DISPLAY:+DISPLAY=$DISPLAY QT_QPA_PLATFORM=xcb} "$@")
}
e2e_as_user() { e2e_user_command "$@"; "${e2e_cmd[@]}"; }
e2e_start_as_user() {  # LOG CMD...
    local log=$1
    shift
    e2e_user_command "$@"
    "${e2e_cmd[@]}" 2>"$log" &
    app_pid=$!
    e2e_await_window "$log"
}
