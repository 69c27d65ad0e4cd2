#!/usr/bin/env bash
# Japanese input end to end: the real q_card under Xvfb with QT_IM_MODULE=ibus,
# IBus with Mozc on a session bus of the test's own. xdotool presses the
# Japanese keyboard's ひらがな key (Hiragana_Katakana) to switch Mozc on and
# types romaji; Mozc turns it into kana, converts it with Space and commits
# it with Enter; the next Enter, which Mozc passes on, searches. (The key is
# in every X server's keymap; for a key that is not, xdotool maps one for a
# moment, and a program that looks the key up a moment later may find
# nothing there.)
#
#   run_input_method.sh PATH/TO/q_card
#
# Mozc refuses to work for root: its client and its server both give up when
# the effective user is root (the engine then passes every key through, and
# the romaji stay ASCII). As root, the input method and the program therefore
# run as a user made for this run (named with the pid) and removed
# afterwards; as any other user, as that user, with a home of the test's own.
# Exits 77 (skipped) when Xvfb, xdotool, xclip, IBus, Mozc or D-Bus is
# missing.
set -euo pipefail
program=${1:?usage: run_input_method.sh PATH/TO/q_card}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
e2e_require Xvfb xdotool xclip iconv ibus-daemon ibus dbus-run-session dbus-send
[ -x /usr/lib/ibus-mozc/ibus-engine-mozc ] || { echo "SKIP: ibus-mozc is not installed"; exit 77; }

cp932() { iconv -f UTF-8 -t CP932; }

# ---- inside the session: the input method, the program and the keys ----------
if [ "${2:-}" = --in-session ]; then
    work=$3
    app_pid=
    clipboard() { xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null || true; }
    clipboard_is() { [ "$(clipboard)" = "$1" ]; }
    expect_clipboard() {
        wait_for clipboard_is "$1" || fail "after $2 the clipboard holds '$(clipboard)', not '$1'"
        echo "ok: $2 -> '$1'"
    }
    ibus-daemon --single --panel=disable --emoji-extension=disable --cache=refresh >"$work/ibus.log" 2>&1 &
    ibus_pid=$!
    # The daemon takes an engine only once it has read its registry; `ibus
    # engine NAME` exits with 1 whether it took it or not.
    mozc_is_the_engine() {
        ibus engine mozc-jp >/dev/null 2>&1 || true
        [ "$(ibus engine 2>/dev/null)" = mozc-jp ]
    }
    poll 400 mozc_is_the_engine || fail "IBus did not take the Mozc engine: $(cat "$work/ibus.log")"
    export IBUS_ADDRESS=$(ibus address)
    focused_context() {
        dbus-send --address="$IBUS_ADDRESS" --print-reply --dest=org.freedesktop.IBus /org/freedesktop/IBus \
            org.freedesktop.IBus.CurrentInputContext >/dev/null 2>&1
    }
    QT_IM_MODULE=ibus "$work/app/q_card" 2>>"$work/q_card.log" &
    app_pid=$!
    e2e_await_window "$work/q_card.log"
    # Keys go through the input method only once the window's input context
    # is there and has the focus.
    wait_for focused_context || fail "the window has no IBus input context: $(cat "$work/q_card.log")"
    echo "ok: the window is an IBus client, Mozc is the engine"

    xdotool key Hiragana_Katakana
    xdotool type --delay 30 nihon
    xdotool key space Return Return
    expect_clipboard '日本橋,にほんばし' 'Mozc: nihon, Space (日本), Enter, Enter'
    # Esc in the middle of a composition is the input method's: it drops
    # the composition and leaves q_card open.
    xdotool type --delay 30 ka
    xdotool key Escape
    xdotool type --delay 30 nihongo
    xdotool key Return Return
    expect_clipboard 'にほんご' 'Mozc: ka, Esc, nihongo, Enter (にほんご), Enter'
    # The candidates while typing (the menu's fifth item, chosen by keys):
    # the text Mozc commits shows the first entries at once, before any
    # search; Down chooses the first, Enter takes it. E2E_SHOT names a file
    # for a screenshot of the list.
    xdotool key shift+F10
    sleep 0.3
    xdotool key Down Down Down Down Down Return
    xdotool type --delay 30 toukyou
    xdotool key space Return
    sleep 0.5
    if [ -n "${E2E_SHOT:-}" ] && command -v import >/dev/null; then import -window root "$E2E_SHOT"; fi
    xdotool key Down Return
    expect_clipboard '東京タワー' 'candidates: toukyou, Space (東京), Enter (commit), Down, Enter'
    # With no composition, Esc reaches q_card and closes it.
    e2e_close_with_esc
    kill "$ibus_pid" 2>/dev/null || true
    exit 0
fi

# ---- outside: the folder, the X server and the user ------------------------------
e2e_begin
marker="QCARD_E2E_IM=$work"
user=
uid=$(id -u)

# Everything the session started carries the marker in its environment; the
# Mozc server stays behind its engine, so it is ended here, by its id.
session_pids() {
    local pid
    for pid in $(pgrep -u "$uid" 2>/dev/null); do
        { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "$marker" && echo "$pid"
    done
    return 0
}
no_session_pids() { [ -z "$(session_pids)" ]; }
e2e_cleanup() {
    local pid
    for pid in $(session_pids); do kill "$pid" 2>/dev/null || true; done
    poll 100 no_session_pids || for pid in $(session_pids); do kill -9 "$pid" 2>/dev/null || true; done
    if [ -n "$user" ]; then
        poll 100 no_session_pids || true
        userdel --force "$user" || echo "could not remove the user $user" >&2
    fi
}

mkdir -p "$work/home" "$work/app" "$work/runtime"
chmod 700 "$work/runtime"
cp "$program" "$work/app/q_card"
printf 'にほんご\r\napple\r\n日本橋,にほんばし\r\n東京タワー\r\n' | cp932 >"$work/app/q_data.txt"
e2e_start_xvfb 1024x768x24

as_user=()
if [ "$uid" -eq 0 ]; then
    PATH=$PATH:/usr/sbin:/sbin
    e2e_require useradd userdel setpriv
    user=qcime$$
    useradd --system --no-create-home --home-dir "$work/home" --shell /usr/sbin/nologin --user-group "$user"
    uid=$(id -u "$user")
    chown -R "$user:" "$work"
    as_user=(setpriv --reuid="$uid" --regid="$(id -g "$user")" --clear-groups)
    echo "ok: running as the user $user (Mozc does not work for root)"
fi
"${as_user[@]}" env "$marker" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
    dbus-run-session -- bash "$0" "$program" --in-session "$work"

expected=$(printf '東京タワー\r\nにほんご\r\n日本橋,にほんばし\r\napple\r\n' | cp932 | od -An -tx1)
[ "$(od -An -tx1 "$work/app/q_data.txt")" = "$expected" ] ||
    fail "q_data.txt holds: $(iconv -f CP932 -t UTF-8 "$work/app/q_data.txt" | od -c | head)"
echo "ok: the entries found through the input method are saved on top"
echo "PASS"
