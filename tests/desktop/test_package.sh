#!/usr/bin/env bash
# The Debian package, as scripts/package.sh builds it with dpkg-buildpackage
# from debian/ (the unit tests run in the build): the source and the binary
# package, checked by lintian on the .changes, the .dsc and the .deb with
# every tag shown; the files, dependencies and hardening of the .deb; then
# installed and used by an ordinary user: the commands, the window started
# as the menu starts it, the manual pages in English and Japanese, the
# AppStream metadata, the list in the user's data folder. The package is
# installed system-wide only where QCARD_CI_INSTALL=1 (a machine there for
# this run, as root; it is removed at the end); elsewhere it is unpacked
# with dpkg -x into a folder and run from there.
#
#   test_package.sh SOURCE_DIR      QCARD_JOBS: build jobs
set -euo pipefail
src=${1:?usage: test_package.sh SOURCE_DIR}
source "$src/tests/e2e/lib.sh"
e2e_require dpkg-buildpackage dpkg-checkbuilddeps dh lintian man Xvfb xdotool iconv appstreamcli readelf
# A machine without the build dependencies cannot build it (scripts/deps.sh
# test installs them).
if ! missing=$(cd "$src" && dpkg-checkbuilddeps 2>&1); then
    echo "SKIP: the build dependencies are not installed: ${missing#*: }"
    exit 77
fi
e2e_begin
app_pid=
installed=
e2e_cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    if [ -n "$installed" ]; then
        apt-get remove -y -qq -o DPkg::Lock::Timeout=300 q-card >/dev/null
        appstreamcli refresh-cache --force >/dev/null 2>&1  # the catalogue without it again
    fi
    [ -d "$work/root" ] && chmod -R u+w "$work/root"  # so that it can be removed
}

# ---- build and check ------------------------------------------------------------------
"$src/scripts/package.sh" "$work/pkg" >"$work/build.log" 2>&1 || fail "package.sh: $(tail -n 40 "$work/build.log")"
grep -q 'tests passed' "$work/build.log" || fail "the build ran no unit test: $(grep -A3 dh_auto_test "$work/build.log")"
version=$(cd "$src" && dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
deb=$work/pkg/q-card_${version}_$arch.deb
changes=$work/pkg/q-card_${version}_$arch.changes
dsc=$work/pkg/q-card_$version.dsc
for file in "$deb" "$changes" "$dsc"; do
    [ -f "$file" ] || fail "no $(basename "$file") in $work/pkg: $(ls "$work/pkg")"
done
echo "ok: $(grep -o '[0-9]*% tests passed.*' "$work/build.log") in the build; $(cd "$work/pkg" && echo q-card*)"
# Every tag, the pedantic ones too. None may be an error, a warning or
# pedantic; the hardening and stripping tags (information only) may not
# be there either: the build takes the distribution's flags and dh strips.
lintian -EvIL +pedantic --fail-on error,warning,pedantic "$changes" "$dsc" "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v '^N:' "$work/lintian.log")"
grep -E '^[EWIPX]: .*(hardening-|binary-has-unneeded-section)' "$work/lintian.log" &&
    fail "the binaries are not built and stripped as the distribution builds them"
echo "ok: lintian on the .changes, the .dsc and the .deb: $(grep -cE '^[EWIPX]:' "$work/lintian.log" || true) tags"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | sort >"$work/files"
# bash-completion loads a command's completion on demand from its completionsdir.
bash_completions=$(pkg-config --variable=completionsdir bash-completion 2>/dev/null ||
                   echo /usr/share/bash-completion/completions)
for file in /usr/bin/q_card /usr/bin/re_match /usr/share/applications/org.example.qcard.desktop \
            /usr/share/metainfo/org.example.qcard.metainfo.xml \
            /usr/share/icons/hicolor/48x48/apps/q_card.png /usr/share/icons/hicolor/scalable/apps/q_card.svg \
            /usr/share/man/man1/q_card.1.gz /usr/share/man/man1/re_match.1.gz \
            /usr/share/man/ja/man1/q_card.1.gz /usr/share/man/ja/man1/re_match.1.gz \
            "$bash_completions/q_card" "$bash_completions/re_match" \
            /usr/share/zsh/vendor-completions/_q_card /usr/share/zsh/vendor-completions/_re_match \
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
for package in bash-completion fonts-ipafont-gothic qt6-translations-l10n libmigemo1 skkdic cmigemo-common; do
    [[ ", $recommends," == *", $package,"* ]] || fail "Recommends lacks $package: $recommends"
done
dpkg-deb -x "$deb" "$work/unpacked"
for program in q_card re_match; do
    readelf -d "$work/unpacked/usr/bin/$program" | grep -qE 'FLAGS.*\bNOW\b' || fail "$program is not linked with -z now"
done
echo "ok: $(wc -l <"$work/files") paths; Depends: $depends; Recommends: $recommends"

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
[ "$(e2e_as_user "$q_card" --version)" = "q_card $version" ] || fail "q_card --version"
[ "$(e2e_as_user "$root/usr/bin/re_match" --utf8 --fuzzy 'がいど' 'ガイドブック')" = "1 6" ] || fail "re_match"
# Each language's page, found by man as a user's man finds it.
declare -A heading=([en]="EXIT STATUS" [ja]="終了ステータス")
for lang in en ja; do
    for page in q_card re_match; do
        LC_ALL=C.UTF-8 MANPATH=$root/usr/share/man MANWIDTH=80 man -L "$lang" --warnings -E UTF-8 "$page" \
            >"$work/man.txt" 2>"$work/man.log" || fail "man -L $lang $page: $(cat "$work/man.log")"
        [ ! -s "$work/man.log" ] || fail "man -L $lang $page: $(cat "$work/man.log")"
        grep -qx "${heading[$lang]}" "$work/man.txt" || fail "man -L $lang $page is not the $lang page"
    done
done
# Under a Japanese locale (made in a folder of this run's, where the machine
# has the locales' sources) plain `man q_card` shows the Japanese page.
if mkdir -p "$work/locale" && localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" 2>/dev/null; then
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LOCPATH="$work/locale" LANG=ja_JP.UTF-8 \
        MANPATH=$root/usr/share/man MANWIDTH=80 man q_card 2>/dev/null | grep -qx "${heading[ja]}" ||
        fail "man q_card under LANG=ja_JP.UTF-8 does not show the Japanese page"
    echo "ok: man q_card under LANG=ja_JP.UTF-8 shows the Japanese page"
else
    echo "note: no locale ja_JP.UTF-8 could be made here (Debian's locales package has the sources)"
fi
data=$test_home/.local/share/q_card
printf 'りんご\r\nみかん\r\n' >"$work/list.txt"
chmod 644 "$work/list.txt"
e2e_as_user "$q_card" --import "$work/list.txt" >/dev/null || fail "import"
[ "$(e2e_as_user "$q_card" --export)" = $'りんご\nみかん' ] || fail "export"
[ -f "$data/q_data.txt" ] || fail "the list is not in $data"
echo "ok: the commands and the manual pages in both languages; the list in $data"

# Software centres find the component in the system's catalogue.
if [ -n "$installed" ]; then
    appstreamcli refresh-cache --force >/dev/null 2>&1 || true
    appstreamcli get org.example.qcard >"$work/appstream" 2>&1 || fail "appstreamcli get: $(cat "$work/appstream")"
    grep -qx 'Identifier: org.example.qcard \[desktop-application\]' "$work/appstream" &&
        grep -qx 'Name: q_card' "$work/appstream" || fail "appstreamcli get: $(cat "$work/appstream")"
    echo "ok: appstreamcli get org.example.qcard finds the component"
fi

# The window, started as the menu starts it: the launcher entry's command.
desktop=$root/usr/share/applications/org.example.qcard.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = /usr/bin/q_card ] || fail "the launcher entry starts '$exec_line'"
e2e_start_xvfb 1024x768x24
e2e_start_as_user "$work/q_card.log" "$root$exec_line"
e2e_close_with_esc
[ -f "$data/q_card.ini" ] || fail "q_card.ini is not in $data"
for file in q_data.txt q_card.ini .q_card.lock; do
    [ ! -e "$root/usr/bin/$file" ] || fail "$file beside the program"
done
echo "ok: the window of the package, started from its launcher entry, keeps its files in $data"
