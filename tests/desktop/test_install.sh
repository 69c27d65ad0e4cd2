#!/usr/bin/env bash
# The per-user install into a temporary HOME: the files land where the
# README says, the launcher entry is valid, the `q_card` command starts the
# installed program (which keeps its files beside the real executable, not
# beside the command's symlink), re_match, the manual pages and bash
# completion come along, and uninstalling removes them all but the data
# files and refreshes the icon cache.
#
#   test_install.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=${1:?usage: test_install.sh SOURCE_DIR BUILD_DIR}
build=${2:?usage: test_install.sh SOURCE_DIR BUILD_DIR}
source "$src/tests/e2e/lib.sh"
e2e_require Xvfb xdotool xprop desktop-file-validate gtk-update-icon-cache
e2e_begin
app_pid=
e2e_cleanup() { [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null; }

export HOME=$work/home
prefix=$HOME/.local
mkdir -p "$HOME" "$work/cwd"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "install: $(cat "$work/install.log")"

# ---- the files ---------------------------------------------------------------
app=$prefix/share/q_card/q_card
[ -x "$app" ] || fail "no program at $app"
[ -L "$prefix/bin/q_card" ] || fail "no command symlink at $prefix/bin/q_card"
[ "$(readlink -f "$prefix/bin/q_card")" = "$(readlink -f "$app")" ] || fail "the command does not lead to the program"
desktop=$prefix/share/applications/org.example.qcard.desktop
desktop-file-validate "$desktop" || fail "the launcher entry is not valid"
grep -qx 'X-GNOME-SingleWindow=true' "$desktop" || fail "the launcher entry does not say that q_card has one window"
grep -q '^Keywords\[ja\]=検索;' "$desktop" || fail "the launcher entry has no Japanese keywords"
grep -qx "Exec=$app" "$desktop" || fail "the launcher entry does not start $app"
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

# ---- the command starts the installed program -----------------------------------
e2e_start_xvfb 1024x768x24
(cd "$work/cwd" && PATH="$prefix/bin:$PATH" exec q_card) 2>"$work/q_card.log" &
app_pid=$!
e2e_await_window "$work/q_card.log"
[ -f "$prefix/share/q_card/q_data.txt" ] || fail "q_data.txt is not beside the installed program"
[ ! -e "$prefix/bin/q_data.txt" ] && [ ! -e "$work/cwd/q_data.txt" ] || fail "q_data.txt landed elsewhere"
# The window manager groups the window under its launcher entry and shows its icon.
has_class() { xprop -id "$wid" WM_CLASS | grep -q '"q_card"'; }
has_icon() { xprop -id "$wid" _NET_WM_ICON | grep -q 'Icon'; }
wait_for has_class || fail "WM_CLASS is $(xprop -id "$wid" WM_CLASS)"
wait_for has_icon || fail "the window has no icon"
echo "ok: WM_CLASS and the window icon"
e2e_close_with_esc
[ -f "$prefix/share/q_card/q_card.ini" ] || fail "q_card.ini is not beside the installed program"
echo "ok: the command starts the installed program, files beside it"

# ---- uninstall keeps the user's files ----------------------------------------------
printf 'keep me\r\n' >"$prefix/share/q_card/q_data.txt"
# The icon cache as scripts/install.sh leaves it, beside another program's
# icon, which keeps the cache in use after the uninstall.
hicolor=$prefix/share/icons/hicolor
cp "$hicolor/48x48/apps/q_card.png" "$hicolor/48x48/apps/other_program.png"
gtk-update-icon-cache -q -t "$hicolor"
grep -aq q_card "$hicolor/icon-theme.cache" || fail "the icon cache does not name q_card after the install"
bash "$src/scripts/uninstall.sh" "$prefix" >/dev/null
[ ! -e "$prefix/bin/q_card" ] && [ ! -e "$app" ] && [ ! -e "$desktop" ] || fail "uninstall left program files"
[ ! -e "$prefix/share/icons/hicolor/48x48/apps/q_card.png" ] || fail "uninstall left the icon"
for file in bin/re_match "${others[@]}"; do
    [ ! -e "$prefix/$file" ] || fail "uninstall left $file"
done
[ "$(cat "$prefix/share/q_card/q_data.txt")" = $'keep me\r' ] || fail "uninstall touched q_data.txt"
[ -f "$prefix/share/q_card/q_card.ini" ] || fail "uninstall removed q_card.ini"
echo "ok: uninstall keeps q_data.txt and q_card.ini"
grep -aq other_program "$hicolor/icon-theme.cache" || fail "the uninstall lost the other program's icon"
! grep -aq q_card "$hicolor/icon-theme.cache" || fail "the icon cache still names q_card after the uninstall"
echo "ok: uninstall refreshes the icon cache"
