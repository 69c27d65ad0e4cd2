#!/usr/bin/env bash
# Checks the format of the C++ sources, builds everything and runs every
# test: the normal build (unit, window and
# end-to-end tests), the unit and window tests again under AddressSanitizer
# and UndefinedBehaviorSanitizer, and each fuzz target for a bounded time.
# The end-to-end tests include the installs and the Debian package; the
# package is installed system-wide only where QCARD_CI_INSTALL=1 says the
# machine is there to be changed (.ci/run), else unpacked into a folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

echo "== format of the C++ sources"
# Every tracked C++ file as the project's .clang-format writes it; the files
# that differ are named.
mapfile -d '' sources < <(git ls-files -z -- '*.cpp' '*.h')
unformatted=()
for f in "${sources[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "not formatted (run clang-format -i on them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi

echo "== normal build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQCARD_BENCH=ON -DQCARD_WERROR=ON
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizer build (ASan + UBSan)"
# The unit tests and the window's Qt tests; the end-to-end scripts, whose
# bounds are for an optimised program, and the slow tests run above only.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQCARD_SANITIZE=ON -DQCARD_APP=ON
cmake --build build-asan -j "$jobs"
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'slow|e2e'

echo "== fuzzing (libFuzzer, bounded time)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DQCARD_FUZZ=ON -DQCARD_APP=OFF
cmake --build build-fuzz -j "$jobs"
bash tests/fuzz/run.sh build-fuzz "${QCARD_FUZZ_SECONDS:-30}"
echo "== all tests passed"
