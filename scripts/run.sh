#!/usr/bin/env bash
# Builds q_card, installs it for the current user (scripts/install.sh, into
# ~/.local) and starts the installed program. It keeps "q_data.txt" and
# "q_card.ini" in your data folder (~/.local/share/q_card/), so removing the
# build folder loses nothing; a list that an earlier run.sh left beside the
# build folder's program is moved there at the first start. Arguments are
# passed on (q_card --help lists its options).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install.sh
exec "$HOME/.local/bin/q_card" "$@"
