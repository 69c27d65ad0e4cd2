#!/usr/bin/env bash
# A system-wide install run by a user who cannot write it and by root, who
# can: the program lies in PREFIX/lib/q_card with the install marker,
# PREFIX/bin/q_card leads to it, and each keeps the list, the settings and
# the one-window lock in the data folder of the home it is given, never
# beside the program. Root given a user's home (sudo -E) makes the missing
# folders there the user's, so the user's next import works; a data folder
# that leads to another user's folder is refused by the shell commands (73)
# and by the window (a message, no window). Needs root (to install where the
# user cannot write, and to make the users); skipped otherwise.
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
[ "$(readlink -f "$prefix/bin/q_card")" = "$prefix/lib/q_card/q_card" ] || fail "$prefix/bin/q_card does not lead to the program"
[ "$(ls "$prefix/lib/q_card")" = $'q_card\nq_card.installed' ] || fail "the program folder holds $(ls "$prefix/lib/q_card")"
[ -x "$prefix/bin/re_match" ] || fail "no re_match beside q_card"
[ ! -e "$prefix/share/q_card" ] || fail "a per-user program folder in a system-wide install"
grep -qx "Exec=$prefix/bin/q_card" "$prefix/share/applications/org.example.qcard.desktop" || fail "the launcher entry does not start $prefix/bin/q_card"
e2e_as_user test ! -w "$prefix/bin" || fail "the user can write $prefix/bin"
echo "ok: the system-wide layout"

# ---- root, who may write the program's folder -------------------------------------
data=$test_home/.local/share/q_card
printf 'りんご\nみかん\n' >"$work/list.txt"
chmod 644 "$work/list.txt"
mkdir -m 700 "$work/root-home"
env -u XDG_DATA_HOME HOME="$work/root-home" "$prefix/bin/q_card" --import "$work/list.txt" >"$work/out" 2>&1 ||
    fail "root's import: $(cat "$work/out")"
[ -f "$work/root-home/.local/share/q_card/q_data.txt" ] || fail "root's list is not in root's data folder"
[ "$(ls "$prefix/bin")" = $'q_card\nre_match' ] && [ "$(ls -A "$prefix/lib/q_card")" = $'q_card\nq_card.installed' ] ||
    fail "root's files beside the program: $(ls -A "$prefix/bin" "$prefix/lib/q_card")"
echo "ok: root keeps its files in its data folder, not beside the program"

# root with HOME at the user's home, which has no ~/.local yet
[ ! -e "$test_home/.local" ] || fail "the new home already has .local"
env -u XDG_DATA_HOME HOME="$test_home" "$prefix/bin/q_card" --import "$work/list.txt" >"$work/out" 2>&1 ||
    fail "root's import into the user's home: $(cat "$work/out")"
for made in .local .local/share .local/share/q_card .local/share/q_card/q_data.txt; do
    [ "$(stat -c %U:%G "$test_home/$made")" = "$test_user:$test_user" ] ||
        fail "$made is $(stat -c %U:%G "$test_home/$made") after root's run"
done
e2e_as_user "$prefix/bin/q_card" --import "$work/list.txt" >"$work/out" 2>&1 || fail "the user's import after root's: $(cat "$work/out")"
rm -r "$test_home/.local"
echo "ok: what root makes in the user's home is the user's"

# ---- import and export as the user ----------------------------------------------------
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

# ---- a data folder that leads to another user's folder -------------------------------------
user=$test_user
user_home=$test_home
e2e_add_user  # the intruder
mkdir -m 755 "$work/theirs"
chown "$test_user:" "$work/theirs"
test_user=$user
test_home=$user_home
mv "$data" "$data.mine"
ln -s "$work/theirs" "$data"
chown -h "$test_user:" "$data"
status=0
e2e_as_user "$prefix/bin/q_card" --export >"$work/out" 2>&1 || status=$?
[ "$status" -eq 73 ] || fail "an export into another user's folder ended with $status: $(cat "$work/out")"
grep -q 'のものなので使いません' "$work/out" || fail "the refusal does not say why: $(cat "$work/out")"
e2e_user_command "$prefix/bin/q_card"
"${e2e_cmd[@]}" 2>"$work/refused.log" &
app_pid=$!
wait_for e2e_message_box_shown || fail "no message for another user's folder: $(cat "$work/refused.log")"
e2e_dismiss_message_box
status=0
timeout 20 tail --pid="$app_pid" -f /dev/null || fail "the refused start did not end"
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 1 ] || fail "the refused start ended with $status"
[ -z "$(ls -A "$work/theirs")" ] || fail "files in the other user's folder: $(ls -A "$work/theirs")"
rm "$data"
mv "$data.mine" "$data"
echo "ok: a data folder that is another user's is refused, by the commands and the window"
