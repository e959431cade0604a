#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) and
# runs each for a bounded time, starting from seeds written from the test suite's sample
# drawing. The corpus each run grows is kept in the build directory for the next run.
# Usage: scripts/fuzz.sh [seconds-per-target (60)] [build-dir (build-fuzz)]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$top/build-fuzz}

"$top/scripts/setup.sh" "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DDDUV_BUILD_FUZZ=ON -DDDUV_BUILD_TESTS=OFF -DDDUV_BUILD_DEMO=OFF -DDDUV_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo

export QT_QPA_PLATFORM=offscreen
seeds=$build/fuzz/seeds
rm -rf "$seeds"
mkdir -p "$seeds/drawing_fuzz" "$seeds/shape_fuzz"
"$build/fuzz/make_seeds" "$seeds/drawing_fuzz" "$seeds/shape_fuzz"

status=0
for target in drawing_fuzz shape_fuzz; do
  corpus=$build/fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  # Findings (crash-*, leak-*, timeout-*, oom-*) land in the build's fuzz directory.
  if ! (cd "$build/fuzz" && "./$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$corpus" "$seeds/$target"); then
    echo "$target found a failure: see $build/fuzz" >&2
    status=1
  fi
done
exit $status
