#!/usr/bin/env bash
# A system-wide install run by a user who cannot write it: the install into
# a prefix outside the installer's home takes the system-wide layout
# (PREFIX/bin/q_card itself), and a user of its own keeps the list, the
# settings and the one-window lock in the user's data folder, never beside
# the program. Needs root (to install where the user cannot write, and to
# make the user); skipped otherwise.
#
#   test_system_install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=${1:?usage: test_system_install.sh SOURCE_DIR BUILD_DIR}
build=${2:?usage: test_system_install.sh SOURCE_DIR BUILD_DIR}
source "$src/tests/e2e/lib.sh"
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root, to make a user who cannot write the prefix"; exit 77; }
e2e_require Xvfb xdotool useradd runuser iconv
e2e_begin
app_pid=
e2e_cleanup() { [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null; }

prefix=$work/prefix
mkdir -p "$work/installer"
HOME=$work/installer cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    fail "install: $(cat "$work/install.log")"
e2e_add_user

# ---- the layout ----------------------------------------------------------------
[ -f "$prefix/bin/q_card" ] && [ ! -L "$prefix/bin/q_card" ] || fail "$prefix/bin/q_card is not the program itself"
[ -x "$prefix/bin/re_match" ] || fail "no re_match beside q_card"
[ ! -e "$prefix/share/q_card" ] || fail "a per-user program folder in a system-wide install"
grep -qx "Exec=$prefix/bin/q_card" "$prefix/share/applications/org.example.qcard.desktop" || fail "the launcher entry does not start $prefix/bin/q_card"
e2e_as_user test ! -w "$prefix/bin" || fail "the user can write $prefix/bin"
echo "ok: the system-wide layout"

# ---- import and export as the user ----------------------------------------------------
data=$test_home/.local/share/q_card
printf 'りんご\nみかん\n' >"$work/list.txt"
chmod 644 "$work/list.txt"
e2e_as_user "$prefix/bin/q_card" --import "$work/list.txt" >"$work/out" 2>&1 || fail "import: $(cat "$work/out")"
[ "$(iconv -f CP932 -t UTF-8 "$data/q_data.txt")" = $'りんご\r\nみかん\r' ] || fail "the list is not in $data"
[ "$(stat -c '%U %a' "$data")" = "$test_user 700" ] || fail "$data is $(stat -c '%U %a' "$data")"
[ "$(e2e_as_user "$prefix/bin/q_card" --export)" = $'りんご\nみかん' ] || fail "export"
e2e_as_user env XDG_DATA_HOME="$test_home/xdg" "$prefix/bin/q_card" --import "$work/list.txt" >/dev/null
[ -f "$test_home/xdg/q_card/q_data.txt" ] || fail "XDG_DATA_HOME is not followed"
echo "ok: import and export keep the list in the user's data folder"

# ---- the window ---------------------------------------------------------------------------
e2e_start_xvfb 1024x768x24
e2e_start_as_user "$work/q_card.log" "$prefix/bin/q_card"
# the lock goes with the data file: an import waits for the window to close
status=0
e2e_as_user "$prefix/bin/q_card" --import "$work/list.txt" >/dev/null 2>&1 || status=$?
[ "$status" -eq 75 ] || fail "an import beside the window ended with $status, not 75"
[ -f "$data/.q_card.lock" ] || fail "no lock beside the data file"
e2e_close_with_esc
[ -f "$data/q_card.ini" ] || fail "q_card.ini is not in $data"
[ "$(ls "$prefix/bin")" = $'q_card\nre_match' ] || fail "files beside the program: $(ls "$prefix/bin")"
echo "ok: the window keeps its files and its lock in the user's data folder"
