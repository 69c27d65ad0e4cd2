#!/usr/bin/env bash
# The per-user install into a temporary HOME: the files land where the
# README says (the program in a folder of its own, the command a symlink to
# it), the launcher entry is valid, the `q_card` command starts the
# installed program, which keeps its files in the data folder and never
# beside itself (root too, who could write there), while a copy of the
# program keeps them beside the copy; a list of the earlier per-user layout
# stays, one that an earlier run.sh left beside the build folder's program
# is moved in beside it and said so; as another user (when run as root) the
# same program keeps that user's files in that user's data folder and takes
# no one else's list; re_match, the manual pages and bash completion come
# along, and uninstalling removes them all but the data files and refreshes
# the icon cache.
#
#   test_install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=${1:?usage: test_install.sh SOURCE_DIR BUILD_DIR}
build=${2:?usage: test_install.sh SOURCE_DIR BUILD_DIR}
source "$src/tests/e2e/lib.sh"
e2e_require Xvfb xdotool xprop desktop-file-validate gtk-update-icon-cache iconv
e2e_begin
app_pid=
e2e_cleanup() { [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; }

unset XDG_DATA_HOME
export HOME=$work/home
prefix=$HOME/.local
data=$prefix/share/q_card
mkdir -p "$HOME" "$work/cwd" "$work/oldbuild"
# What the earlier layouts left: the program with its list in PREFIX/share/q_card,
# and a list beside the build folder's program that run.sh started there.
mkdir -p "$data"
cp "$build/app/q_card" "$data/q_card"
printf 'layout\r\n' >"$data/q_data.txt"
printf 'build\r\n' >"$work/oldbuild/q_data.txt"
QCARD_EARLIER_FOLDER=$work/oldbuild cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    fail "install: $(cat "$work/install.log")"

# ---- the files ---------------------------------------------------------------
app=$prefix/lib/q_card/q_card
[ -x "$app" ] && [ ! -L "$app" ] || fail "no program at $app"
[ -f "$prefix/lib/q_card/q_card.installed" ] || fail "no install marker beside the program"
[ "$(readlink "$prefix/bin/q_card")" = ../lib/q_card/q_card ] || fail "the command is no relative symlink to the program"
[ ! -e "$data/q_card" ] || fail "the earlier layout's program is still in the data folder"
[ "$(cat "$data/q_data.txt")" = $'layout\r' ] || fail "the earlier layout's list was touched"
desktop=$prefix/share/applications/org.example.qcard.desktop
desktop-file-validate "$desktop" || fail "the launcher entry is not valid"
grep -qx 'X-GNOME-SingleWindow=true' "$desktop" || fail "the launcher entry does not say that q_card has one window"
grep -q '^Keywords\[ja\]=検索;' "$desktop" || fail "the launcher entry has no Japanese keywords"
grep -qx "Exec=$prefix/bin/q_card" "$desktop" || fail "the launcher entry does not start $prefix/bin/q_card"
for size in 16 22 24 32 48 64 128 256; do
    [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/q_card.png" ] || fail "no ${size}px icon"
done
[ -s "$prefix/share/icons/hicolor/scalable/apps/q_card.svg" ] || fail "no scalable icon"
[ "$(PATH="$prefix/bin:$PATH" re_match --version)" = "$(PATH="$prefix/bin:$PATH" q_card --version | sed 's/^q_card/re_match/')" ] ||
    fail "re_match is not installed beside q_card"
others=(share/man/man1/q_card.1.gz share/man/man1/re_match.1.gz share/man/ja/man1/q_card.1.gz
        share/man/ja/man1/re_match.1.gz share/bash-completion/completions/q_card
        share/bash-completion/completions/re_match share/zsh/site-functions/_q_card
        share/zsh/site-functions/_re_match share/metainfo/org.example.qcard.metainfo.xml)
for file in "${others[@]}"; do
    [ -s "$prefix/$file" ] || fail "no $prefix/$file"
done
echo "ok: installed files"

# ---- an earlier list is moved in, never over the list there ----------------------
(cd "$work/cwd" && PATH="$prefix/bin:$PATH" q_card --export) >"$work/out" 2>"$work/err" ||
    fail "export: $(cat "$work/err")"
[ "$(cat "$work/out")" = layout ] || fail "the export is not the data folder's list: $(cat "$work/out")"
[ ! -e "$work/oldbuild/q_data.txt" ] || fail "the build folder's list was not moved"
side=$(echo "$data"/q_data.earlier-*.txt)
[ "$(cat "$side")" = $'build\r' ] || fail "the build folder's list is not kept beside the list: $(ls -a "$data")"
grep -q "$side" "$work/err" || fail "the move is not said: $(cat "$work/err")"
(PATH="$prefix/bin:$PATH" q_card --export) 2>"$work/err" >/dev/null
[ ! -s "$work/err" ] || fail "the second start spoke again: $(cat "$work/err")"
rm "$side"
# With XDG_DATA_HOME elsewhere, the earlier layout's list moves there.
[ "$(XDG_DATA_HOME=$work/xdg "$prefix/bin/q_card" --export 2>"$work/err")" = layout ] ||
    fail "the export from XDG_DATA_HOME: $(cat "$work/err")"
[ "$(cat "$work/xdg/q_card/q_data.txt")" = $'layout\r' ] && [ ! -e "$data/q_data.txt" ] ||
    fail "the earlier layout's list did not move to XDG_DATA_HOME: $(cat "$work/err")"
mv "$work/xdg/q_card/q_data.txt" "$data/q_data.txt"
echo "ok: the earlier layout's list stays, or moves to XDG_DATA_HOME; the build folder's is kept beside it"

# ---- a copy of the program keeps its files beside it --------------------------------
mkdir "$work/copy"
cp "$app" "$work/copy/q_card"
printf 'copy\n' >"$work/list.txt"
"$work/copy/q_card" --import "$work/list.txt" >/dev/null || fail "the copy's import"
[ "$(cat "$work/copy/q_data.txt")" = $'copy\r' ] || fail "the copy's list is not beside it"
[ "$(cat "$data/q_data.txt")" = $'layout\r' ] || fail "the copy wrote into the data folder"
echo "ok: a copy of the program keeps its files beside it"

# ---- the command starts the installed program -----------------------------------
e2e_start_xvfb 1024x768x24
(cd "$work/cwd" && PATH="$prefix/bin:$PATH" exec q_card) 2>"$work/q_card.log" &
app_pid=$!
e2e_await_window "$work/q_card.log"
for place in "$prefix/lib/q_card" "$prefix/bin" "$work/cwd"; do
    [ ! -e "$place/q_data.txt" ] && [ ! -e "$place/.q_card.lock" ] || fail "files beside the program in $place"
done
[ -f "$data/.q_card.lock" ] || fail "the window holds no lock in $data"
# The window manager groups the window under its launcher entry and shows its icon.
has_class() { xprop -id "$wid" WM_CLASS | grep -q '"q_card"'; }
has_icon() { xprop -id "$wid" _NET_WM_ICON | grep -q 'Icon'; }
wait_for has_class || fail "WM_CLASS is $(xprop -id "$wid" WM_CLASS)"
wait_for has_icon || fail "the window has no icon"
echo "ok: WM_CLASS and the window icon"
e2e_close_with_esc
[ -f "$data/q_card.ini" ] || fail "q_card.ini is not in $data"
[ ! -e "$prefix/lib/q_card/q_card.ini" ] || fail "q_card.ini beside the program"
echo "ok: the command starts the installed program, its files in the data folder"

# ---- another user of the same program (as root) --------------------------------------
if [ "$(id -u)" -eq 0 ]; then
    e2e_add_user
    chmod 755 "$HOME"
    printf 'theirs\r\n' >"$work/oldbuild/q_data.txt"  # root's: not the user's to take
    chmod 755 "$work/oldbuild"
    chmod 644 "$work/oldbuild/q_data.txt" "$work/list.txt"
    e2e_as_user "$prefix/bin/q_card" --import "$work/list.txt" >"$work/out" 2>&1 || fail "the user's import: $(cat "$work/out")"
    user_data=$test_home/.local/share/q_card
    [ "$(cat "$user_data/q_data.txt")" = $'copy\r' ] || fail "the user's list is not in $user_data"
    [ "$(stat -c '%U %a' "$user_data")" = "$test_user 700" ] || fail "$user_data is $(stat -c '%U %a' "$user_data")"
    [ -e "$work/oldbuild/q_data.txt" ] && ! grep -q oldbuild "$work/out" || fail "the user took root's earlier list"
    [ "$(cat "$data/q_data.txt")" = $'layout\r' ] || fail "the user's import touched root's list"
    rm "$work/oldbuild/q_data.txt"
    echo "ok: another user keeps that user's files in that user's data folder"
fi

# ---- uninstall keeps the user's files ----------------------------------------------
printf 'keep me\r\n' >"$data/q_data.txt"
# The icon cache as scripts/install.sh leaves it, beside another program's
# icon, which keeps the cache in use after the uninstall.
hicolor=$prefix/share/icons/hicolor
cp "$hicolor/48x48/apps/q_card.png" "$hicolor/48x48/apps/other_program.png"
gtk-update-icon-cache -q -t "$hicolor"
grep -aq q_card "$hicolor/icon-theme.cache" || fail "the icon cache does not name q_card after the install"
bash "$src/scripts/uninstall.sh" "$prefix" >/dev/null
[ ! -e "$prefix/bin/q_card" ] && [ ! -e "$prefix/lib/q_card" ] && [ ! -e "$desktop" ] || fail "uninstall left program files"
[ ! -e "$prefix/share/icons/hicolor/48x48/apps/q_card.png" ] || fail "uninstall left the icon"
for file in bin/re_match "${others[@]}"; do
    [ ! -e "$prefix/$file" ] || fail "uninstall left $file"
done
[ "$(cat "$data/q_data.txt")" = $'keep me\r' ] || fail "uninstall touched q_data.txt"
[ -f "$data/q_card.ini" ] || fail "uninstall removed q_card.ini"
echo "ok: uninstall keeps q_data.txt and q_card.ini"
grep -aq other_program "$hicolor/icon-theme.cache" || fail "the uninstall lost the other program's icon"
! grep -aq q_card "$hicolor/icon-theme.cache" || fail "the icon cache still names q_card after the uninstall"
echo "ok: uninstall refreshes the icon cache"
