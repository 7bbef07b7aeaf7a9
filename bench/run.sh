#!/usr/bin/env bash
# Builds the benchmarks optimised and runs each; every program prints its figure next to the
# reference measured in the same run, and the ratio. bench_startup starts the program built here
# (src/app/tav-editor); run it by hand with --drop-caches (as root) to drop the whole page cache
# before each of its runs instead of only the work folder's files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${TAV_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_BUILD_BENCH=ON -DTAV_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
