#!/usr/bin/env bash
# The Debian package: built with CPack from the build folder, its files and
# dependencies read with dpkg-deb, checked by lintian (no errors), then
# installed and used by an ordinary user: the commands, the window, the
# manual pages, the list in the user's data folder. The package is installed
# system-wide only where QCARD_CI_INSTALL=1 (a machine there for this run,
# as root); elsewhere it is unpacked with dpkg -x into a folder and run from
# there.
#
#   test_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=${1:?usage: test_package.sh SOURCE_DIR BUILD_DIR}
build=${2:?usage: test_package.sh SOURCE_DIR BUILD_DIR}
source "$src/tests/e2e/lib.sh"
e2e_require cpack dpkg-deb dpkg-shlibdeps lintian man Xvfb xdotool iconv
e2e_begin
app_pid=
installed=
e2e_cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    [ -n "$installed" ] && apt-get remove -y -qq -o DPkg::Lock::Timeout=300 q-card >/dev/null
    [ -d "$work/root" ] && chmod -R u+w "$work/root"  # so that it can be removed
}

# ---- build and inspect ----------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$work/pkg") >"$work/cpack.log" 2>&1 || fail "cpack: $(cat "$work/cpack.log")"
deb=$(echo "$work"/pkg/q-card_*.deb)
[ -f "$deb" ] || fail "no package in $work/pkg: $(ls "$work/pkg")"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | sort >"$work/files"
for file in /usr/bin/q_card /usr/bin/re_match /usr/share/applications/org.example.qcard.desktop \
            /usr/share/icons/hicolor/48x48/apps/q_card.png /usr/share/icons/hicolor/scalable/apps/q_card.svg \
            /usr/share/man/man1/q_card.1.gz /usr/share/man/man1/re_match.1.gz \
            /usr/share/bash-completion/completions/q_card /usr/share/bash-completion/completions/re_match \
            /usr/share/doc/q-card/copyright /usr/share/doc/q-card/changelog.gz; do
    grep -qx "$file" "$work/files" || fail "the package lacks $file"
done
grep -v '^/usr' "$work/files" | grep -q . && fail "files outside /usr: $(grep -v '^/usr' "$work/files")"
grep -q '^/usr/share/q_card' "$work/files" && fail "a per-user program folder in the package"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6widgets6 libqt6gui6; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
# romaji search needs skkdic too: cmigemo-common builds its dictionary from it
recommends=$(dpkg-deb -f "$deb" Recommends)
for package in fonts-ipafont-gothic qt6-translations-l10n libmigemo1 skkdic cmigemo-common; do
    [[ ", $recommends," == *", $package,"* ]] || fail "Recommends lacks $package: $recommends"
done
echo "ok: $(basename "$deb"): $(wc -l <"$work/files") paths; Depends: $depends; Recommends: $recommends"
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"
echo "ok: lintian finds no error ($(grep -c '^W:' "$work/lintian.log" || true) warnings)"

# ---- install ------------------------------------------------------------------------------
if [ "${QCARD_CI_INSTALL:-}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
    installed=1
    apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1 || fail "apt-get: $(cat "$work/apt.log")"
    root=
    echo "ok: installed with apt-get"
else
    dpkg -x "$deb" "$work/root"
    root=$work/root
    chmod -R a-w "$root/usr/bin"  # as a package's folders are for a user
    echo "ok: unpacked with dpkg -x into $root"
fi
e2e_add_user

# ---- use ------------------------------------------------------------------------------------
q_card=$root/usr/bin/q_card
[ "$(e2e_as_user "$q_card" --version)" = "q_card $(dpkg-deb -f "$deb" Version)" ] || fail "q_card --version"
[ "$(e2e_as_user "$root/usr/bin/re_match" --utf8 --fuzzy 'がいど' 'ガイドブック')" = "1 6" ] || fail "re_match"
grep -qx "Exec=/usr/bin/q_card" "$root/usr/share/applications/org.example.qcard.desktop" || fail "the launcher entry"
for page in q_card re_match; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>"$work/man.log" | grep -q "^NAME" ||
        fail "man $page: $(cat "$work/man.log")"
    [ ! -s "$work/man.log" ] || fail "man $page: $(cat "$work/man.log")"
done
data=$test_home/.local/share/q_card
printf 'りんご\r\nみかん\r\n' >"$work/list.txt"
chmod 644 "$work/list.txt"
e2e_as_user "$q_card" --import "$work/list.txt" >/dev/null || fail "import"
[ "$(e2e_as_user "$q_card" --export)" = $'りんご\nみかん' ] || fail "export"
[ -f "$data/q_data.txt" ] || fail "the list is not in $data"
echo "ok: the commands and the manual pages; the list in $data"

e2e_start_xvfb 1024x768x24
e2e_start_as_user "$work/q_card.log" "$q_card"
e2e_close_with_esc
[ -f "$data/q_card.ini" ] || fail "q_card.ini is not in $data"
for file in q_data.txt q_card.ini .q_card.lock; do
    [ ! -e "$root/usr/bin/$file" ] || fail "$file beside the program"
done
echo "ok: the window of the package keeps its files in $data"
