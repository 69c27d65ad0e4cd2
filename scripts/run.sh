#!/usr/bin/env bash
# Builds q_card and starts it. The program keeps its files beside the
# executable, so it runs from build/app/ with "q_data.txt" and "q_card.ini"
# there. Arguments are passed on (q_card --help lists its options).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DQCARD_BENCH=OFF
cmake --build build --target q_card
exec build/app/q_card "$@"
