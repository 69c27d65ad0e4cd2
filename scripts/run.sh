#!/usr/bin/env bash
# Builds q_card and starts it. The program keeps its files beside the
# executable, so it runs from build/app/ with "q_data.txt" and "q_card.ini"
# there.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target q_card
exec build/app/q_card "$@"
