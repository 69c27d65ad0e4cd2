#!/usr/bin/env bash
# Removes what scripts/install.sh installed, and the program of an earlier
# per-user install (PREFIX/share/q_card/q_card). The user's "q_data.txt" and
# "q_card.ini" in the data folder (~/.local/share/q_card/) are never
# removed. PREFIX (default ~/.local) may be given.
set -euo pipefail
prefix=${1:-$HOME/.local}
rm -f "$prefix/bin/q_card" \
      "$prefix/bin/re_match" \
      "$prefix/lib/q_card/q_card" \
      "$prefix/lib/q_card/q_card.installed" \
      "$prefix/share/q_card/q_card" \
      "$prefix/share/applications/org.example.qcard.desktop" \
      "$prefix/share/applications/q_card.desktop" \
      "$prefix/share/metainfo/org.example.qcard.metainfo.xml" \
      "$prefix/share/icons/hicolor/scalable/apps/q_card.svg" \
      "$prefix/share/man/man1/q_card.1.gz" \
      "$prefix/share/man/man1/re_match.1.gz" \
      "$prefix/share/man/ja/man1/q_card.1.gz" \
      "$prefix/share/man/ja/man1/re_match.1.gz" \
      "$prefix/share/bash-completion/completions/q_card" \
      "$prefix/share/bash-completion/completions/re_match" \
      "$prefix/share/zsh/site-functions/_q_card" \
      "$prefix/share/zsh/site-functions/_re_match" \
      "$prefix/share/doc/q-card/copyright" \
      "$prefix/share/doc/q-card/changelog.gz"
for size in 16 22 24 32 48 64 128 256; do
  rm -f "$prefix/share/icons/hicolor/${size}x${size}/apps/q_card.png"
done
rmdir "$prefix/share/doc/q-card" 2>/dev/null || true
# The caches that the install refreshed must not name q_card any more.
command -v update-desktop-database >/dev/null && update-desktop-database "$prefix/share/applications" 2>/dev/null || true
icons=$prefix/share/icons/hicolor
if [ -f "$icons/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
  gtk-update-icon-cache -q -t -f "$icons" 2>/dev/null || true
fi
rmdir "$prefix/lib/q_card" 2>/dev/null || true
