#!/usr/bin/env bash
# Runs every libFuzzer target found in a build directory for a bounded time.
#
#   tests/fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
#
# Builds nothing: configure the build with -DQCARD_FUZZ=ON and clang++ first.
# A target is any executable named fuzz_* under BUILD_DIR/tests/fuzz. Each
# runs for SECONDS_PER_TARGET (default 30, or $QC_FUZZ_SECONDS) over its seed
# corpus tests/fuzz/corpus/<name without fuzz_>/ (read only) and a work corpus
# in BUILD_DIR. Crash, leak, timeout and out-of-memory reproducers go to
# BUILD_DIR/fuzz-artifacts/. Exit status 1 when any target found anything
# (or none was found), 0 when all ran clean.
set -u

usage() { echo "usage: $0 BUILD_DIR [SECONDS_PER_TARGET]" >&2; exit 64; }
[ $# -ge 1 ] && [ $# -le 2 ] || usage
build=$(cd "$1" 2>/dev/null && pwd) || { echo "no such build directory: $1" >&2; exit 66; }
seconds=${2:-${QC_FUZZ_SECONDS:-30}}
case $seconds in ''|*[!0-9]*) usage ;; esac

here=$(cd "$(dirname "$0")" && pwd)
rss_mb=${QC_FUZZ_RSS_MB:-2048}   # per-process memory bound
# Seconds one input may take before it counts as a hang. The compile's work
# bounds refuse a short pattern within milliseconds in a Release build and
# keep every input within the bounds to a few seconds under the sanitizers;
# a loaded two-core machine doubles that. A minute leaves a slow but correct
# unit room and still catches a unit that never ends.
unit_timeout=${QC_FUZZ_TIMEOUT:-60}
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"

mapfile -t targets < <(find "$build/tests/fuzz" -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x 2>/dev/null | sort)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/tests/fuzz (configure with -DQCARD_FUZZ=ON)" >&2
  exit 1
fi

failed=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus=${name#fuzz_}
  work=$build/fuzz-work/$corpus
  mkdir -p "$work"
  dirs=("$work")
  [ -d "$here/corpus/$corpus" ] && dirs+=("$here/corpus/$corpus")
  log=$artifacts/$name.log
  echo "== $name: ${seconds}s"
  if "$target" -max_total_time="$seconds" -rss_limit_mb="$rss_mb" -timeout="$unit_timeout" \
       -artifact_prefix="$artifacts/$name-" -print_final_stats=1 "${dirs[@]}" >"$log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|Done )' "$log" | tail -2
  else
    echo "!! $name found a fault; log: $log" >&2
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5 >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
echo "all ${#targets[@]} fuzz target(s) ran clean"
